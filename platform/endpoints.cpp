#include "platform/endpoints.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include <QDeadlineTimer>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

namespace kw {

namespace {

// A probe only asks whether someone listens: a socket file without a program answers at once,
// so a short wait is enough and a hung program cannot stall a start.
constexpr int kProbeTimeoutMs = 500;
// A command is a short word; a peer that sends this much without a line end is not ours.
constexpr qint64 kMaxCommandBytes = 4096;
// How long a listener that could not take a connection (no descriptor free) waits to try again.
constexpr int kAcceptRestMs = 500;
// How long Listen waits for another process that is taking an endpoint at the same moment.
constexpr int kFolderLockTimeoutMs = 1500;

QString EndpointFolder() {
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty()) return QFile::decodeName(runtime) + QStringLiteral("/kronwel");
  return QStringLiteral("/tmp/kronwel-%1").arg(::getuid());
}

// Makes the folder (0700) when it is missing. False when it cannot be made or is not a
// folder of this user: in /tmp another user could have made it to catch our commands.
bool PrepareFolder(const QString& folder) {
  const QByteArray path = QFile::encodeName(folder);
  if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
  if ((st.st_mode & 07777) != 0700 && ::chmod(path.constData(), 0700) != 0) return false;
  return true;
}

bool ValidName(const QString& name) {
  return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
         name != QLatin1String("..");
}

// The endpoint's socket path, or empty when the name or the folder is unusable.
QString UsablePath(const QString& name) {
  if (!ValidName(name)) return {};
  const QString folder = EndpointFolder();
  if (!PrepareFolder(folder)) return {};
  return folder + QLatin1Char('/') + name;
}

bool FillAddress(const QString& path, sockaddr_un* address) {
  const QByteArray bytes = QFile::encodeName(path);
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  if (bytes.isEmpty() || bytes.size() >= qsizetype(sizeof address->sun_path)) return false;
  std::memcpy(address->sun_path, bytes.constData(), size_t(bytes.size()));
  return true;
}

// A non-blocking socket connected to the endpoint at path, or -1 when nobody listens there. A
// listener whose queue of new connections is full is given until the time-out.
int ConnectTo(const QString& path, int timeoutMs) {
  sockaddr_un address;
  if (!FillAddress(path, &address)) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const QDeadlineTimer deadline(qMax(0, timeoutMs));
  while (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno == EINTR) continue;
    if (errno != EAGAIN || deadline.hasExpired()) {
      ::close(fd);
      return -1;
    }
    QThread::msleep(5);
  }
  return fd;
}

