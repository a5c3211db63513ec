// The text effects on 32-bit bitmaps: the anti-alias arithmetic and the passes of each effect.
#include "clock/face/abitmap_etcs.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <set>

#include "tests/support/bitmap_support.h"

namespace kw {
namespace {

using test::Filled;
using test::Px;
TEST(AntiAliasBlend, AveragesFourSamplesIntoTheTextColour) {
  // Temporary picture 5 x 3 (hw = 2, hh = 1): row 0 unused, rows 1-2 sampled.
  TABitmap temp = Filled(5, 3, Px(255, 255, 255));
  for (int y : {1, 2})
    for (int x : {0, 1}) temp.ScanLine(y)[x] = Px(0, 0, 0);  // first output pixel: all black
  temp.ScanLine(0)[2] = Px(0, 0, 0);                       // row 0 is never read
  TABitmap dest = Filled(3, 1, Px(255, 255, 255, 0x40));
  AntiAliasBlend(temp, 2, 1, dest, 0, 0, Rgb(0, 0, 0));
  EXPECT_EQ(dest.ScanLine(0)[0], Px(0, 0, 0, 0x40));          // a = 1: (255 + 0) div 256 = 0
  EXPECT_EQ(dest.ScanLine(0)[1], Px(255, 255, 255, 0x40));    // a = 256: untouched
  EXPECT_EQ(dest.ScanLine(0)[2], Px(255, 255, 255, 0x40));    // beyond hw

  // Two of four samples black, red text on grey 100: a = 510 div 4 + 1 = 128.
  temp = Filled(3, 3, Px(255, 255, 255));
  temp.ScanLine(1)[0] = temp.ScanLine(2)[1] = Px(0, 0, 0);
  dest = Filled(1, 1, Px(100, 100, 100));
  AntiAliasBlend(temp, 1, 1, dest, 0, 0, Rgb(255, 0, 0));
  const uint32_t a = 510 / 4 + 1;  // 128
  const uint32_t red = (100 * a + 255 * (256 - a)) / 256, other = (100 * a) / 256;
  EXPECT_EQ(dest.ScanLine(0)[0], Px(static_cast<int>(red), static_cast<int>(other), static_cast<int>(other)));
}

TEST(AntiAliasBlend, ClipsAtTheRightAndBottomEdges) {
  const TABitmap temp = Filled(21, 21, Px(0, 0, 0));
  TABitmap dest = Filled(6, 4, Px(255, 255, 255));
  AntiAliasBlend(temp, 10, 10, dest, 3, 2, Rgb(0, 0, 0));  // ASan watches for writes past the rows
  EXPECT_EQ(dest.ScanLine(3)[5], Px(0, 0, 0));
  EXPECT_EQ(dest.ScanLine(1)[5], Px(255, 255, 255));
  EXPECT_EQ(dest.ScanLine(3)[2], Px(255, 255, 255));
}

// ---- Text effects ---------------------------------------------------------------------------

constexpr uint32_t kBg = 0xFF203040u;
constexpr TColor kMain = Rgb(250, 250, 0), kEffect = Rgb(0, 200, 250);

QImage Render(uint32_t mode, const TFont& font) {
  QImage image(60, 30, QImage::Format_RGB32);
  image.fill(kBg);
  EffectTextOut(mode, 10, 5, QStringLiteral("Hj8"), font, kEffect, image);
  return image;
}

TFont Crisp() {
  TFont f;
  f.Name = QStringLiteral("Tahoma");
  f.Height = 16;
  f.Bold = true;
  f.Color = kMain;
  f.NoAntialias = true;
  return f;
}

bool Is(const QImage& image, int x, int y, TColor c) {
  return x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
         (image.pixel(x, y) & 0xFFFFFFu) == (static_cast<uint32_t>(RedOf(c)) << 16 | static_cast<uint32_t>(GreenOf(c)) << 8 |
                                            static_cast<uint32_t>(BlueOf(c)));
}

TEST(EffectTextOut, OutlineSurroundsTheMainTextInAllEightDirections) {
  const QImage plain = Render(kEffectPlain, Crisp());
  const QImage outline = Render(kEffectOutline, Crisp());
  int mainPixels = 0;
  for (int y = 0; y < plain.height(); ++y)
    for (int x = 0; x < plain.width(); ++x) {
      if (!Is(plain, x, y, kMain)) continue;
      ++mainPixels;
      EXPECT_TRUE(Is(outline, x, y, kMain)) << "the main text is drawn last, on top";
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          EXPECT_TRUE(Is(outline, x + dx, y + dy, kMain) || Is(outline, x + dx, y + dy, kEffect)) << x << "," << y;
    }
  EXPECT_GT(mainPixels, 20);
}

// The outline is the text drawn eight times moved by a pixel in the outline colour, then once
// in its own; crisp text takes a quicker way there, which must leave the same pixels. The
// faces' fonts and texts, smooth text, texts cut by every edge of the canvas, and a text drawn
// again in other colours.
TEST(EffectTextOut, OutlineLeavesThePixelsOfItsNinePasses) {
  struct Case {
    const char* font;
    int height;
    bool bold, crisp;
    const char* text;
  } cases[] = {{"7barSPBd", 24, false, true, "  7:05"}, {"Lucida Console", 12, true, true, "Diana"},
               {"ＭＳ Ｐゴシック", 12, true, true, "冥 月曜"}, {"Tahoma", 17, true, true, "09:59"},
               {"MS UI Gothic", 13, true, true, "土"}, {"ＭＳ Ｐゴシック", 11, false, false, "臨時メンテ中"},
               {"Tahoma", 16, true, true, "Wj"}};
  struct Drawing {
    QPoint at;
    TColor main, outline;
  } drawings[] = {{{6, 4}, kMain, kEffect}, {{-7, -6}, kMain, kEffect}, {{44, 18}, kMain, kEffect},
                  {{-30, 0}, kMain, kEffect}, {{6, 4}, kEffect, kMain}};
  for (const Case& c : cases)
    for (const Drawing& d : drawings) {
      const TFont font{.Name = QString::fromUtf8(c.font), .Height = c.height, .Bold = c.bold, .Color = d.main,
                       .NoAntialias = c.crisp};
      const QString text = QString::fromUtf8(c.text);
      TFont outlineFont = font;
      outlineFont.Color = d.outline;
      QImage expected(60, 30, QImage::Format_RGB32);
      expected.fill(kBg);
      for (int dx = 1; dx >= -1; --dx)  // the passes' order, which smooth text's rounding keeps
        for (int dy = 1; dy >= -1; --dy)
          if (dx || dy) EffectTextOut(kEffectPlain, d.at.x() + dx, d.at.y() + dy, text, outlineFont, 0, expected);
      EffectTextOut(kEffectPlain, d.at.x(), d.at.y(), text, font, 0, expected);
      QImage outline(60, 30, QImage::Format_RGB32);
      outline.fill(kBg);
      EffectTextOut(kEffectOutline, d.at.x(), d.at.y(), text, font, d.outline, outline);
      EXPECT_EQ(outline, expected) << c.font << " " << c.text << " at " << d.at.x() << "," << d.at.y();
    }
}

TEST(EffectTextOut, ShadowEmbossAndDoubleStrikeOffsets) {
  const QImage plain = Render(kEffectPlain, Crisp());
  struct Case {
    uint32_t mode;
    int dx, dy;        // where the second pass lands relative to the main text
    bool effectColour;  // and in which colour
  } cases[] = {{kEffectShadow, 2, 2, true}, {kEffectEmboss, -1, -1, true}, {kEffectDoubleStrike, 2, 0, false}};
  for (const Case& c : cases) {
    const QImage image = Render(c.mode, Crisp());
    for (int y = 0; y < plain.height(); ++y)
      for (int x = 0; x < plain.width(); ++x)
        if (Is(plain, x, y, kMain)) {
          ASSERT_TRUE(Is(image, x, y, kMain)) << c.mode;
          ASSERT_TRUE(Is(image, x + c.dx, y + c.dy, kMain) || Is(image, x + c.dx, y + c.dy, c.effectColour ? kEffect : kMain))
              << c.mode << " at " << x << "," << y;
        }
  }
}

TEST(EffectTextOut, JitterStaysWithinAThirdOfThePointSizeAndUnknownModesDrawNothing) {
  const QImage plain = Render(kEffectPlain, Crisp());
  const int n = Crisp().PointSize() / 3;
  ASSERT_GT(n, 1);
  std::set<int> offsets;
  for (int i = 0; i < 40; ++i) {
    const QImage jittered = Render(kEffectJitterRight, Crisp());
    int found = -1;
    for (int dx = 0; dx < n && found < 0; ++dx) {
      bool same = true;
      for (int y = 0; y < plain.height() && same; ++y)
        for (int x = 0; x + dx < plain.width() && same; ++x) same = Is(plain, x, y, kMain) == Is(jittered, x + dx, y, kMain);
      if (same) found = dx;
    }
    ASSERT_GE(found, 0) << "a shift outside 0.." << n - 1;
    offsets.insert(found);
  }
  EXPECT_GT(offsets.size(), 1u) << "the jitter never moved";
  const QImage none = Render(8, Crisp());
  for (int y = 0; y < none.height(); ++y)
    for (int x = 0; x < none.width(); ++x) ASSERT_EQ(none.pixel(x, y), kBg);
}

TEST(EffectTextOutAA, DrawsSmoothTextAndNothingInModeSeven) {
  TFont f = Crisp();
  f.Color = Rgb(0, 0, 0);
  TABitmap bitmap = Filled(60, 30, Px(255, 255, 255));
  EffectTextOutAA(kEffectDoubleStrike, 2, 2, QStringLiteral("Hj8"), f, Rgb(255, 0, 0), bitmap);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x) ASSERT_EQ(bitmap.ScanLine(y)[x], Px(255, 255, 255));
  EffectTextOutAA(kEffectPlain, 2, 2, QStringLiteral("Hj8"), f, Rgb(255, 0, 0), bitmap);
  std::set<uint32_t> greys;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x) greys.insert(bitmap.ScanLine(y)[x]);
  EXPECT_TRUE(greys.count(Px(0, 0, 0))) << "all four samples black give pure black";
  EXPECT_GT(greys.size(), 3u) << "edges are shades between text and paper";

