/*
 * Checks operator-supplied configuration files and assembles the three files the clocks download.
 * CheckConfigFile gates a file on its name, size and CP932 encoding, then applies rules for that
 * file. httpctrl and mrlist are also written to a scratch folder and read back with the clock's
 * own IniFile and TOrvRadi classes, and a file is refused when the clock would read it
 * differently. MakeConfigSet prepends the server-owned game-server table and sync-page layout and
 * fills missing addresses into the operator's httpctrl. It supplies a default urllist and mrlist
 * when none are stored and stamps the set with a hash of its contents.
 */
#include "server/config_files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "clock/online/u_directurl.h"
#include "clock/online/u_orvradisensor.h"
#include "common/clock.h"
#include "common/cp932.h"
#include "common/file_io.h"
#include "common/ini_file.h"
#include "common/sha256.h"
#include "server/pages.h"

namespace kw::server {
namespace {

// 256 KiB is 262144 bytes; a file of exactly that size passes.
constexpr size_t kMaxConfigBytes = 256 * 1024;

std::string Lower(std::string s) {
  // Casts through unsigned char so bytes above 127 are valid input to tolower.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::string Trim(std::string_view s) {
  // Only spaces and tabs count as blanks; an all-blank text gives an empty string.
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string_view::npos) return {};
  return std::string(s.substr(a, s.find_last_not_of(" \t") - a + 1));
}

// One line of an INI text as the profile rules see it.
struct IniLine {
  std::string text;     // without the line end
  std::string section;  // lower case, of a section header line
  std::string key;      // lower case, of a key line
  std::string value;    // blanks and one pair of quotes removed
  bool header = false;
};

std::vector<IniLine> SplitIni(const std::string& bytes) {
  std::vector<IniLine> lines;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string text = bytes.substr(at, end - at);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    at = end + 1;
    // For example, the line  Key = "a b"  gives key "key" and value "a b", while text keeps the
    // line as written for rewriting. A last line without a line end still counts, and a final line
    // end adds no empty line.
    IniLine l;
    l.text = text;
    const std::string t = Trim(text);
    if (t.starts_with('[') && t.find(']') != std::string::npos) {
      l.header = true;
      l.section = Lower(Trim(t.substr(1, t.find(']') - 1)));
    } else if (!t.empty() && t[0] != ';' && t[0] != '#' && t.find('=') != std::string::npos) {
      l.key = Lower(Trim(t.substr(0, t.find('='))));
      l.value = Trim(t.substr(t.find('=') + 1));
      if (l.value.size() >= 2 && l.value.front() == '"' && l.value.back() == '"')
        l.value = l.value.substr(1, l.value.size() - 2);
    }
    lines.push_back(std::move(l));
  }
  // Key lines carry the section they are in.
  std::string section;
  // Key lines before any header keep the empty section.
  for (auto& l : lines)
    if (l.header) section = l.section;
    else if (!l.key.empty()) l.section = section;
  return lines;
}

// A section the server writes itself: the game-server table and the sync-page layout.
bool ServerOwnedSection(const std::string& lowerName) {
  // The prefix also catches the numbered sections ServerInfo1, ServerInfo2 and so on.
  if (lowerName.starts_with("serverinfo")) return true;
  return lowerName == "realbase3" || lowerName == "orvbase3" || lowerName == "reallast3";
}

struct Default {
  const char* section;
  const char* key;
  std::string value;
};

// Sets section/key where the text leaves it empty or out: an empty first occurrence takes the
// value, a missing key goes after the last key of the section's first block, a missing
// section at the end. With force the value replaces any.
void Fill(std::vector<IniLine>& lines, const Default& d, bool force = false) {
  const std::string section = Lower(d.section), key = Lower(d.key);
  const std::string line = std::string(d.key) + "=" + d.value;
  // Only the key's first occurrence anywhere is looked at; a later duplicate is never filled.
  for (auto& l : lines)
    if (!l.header && l.section == section && l.key == key) {
      // The line is rebuilt from d.key as written, so it takes the default's casing, such as
      // UpdateURL, not the file's.
      if (force || l.value.empty()) l = {line, section, key, d.value};
      return;
    }
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].header && lines[i].section == section) {
      size_t end = i + 1;  // after the block's last key
      // Blank and comment lines after the block's last key stay below the inserted line; a first
      // block without keys gets it right under the header.
      for (size_t j = i + 1; j < lines.size() && !lines[j].header; ++j)
        if (!lines[j].key.empty()) end = j + 1;
      lines.insert(lines.begin() + end, IniLine{line, section, key, d.value});
      return;
    }
  lines.push_back({std::string("[") + d.section + "]", section, "", "", true});
  lines.push_back({line, section, key, d.value});
}

