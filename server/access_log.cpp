/*
 * Writes the access log in the common log format. Write builds the whole line, including the local
 * date and the zone offset, before taking the mutex, then appends and flushes it under the lock;
 * Open swaps the FILE under the same lock, so Reopen after a rotation continues at the same path
 * while other threads keep writing.
 */
#include "server/access_log.h"

#include <cerrno>
#include <cstring>

namespace kw::server {
namespace {

// Request lines and user names come from the network: quotes, backslashes and control bytes
// are written as escapes so that a line stays one line that parsers can split.
std::string Escaped(const std::string& s) {
  std::string out;
  // Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable; a"b becomes a\"b and a tab
  // becomes \x09.
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      // Room for a backslash, x, two hex digits and the terminator.
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

// localMs is decoded as a wall-clock time and the offset printed as sign, hours and minutes: 32400
// gives +0900, -16200 gives -0430.
std::string CommonLogDate(int64_t localMs, int offsetSeconds) {
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const DateTimeParts p = DecodeDateTime(FromMs(localMs));
  const int off = offsetSeconds < 0 ? -offsetSeconds : offsetSeconds;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02d/%s/%04d:%02d:%02d:%02d %c%02d%02d", p.day,
                months[p.month - 1], p.year, p.hour, p.minute, p.second,
                offsetSeconds < 0 ? '-' : '+', off / 3600, off / 60 % 60);
  return buf;
}

AccessLog::~AccessLog() {
  if (file_) std::fclose(file_);
}

bool AccessLog::Open(const std::string& path, std::string* error) {
  // Append mode; the e flag is glibc's close-on-exec. Opening happens outside the lock, and on
  // failure the file already open stays in use.
  FILE* f = std::fopen(path.c_str(), "ae");
  if (!f) return *error = path + ": " + std::strerror(errno), false;
  std::lock_guard lock(mutex_);
  if (file_) std::fclose(file_);
  file_ = f;
  path_ = path;
  return true;
}

void AccessLog::Write(const std::string& host, const std::string& user,
                      const std::string& requestLine, int status, uint64_t bytes) {
  // The offset is taken for the instant this local time stands for, so lines written across a
  // daylight-saving change carry the offset then in force.
  const int64_t localMs = ToMs(clock_.Now());
  const std::string date = CommonLogDate(localMs, zone_.OffsetSeconds(zone_.UnixMs(localMs)));
  // An empty user and a zero byte count are written as "-"; host is written unescaped.
  const std::string line = host + " - " + (user.empty() ? "-" : Escaped(user)) + " [" + date +
                           "] \"" + Escaped(requestLine) + "\" " + std::to_string(status) + " " +
                           (bytes ? std::to_string(bytes) : "-") + "\n";
  std::lock_guard lock(mutex_);
  // Without an open file the finished line is dropped.
  if (!file_) return;
  std::fwrite(line.data(), 1, line.size(), file_);
  // Flushed per line so each request appears in the file at once and a rotation loses nothing
  // buffered.
  std::fflush(file_);
}

}  // namespace kw::server
