#include "framework/single_instance.h"

#include "framework/shell_integration.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "base/ticks.h"
#include "framework/window_system.h"

namespace {

struct Connection {
  std::string text;
  std::uint64_t sinceNs = 0;  // the tick source's time: tests drive it
};

struct Instance {
  int lockFd = -1;
  int listenFd = -1;
  pid_t owner = 0;  // a forked child is not the instance its parent is
  std::string socketPath;
  std::map<int, Connection> connections;
  std::function<void(const std::string&)> handler;
  // Open commands queue their documents (while the main frame lives).
  bool opensDocuments = false;
};

Instance& TheInstance() {
  static Instance instance;
  return instance;
}

// A connection that sends nothing for this long is dropped, so that a
// silent client cannot hold a descriptor for ever.
constexpr std::uint64_t kSilentClientLimitNs = 10'000'000'000ull;
constexpr std::size_t kMaxConnections = 16;

// The address of the socket `name` in `folder`.  A folder too deep for an
// address (a long TMPDIR or runtime folder) is reached through a descriptor
// of its own, whose /proc name is short; the descriptor lives as long as the
// address is used.
class UnixAddress {
 public:
  UnixAddress(const std::string& folder, const std::string& name) {
    std::memset(&address_, 0, sizeof address_);
    address_.sun_family = AF_UNIX;
    std::string path = folder + "/" + name;
    if (path.size() >= sizeof address_.sun_path) {
      folderFd_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (folderFd_ < 0) return;
      path = "/proc/self/fd/" + std::to_string(folderFd_) + "/" + name;
      if (path.size() >= sizeof address_.sun_path) return;
    }
    std::memcpy(address_.sun_path, path.c_str(), path.size() + 1);
    valid_ = true;
  }
  ~UnixAddress() {
    if (folderFd_ >= 0) ::close(folderFd_);
  }
  UnixAddress(const UnixAddress&) = delete;
  UnixAddress& operator=(const UnixAddress&) = delete;
  bool Valid() const { return valid_; }
  const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&address_); }
  socklen_t Size() const { return sizeof address_; }

 private:
  sockaddr_un address_;
  int folderFd_ = -1;
  bool valid_ = false;
};

void CloseConnection(int fd) {
  Instance& in = TheInstance();
  if (FWHasWindowSystem()) FWGetWindowSystem().UnwatchDescriptor(fd);
  in.connections.erase(fd);
  ::close(fd);
}

void WatchConnection(int fd) {
  if (FWHasWindowSystem()) FWGetWindowSystem().WatchDescriptor(fd, FWServiceInstanceSocket);
}

// Reads what the connection has; true when it is finished with (complete,
// refused or broken).  A complete text is left in `command`: it is handled
// only after the connection is closed, since handling may run a modal loop
// that services the socket again.
bool ReadConnection(int fd, Connection& c, std::optional<std::string>& command) {
  char buffer[4096];
  for (;;) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      if (c.text.size() + std::size_t(n) > kFWMaxInstanceCommand) {
        std::fprintf(stderr, "framework: a command of more than %zu bytes was refused\n", kFWMaxInstanceCommand);
        return true;
      }
      c.text.append(buffer, std::size_t(n));
      continue;
    }
    if (n == 0) {
      command = std::move(c.text);
      return true;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return FWNowNanoseconds() - c.sinceNs > kSilentClientLimitNs;
    return true;
  }
}

// Peers of another user are refused by their credentials.
bool PeerIsThisUser(int fd) {
  ucred cred{};
  socklen_t length = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && cred.uid == ::getuid();
}

}  // namespace

std::string FWInstanceName(const char* longName) {
  std::string name = longName ? longName : "";
  for (char& c : name) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                      c == '-' || c == '_';
    if (!keep) c = '_';
  }
  return name;
}

std::string FWInstanceFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) return runtime;
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/framework-" + std::to_string(::getuid());
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  // Only a folder of our own, closed to others, is trusted with the lock.
  struct stat st;
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & 077) != 0)
    return {};
  return folder;
}

