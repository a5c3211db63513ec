// The access log: one line per request in the common log format, appended to a file that
// can be reopened (after logrotate moved it away).
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "common/clock.h"
#include "server/time_zone.h"

namespace kw::server {

class AccessLog {
 public:
  AccessLog(const Clock& clock, TimeZone zone) : clock_(clock), zone_(std::move(zone)) {}
  ~AccessLog();
  AccessLog(const AccessLog&) = delete;
  AccessLog& operator=(const AccessLog&) = delete;

  // Opens (creating, appending) the file; false with error set when it cannot.
  bool Open(const std::string& path, std::string* error);
  bool Reopen(std::string* error) { return Open(path_, error); }

  // host ident authuser [10/Oct/2026:13:55:36 +0900] "GET /sync.html HTTP/1.1" 200 2326
  void Write(const std::string& host, const std::string& user, const std::string& requestLine,
             int status, uint64_t bytes);

 private:
  const Clock& clock_;
  const TimeZone zone_;
  std::mutex mutex_;
  std::string path_;
  FILE* file_ = nullptr;
};

// The date of a common-log-format line: 10/Oct/2026:13:55:36 +0900.
std::string CommonLogDate(int64_t localMs, int offsetSeconds);

}  // namespace kw::server
