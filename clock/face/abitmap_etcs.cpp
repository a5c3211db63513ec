#include "clock/face/abitmap_etcs.h"

#include "clock/face/u_facefonts.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QTextLayout>
#include <QRandomGenerator>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kw {

namespace {

// The jitter of modes 3-5: 0 <= rnd < pointSize div 3, or 0 for small fonts.
int Jitter(const TFont& font) {
  const int n = font.PointSize() / 3;
  return n > 0 ? static_cast<int>(QRandomGenerator::global()->bounded(n)) : 0;
}

// The passes of an effect: offset and whether the pass uses the effect colour.
struct Pass {
  int dx, dy;
  bool effect;
};

constexpr std::array<Pass, 9> kOutline{{{1, 1, true}, {1, 0, true}, {1, -1, true}, {0, 1, true}, {0, -1, true},
                                        {-1, 1, true}, {-1, 0, true}, {-1, -1, true}, {0, 0, false}}};

template <typename Draw>
void RunPasses(uint32_t mode, const TFont& font, Draw&& draw, bool forBitmap) {
  switch (mode) {
    case kEffectPlain:
      draw(0, 0, false);
      break;
    case kEffectOutline:
      for (const Pass& p : kOutline) draw(p.dx, p.dy, p.effect);
      break;
    case kEffectShadow:
      draw(2, 2, true);
      draw(0, 0, false);
      break;
    case kEffectJitterRight:
      draw(Jitter(font), 0, false);
      break;
    case kEffectJitterDown:
      draw(0, Jitter(font), false);
      break;
    case kEffectJitterBoth: {
      const int rx = Jitter(font);
      const int ry = Jitter(font);
      draw(rx, ry, false);
      break;
    }
    case kEffectEmboss:
      if (forBitmap) {
        draw(-1, -1, false);
        draw(0, 0, true);
      } else {
        draw(-1, -1, true);
        draw(0, 0, false);
      }
      break;
    case kEffectDoubleStrike:
      if (!forBitmap) {
        draw(2, 0, false);
        draw(0, 0, false);
      }
      break;
    default:
      break;
  }
}

}  // namespace

