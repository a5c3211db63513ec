// Text between our std::string (UTF-8, as the sources and the logic keep it) and Qt's QString.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace kw {

inline QString Q(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

inline std::string S(const QString& text) { return text.toStdString(); }

// Our texts end their lines the Windows way; Qt's windows and notices want "\n".
inline QString QtLineEnds(std::string_view utf8) {
  QString s = Q(utf8);
  s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

}  // namespace kw
