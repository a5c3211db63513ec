/*
 * Starts real peer programs (nginx, tinyproxy, chronyd, and dbus-daemon with dbus-monitor and
 * dunst) as child processes on loopback, each writing its configuration and logs into its own
 * TempDir. Each network peer's constructor builds a make lambda that writes a configuration for
 * one port and forks a PeerProcess, and StartOnFreePort picks a random port, waits until the peer
 * answers or ends, and retries. PeerProcess forks and execs with output sent to a file, and reaps
 * the child in Running and Stop. NotificationPeer sets DBUS_SESSION_BUS_ADDRESS for the whole
 * process while it lives and parses the monitor log to pair Notify calls with their answers.
 */
#include "tests/support/peers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "common/clock.h"
#include "common/sntp_client.h"

namespace kw::test {

namespace {

// How long a started peer, or each step of NotificationPeer's start, may take before it counts as
// failed.
constexpr auto kStartLimit = std::chrono::seconds(10);

// Port 0 makes bind pick any free port, which the silent servers rely on.
sockaddr_in Loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// The throwaway socket is closed at once, so a true result only says the port was free at that
// moment; another process can take it before the peer binds, hence the retries in StartOnFreePort.
bool CanBind(int type, int port) {
  const int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const sockaddr_in a = Loopback(port);
  const bool ok = bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

// Succeeds only while something listens on the TCP port; a connect to a loopback port with no
// listener is refused straight away.
bool Accepts(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const sockaddr_in a = Loopback(port);
  const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

// Checks the condition before looking at the clock, so even a limit of zero evaluates it at least
// once, which AccessLineWith relies on; polls every 20 ms.
template <class F>
bool Until(F condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Replaces the whole file; a file that cannot be opened is silently left as it was.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Starts a peer on a free port: make(port) starts the process, ready(port, process) says
// when it answers. A port taken by someone else in between makes the peer end at once; then
// another port is tried.
template <class Make, class Ready>
int StartOnFreePort(bool udp, std::unique_ptr<PeerProcess>& process, Make make, Ready ready) {
  // Each attempt draws a new random port from FreeLoopbackPort.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int port = FreeLoopbackPort(udp);
    if (port == 0) return 0;
    process = make(port);
    bool up = false;
    // The wait ends early when the process dies (port taken meanwhile, bad configuration, missing
    // program); the assignment inside the lambda records whether readiness rather than death ended
    // it. A peer still running but not ready at the limit also leaves up false.
    Until([&] { return !process->Running() || (up = ready(port)); }, kStartLimit);
    if (up) return port;
    // Destroying the PeerProcess stops the failed child; after three failures process is null and
    // 0 is returned, which ok() reads as not started.
    process.reset();
  }
  return 0;
}

// An nginx password-file line for user with an Apache MD5 hash from openssl.
std::string HtpasswdLine(const std::string& user, const std::string& password, const std::string& scratch) {
  // The password reaches openssl through a file on its standard input, so it is not on the command
  // line; the scratch path is single-quoted for the shell.
  WriteText(scratch, password + "\n");
  std::string hash;
  if (FILE* p = popen(("openssl passwd -apr1 -stdin < '" + scratch + "'").c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, p)) hash += buffer;
    pclose(p);
  }
  // When openssl is missing or fails, hash stays empty and the line has no hash after the colon.
  std::filesystem::remove(scratch);
  while (!hash.empty() && (hash.back() == '\n' || hash.back() == '\r')) hash.pop_back();
  return user + ":" + hash + "\n";
}

// The exit status of a command run by the shell, its output thrown away.
int Shell(const std::string& command) {
  // std::system gives a wait status; a command killed by a signal yields -1 here instead of an
  // exit code.
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int FreeLoopbackPort(bool udp) {
  // Seeded once per test program, so separate test programs running at the same time draw
  // different ports.
  static std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> pick(20000, 31999);
  // Up to 200 random tries; a UDP peer needs the port free for both TCP and UDP. Returns 0 when
  // every try was taken.
  for (int i = 0; i < 200; ++i) {
    const int port = pick(random);
    if (CanBind(SOCK_STREAM, port) && (!udp || CanBind(SOCK_DGRAM, port))) return port;
  }
  return 0;
}

std::string FindProgram(const std::string& name) {
  // PATH is searched first, then the sbin folders, so daemons installed only there are found;
  // empty entries are skipped and the first executable file wins.
  std::string path = getenv("PATH") ? getenv("PATH") : "";
  path += ":/usr/sbin:/sbin:/usr/local/sbin";
  std::stringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) continue;
    const std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

PeerProcess::PeerProcess(const std::vector<std::string>& argv, const std::string& outputFile) {
  std::vector<char*> args;
  // The pointers refer into argv's strings, which stay alive in the child until execv replaces it.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // Taken before fork so the child can tell whether its parent already died before the death
  // signal was armed.
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ != 0) return;
  // The child: only async-signal-safe calls until exec.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // If the parent died in between, the child has been reparented and would never get the SIGKILL,
  // so it leaves at once.
  if (getppid() != parent) _exit(126);
  // Output is appended, so several writers (nginx's own log and its captured output) can share one
  // file; exit code 126 marks a failed setup, 127 a program that could not be executed, as with an
  // empty path from FindProgram.
  const int in = open("/dev/null", O_RDONLY);
  const int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (in < 0 || out < 0) _exit(126);
  dup2(in, 0);
  dup2(out, 1);
  dup2(out, 2);
  execv(args[0], args.data());
  _exit(127);
}

PeerProcess::~PeerProcess() { Stop(); }

// Reaps the child once it has exited and forgets its pid, so later calls and Stop never signal a
// pid the system may have reused; a failed fork leaves pid_ at -1.
bool PeerProcess::Running() {
  if (pid_ <= 0) return false;
  if (waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;
  return pid_ > 0;
}

// Gives the child 3 seconds to end after SIGTERM, then kills it and waits blockingly so no zombie
// remains.
void PeerProcess::Stop() {
  if (!Running()) return;
  kill(pid_, SIGTERM);
  if (!Until([&] { return waitpid(pid_, nullptr, WNOHANG) == pid_; }, std::chrono::seconds(3))) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
}

// ---- nginx

NginxPeer::NginxPeer(Options options) {
  // Without nginx, port_ stays 0 so ok() is false, and the error log says why.
  const std::string nginx = FindProgram("nginx");
  if (nginx.empty()) {
    WriteText(dir_.File("error.log"), "nginx is not installed\n");
    return;
  }
  std::filesystem::create_directories(root());
  std::string auth;
  if (!options.authLocation.empty()) {
    WriteText(dir_.File("htpasswd"),
              HtpasswdLine(options.authUser, options.authPassword, dir_.File("password")));
    auth = "    location " + options.authLocation + " {\n      auth_basic \"kronwel test\";\n" +
           "      auth_basic_user_file " + dir_.File("htpasswd") + ";\n    }\n";
  }
  std::string redirects;
  // Each redirect is an exact-match location, so only that path is redirected, not the paths below
  // it.
  for (const auto& [from, to] : options.redirects)
    redirects += "    location = " + from + " { return 302 " + to + "; }\n";

  // Captures auth, redirects and nginx by reference; it runs only inside StartOnFreePort during
  // this constructor, while those locals live. The configuration is rewritten for each port tried.
  auto make = [&](int port) {
    std::ostringstream conf;
    // As root the workers stay root: the temporary folder is private to its owner.
    if (geteuid() == 0) conf << "user root;\n";
    // Every file nginx writes (pid, logs, temporary bodies) is kept inside dir_; "daemon off"
    // keeps nginx in the foreground so the forked pid is the master that Stop signals.
    conf << "worker_processes 1;\n"
         << "pid " << dir_.File("nginx.pid") << ";\n"
         << "error_log " << dir_.File("error.log") << " info;\n"
         << "events { worker_connections 64; }\n"
         << "http {\n"
         << "  log_format kronwel '$request_method $uri $status via=\"$http_via\" "
         << "ua=\"$http_user_agent\" ref=\"$http_referer\" user=\"$remote_user\"';\n"
         << "  access_log " << dir_.File("access.log") << " kronwel;\n"
         << "  client_body_temp_path " << dir_.File("body") << ";\n"
         << "  proxy_temp_path " << dir_.File("proxy") << ";\n"
         << "  fastcgi_temp_path " << dir_.File("fastcgi") << ";\n"
         << "  uwsgi_temp_path " << dir_.File("uwsgi") << ";\n"
         << "  scgi_temp_path " << dir_.File("scgi") << ";\n"
         << "  default_type application/octet-stream;\n"
         << "  server {\n"
         << "    listen 127.0.0.1:" << port << ";\n"
         << "    root " << root() << ";\n"
         << auth << redirects << "  }\n"
         << "}\n";
    WriteText(dir_.File("nginx.conf"), conf.str());
    return std::make_unique<PeerProcess>(
        std::vector<std::string>{nginx, "-p", dir_.path(), "-e", dir_.File("error.log"), "-c",
                                 dir_.File("nginx.conf"), "-g", "daemon off;"},
        dir_.File("error.log"));
  };
  // TCP only; ready once a connect to the port succeeds.
  port_ = StartOnFreePort(false, process_, make, Accepts);
}

NginxPeer::~NginxPeer() = default;

std::string NginxPeer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void NginxPeer::Put(std::string_view path, std::string_view bytes) const {
  // path is appended as text, so it must start with "/"; e.g. Put("/a/b.txt", ...) writes
  // www/a/b.txt after creating www/a.
  const std::filesystem::path file = root() + std::string(path);
  std::filesystem::create_directories(file.parent_path());
  WriteBytes(file.string(), bytes);
}

std::vector<std::string> NginxPeer::AccessLines() const {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(dir_.File("access.log")));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string NginxPeer::AccessLineFor(std::string_view uri, std::chrono::milliseconds wait) const {
  std::string found;
  // The URI is the second field, framed by spaces; requiring its match to sit at the line's first
  // space rejects lines where the same text appears later (in a referer or user agent), and the
  // trailing space keeps "/a" from matching "/ab". E.g. in "GET /x 200 ..." both finds give 3.
  const std::string prefix = " " + std::string(uri) + " ";
  Until(
      [&] {
        // Later matches overwrite earlier ones, so the last line for the URI in the log wins.
        for (const std::string& line : AccessLines())
          if (line.find(prefix) != std::string::npos && line.find(prefix) == line.find(' ')) found = line;
        return !found.empty();
      },
      wait);
  return found;
}

std::string NginxPeer::AccessLineWith(std::string_view uri, std::string_view needle,
                                      std::chrono::milliseconds wait) const {
  std::string found;
  Until(
      [&] {
        // A wait of zero makes each poll one single read of the log.
        found = AccessLineFor(uri, std::chrono::milliseconds(0));
        return found.find(needle) != std::string::npos;
      },
      wait);
  // Returns empty instead of a stale line that lacks the needle.
  return found.find(needle) != std::string::npos ? found : std::string();
}

std::string NginxPeer::ErrorLog() const { return ReadFile(dir_.File("error.log")); }

// ---- tinyproxy

TinyproxyPeer::TinyproxyPeer(std::string user, std::string password) {
  const std::string tinyproxy = FindProgram("tinyproxy");
  if (tinyproxy.empty()) {
    WriteText(dir_.File("tinyproxy.log"), "tinyproxy is not installed\n");
    return;
  }
  // Captures tinyproxy, user and password by reference; called only during this constructor, with
  // the configuration rewritten per port.
  auto make = [&](int port) {
    std::ostringstream conf;
    conf << "Port " << port << "\n"
         << "Listen 127.0.0.1\n"
         << "Timeout 30\n"
         << "LogFile \"" << dir_.File("tinyproxy.log") << "\"\n"
         << "LogLevel Info\n"
         << "PidFile \"" << dir_.File("tinyproxy.pid") << "\"\n"
         << "MaxClients 16\n"
         << "ViaProxyName \"" << kViaName << "\"\n";
    // Without a user the proxy asks for no authentication.
    if (!user.empty()) conf << "BasicAuth " << user << " " << password << "\n";
    WriteText(dir_.File("tinyproxy.conf"), conf.str());
    // -d keeps tinyproxy in the foreground; its own output goes to a separate file, which Log
    // appends to the log file.
    return std::make_unique<PeerProcess>(
        std::vector<std::string>{tinyproxy, "-d", "-c", dir_.File("tinyproxy.conf")},
        dir_.File("tinyproxy.out"));
  };
  port_ = StartOnFreePort(false, process_, make, Accepts);
}

TinyproxyPeer::~TinyproxyPeer() = default;

std::string TinyproxyPeer::Log() const {
  return ReadFile(dir_.File("tinyproxy.log")) + ReadFile(dir_.File("tinyproxy.out"));
}

// ---- chronyd

ChronyPeer::ChronyPeer() {
  const std::string chronyd = FindProgram("chronyd");
  if (chronyd.empty()) {
    WriteText(dir_.File("chronyd.log"), "chronyd is not installed\n");
    return;
  }
  auto make = [&](int port) {
    std::ostringstream conf;
    conf << "port " << port << "\n"
         << "bindaddress 127.0.0.1\n"
         << "allow 127.0.0.1\n"
         << "local stratum 8\n"
         << "cmdport 0\n"
         << "bindcmdaddress /\n"
         << "pidfile " << dir_.File("chronyd.pid") << "\n"
         << "driftfile " << dir_.File("chronyd.drift") << "\n";
    WriteText(dir_.File("chrony.conf"), conf.str());
    // -x: serve time without ever setting the clock; -u: stay the user we are, so the
    // private temporary folder stays writable.
    const std::string user = geteuid() == 0 ? "root" : "";
    // -d keeps chronyd in the foreground and -f points it at the configuration just written.
    std::vector<std::string> argv{chronyd, "-d", "-x", "-f", dir_.File("chrony.conf")};
    if (!user.empty()) argv.insert(argv.end(), {"-u", user});
    return std::make_unique<PeerProcess>(argv, dir_.File("chronyd.log"));
  };
  const SystemClock clock;
  // Ready only once chronyd answers a real SNTP query on the port; the UDP flag makes the port
  // check cover both protocols.
  auto answers = [&](int port) {
    return SntpQuery("127.0.0.1:" + std::to_string(port), 200, clock).ok;
  };
  port_ = StartOnFreePort(true, process_, make, answers);
}

ChronyPeer::~ChronyPeer() = default;

std::string ChronyPeer::Log() const { return ReadFile(dir_.File("chronyd.log")); }

// ---- silent peers

SilentTcpServer::SilentTcpServer() {
  // Binding port 0 lets the kernel choose a free port with no race; getsockname reads it back.
  // Connections queue in the backlog of 16 and are never accepted. Any failure leaves port_ at 0.
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = Loopback(0);
  socklen_t size = sizeof a;
  if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd_, 16) != 0 ||
      getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size) != 0)
    return;
  port_ = ntohs(a.sin_port);
}

SilentTcpServer::~SilentTcpServer() {
  if (fd_ >= 0) close(fd_);
}

std::string SilentTcpServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

// Bound the same way; datagrams sent here queue unread and nothing is ever sent back.
SilentUdpPort::SilentUdpPort() {
  fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = Loopback(0);
  socklen_t size = sizeof a;
  if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size) != 0)
    return;
  port_ = ntohs(a.sin_port);
}