namespace {

// The font whose line metrics size and place the text: the family the name maps to, in the
// weight drawn unless a bold stand-in draws it. The bold Japanese stand-in has taller lines
// for its Latin accents, but its ideographs share the regular one's em box, so sizing and
// placing by the regular one keeps the glyphs where the face lays them out.
QFont PlacingFont(const QString& name, bool bold) {
  QFont f(name);
  f.setBold(bold && FaceFontFamilies(name, true).size() == 1);
  return f;
}

// The em size in pixels that gives a line of height pixels in this family: measured once
// per family and weight at a large size, with the font that places the text.
int EmForLineHeight(const QString& name, bool bold, int height) {
  struct Key {
    QString name;
    bool bold;
    double ratio;
  };
  static std::vector<Key> known;
  for (const Key& k : known)
    if (k.bold == bold && k.name == name) return std::max(1, static_cast<int>(std::lround(height * k.ratio)));
  QFont f = PlacingFont(name, bold);
  f.setPixelSize(200);
  const double line = QFontMetricsF(f).height();
  const double ratio = line > 0 ? 200.0 / line : 1.0;
  known.push_back({name, bold, ratio});
  return std::max(1, static_cast<int>(std::lround(height * ratio)));
}

// A text shaped in a font: its glyph runs, how far below the runs' origin their baseline lies,
// and the ascent of the line that places the text.
struct ShapedText {
  QList<QGlyphRun> runs;
  qreal ascent = 0;
  int lineAscent = 0;
};

// Where an outlined crisp text puts its pixels, from the text's top-left corner: per pixel 0
// (untouched), 1 (the outline's colour) or 2 (the text's). No cells: the text has smooth
// pixels, which blend pass over pass, so it is drawn pass by pass.
struct OutlineCells {
  int left = 0, top = 0, width = 0, height = 0;
  QByteArray cells;
};

// The outline's nine passes in one: the text is drawn once into a coverage mask; the pixels
// it covers take the text's colour, the pixels beside one of them the outline's, as the eight
// passes moved by a pixel and the last one leave them. Text moved by whole pixels is
// rasterised alike, so the pixels are the same wherever the text is drawn.
OutlineCells MakeOutlineCells(const ShapedText& shaped) {
  QRectF ink;
  for (const QGlyphRun& run : shaped.runs) ink |= run.boundingRect();
  if (ink.isEmpty()) return {};
  const QPointF origin(0, shaped.lineAscent - shaped.ascent);
  ink.translate(origin);
  constexpr int kMargin = 2;  // the outline's pixel and one to spare
  OutlineCells o;
  o.left = static_cast<int>(std::floor(ink.left())) - kMargin;
  o.top = static_cast<int>(std::floor(ink.top())) - kMargin;
  o.width = static_cast<int>(std::ceil(ink.right())) + kMargin - o.left;
  o.height = static_cast<int>(std::ceil(ink.bottom())) + kMargin - o.top;
  const int w = o.width, h = o.height;
  QImage mask(w, h, QImage::Format_Alpha8);
  mask.fill(0);
  {
    QPainter p(&mask);
    p.setPen(Qt::black);
    for (const QGlyphRun& run : shaped.runs) p.drawGlyphRun(origin - QPointF(o.left, o.top), run);
  }
  // A smooth pixel, or ink on the border (which may go on past the mask), leaves the text to
  // its nine passes. The loops have no early exit, so they run many pixels at a time.
  for (int j = 0; j < h; ++j) {
    const uchar* m = mask.constScanLine(j);
    uchar smooth = 0, inked = 0;
    for (int i = 0; i < w; ++i) {
      smooth |= static_cast<uchar>(m[i] + 1) >> 1;  // not 0 from 1 to 254
      inked |= m[i];
    }
    if (smooth || ((j == 0 || j == h - 1) && inked) || m[0] || m[w - 1]) return {};
  }
  // Each row's pixels on or beside ink (the border columns hold none).
  std::vector<uchar> across(static_cast<size_t>(w) * h);
  for (int j = 0; j < h; ++j) {
    const uchar* m = mask.constScanLine(j);
    uchar* a = &across[static_cast<size_t>(j) * w];
    a[0] = m[1];
    for (int i = 1; i < w - 1; ++i) a[i] = m[i - 1] | m[i] | m[i + 1];
    a[w - 1] = m[w - 2];
  }
  o.cells = QByteArray(w * h, 0);
  for (int j = 1; j < h - 1; ++j) {
    const uchar* m = mask.constScanLine(j);
    const uchar* a = &across[static_cast<size_t>(j) * w];
    char* cell = o.cells.data() + j * w;
    // 2 on ink, 1 beside it: a pixel on ink is beside ink too.
    for (int i = 0; i < w; ++i)
      cell[i] = static_cast<char>(((a[i - w] | a[i] | a[i + w]) != 0) + (m[i] != 0));
  }
  // The border rows take the outline of the ink next to them.
  for (const int j : {0, h - 1}) {
    const uchar* a = &across[static_cast<size_t>(j == 0 ? 1 : h - 2) * w];
    char* cell = o.cells.data() + j * w;
    for (int i = 0; i < w; ++i) cell[i] = a[i] ? 1 : 0;
  }
  return o;
}

// The fields of a font that decide its QFonts.
struct FontKey {
  explicit FontKey(const TFont& font)
      : em(font.EmSize()), bold(font.Bold), noAntialias(font.NoAntialias), name(font.Name) {}
  int em;
  bool bold, noAntialias;
  QString name;
  bool operator==(const FontKey&) const = default;
};

// A font's QFonts, made once: the one that draws and the one that places. Qt lets a font's
// engine go a few seconds after the last QFont that uses it, and finding it again (matching
// the family, opening its file) costs more than shaping a minute's texts: a kept QFont keeps
// its engine. The faces use a handful of fonts; past 32 the list starts again.
struct ResolvedFont {
  FontKey key;
  QFont drawing;
  QFontMetrics placing;
};

const ResolvedFont& Resolved(const TFont& font) {
  constexpr size_t kMost = 32;
  static std::vector<ResolvedFont> fonts;
  const FontKey key(font);
  for (const ResolvedFont& r : fonts)
    if (r.key == key) return r;
  if (fonts.size() >= kMost) fonts.clear();
  QFont drawing(font.Name);
  drawing.setFamilies(FaceFontFamilies(font.Name, font.Bold));
  drawing.setPixelSize(key.em);
  drawing.setBold(font.Bold);
  drawing.setStyleStrategy(font.NoAntialias ? QFont::NoAntialias : QFont::PreferDefault);
  if (const int stretch = FaceFontStretch(font.Name); stretch != 100) drawing.setStretch(stretch);
  QFont placing = PlacingFont(font.Name, font.Bold);
  placing.setPixelSize(key.em);
  // Asking for a metric loads the engine into the kept font.
  QFontMetrics(drawing).ascent();
  ResolvedFont& r = fonts.emplace_back(ResolvedFont{key, drawing, QFontMetrics(placing)});
  r.placing.ascent();
  return r;
}

// What is kept of a text in a font, each part made at its first use: the faces draw and centre
// the same few texts (names, weekdays, numbers) again at every change, and shaping a text is
// the costly part of drawing it.
struct KeptText {
  std::optional<ShapedText> shaped;
  std::optional<int> width;
  std::optional<OutlineCells> outline;
};

// The kept texts. The key is the font's own fields, which decide its QFont: making a QFont, its
// metrics and its key for every text cost a third of drawing it. Texts in use stay: when the
// newer half is full it becomes the older half, and what the older half held and nobody asked
// for since is let go. At most 2 x 128 texts, a few kilobytes each with an outline's pixels.
struct KeptKey {
  FontKey font;
  QString text;
  bool operator==(const KeptKey&) const = default;
};
size_t qHash(const KeptKey& k, size_t salt) {
  return qHashMulti(salt, k.font.em, k.font.bold, k.font.noAntialias, k.font.name, k.text);
}

KeptText& Kept(const TFont& font, const QString& text) {
  constexpr qsizetype kHalf = 128;
  static QHash<KeptKey, KeptText> newer, older;
  const KeptKey key{FontKey(font), text};
  if (const auto it = newer.find(key); it != newer.end()) return *it;
  KeptText kept;
  if (const auto old = older.constFind(key); old != older.cend()) kept = *old;
  if (newer.size() >= kHalf) {
    older.swap(newer);
    newer.clear();
  }
  return *newer.insert(key, kept);
}

int64_t textsShaped = 0;

const ShapedText& Shaped(KeptText& kept, const TFont& font, const QString& text) {
  if (!kept.shaped) {
    ++textsShaped;
    QTextLayout layout(text, font.ToQFont());
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    kept.shaped = ShapedText{layout.glyphRuns(), line.isValid() ? line.ascent() : 0, font.LineMetrics().ascent()};
  }
  return *kept.shaped;
}

}  // namespace

