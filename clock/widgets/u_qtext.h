// Text between our std::string (UTF-8, as the sources and the logic keep it) and Qt's QString.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace kw {

inline QString Q(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

inline std::string S(const QString& text) { return text.toStdString(); }

}  // namespace kw
