/*
 * Serves HTTP through a libmicrohttpd daemon that Run starts on the socket Bind prepared. Stop
 * wakes Run, which shuts the daemon down. The destructor waits for that before closing anything.
 * For each request, OnUri creates a RequestState that libmicrohttpd passes back as the context.
 * Handle rejects bad framing or methods, discards any body, asks the handler for a Page and queues
 * it through Answer. OnCompleted then frees the state. Timeouts switch between the header, read
 * and write limits as the request moves along. Pages wrap MHD responses, so one shared Page can be
 * queued for many requests.
 */
#include "server/http_listener.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <thread>

#include "server/access_log.h"

namespace kw::server {
namespace {

// What one request carries between the calls libmicrohttpd makes for it.
struct RequestState {
  // Kept from the URI log callback because libmicrohttpd hands Handle only the decoded path, while
  // the access log wants the target as sent.
  std::string target;  // the request target as sent
  // started marks that the headers have been checked; answered makes later calls only drain the
  // body.
  bool started = false, answered = false;
  size_t bodyBytes = 0;
};

// libmicrohttpd stores the returned pointer as the request's context, so every Handle call for the
// request finds this state.
void* OnUri(void*, const char* uri, MHD_Connection*) { return new RequestState{uri ? uri : ""}; }

void OnCompleted(void* self, MHD_Connection* c, void** context, MHD_RequestTerminationCode) {
  delete static_cast<RequestState*>(*context);
  *context = nullptr;
  // A kept-alive connection waits for its next request under the header time-out again.
  MHD_set_connection_option(c, MHD_CONNECTION_OPTION_TIMEOUT,
                            static_cast<HttpListener*>(self)->Limits().headerTimeout);
}

// Adapts Handle's int result to the MHD_Result the callback must return; false makes libmicrohttpd
// drop the connection.
MHD_Result OnRequest(void* self, MHD_Connection* c, const char* url, const char* method,
                     const char* version, const char*, size_t* uploadSize, void** context) {
  return static_cast<HttpListener*>(self)->Handle(c, url, method, version, uploadSize, context)
             ? MHD_YES
             : MHD_NO;
}

std::string PeerAddress(MHD_Connection* c) {
  const auto* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  if (!info || !info->client_addr) return "-";
  char text[INET6_ADDRSTRLEN] = "-";
  const sockaddr* a = info->client_addr;
  if (a->sa_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a)->sin_addr, text, sizeof text);
  } else if (a->sa_family == AF_INET6) {
    const auto* a6 = reinterpret_cast<const sockaddr_in6*>(a);
    if (IN6_IS_ADDR_V4MAPPED(&a6->sin6_addr))  // an IPv4 client of a dual-stack socket
      inet_ntop(AF_INET, &a6->sin6_addr.s6_addr[12], text, sizeof text);
    else
      inet_ntop(AF_INET6, &a6->sin6_addr, text, sizeof text);
  }
  return text;
}

// Each call builds a fresh page, so the extra headers can differ from one error to the next.
PagePtr ErrorPage(int status, const char* text, const Headers& extra = {}) {
  return std::make_shared<const Page>(status, std::string(text) + "\r\n",
                                      "text/plain; charset=Shift_JIS", extra);
}

// As many connections as the process may open files for, leaving some for the database and
// the logs; the soft limit is raised to the hard one first.
unsigned ConnectionLimit() {
  rlimit r{};
  // When the file limit cannot be read, a fixed 1000 connections are allowed.
  if (getrlimit(RLIMIT_NOFILE, &r) != 0) return 1000;
  if (r.rlim_cur < r.rlim_max) {
    r.rlim_cur = r.rlim_max;
    setrlimit(RLIMIT_NOFILE, &r);
    getrlimit(RLIMIT_NOFILE, &r);
  }
  // A limit of 1024 gives 924 connections. A limit of 150 or 200 gives 100. Anything above 1000100
  // is capped at one million.
  const rlim_t usable = r.rlim_cur > 200 ? r.rlim_cur - 100 : 100;
  return static_cast<unsigned>(std::min<rlim_t>(usable, 1000000));
}

}  // namespace

// MHD_RESPMEM_MUST_COPY makes libmicrohttpd keep its own copy, so the body view need not outlive
// the constructor.
Page::Page(int status, std::string_view body, const std::string& contentType,
           const Headers& headers)
    : status_(status), size_(body.size()),
      response_(MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()),
                                                MHD_RESPMEM_MUST_COPY)) {
  AddHeaders(contentType, headers);
}

// The fd response reads the file only as the response is sent. Destroying the response closes the
// file.
Page::Page(int status, int fd, uint64_t size, const std::string& contentType,
           const Headers& headers)
    : status_(status), size_(size), response_(MHD_create_response_from_fd64(size, fd)) {
  AddHeaders(contentType, headers);
}