SilentUdpPort::~SilentUdpPort() {
  if (fd_ >= 0) close(fd_);
}

NotificationPeer::NotificationPeer() {
  // The bus socket lives in the peer's own folder; the policy allows every send, name and
  // eavesdropping so dbus-monitor sees all messages.
  const std::string socket = dir_.File("bus");
  WriteText(dir_.File("bus.conf"),
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig>\n  <type>session</type>\n  <listen>unix:path=" + socket + "</listen>\n"
            "  <auth>EXTERNAL</auth>\n"
            "  <policy context=\"default\">\n    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
            "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n");
  bus_ = std::make_unique<PeerProcess>(
      std::vector<std::string>{FindProgram("dbus-daemon"), "--config-file=" + dir_.File("bus.conf"), "--nofork"},
      dir_.File("bus.log"));
  // The daemon counts as ready once its socket file exists; otherwise ok_ stays false and the
  // environment is left untouched.
  if (!Until([&] { return std::filesystem::exists(socket); }, kStartLimit)) return;
  // Set before dbus-monitor and dunst start, so they and any program started later join this bus;
  // an earlier value is overwritten, and the destructor unsets it rather than restoring it.
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket).c_str(), 1);
  monitor_ = std::make_unique<PeerProcess>(std::vector<std::string>{FindProgram("dbus-monitor"), "--session"},
                                           dir_.File("monitor.log"));
  // A monitor is said to have lost its own name once it listens.
  ok_ = Until([&] { return Monitor().find("member=NameLost") != std::string::npos; }, kStartLimit) && StartServer();
}