std::string Join(const std::vector<IniLine>& lines) {
  std::string out;
  // Every line ends in CRLF, so a text without a final line end gains one.
  for (const auto& l : lines) out += l.text + "\r\n";
  return out;
}

std::string Cp932(const std::string& utf8) {
  std::string out;
  Utf8ToCp932(utf8, out);  // the store refuses names without a CP932 form
  return out;
}

// The operator's text read by the clock's own INI class from a scratch file.
template <class F>
std::string WithScratchFile(const std::string& name, const std::string& bytes, F&& check) {
  std::string dir = (std::filesystem::temp_directory_path() / "orvclockd.XXXXXX").string();
  // mkdtemp replaces the X's in place, which is why the string's own buffer is passed.
  if (!mkdtemp(dir.data())) return "cannot make a scratch folder to read the file";
  std::string error;
  // The result is the check's message, or the write error when the file could not be written; the
  // folder is removed in both cases.
  std::string why = WriteFileAtomically(dir + "/" + name, bytes, 0600, &error) ? check(dir)
                                                                              : error;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return why;
}

std::string CheckHttpCtrl(const std::string& bytes) {
  const auto lines = SplitIni(bytes);
  // Keys whose value, when not empty, must be an http or https address.
  static const char* addresses[][2] = {
      {"interface", "updateurl"},     {"interface", "upgradecheck"},
      {"interface", "upgradeinfo2"},  {"interface", "remoteoption"},
      {"interface", "statusurl"},     {"interface1", "syncurl"},
      {"interface2", "syncurl"},      {"generalsettingupdate", "httpctrl"},
      {"generalsettingupdate", "urllist"}, {"generalsettingupdate", "mrlist"},
      {"quest", "url"}};
  for (size_t i = 0; i < lines.size(); ++i) {
    const IniLine& l = lines[i];
    const std::string at = "httpctrl.cfg line " + std::to_string(i + 1) + ": ";
    // MakeConfigSet prepends these sections itself, so the operator's file may not contain them.
    if (l.header && ServerOwnedSection(l.section))
      return at + "[" + Trim(l.text).substr(1) +
             " is written by orvclockd from its database (add-server, the sync page's layout); "
             "remove the section";
    if (l.key.empty()) continue;
    if (l.section == "generalsettingupdate" && l.key == "stamp")
      return at + "the stamp is derived by orvclockd from the set; remove the key";
    for (const auto& a : addresses)
      if (l.section == a[0] && l.key == a[1] && !l.value.empty() &&
          !IsWebAddress(Cp932ToUtf8(l.value)))
        return at + "\"" + Cp932ToUtf8(l.value) + "\" is not an http or https address";
    // Checked in whichever section the key stands.
    if ((l.key == "updateenabled" || l.key == "httpauthenabled") && !l.value.empty() &&
        l.value.find_first_not_of("0123456789") != std::string::npos)
      return at + l.key + " is read as a number (0 off, 1 on)";
  }
  // The clock's INI class must read every value as this server does.
  return WithScratchFile("httpctrl.cfg", bytes, [&](const std::string& dir) -> std::string {
    IniFile ini(dir + "/httpctrl.cfg");
    for (size_t i = 0; i < lines.size(); ++i) {
      const IniLine& l = lines[i];
      if (l.key.empty()) continue;
      // Of duplicate keys the first counts; later ones are not compared.
      const auto first = std::find_if(lines.begin(), lines.end(), [&](const IniLine& o) {
        return !o.header && o.section == l.section && o.key == l.key;
      });
      if (&*first != &l) continue;
      // The default is a control character, so a key the INI class does not find compares unequal
      // to the value this server read.
      if (ini.ReadString(l.section, l.key, "\x01") != Cp932ToUtf8(l.value))
        return "httpctrl.cfg line " + std::to_string(i + 1) +
               ": the clock reads this line differently; write it as key=value";
    }
    return {};
  });
}

