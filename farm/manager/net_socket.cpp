/*
 * Runs blocking-style transfers, connects and accepts over non-blocking IPv4 sockets, so that
 * another thread can end them. The outer class checks its state with Require, hands the work to
 * the descriptor's owner and then records the new state. Below it, each loop tests the abort flag,
 * tries the system call and, when the call would block, polls briefly before trying again. The
 * abort flag and the deadline are the two atomics meant to be set from other threads; the state
 * and the descriptor are plain fields.
 */
#include "farm/manager/net_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "base/ticks.h"
#include "farm/manager/net_exceptions.h"

namespace {

// An abort only sets a flag, which cannot wake a poll, so this bounds how long one goes unnoticed.
constexpr int kPollMs = 5;

// Net_Address holds host byte order, the kernel wants network order: 0xC0A80114 becomes the bytes
// 192, 168, 1, 20.
sockaddr_in ToSockaddr(const Net_Address& a) {
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_addr.s_addr = htonl(a.address);
  in.sin_port = htons(a.port);
  return in;
}

std::uint64_t NowMs() { return FWNowNanoseconds() / 1000000u; }

}  // namespace

// Owns one descriptor, -1 meaning none. The atomic members make it uncopyable, so no second object
// closes the same number.
class Net_SocketImpl {
 public:
  explicit Net_SocketImpl(int fd = -1) : fd(fd) {}
  ~Net_SocketImpl() { CloseHandle(); }

  // Resetting fd makes a second call harmless; otherwise the destructor could close a number the
  // process has since reused.
  void CloseHandle() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  // A new non-blocking, close-on-exec stream socket in place of the old one.
  void Fresh() {
    CloseHandle();
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) throw Net_ExceptionX();
  }
  // True once (and then cleared) after Abort.
  bool TakeAbort() { return aborted.exchange(false); }
  // The poll's result is not needed: ready, timed out or interrupted, the caller repeats its
  // system call and learns the outcome there.
  void Wait(short events) {
    pollfd p{fd, events, 0};
    ::poll(&p, 1, kPollMs);
  }

  // Starts the connect, polls until the socket is writable, then asks for the result. On a throw
  // the descriptor stays open here; Net_Socket::Connect closes it.
  void Connect(const Net_Address& peer, std::uint32_t limitMs) {
    Fresh();
    const sockaddr_in to = ToSockaddr(peer);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) return;
    // An interrupted connect goes on in the background just like one in progress, so both are
    // waited for.
    if (errno != EINPROGRESS && errno != EINTR) throw Net_ExceptionX();
    const std::uint64_t start = NowMs();
    for (;;) {
      if (TakeAbort()) throw Net_AbortedX();
      pollfd p{fd, POLLOUT, 0};
      const int ready = ::poll(&p, 1, kPollMs);
      if (ready > 0) break;
      // Tested after the poll, so even a limit of 0 gives the peer one poll interval.
      if (NowMs() - start >= limitMs) throw Net_TimeOutX();
    }
    int error = 0;
    socklen_t length = sizeof error;
    // A refused connect also makes the socket writable; SO_ERROR tells it from a successful one.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) throw Net_ExceptionX();
  }

  // Moves n bytes, step(done) sending or receiving the rest; a peer's close
  // (0 bytes) raises Net_DisconnectedX.
  template <class Step>
  void Transfer(std::uint32_t n, std::uint32_t idleLimitMs, short events, Step step) {
    // Read once: a deadline set while this transfer runs counts from the next one.
    const std::uint64_t deadline = deadlineMs.load();
    std::uint32_t done = 0;
    std::uint64_t lastByte = NowMs();
    while (done < n) {
      if (TakeAbort()) throw Net_AbortedX();
      const ssize_t r = step(done);
      if (r > 0) {
        done += std::uint32_t(r);
        // Progress restarts the idle limit but not the deadline. With an idle limit of 1000, a
        // last byte at 5000 and a deadline of 5500, a stalled transfer ends at 5500, not 6000.
        lastByte = NowMs();
      } else if (r == 0) {
        throw Net_DisconnectedX();
      } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
        const std::uint64_t now = NowMs();
        if (idleLimitMs && now - lastByte >= idleLimitMs) throw Net_TimeOutX();
        if (deadline && now >= deadline) throw Net_TimeOutX();
        Wait(events);
      } else if (errno != EINTR) {
        // Net_Socket's Send and Receive let this and the timeout through with state and handle
        // unchanged, so the caller still has to end the connection.
        throw Net_ExceptionX();
      }
    }
  }
  void Send(const std::uint8_t* bytes, std::uint32_t n, std::uint32_t idleLimitMs) {
    // A send may take only part: if 600 of 1000 bytes go, the next step offers the remaining 400
    // from bytes + 600.
    Transfer(n, idleLimitMs, POLLOUT, [&](std::uint32_t done) { return ::send(fd, bytes + done, n - done, MSG_NOSIGNAL); });
  }
  void Receive(std::uint8_t* buffer, std::uint32_t n, std::uint32_t idleLimitMs) {
    Transfer(n, idleLimitMs, POLLIN, [&](std::uint32_t done) { return ::recv(fd, buffer + done, n - done, 0); });
  }

  // The next connection, or -1 when aborted.
  int Accept(Net_Address& peer) {
    for (;;) {
      if (TakeAbort()) return -1;
      sockaddr_in from{};
      socklen_t length = sizeof from;
      // On Linux an accepted socket does not inherit the listener's non-blocking mode, so both
      // flags are given again.
      const int client = ::accept4(fd, reinterpret_cast<sockaddr*>(&from), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (client >= 0) {
        peer.address = ntohl(from.sin_addr.s_addr);
        peer.port = ntohs(from.sin_port);
        return client;
      }
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        Wait(POLLIN);
      } else if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // Out of descriptors or memory for now (peers holding many
        // connections): the listener must outlive that, so it pauses and
        // tries again; the waiting connection stays queued meanwhile.
        ::poll(nullptr, 0, kPollMs);
      } else if (errno != EINTR && errno != ECONNABORTED) {
        throw Net_InitX();
      }
    }
  }

  int fd;
  Net_Address local;
  // Cleared by the operation that notices it, so one abort ends one operation; set while nothing
  // runs, it waits for the next.
  std::atomic<bool> aborted{false};
  std::atomic<std::uint64_t> deadlineMs{0};
};

