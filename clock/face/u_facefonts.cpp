#include "clock/face/u_facefonts.h"

#include <QFont>
#include <QStringList>

namespace kw {

void InstallFaceFontSubstitutions() {
  // A static flag makes every call after the first return at once, so the substitutions are
  // inserted only once.
  static bool done = false;
  if (done) return;
  done = true;
  // Proportional names try the proportional IPA font first and the fixed one last; the gothic list
  // reverses that order.
  const QStringList proportionalGothic{QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック"),
                                       QStringLiteral("IPAGothic")};
  const QStringList gothic{QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック"), QStringLiteral("IPAPGothic")};
  QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"), proportionalGothic);
  QFont::insertSubstitutions(QStringLiteral("MS PGothic"), proportionalGothic);
  QFont::insertSubstitutions(QStringLiteral("MS UI Gothic"), proportionalGothic);
  QFont::insertSubstitutions(QStringLiteral("ＭＳ ゴシック"), gothic);
  QFont::insertSubstitutions(QStringLiteral("MS Gothic"), gothic);
  QFont::insertSubstitutions(QStringLiteral("7barSPBd"), {QStringLiteral("DSEG7 Classic"), QStringLiteral("DSEG7 Modern")});
  QFont::insertSubstitutions(QStringLiteral("Tahoma"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  QFont::insertSubstitutions(QStringLiteral("Verdana"), {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
  QFont::insertSubstitutions(QStringLiteral("Lucida Console"),
                             {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
}

QStringList FaceFontFamilies(const QString& name, bool bold) {
  // Non-bold requests keep only the given name, which the substitutions then resolve.
  if (!bold) return {name};
  static const QStringList proportional{QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                                        QStringLiteral("MS UI Gothic")};
  static const QStringList fixed{QStringLiteral("ＭＳ ゴシック"), QStringLiteral("MS Gothic")};
  // Example: bold "MS PGothic" gives {"Noto Sans CJK JP", "MS PGothic"}, so the named font and its
  // substitutions remain the fallback.
  if (proportional.contains(name)) return {QStringLiteral("Noto Sans CJK JP"), name};
  if (fixed.contains(name)) return {QStringLiteral("Noto Sans Mono CJK JP"), name};
  return {name};
}

// Only "7barSPBd" is narrowed, to 74 percent; every other name keeps 100.
int FaceFontStretch(const QString& name) { return name == QLatin1String("7barSPBd") ? 74 : 100; }

}  // namespace kw