void Page::AddHeaders(const std::string& contentType, const Headers& headers) {
  MHD_add_response_header(response_, "Content-Type", contentType.c_str());
  for (const auto& [name, value] : headers)
    MHD_add_response_header(response_, name.c_str(), value.c_str());
}

// Runs when the last PagePtr holding the page goes away, so a cached page outlives every request
// still sending it.
Page::~Page() { MHD_destroy_response(response_); }

// Worked example: "TWE=" gives T=19 and W=22, so 12 bits are held and the top 8 form 77 ('M'). E=4
// then brings 10 bits, and the next 8 give 0x61 ('a'). The '=' only counts padding, so the result
// is "Ma". Masking with 0xff means bits shifted out of acc at the top never matter.
bool DecodeBase64(const std::string& in, std::string& out) {
  out.clear();
  uint32_t acc = 0;
  int bits = 0;
  size_t pad = 0;
  for (char c : in) {
    int v;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '+') v = 62;
    else if (c == '/') v = 63;
    else if (c == '=') { ++pad; continue; }
    else return false;
    // Any data character after a '=' fails, so "TW=E" is rejected.
    if (pad) return false;  // data after padding
    acc = (acc << 6) | v;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xff);
    }
  }
  // Only the total length and the padding count are checked at the end. Leftover bits in acc are
  // dropped.
  return (in.size() % 4 == 0) && pad <= 2;
}

std::string HttpRequest::Header(const char* name) const {
  const char* v = MHD_lookup_connection_value(connection_, MHD_HEADER_KIND, name);
  return v ? v : "";
}

std::multimap<std::string, std::string> HttpRequest::Query() const {
  std::multimap<std::string, std::string> out;
  // The callback receives each GET argument already decoded by libmicrohttpd and collects it into
  // the multimap passed as its closure.
  MHD_get_connection_values(
      connection_, MHD_GET_ARGUMENT_KIND,
      [](void* to, MHD_ValueKind, const char* key, const char* value) {
        static_cast<std::multimap<std::string, std::string>*>(to)->emplace(key ? key : "",
                                                                           value ? value : "");
        return MHD_YES;
      },
      &out);
  return out;
}

bool HttpRequest::BasicAuth(std::string& user, std::string& password) const {
  const std::string auth = Header("Authorization");
  std::string decoded;
  if (!auth.starts_with("Basic ") || !DecodeBase64(auth.substr(6), decoded)) return false;
  // Splitting at the first colon lets the password itself contain colons.
  const auto colon = decoded.find(':');
  if (colon == std::string::npos) return false;
  user = decoded.substr(0, colon);
  password = decoded.substr(colon + 1);
  return true;
}

HttpListener::HttpListener(Handler handler, HttpLimits limits)
    : handler_(std::move(handler)), limits_(limits) {}

// Run may still be inside MHD_stop_daemon on another thread. The wait returns only once it has
// cleared running_, so the members it touches stay alive until then.
HttpListener::~HttpListener() {
  Stop();
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !running_; });
  // A socket still held here was never given to a daemon, because Run clears socket_ after the
  // daemon closes it.
  if (socket_ >= 0 && !daemon_) ::close(socket_);
}

int HttpListener::Bind(const std::string& host, int port, std::string* error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (const int rc = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
      rc != 0)
    return *error = host + ": " + gai_strerror(rc), -1;
  // Only the first address getaddrinfo returns is tried.
  const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  bool ok = fd >= 0 && setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
            ::bind(fd, found->ai_addr, found->ai_addrlen) == 0 &&
            // A burst of clocks connecting at once waits in the queue instead of being
            // dropped and retrying a second later.
            ::listen(fd, 4096) == 0;
  freeaddrinfo(found);
  sockaddr_storage bound{};
  socklen_t len = sizeof bound;
  // Reading the bound address back gives the port the kernel chose when 0 was asked for.
  ok = ok && getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len) == 0;
  if (!ok) {
    *error = host + ":" + std::to_string(port) + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return -1;
  }
  socket_ = fd;
  return ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                           : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
}