int64_t TextsShaped() { return textsShaped; }

int TFont::PointSize() const {
  const int em = Height > 0 ? EmForLineHeight(Name, Bold, Height) : -Height;
  return (em * 72 + 48) / 96;
}

TFont TFont::FromPoints(const QString& name, int points, TColor color, bool bold) {
  return TFont{.Name = name, .Height = -((points * 96 + 36) / 72), .Bold = bold, .Color = color};
}

QFont TFont::ToQFont() const { return Resolved(*this).drawing; }

int TFont::EmSize() const { return Height > 0 ? EmForLineHeight(Name, Bold, Height) : std::max(-Height, 1); }

QFontMetrics TFont::LineMetrics() const { return Resolved(*this).placing; }

int TextWidth(const TFont& font, const QString& text) {
  KeptText& kept = Kept(font, text);
  if (!kept.width) kept.width = QFontMetrics(font.ToQFont()).horizontalAdvance(text);
  return *kept.width;
}

int TextHeight(const TFont& font, const QString&) { return font.LineMetrics().height(); }

void PlainTextOut(QImage& canvas, int x, int y, const TFont& font, const QString& text) {
  if (text.isEmpty() || canvas.isNull()) return;
  QPainter p(&canvas);
  const QFont f = font.ToQFont();
  p.setFont(f);
  p.setPen(ToQColor(font.Color));
  p.drawText(x, y + font.LineMetrics().ascent(), text);
}