bool AliveAt(const QString& path) {
  const int fd = ConnectTo(path, kProbeTimeoutMs);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Writes all of data before the deadline; a peer that has gone raises no SIGPIPE.
bool SendAll(int fd, const QByteArray& data, const QDeadlineTimer& deadline) {
  qsizetype sent = 0;
  while (sent < data.size()) {
    const ssize_t n = ::send(fd, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
    if (n > 0) {
      sent += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return false;
    pollfd writable{fd, POLLOUT, 0};
    if (deadline.hasExpired() || ::poll(&writable, 1, int(deadline.remainingTime())) <= 0) return false;
  }
  return true;
}

// Serialises "is it alive? then remove the stale file and listen" between processes, so two
// programs started together cannot both take the same endpoint. Held only for that moment;
// when the lock cannot be had in time, Listen goes on without it.
class FolderLock {
 public:
  explicit FolderLock(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/.lock"));
    fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    const QDeadlineTimer deadline(kFolderLockTimeoutMs);
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired()) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
      QThread::msleep(5);
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

QString CommandText(QByteArray line) {
  while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
  return QString::fromUtf8(line);
}

}  // namespace

QString EndpointPath(const QString& name) {
  const QString folder = EndpointFolder();
  PrepareFolder(folder);
  return folder + QLatin1Char('/') + name;
}

bool EndpointAlive(const QString& name) {
  const QString path = UsablePath(name);
  return !path.isEmpty() && AliveAt(path);
}

bool SendCommand(const QString& name, const QString& command, int timeoutMs) {
  const QString path = UsablePath(name);
  if (path.isEmpty()) return false;
  const int fd = ConnectTo(path, timeoutMs);
  if (fd < 0) return false;
  const bool sent = SendAll(fd, command.toUtf8() + '\n', QDeadlineTimer(qMax(0, timeoutMs)));
  ::close(fd);
  return sent;
}

// The listening socket of one endpoint. The peers it accepted are its children, so they go
// with it.
class EndpointListener : public QObject {
 public:
  EndpointListener(int fd, QString path, QObject* parent)
      : QObject(parent), fd_(fd), path_(std::move(path)), notifier_(new QSocketNotifier(fd, QSocketNotifier::Read, this)) {}
  ~EndpointListener() override { Stop(); }

  QSocketNotifier* notifier() const { return notifier_; }
  // A new peer's descriptor, or -1 when none waits. When the process is out of descriptors,
  // the listener rests a while: the connection it cannot take would wake it again at once.
  int Accept() {
    while (fd_ >= 0) {
      const int peer = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (peer >= 0) return peer;
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) {
        notifier_->setEnabled(false);
        QTimer::singleShot(kAcceptRestMs, this, [this] {
          if (notifier_ != nullptr) notifier_->setEnabled(true);
        });
      }
      break;
    }
    return -1;
  }

  // Stops listening and removes the socket file; the peers are left to go with this object.
  void Stop() {
    if (fd_ < 0) return;
    delete notifier_;
    notifier_ = nullptr;
    ::close(fd_);
    fd_ = -1;
    ::unlink(QFile::encodeName(path_).constData());
  }

 private:
  int fd_;
  QString path_;
  QSocketNotifier* notifier_;
};

// One connected peer and the bytes it sent that are not yet read as lines.
class EndpointPeer : public QObject {
 public:
  EndpointPeer(int fd, QObject* parent)
      : QObject(parent), fd_(fd), notifier_(new QSocketNotifier(fd, QSocketNotifier::Read, this)) {}
  ~EndpointPeer() override {
    delete notifier_;
    ::close(fd_);
  }

  QSocketNotifier* notifier() const { return notifier_; }
  bool gone() const { return gone_; }
  QByteArray& pending() { return pending_; }

  // Reads no more and goes when the event loop next can.
  void Drop() {
    notifier_->setEnabled(false);
    deleteLater();
  }

  // Reads what has arrived, a little more than a command's most at a time.
  void Receive() {
    char buffer[1024];
    while (!gone_ && pending_.size() <= kMaxCommandBytes) {
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n > 0) {
        pending_.append(buffer, n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && errno == EAGAIN) {
        return;
      } else {
        gone_ = true;  // the peer closed its end, or the connection broke
        notifier_->setEnabled(false);
      }
    }
  }

 private:
  int fd_;
  QSocketNotifier* notifier_;
  QByteArray pending_;
  bool gone_ = false;
};

Endpoint::Endpoint(QObject* parent) : QObject(parent) {}

Endpoint::~Endpoint() { Close(); }

bool Endpoint::Listen(const QString& name) {
  Close();
  const QString path = UsablePath(name);
  sockaddr_un address;
  if (path.isEmpty() || !FillAddress(path, &address)) return false;

  const FolderLock lock(EndpointFolder());
  if (AliveAt(path)) return false;
  ::unlink(address.sun_path);  // a socket file left by a program that died

  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0) {
    ::close(fd);
    return false;
  }
  auto* listener = new EndpointListener(fd, path, this);
  listener_ = listener;
  name_ = name;
  connect(listener->notifier(), &QSocketNotifier::activated, this, [this, listener] {
    for (int peerFd; (peerFd = listener->Accept()) >= 0;) {
      auto* peer = new EndpointPeer(peerFd, listener);
      connect(peer->notifier(), &QSocketNotifier::activated, this, [this, peer] { ReadCommands(peer); });
    }
  });
  return true;
}

void Endpoint::ReadCommands(EndpointPeer* peer) {
  // Peers of a closed listener are on their way out; what they still bring is not ours. A
  // command may open a modal box whose event loop reads this peer further, deletes it (it
  // went) or deletes this endpoint meanwhile.
  QPointer<Endpoint> self(this);
  QPointer<EndpointPeer> alive(peer);
  const auto ours = [&] { return self && alive && listener_ != nullptr && peer->parent() == listener_; };
  if (!ours()) return;
  peer->Receive();
  for (qsizetype end; ours() && (end = peer->pending().indexOf('\n')) >= 0;) {
    const QString command = CommandText(peer->pending().left(end + 1));
    peer->pending().remove(0, end + 1);
    if (!command.isEmpty()) emit commandReceived(command);
  }
  if (!ours()) return;
  if (peer->gone()) {
    // A last command without its line end.
    const QString command = CommandText(std::exchange(peer->pending(), {}));
    peer->Drop();
    if (!command.isEmpty()) emit commandReceived(command);
  } else if (peer->pending().size() > kMaxCommandBytes) {
    peer->Drop();
  }
}

void Endpoint::Close() {
  if (listener_ != nullptr) {
    listener_->Stop();
    // Later, because Close may run from a command handler of one of its peers.
    listener_->deleteLater();
    listener_ = nullptr;
  }
  name_.clear();
}

QString Endpoint::Name() const { return name_; }

InstanceGuard::InstanceGuard(QObject* parent) : QObject(parent) {
  connect(&endpoint_, &Endpoint::commandReceived, this, [this](const QString& command) {
    if (command == QLatin1String("raise")) emit raiseRequested();
  });
}

InstanceGuard::Result InstanceGuard::Acquire(const QString& exeName) {
  const QString name = QStringLiteral("instance-") + exeName;
  if (endpoint_.Listen(name)) return Result::First;
  if (EndpointAlive(name)) {
    SendCommand(name, QStringLiteral("raise"));
    return Result::AnotherRuns;
  }
  return Result::Failed;
}

}  // namespace kw