bool HttpListener::Run() {
  // With threads set to 0 or less, one event loop runs per hardware thread, and at least one runs
  // when the count is unknown.
  const unsigned threads = limits_.threads > 0
                               ? static_cast<unsigned>(limits_.threads)
                               : std::max(1u, std::thread::hardware_concurrency());
  {
    std::lock_guard lock(mutex_);
    // Stop called before Run, or no successful Bind, makes Run return at once without serving.
    if (stopping_ || socket_ < 0) return false;
    daemon_ = MHD_start_daemon(
        MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_ITC, 0, nullptr, nullptr, &OnRequest, this,
        MHD_OPTION_LISTEN_SOCKET, socket_, MHD_OPTION_THREAD_POOL_SIZE, threads,
        MHD_OPTION_CONNECTION_LIMIT, ConnectionLimit(), MHD_OPTION_CONNECTION_TIMEOUT,
        limits_.headerTimeout, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
        static_cast<size_t>(limits_.maxHeaderBytes), MHD_OPTION_URI_LOG_CALLBACK, &OnUri, this,
        MHD_OPTION_NOTIFY_COMPLETED, &OnCompleted, this, MHD_OPTION_STRICT_FOR_CLIENT, 1,
        MHD_OPTION_END);
    if (!daemon_) return false;
    running_ = true;
  }
  // Wakes WaitUntilReady callers now that running_ is set.
  changed_.notify_all();
  std::unique_lock lock(mutex_);
  // Run holds the calling thread here until Stop sets stopping_.
  changed_.wait(lock, [this] { return stopping_; });
  MHD_stop_daemon(daemon_);  // closes the listening socket and every connection
  daemon_ = nullptr;
  socket_ = -1;
  running_ = false;
  lock.unlock();
  changed_.notify_all();
  return true;
}

void HttpListener::Stop() {
  {
    std::lock_guard lock(mutex_);
    // Setting the flag before Run has started makes that later Run return false.
    stopping_ = true;
  }
  changed_.notify_all();
}

void HttpListener::WaitUntilReady() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return running_ || stopping_; });
}

int HttpListener::Handle(MHD_Connection* c, const char* url, const char* method,
                         const char* version, size_t* uploadSize, void** context) {
  auto* state = static_cast<RequestState*>(*context);
  // With no state the request cannot be followed, so false closes the connection.
  if (!state) return false;
  // After an answer is queued, libmicrohttpd may still deliver body data. It is marked consumed so
  // the queued answer can be sent.
  if (state->answered) {
    *uploadSize = 0;
    return true;
  }
  const bool head = std::strcmp(method, "HEAD") == 0;
  if (!state->started) {
    state->started = true;
    const char* length = MHD_lookup_connection_value(c, MHD_HEADER_KIND, "Content-Length");
    uint64_t declared = 0;
    if (length) {
      const char* end = length + std::strlen(length);
      // A Content-Length that is not purely decimal digits, or that overflows 64 bits, gets 400.
      if (std::from_chars(length, end, declared).ptr != end)
        return Answer(c, method, version, state, ErrorPage(400, "400 Bad Request"), "");
    }
    if (declared > limits_.maxBodyBytes)
      return Answer(c, method, version, state,
                    ErrorPage(413, "413 Payload Too Large", {{"Connection", "close"}}), "");
    if (!head && std::strcmp(method, "GET") != 0)
      return Answer(c, method, version, state,
                    ErrorPage(405, "405 Method Not Allowed",
                              {{"Allow", "GET, HEAD"}, {"Connection", "close"}}),
                    "");
    // A body is coming, so the read timeout replaces the header one, and the answer waits for the
    // final call with no upload data.
    if (declared > 0 || MHD_lookup_connection_value(c, MHD_HEADER_KIND, "Transfer-Encoding")) {
      MHD_set_connection_option(c, MHD_CONNECTION_OPTION_TIMEOUT, limits_.readTimeout);
      return true;  // the body comes in the next calls
    }
  } else if (*uploadSize > 0) {
    state->bodyBytes += *uploadSize;
    *uploadSize = 0;
    // A body without a declared length that grows too large: no answer can be queued while
    // it comes in, so the connection is closed.
    return state->bodyBytes <= limits_.maxBodyBytes;
  }
  const HttpRequest request(c, method, url ? url : "", state->target, PeerAddress(c));
  PagePtr page = handler_(request);
  if (!page) page = ErrorPage(500, "500 Internal Server Error");
  std::string user, password;
  // The credentials are parsed only to name the user in the access log; the handler checks them
  // itself.
  if (accessLog_) request.BasicAuth(user, password);
  return Answer(c, method, version, state, page, user);
}

int HttpListener::Answer(MHD_Connection* c, const char* method, const char* version,
                         void* context, const PagePtr& page, const std::string& user) {
  auto* state = static_cast<RequestState*>(context);
  state->answered = true;
  // From here on the connection may only sit idle for the write timeout while the answer goes out.
  MHD_set_connection_option(c, MHD_CONNECTION_OPTION_TIMEOUT, limits_.writeTimeout);
  if (accessLog_)
    accessLog_->Write(PeerAddress(c), user,
                      std::string(method) + " " + state->target + " " + version, page->status(),
                      std::strcmp(method, "HEAD") == 0 ? 0 : page->size());
  // A HEAD request is given the same response. libmicrohttpd leaves out the body, which is why the
  // log records size 0 for HEAD.
  return MHD_queue_response(c, static_cast<unsigned>(page->status()), page->response()) ==
         MHD_YES;
}

}  // namespace kw::server