namespace {

// One row of cells onto its pixels; four at a time where the processor has SSE2, as most of a
// text's cells are drawn.
void DrawCellRow(const char* cells, QRgb* out, int n, QRgb main, QRgb effect) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), two = _mm_set1_epi32(2);
  const __m128i mainColour = _mm_set1_epi32(static_cast<int>(main)), effectColour = _mm_set1_epi32(static_cast<int>(effect));
  for (; i + 4 <= n; i += 4) {
    int four;
    std::memcpy(&four, cells + i, 4);
    const __m128i c = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero), zero);
    const __m128i text = _mm_cmpeq_epi32(c, two), untouched = _mm_cmpeq_epi32(c, zero);
    const __m128i colour = _mm_or_si128(_mm_and_si128(text, mainColour), _mm_andnot_si128(text, effectColour));
    auto* p = reinterpret_cast<__m128i*>(out + i);
    const __m128i old = _mm_loadu_si128(p);
    _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(untouched, old), _mm_andnot_si128(untouched, colour)));
  }
#endif
  for (; i < n; ++i)
    if (const char c = cells[i]) out[i] = c == 2 ? main : effect;
}

void DrawOutlineCells(QImage& canvas, int x, int y, const OutlineCells& o, QRgb main, QRgb effect) {
  const int x0 = std::max(x + o.left, 0), x1 = std::min(x + o.left + o.width, canvas.width());
  const int y0 = std::max(y + o.top, 0), y1 = std::min(y + o.top + o.height, canvas.height());
  if (x0 >= x1) return;
  uchar* bits = canvas.bits();
  const qsizetype stride = canvas.bytesPerLine();
  for (int py = y0; py < y1; ++py)
    DrawCellRow(o.cells.constData() + (py - y - o.top) * o.width + (x0 - x - o.left),
                reinterpret_cast<QRgb*>(bits + py * stride) + x0, x1 - x0, main, effect);
}

// The kept pixels of an outline of crisp text in solid colours, made at the first ask; null for
// any other text, which is drawn pass by pass.
const OutlineCells* KeptOutline(KeptText& kept, const ShapedText& shaped, uint32_t mode, const TFont& font,
                                QColor main, QColor effect) {
  if (mode != kEffectOutline || !font.NoAntialias || main.alpha() != 255 || effect.alpha() != 255) return nullptr;
  if (!kept.outline) kept.outline = MakeOutlineCells(shaped);
  return kept.outline->cells.isEmpty() ? nullptr : &*kept.outline;
}

}  // namespace

void EffectTextOut(uint32_t mode, int x, int y, const QString& text, const TFont& font, TColor effectColor,
                   QImage& canvas) {
  if (text.isEmpty() || mode > kEffectDoubleStrike || canvas.isNull()) return;
  KeptText& kept = Kept(font, text);
  const ShapedText& shaped = Shaped(kept, font, text);
  const QColor main = ToQColor(font.Color), effect = ToQColor(effectColor);
  if (canvas.format() == QImage::Format_RGB32)
    if (const OutlineCells* outline = KeptOutline(kept, shaped, mode, font, main, effect))
      return DrawOutlineCells(canvas, x, y, *outline, main.rgba(), effect.rgba());
  const int baseline = y + shaped.lineAscent;
  QPainter p(&canvas);
  RunPasses(mode, font, [&](int dx, int dy, bool useEffect) {
    p.setPen(useEffect ? effect : main);
    for (const QGlyphRun& run : shaped.runs) p.drawGlyphRun(QPointF(x + dx, baseline + dy - shaped.ascent), run);
  }, false);
}

