#pragma once
// The farm's TCP socket: IPv4 streams kept non-blocking and polled every
// 5 ms, so that a transfer, a connect or an accept ends within about 5 ms of
// an abort from another thread.  Every socket is close-on-exec (a program a
// farm process starts must not hold its ports) and sends never raise
// SIGPIPE.
#include <atomic>
#include <cstdint>
#include <memory>

#include "farm/manager/net_address.h"

enum Net_SocketState : std::int32_t {
  kNetClosed = 0,     // no socket handle
  kNetCreated = 1,    // a client socket, not connected
  kNetListening = 2,  // bound to a port and listening
  kNetAccepting = 3,  // inside Accept
  kNetConnected = 4,  // a client connection
  kNetAccepted = 5,   // a connection returned by Accept
};

class Net_SocketImpl;

// The monotonic clock of the socket layer's limits, in milliseconds.
std::uint64_t Net_NowMs();
// Whether the peer of the connection on the descriptor has closed or reset
// it (or the descriptor is closed), asked without waiting or reading.
bool Net_PeerHasClosed(int handle);

class Net_Socket {
 public:
  Net_Socket();
  // Closes the handle when there is one.
  ~Net_Socket();
  Net_Socket(const Net_Socket&) = delete;
  Net_Socket& operator=(const Net_Socket&) = delete;

  // State 0 to 1: a stream socket for a later Connect.
  void Create(const Net_Address& local);
  // State 0 to 2: bound to the address's port on the address's interface
  // (every interface when its number is 0; port 0 takes a free port), with
  // the system's largest backlog (SOMAXCONN).  A port in use raises Net_BindAddressUnavailableX.
  void Listen(const Net_Address& local);
  // States 1 and 2 to 0.
  void Close();
  // State 1 to 4.  Every connect uses a fresh socket (a socket that was
  // shut down cannot connect again); it fails with Net_ExceptionX when
  // refused, Net_TimeOutX after the connect limit, Net_AbortedX on abort.
  void Connect(const Net_Address& peer);
  // 4 to 1 and 5 to 2: ends the sending direction (errors ignored).
  void ShutDown();
  // 4 to 1 and 5 to 2: closes the handle (errors ignored).
  void Disconnect();
  // States 4 and 5: all n bytes, or exactly n bytes.  The peer closing the
  // connection during Receive raises Net_DisconnectedX (4 to 1, 5 to 2); an
  // abort raises Net_AbortedX and closes the socket (state 0).  With an idle
  // limit, Receive raises Net_TimeOutX when no byte has come for that many
  // milliseconds, Send when the peer has taken none (0: no limit); the
  // stream is then out of step and the caller shuts the connection down.
  void Send(const void* bytes, std::uint32_t n, std::uint32_t idleLimitMs = 0);
  void Receive(void* buffer, std::uint32_t n, std::uint32_t idleLimitMs = 0);
  // State 2 (3 while waiting): the next connection in state 5 and the peer's
  // address, or null when aborted.  The listener stays usable; running out
  // of descriptors only delays the next connection.
  std::unique_ptr<Net_Socket> Accept(Net_Address& peer);
  // Any state, any thread: the running (or next) send, receive, connect or
  // accept ends at its next poll.
  void Abort();
  // Sends and receives raise Net_TimeOutX once the monotonic clock
  // (Net_NowMs) reaches the deadline, however steadily bytes come: a peer
  // trickling a byte now and then is held to it too (0: none).
  void SetDeadline(std::uint64_t monotonicMs);
  bool IsConnected() const { return state_ == kNetConnected; }
  Net_SocketState State() const { return state_; }
  // The address given to Create or Listen, with the port actually bound.
  Net_Address LocalAddress() const;
  // The system's descriptor of the socket (-1 when closed).
  int Handle() const;
  // How long a connect may take (10 s unless changed).
  void SetConnectLimit(std::uint32_t milliseconds) { connectLimitMs_ = milliseconds; }

 private:
  void Require(std::initializer_list<Net_SocketState> allowed) const;
  // The state after a ShutDown, Disconnect or a peer's close.
  Net_SocketState Unconnected() const { return state_ == kNetAccepted ? kNetListening : kNetCreated; }

  std::unique_ptr<Net_SocketImpl> impl_;
  Net_SocketState state_ = kNetClosed;
  std::uint32_t connectLimitMs_ = 10000;
};
