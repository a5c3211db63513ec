// The HTTP side of orvclockd on GNU libmicrohttpd: a few event-loop threads (epoll) serve
// every connection, so idle keep-alive connections and slow clients cost a socket, not a
// worker. Requests are handed to one handler that answers with a prepared page.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct MHD_Connection;
struct MHD_Daemon;
struct MHD_Response;

namespace kw::server {

class AccessLog;

using Headers = std::vector<std::pair<std::string, std::string>>;

// An answer built once: status, body and headers. A cached page is sent to any number of
// requests without copying; the last sender lets it go.
class Page {
 public:
  Page(int status, std::string_view body, const std::string& contentType,
       const Headers& headers = {});
  // The open file's bytes, read as they go out; the page closes the file.
  Page(int status, int fd, uint64_t size, const std::string& contentType,
       const Headers& headers = {});
  ~Page();
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;
  int status() const { return status_; }
  uint64_t size() const { return size_; }
  MHD_Response* response() const { return response_; }

 private:
  void AddHeaders(const std::string& contentType, const Headers& headers);
  int status_;
  uint64_t size_;
  MHD_Response* response_;
};
using PagePtr = std::shared_ptr<const Page>;

// Decodes standard base64; false on a malformed text.
bool DecodeBase64(const std::string& in, std::string& out);

class HttpRequest {
 public:
  HttpRequest(MHD_Connection* c, std::string_view method, std::string_view path,
              std::string_view target, std::string peer)
      : connection_(c), method(method), path(path), target(target), peer(std::move(peer)) {}
  // A request header; empty when missing.
  std::string Header(const char* name) const;
  // The query's arguments, decoded; of a repeated name every value, in order.
  std::multimap<std::string, std::string> Query() const;
  // The basic-authentication credentials; false when there are none or they are malformed.
  bool BasicAuth(std::string& user, std::string& password) const;

 private:
  MHD_Connection* connection_;

 public:
  std::string_view method;  // "GET", "HEAD"
  std::string_view path;    // decoded, without the query
  std::string_view target;  // as sent: path and query
  std::string peer;         // the address of the connection's other end
};

struct HttpLimits {
  // Larger bodies: 413 as soon as the declared length shows it, without reading them; a
  // chunked one is cut off (the connection closed) when it passes the limit.
  size_t maxBodyBytes = 64 * 1024;
  // Inactivity limits in seconds: while the request's headers come in (also an idle
  // keep-alive connection), while its body comes in, while the answer goes out.
  unsigned headerTimeout = 10, readTimeout = 10, writeTimeout = 30;
  unsigned maxHeaderBytes = 16 * 1024;  // per connection: request line and headers
  int threads = 0;                       // event loops; 0: one per processor
};

class HttpListener {
 public:
  using Handler = std::function<PagePtr(const HttpRequest&)>;
  HttpListener(Handler handler, HttpLimits limits);
  ~HttpListener();
  HttpListener(const HttpListener&) = delete;
  HttpListener& operator=(const HttpListener&) = delete;

  // Listens on host:port (port 0: any free port); the port, or -1 with error set. Clients
  // may connect from here on; they are answered once Run has started.
  int Bind(const std::string& host, int port, std::string* error);
  // Serves until Stop; false when the server could not start.
  bool Run();
  void Stop();
  void WaitUntilReady();
  const HttpLimits& Limits() const { return limits_; }
  // Every request is written to it (may be null: no access log).
  void SetAccessLog(AccessLog* log) { accessLog_ = log; }

  // Called by libmicrohttpd.
  int Handle(MHD_Connection* c, const char* url, const char* method, const char* version,
             size_t* uploadSize, void** context);

 private:
  int Answer(MHD_Connection* c, const char* method, const char* version, void* context,
             const PagePtr& page, const std::string& user);

  Handler handler_;
  HttpLimits limits_;
  AccessLog* accessLog_ = nullptr;
  int socket_ = -1;
  MHD_Daemon* daemon_ = nullptr;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool running_ = false, stopping_ = false;
};

}  // namespace kw::server