bool FWSendInstanceCommand(const char* longName, const std::string& command, int retryMs) {
  const std::string folder = FWInstanceFolder();
  if (folder.empty()) return false;
  const UnixAddress address(folder, FWInstanceName(longName) + ".sock");
  if (!address.Valid()) return false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(retryMs);
  for (;;) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // An instance that does not read (busy or stopped) fills its queue;
    // connect and send then wait this long at most instead of for ever.
    const int waitMs = std::max(retryMs, 100);
    const timeval timeout{waitMs / 1000, (waitMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    if (::connect(fd, address.Get(), address.Size()) == 0) {
      std::size_t sent = 0;
      while (sent < command.size()) {
        ssize_t n = ::send(fd, command.data() + sent, command.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        sent += std::size_t(n);
      }
      ::close(fd);
      return sent == command.size();
    }
    ::close(fd);
    // The first instance holds the lock but may not listen yet.
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool FWIsAlreadyRunning(const char* longName, const std::vector<std::string>& documents) {
  Instance& in = TheInstance();
  if (in.lockFd >= 0 && in.owner == ::getpid()) return false;
  // What a parent process left is not ours to use or close.
  in.lockFd = in.listenFd = -1;
  in.connections.clear();
  const std::string folder = FWInstanceFolder();
  // Without a folder for the lock the program runs: better two instances
  // than none.
  if (folder.empty()) return false;
  const std::string stem = folder + "/" + FWInstanceName(longName);
  int lockFd = ::open((stem + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd < 0) return false;
  if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
    ::close(lockFd);
    // Another instance holds the lock: hand it the documents and the
    // activation, one command a connection, and end.
    for (const std::string& document : documents)
      if (!FWSendInstanceCommand(longName, FWMakeOpenCommand(document))) break;
    if (!FWSendInstanceCommand(longName, "activate"))
      std::fprintf(stderr, "framework: \"%s\" runs already but did not answer\n", longName);
    return true;
  }
  in.lockFd = lockFd;
  in.owner = ::getpid();

  // The lock is ours, so a socket left behind is a dead instance's.
  in.socketPath = stem + ".sock";
  const UnixAddress address(folder, FWInstanceName(longName) + ".sock");
  if (!address.Valid()) return false;
  ::unlink(in.socketPath.c_str());
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const mode_t previous = ::umask(0177);
  const bool bound = ::bind(fd, address.Get(), address.Size()) == 0;
  ::umask(previous);
  if (!bound || ::chmod(in.socketPath.c_str(), 0600) != 0 || ::listen(fd, 8) != 0) {
    ::close(fd);
    return false;
  }
  in.listenFd = fd;
  return false;
}

void FWStartOpenCommands() { TheInstance().opensDocuments = true; }

void FWStopOpenCommands() { TheInstance().opensDocuments = false; }

void FWSetInstanceCommandHandler(std::function<void(const std::string& command)> handler) {
  TheInstance().handler = std::move(handler);
}

void FWHandleInstanceCommand(const std::string& command) {
  Instance& in = TheInstance();
  if (command == "activate") {
    if (FWHasWindowSystem()) FWGetWindowSystem().ActivateMainWindow();
  } else if (in.opensDocuments) {
    FWExecuteDDECommand(command);
  }
  if (in.handler) in.handler(command);
}

int FWInstanceSocket() { return TheInstance().listenFd; }

namespace {

// Reads every connection; the finished ones are closed and their commands
// added to `commands`.
void SweepConnections(std::vector<std::string>& commands) {
  Instance& in = TheInstance();
  std::vector<int> finished;
  for (auto& [fd, c] : in.connections) {
    std::optional<std::string> command;
    if (!ReadConnection(fd, c, command)) continue;
    finished.push_back(fd);
    if (command) commands.push_back(std::move(*command));
  }
  for (int fd : finished) CloseConnection(fd);
}

}  // namespace

void FWServiceInstanceSocket() {
  Instance& in = TheInstance();
  // Every finished connection is closed before any command runs: a command
  // may show an alert or open a document, whose loop calls this again, and
  // must then find no connection half handled.  Clients silent past their
  // time go before new ones are counted against the limit.
  std::vector<std::string> commands;
  SweepConnections(commands);
  if (in.listenFd >= 0) {
    for (;;) {
      int fd = ::accept4(in.listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) break;
      if (!PeerIsThisUser(fd) || in.connections.size() >= kMaxConnections) {
        ::close(fd);
        continue;
      }
      in.connections[fd] = {{}, FWNowNanoseconds()};
      WatchConnection(fd);
    }
  }
  SweepConnections(commands);
  for (const std::string& command : commands) FWHandleInstanceCommand(command);
}

void FWEndSingleInstance() {
  Instance& in = TheInstance();
  std::vector<int> open;
  for (auto& [fd, c] : in.connections) open.push_back(fd);
  for (int fd : open) CloseConnection(fd);
  if (in.listenFd >= 0) {
    if (FWHasWindowSystem()) FWGetWindowSystem().UnwatchDescriptor(in.listenFd);
    ::close(in.listenFd);
    ::unlink(in.socketPath.c_str());
    in.listenFd = -1;
  }
  if (in.lockFd >= 0) {
    ::close(in.lockFd);
    in.lockFd = -1;
  }
}