NotificationPeer::~NotificationPeer() {
  // Clients go first, then the bus they are connected to.
  server_.reset();
  monitor_.reset();
  bus_.reset();
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

bool NotificationPeer::StartServer() {
  // dunst takes DISPLAY and the bus address from this process's environment.
  server_ = std::make_unique<PeerProcess>(std::vector<std::string>{FindProgram("dunst")}, dir_.File("dunst.log"));
  // Ready once GetNameOwner for the notification name succeeds, that is, dbus-send exits with 0.
  return Until([] {
    return Shell("dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
                 "org.freedesktop.DBus.GetNameOwner string:org.freedesktop.Notifications") == 0;
  }, kStartLimit);
}

void NotificationPeer::StopServer() {
  server_.reset();
  // Waits until the name has no owner, so a following call finds no server; the result of the wait
  // is ignored.
  Until([] {
    return Shell("dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
                 "org.freedesktop.DBus.GetNameOwner string:org.freedesktop.Notifications") != 0;
  }, kStartLimit);
}

std::string NotificationPeer::Monitor() const { return ReadFile(dir_.File("monitor.log")); }

std::vector<NotificationPeer::Call> NotificationPeer::Notifies() const {
  // Each message is a header line followed by its arguments (a string may span lines).
  std::vector<std::pair<std::string, std::string>> messages;
  std::istringstream in(Monitor());
  // Lines before the first header are dropped.
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("method call ") || line.starts_with("method return ") || line.starts_with("signal ") ||
        line.starts_with("error "))
      messages.push_back({line, ""});
    else if (!messages.empty())
      messages.back().second += line + "\n";
  }
  // Reads name=value from a header up to the next space or semicolon, or to the end; the leading
  // space in key keeps "serial" from matching inside "reply_serial".
  const auto field = [](const std::string& header, const std::string& name) {
    const std::string key = " " + name + "=";
    const size_t at = header.find(key);
    if (at == std::string::npos) return std::string();
    const size_t from = at + key.size();
    return header.substr(from, header.find_first_of(" ;", from) - from);
  };
  std::vector<Call> calls;
  for (size_t i = 0; i < messages.size(); ++i) {
    const std::string& header = messages[i].first;
    // Only Notify method calls become entries; every other message is searched as a possible
    // answer.
    if (header.find("member=Notify") == std::string::npos || !header.starts_with("method call")) continue;
    Call call{messages[i].second, 0};
    const std::string sender = field(header, "sender"), serial = field(header, "serial");
    // The answer is the first later method return addressed to the caller whose reply_serial
    // equals the call's serial; without one the id stays 0.
    for (size_t j = i + 1; j < messages.size(); ++j) {
      const std::string& reply = messages[j].first;
      if (reply.starts_with("method return") && field(reply, "destination") == sender &&
          field(reply, "reply_serial") == serial) {
        const size_t at = messages[j].second.find("uint32 ");
        // Skips the 7 characters of "uint32 "; stoul reads the digits and stops at the line end.
        if (at != std::string::npos) call.id = static_cast<uint32_t>(std::stoul(messages[j].second.substr(at + 7)));
        break;
      }
    }
    calls.push_back(call);
  }
  return calls;
}

void NotificationPeer::InvokeAction(uint32_t id, const std::string& action) const {
  // Sent as a signal with no destination from dbus-send's own connection, so any client on the bus
  // that listens for ActionInvoked receives it as though dunst had sent it.
  Shell("dbus-send --session --type=signal /org/freedesktop/Notifications "
        "org.freedesktop.Notifications.ActionInvoked uint32:" + std::to_string(id) + " string:" + action);
}

}  // namespace kw::test