  // Outline on a bitmap narrower than the text: cut at the edge, nothing written beyond.
  TABitmap narrow = Filled(8, 30, Px(255, 255, 255));
  EffectTextOutAA(kEffectOutline, 1, 1, QStringLiteral("WWWW"), f, Rgb(255, 0, 0), narrow);
  bool red = false;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 8; ++x) red |= (narrow.ScanLine(y)[x] & 0xFF0000u) > (narrow.ScanLine(y)[x] & 0xFFu) << 16;
  EXPECT_TRUE(red);
}

// Bold Japanese Gothic texts come from a font with a real bold weight, at the size and in the
// place the regular Gothic gives them, so the faces' layout stays as it was.
TEST(TFont, BoldGothicHasItsOwnFontInTheRegularsPlace) {
  struct Case {
    const char* name;
    bool bold;
    const char* family;
  } cases[] = {{"ＭＳ Ｐゴシック", true, "Noto Sans CJK JP"}, {"MS UI Gothic", true, "Noto Sans CJK JP"},
               {"ＭＳ ゴシック", true, "Noto Sans Mono CJK JP"}, {"ＭＳ Ｐゴシック", false, "IPAPGothic"},
               {"Tahoma", true, "Liberation Sans"}};
  for (const Case& c : cases) {
    const TFont font{.Name = QString::fromUtf8(c.name), .Height = 12, .Bold = c.bold};
    EXPECT_EQ(QFontInfo(font.ToQFont()).family(), QString::fromUtf8(c.family)) << c.name << " " << c.bold;
  }
  // The ink of 冥 lies in the same rows, bold or not.
  auto inkRows = [](bool bold) {
    const TFont font{.Name = QStringLiteral("ＭＳ Ｐゴシック"), .Height = 12, .Bold = bold, .NoAntialias = true};
    QImage canvas(40, 30, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    EffectTextOut(kEffectPlain, 2, 2, QStringLiteral("冥"), font, 0, canvas);
    int top = -1, bottom = -1;
    for (int y = 0; y < canvas.height(); ++y)
      for (int x = 0; x < canvas.width(); ++x)
        if (canvas.pixel(x, y) != QColor(Qt::white).rgb()) {
          if (top < 0) top = y;
          bottom = y;
        }
    return std::pair{top, bottom};
  };
  const auto [regularTop, regularBottom] = inkRows(false);
  const auto [boldTop, boldBottom] = inkRows(true);
  EXPECT_NEAR(boldTop, regularTop, 1);
  EXPECT_NEAR(boldBottom, regularBottom, 1);
  EXPECT_EQ(TextHeight(TFont{.Name = QStringLiteral("MS UI Gothic"), .Height = 13, .Bold = true}, {}), 13);
}

}  // namespace
}  // namespace kw