std::string CheckUrlList(const std::string& bytes) {
  const std::string text = Cp932ToUtf8(bytes);
  size_t n = 0, at = 0;
  // at may reach the size, so a text ending in a line end yields one last empty line, which is
  // skipped; n counts lines from 1.
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    at = end + 1;
    ++n;
    // # marks a comment only in the first column.
    if (Trim(line).empty() || line.front() == '#') continue;
    const auto fields = SplitCommaText(line);
    const std::string where = "urllist.cfg line " + std::to_string(n) + ": ";
    // Fields as SplitCommaText splits them: 0,x,"Maintenance",URL gives four fields at level 0.
    if (fields.size() != 3 && fields.size() != 4)
      return where + std::to_string(fields.size()) +
             " fields; the clock takes only lines of 3 (a sub-menu) or 4 (a page)";
    if (fields[0] != "0" && fields[0] != "1" && fields[0] != "2")
      return where + "the level must be 0, 1 or 2";
    // A page whose third field is "-" is exempt from the address check.
    if (fields.size() == 4 && fields[2] != "-" && !IsWebAddress(fields[3]))
      return where + "\"" + fields[3] + "\" is not an http or https address; the clock opens no other";
  }
  return {};
}

std::string CheckMrList(const std::string& bytes) {
  return WithScratchFile("mrlist.cfg", bytes, [](const std::string& dir) -> std::string {
    IniFile ini(dir + "/mrlist.cfg");
    // StationNum is bounded first; the station list itself is read by TOrvRadi from the same
    // scratch folder.
    const int declared = ini.ReadInteger("OrvRadiSensor", "StationNum", 0);
    if (declared < 0 || declared > TOrvRadi::kMaxStations)
      return "mrlist.cfg: StationNum must be 0.." + std::to_string(TOrvRadi::kMaxStations);
    const SystemClock clock;
    const TOrvRadi radio(dir, clock);
    for (size_t i = 0; i < radio.Stations.size(); ++i) {
      const TRadioStation& st = radio.Stations[i];
      const std::string where = "mrlist.cfg [Server" + std::to_string(i + 1) + "]: ";
      // Every counted station needs a ServerN section with at least one key.
      if (!ini.SectionHasKeys("Server" + std::to_string(i + 1)))
        return where + "missing, but StationNum counts it";
      if (st.StationURL.empty()) continue;  // not scanned
      if (!IsWebAddress(st.StationURL)) return where + "StationURL is not an http or https address";
      if (!IsWebAddress(ProgramPageAddress(st)))
        return where + "ProcURL is not an http or https address";
    }
    return {};
  });
}

// urllist gives urllist.cfg.
std::string ConfigFileName(const std::string& name) { return name + ".cfg"; }

}  // namespace

bool IsConfigName(const std::string& name) {
  return std::find(std::begin(kConfigNames), std::end(kConfigNames), name) != std::end(kConfigNames);
}

// Returns an empty string when the file is acceptable, otherwise the first reason it is not. The
// checks run in order: name, size, UTF-8 byte order mark, CP932 validity, then the rules for that
// file.
std::string CheckConfigFile(const std::string& name, const std::string& bytes) {
  if (!IsConfigName(name)) return "no configuration file named \"" + name + "\" (httpctrl, urllist, mrlist)";
  if (bytes.size() > kMaxConfigBytes) return ConfigFileName(name) + ": larger than 256 KiB";
  if (bytes.starts_with("\xEF\xBB\xBF") || !IsCp932(bytes))
    return ConfigFileName(name) + ": not CP932 (Shift_JIS) text; the clocks read it as CP932";
  if (name == "httpctrl") return CheckHttpCtrl(bytes);
  if (name == "urllist") return CheckUrlList(bytes);
  return CheckMrList(bytes);
}

OperatorFiles ReadOperatorFiles(Store& store) {
  // Each is absent when the operator has stored none, and MakeConfigSet then writes its own
  // default.
  return {store.ConfigFile("httpctrl"), store.ConfigFile("urllist"), store.ConfigFile("mrlist")};
}

