/*
 * Parses the text tolerantly as a URL and hands it to the desktop's default handler; false when it
 * is invalid or refused.
 */
#include "platform/qt_url_opener.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include "platform/qt_text.h"

namespace kw {

bool QtUrlOpener::OpenUrl(std::string_view url) {
  const QUrl address(Q(url), QUrl::TolerantMode);
  if (!address.isValid()) return false;
  return QDesktopServices::openUrl(address);
}

}  // namespace kw
