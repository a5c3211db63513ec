// The font names the clock faces use, mapped to fonts a Linux desktop has.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace kw {

// Registers the substitutions once per process: the MS Gothic family to the IPA Gothic
// fonts (bold: FaceFontFamilies), the seven-segment face to DSEG7, Tahoma, Verdana, Arial
// and Lucida Console to Liberation and DejaVu.
void InstallFaceFontSubstitutions();

// The families that draw a face font, first choice first. Bold requests of the MS Gothic
// family go to Noto Sans CJK JP, which has a real bold weight: the IPA fonts have none, and
// their synthetic bold without anti-aliasing merges the strokes of a kanji into a blob.
QStringList FaceFontFamilies(const QString& name, bool bold);

// The horizontal stretch (percent) that makes the stand-in of a face font as narrow as the
// layout expects: the seven-segment stand-in is wider than the face it replaces.
int FaceFontStretch(const QString& name);

// The seven-segment stand-in's blank that is as wide as a digit (a plain blank is narrower),
// so a padded single-digit hour keeps the colon where two digits put it.
inline constexpr QChar kSevenSegmentBlank = u'!';

}  // namespace kw