void PrepareEffectText(uint32_t mode, const QString& text, const TFont& font, TColor effectColor) {
  if (text.isEmpty() || mode > kEffectDoubleStrike) return;
  KeptText& kept = Kept(font, text);
  KeptOutline(kept, Shaped(kept, font, text), mode, font, ToQColor(font.Color), ToQColor(effectColor));
}

void AntiAliasBlend(const TABitmap& temp, int hw, int hh, TABitmap& bitmap, int x, int y, TColor color) {
  if (x < 0 || y < 0) return;
  int w = hw, h = hh;
  if (bitmap.Width() < x + hw) w = bitmap.Width() - x;
  if (bitmap.Height() < y + hh) h = bitmap.Height() - y;
  // Never read past the temporary picture either.
  w = std::min(w, (temp.Width() - 1) / 2);
  h = std::min(h, (temp.Height() - 1) / 2);
  const uint32_t R = static_cast<uint32_t>(RedOf(color)), G = static_cast<uint32_t>(GreenOf(color)),
                 B = static_cast<uint32_t>(BlueOf(color));
  for (int j = 0; j < h; ++j) {
    const uint8_t* t1 = reinterpret_cast<const uint8_t*>(temp.ScanLine(2 * j + 1));
    const uint8_t* t2 = reinterpret_cast<const uint8_t*>(temp.ScanLine(2 * j + 2));
    uint8_t* d = reinterpret_cast<uint8_t*>(bitmap.ScanLine(y + j) + x);
    for (int i = 0; i < w; ++i) {
      const int c = 8 * i;  // byte offset of temporary column 2i
      const uint32_t a = ((t1[c] + t1[c + 4] + t2[c] + t2[c + 4]) >> 2) + 1;
      uint8_t* px = d + 4 * i;
      px[0] = static_cast<uint8_t>((px[0] * a + B * (256 - a)) >> 8);
      px[1] = static_cast<uint8_t>((px[1] * a + G * (256 - a)) >> 8);
      px[2] = static_cast<uint8_t>((px[2] * a + R * (256 - a)) >> 8);
    }
  }
}

void AntiAliasTextOut(TABitmap& bitmap, int x, int y, const TFont& font, const QString& text) {
  if (text.isEmpty() || bitmap.Empty()) return;
  TFont twice;  // name, weight and twice the size; nothing else of font
  twice.Name = font.Name;
  twice.Bold = font.Bold;
  twice.Height = font.Height * 2;
  const QFont f = twice.ToQFont();
  const QFontMetrics line = twice.LineMetrics();
  const int hw = QFontMetrics(f).horizontalAdvance(text) / 2, hh = line.height() / 2;
  if (hw <= 0 || hh <= 0) return;
  TABitmap temp(2 * hw + 1, 2 * hh + 1);
  temp.Image().fill(0xFFFFFFFFu);
  {
    QPainter p(&temp.Image());
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(0, line.ascent(), text);
  }
  AntiAliasBlend(temp, hw, hh, bitmap, x, y, font.Color);
}

void EffectTextOutAA(uint32_t mode, int x, int y, const QString& text, const TFont& font, TColor effectColor,
                     TABitmap& bitmap) {
  TFont effect = font;
  effect.Color = effectColor;
  RunPasses(mode, font, [&](int dx, int dy, bool useEffect) {
    AntiAliasTextOut(bitmap, x + dx, y + dy, useEffect ? effect : font, text);
  }, true);
}

}  // namespace kw
