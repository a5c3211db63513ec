// urllist.cfg: the comma list, its entries, the CP932 file and which addresses are opened.
#include "clock/online/u_directurl.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace kw {
namespace {

using Fields = std::vector<std::string>;

// Fields split at commas and at unquoted blanks or tabs, with blanks around them trimmed. Quotes
// keep commas and blanks inside, a doubled quote gives one quote, and a trailing comma adds an
// empty field; a blank line gives no fields.
TEST(UrlList, SplitsLikeACommaList) {
  const struct {
    const char* line;
    Fields fields;
  } cases[] = {
      {"0,x,Caption,http://a/", {"0", "x", "Caption", "http://a/"}},
      {"0,x,\"Two words, and a comma\",http://a/", {"0", "x", "Two words, and a comma", "http://a/"}},
      {"0,x,Two words,http://a/", {"0", "x", "Two", "words", "http://a/"}},  // unquoted blank splits
      {"  1 , name ,  Cap  ", {"1", "name", "Cap"}},                           // blanks around separators
      {"a,,b", {"a", "", "b"}},
      {"a,", {"a", ""}},
      {",", {"", ""}},
      {"", {}},
      {"   ", {}},
      {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
      {"\"unclosed, rest", {"unclosed, rest"}},
      {"\"ab\"cd", {"ab", "cd"}},
      {"a\tb", {"a", "b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommaText(c.line), c.fields) << c.line;
  // The view is 6 bytes long, so ",c" lies inside it, yet splitting stops at the NUL.
  EXPECT_EQ(SplitCommaText(std::string_view("a,b\0,c", 6)), (Fields{"a", "b"}));  // a NUL ends the line
}

// Only lines of three or four fields become entries; CRLF, LF and a lone CR all end a line. A name
// of x or y becomes DirectURL plus the entry's index among kept entries, so the separator, fourth
// kept, gets DirectURL3; a missing fourth field leaves the address empty.
TEST(UrlList, EntriesInFileOrderWithTheirIndex) {
  const auto items = ParseUrlList(
      "# comment\r\n"
      "\r\n"
      "0,x,\"公式 サイト\",https://example.org/\r\n"
      "1,Guides,攻略\n"
      "2,y,Quests,https://example.org/q\r"
      "0,x,Broken caption,https://example.org/\r\n"   // 5 fields: ignored
      "0,x\r\n"                                        // 2 fields: ignored
      "0,x,-,\r\n");                                   // a separator page without address
  ASSERT_EQ(items.size(), 4u);
  EXPECT_TRUE(items[0].page);
  EXPECT_EQ(items[0].entry, (TDirectURLList{"0", "DirectURL0", "公式 サイト", "https://example.org/"}));
  EXPECT_FALSE(items[1].page);
  EXPECT_EQ(items[1].entry, (TDirectURLList{"1", "Guides", "攻略", ""}));
  EXPECT_EQ(items[2].entry, (TDirectURLList{"2", "DirectURL2", "Quests", "https://example.org/q"}));
  EXPECT_EQ(items[3].entry, (TDirectURLList{"0", "DirectURL3", "-", ""}));
}

// The CP932 caption comes back as UTF-8; a missing file gives an empty list.
TEST(UrlList, ReadsTheCp932File) {
  test::TempDir dir;
  test::WriteWindowsFile(dir.File("urllist.cfg"), "0,x,\"攻略 情報\",https://example.org/\n");
  const auto items = ReadUrlListFile(dir.File("urllist.cfg"));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].entry.Caption, "攻略 情報");
  EXPECT_TRUE(ReadUrlListFile(dir.File("missing.cfg")).empty());
}

// Only http or https in any case with a non-empty host passes; a blank in the host or before the
// scheme refuses it.
TEST(UrlList, OnlyWebAddressesAreOpened) {
  const struct {
    const char* url;
    bool web;
  } cases[] = {
      {"http://example.org/", true},       {"HTTPS://example.org/a?b#c", true}, {"https://127.0.0.1:8080", true},
      {"file:///etc/passwd", false},        {"javascript:alert(1)", false},     {"/usr/bin/xterm", false},
      {"http://", false},                   {"http:///path", false},            {"ftp://example.org/", false},
      {"http://exa mple.org/", false},      {"", false},                        {" http://example.org/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsWebAddress(c.url), c.web) << c.url;
}

}  // namespace
}  // namespace kw