ConfigSet MakeConfigSet(const std::vector<GameServer>& servers, const PublishOptions& o,
                        const OperatorFiles& files) {
  const std::string& b = o.baseUrl;
  // The server table and the sync-page layout come first, written out although the layout is
  // the clock's default.
  std::string own = "[ServerInfo]\r\nServers=" + std::to_string(servers.size()) + "\r\n";
  // Two servers give [ServerInfo] with Servers=2, followed by [ServerInfo1] and [ServerInfo2],
  // each with its name and marker in CP932.
  for (size_t i = 0; i < servers.size(); ++i)
    own += "[ServerInfo" + std::to_string(i + 1) + "]\r\nServerName=" + Cp932(servers[i].name) +
           "\r\nHTMLHead3=" + Cp932(servers[i].marker) + "\r\n";
  own += "[RealBase3]\r\nOffset=0\r\nYp=11\r\nYl=4\r\nMp=15\r\nMl=2\r\nDp=17\r\nDl=2\r\nHp=19\r\n"
         "Hl=2\r\nNp=21\r\nNl=2\r\nSp=23\r\nSl=2\r\nMSp=25\r\nMSl=2\r\n"
         "[OrvBase3]\r\nOffset=0\r\nHp=5\r\nHl=2\r\nNp=7\r\nNl=2\r\nWp=9\r\nWl=2\r\n"
         "[RealLast3]\r\nOffset=0\r\nYp=28\r\nYl=4\r\nMp=32\r\nMl=2\r\nDp=34\r\nDl=2\r\nHp=36\r\n"
         "Hl=2\r\nNp=38\r\nNl=2\r\nSp=40\r\nSl=2\r\n";
  // Without an operator's file: the whole [Interface] as this server would have it.
  std::vector<IniLine> lines = SplitIni(
      files.httpCtrl ? *files.httpCtrl
                     : "[Interface]\r\nAgentName3=KronwelClient3\r\nUpdateEnabled=1\r\n"
                       "[Interface1]\r\nHttpAuthEnabled=0\r\n");
  const Default defaults[] = {
      {"Interface", "UpdateURL", b + kUpdatePath},
      {"Interface", "UpdateParam", kUpdateParam},
      {"Interface", "UpdateAuthUser", o.updateUser},
      {"Interface", "UpdateAuthPass", o.updatePass},
      {"Interface", "UpgradeCheck", b + kVersionPath},
      {"Interface", "UpgradeInfo2", b + kUpgradeInfoPath},
      {"Interface", "RemoteOption", b + kMaintenancePath},
      {"Interface", "StatusURL", b + kStatusPath},
      {"Interface1", "SyncURL", b + kSyncPath},
      {"Interface1", "RefererEmu", b + "/"},
      {"GeneralSettingUpdate", "HttpCtrl", b + kHttpCtrlPath},
      {"GeneralSettingUpdate", "UrlList", b + kUrlListPath},
      {"GeneralSettingUpdate", "MrList", b + kMrListPath},
  };
  // Fill changes only empty or missing keys, so the operator's own values win; with an empty
  // baseUrl the addresses are bare paths.
  for (const auto& d : defaults) Fill(lines, d);

  ConfigSet set;
  set.urlList = files.urlList ? *files.urlList
                              : "# Kronwel: pages of the clock server\r\n0,x,\"Clock server status\"," +
                                    b + kStatusPath + "\r\n0,x,\"Maintenance\"," + b +
                                    kMaintenancePath + "\r\n";
  set.mrList = files.mrList ? *files.mrList
                            : "[OrvRadiSensor]\r\nCheckInterval=300\r\nStationNum=0\r\n"
                              "HTMLAgentName=Kronwel\r\n";
  const std::string withoutStamp = own + Join(lines);
  // NUL bytes separate the files, so moving text from the end of one file to the start of the next
  // changes the hash input.
  const auto digest = Sha256(withoutStamp + '\0' + set.urlList + '\0' + set.mrList);
  uint64_t n = 0;
  // The first eight digest bytes are read big-endian and reduced to nine decimal digits, so n = 42
  // prints as 000000042.
  for (int i = 0; i < 8; ++i) n = (n << 8) | digest[i];
  n %= 1000000000;
  if (n == 0) n = 1;  // "000000000" is what a clock without a set has
  char stamp[16];
  std::snprintf(stamp, sizeof stamp, "%09llu", static_cast<unsigned long long>(n));
  set.stamp = stamp;
  // The stamp is inserted only after hashing, so the same three inputs always give the same stamp
  // and the same bytes.
  Fill(lines, {"GeneralSettingUpdate", "stamp", set.stamp}, true);
  set.httpCtrl = own + Join(lines);
  return set;
}

}  // namespace kw::server