Net_Socket::Net_Socket() : impl_(std::make_unique<Net_SocketImpl>()) {}

Net_Socket::~Net_Socket() = default;

void Net_Socket::Require(std::initializer_list<Net_SocketState> allowed) const {
  for (Net_SocketState s : allowed)
    if (state_ == s) return;
  throw Net_BadStateX();
}

// The address is only remembered for LocalAddress; nothing is bound to it.
void Net_Socket::Create(const Net_Address& local) {
  Require({kNetClosed});
  impl_->Fresh();
  impl_->local = local;
  state_ = kNetCreated;
}

void Net_Socket::Listen(const Net_Address& local) {
  Require({kNetClosed});
  impl_->Fresh();
  const int yes = 1;
  ::setsockopt(impl_->fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  const sockaddr_in at = ToSockaddr(local);
  if (::bind(impl_->fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
    // Saved first, because closing the handle may overwrite errno.
    const int error = errno;
    impl_->CloseHandle();
    if (error == EADDRINUSE) throw Net_BindAddressUnavailableX();
    throw Net_ExceptionX();
  }
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  // The kernel's largest queue: connections wait there, handshake done,
  // while the accept loop catches up, instead of being dropped to SYN
  // retries seconds long.
  if (::listen(impl_->fd, SOMAXCONN) != 0 ||
      ::getsockname(impl_->fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
    impl_->CloseHandle();
    throw Net_ExceptionX();
  }
  // With port 0 the kernel picks the port, so the number comes from getsockname.
  impl_->local = Net_Address(local.address, ntohs(bound.sin_port));
  state_ = kNetListening;
}

void Net_Socket::Close() {
  Require({kNetCreated, kNetListening});
  impl_->CloseHandle();
  state_ = kNetClosed;
}

// After a failure the state stays kNetCreated without a handle; a retry works because the connect
// makes its own socket.
void Net_Socket::Connect(const Net_Address& peer) {
  Require({kNetCreated});
  try {
    impl_->Connect(peer, connectLimitMs_);
  } catch (...) {
    impl_->CloseHandle();
    throw;
  }
  state_ = kNetConnected;
}

// The descriptor stays open although the state leaves the connected ones; a Close, the next
// Connect or the destructor closes it.
void Net_Socket::ShutDown() {
  Require({kNetConnected, kNetAccepted});
  ::shutdown(impl_->fd, SHUT_WR);
  state_ = Unconnected();
}

void Net_Socket::Disconnect() {
  Require({kNetConnected, kNetAccepted});
  impl_->CloseHandle();
  state_ = Unconnected();
}

void Net_Socket::Send(const void* bytes, std::uint32_t n, std::uint32_t idleLimitMs) {
  Require({kNetConnected, kNetAccepted});
  try {
    impl_->Send(static_cast<const std::uint8_t*>(bytes), n, idleLimitMs);
  } catch (const Net_AbortedX&) {
    impl_->CloseHandle();
    state_ = kNetClosed;
    throw;
  } catch (const Net_DisconnectedX&) {
    state_ = Unconnected();
    throw;
  }
}

void Net_Socket::Receive(void* buffer, std::uint32_t n, std::uint32_t idleLimitMs) {
  Require({kNetConnected, kNetAccepted});
  try {
    impl_->Receive(static_cast<std::uint8_t*>(buffer), n, idleLimitMs);
  } catch (const Net_AbortedX&) {
    impl_->CloseHandle();
    state_ = kNetClosed;
    throw;
  } catch (const Net_DisconnectedX&) {
    state_ = Unconnected();
    throw;
  }
}

// Both ways out of the wait restore kNetListening, or the next Accept would fail in Require.
std::unique_ptr<Net_Socket> Net_Socket::Accept(Net_Address& peer) {
  Require({kNetListening});
  state_ = kNetAccepting;
  int client = -1;
  try {
    client = impl_->Accept(peer);
  } catch (...) {
    state_ = kNetListening;
    throw;
  }
  state_ = kNetListening;
  if (client < 0) return nullptr;
  auto accepted = std::make_unique<Net_Socket>();
  // Replaces the empty implementation from the constructor; from here the new object owns the
  // descriptor.
  accepted->impl_ = std::make_unique<Net_SocketImpl>(client);
  accepted->impl_->local = impl_->local;
  accepted->state_ = kNetAccepted;
  return accepted;
}

// Only raises the flag. Closing the descriptor from here could let its number be reused under a
// call still running in the other thread.
void Net_Socket::Abort() { impl_->aborted.store(true); }

void Net_Socket::SetDeadline(std::uint64_t monotonicMs) { impl_->deadlineMs.store(monotonicMs); }

std::uint64_t Net_NowMs() { return NowMs(); }

Net_Address Net_Socket::LocalAddress() const { return impl_->local; }

int Net_Socket::Handle() const { return impl_->fd; }

bool Net_PeerHasClosed(int handle) {
  if (handle < 0) return true;
  pollfd p{handle, POLLRDHUP, 0};
  // A timeout of 0 returns at once. POLLRDHUP shows the peer's close even while unread bytes are
  // still queued.
  if (::poll(&p, 1, 0) <= 0) return false;
  return (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}
