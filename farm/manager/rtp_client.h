#pragma once
// The requesting end of the farm's framing: one client per connection to
// one slave.  A transaction sends one request and returns the response's
// payload, trying up to three times within 300 seconds; every wait for a
// response byte is bounded.
#include <cstdint>
#include <vector>

#include "farm/manager/net_address.h"
#include "farm/manager/net_socket.h"
#include "farm/manager/rtp_framing.h"

class RTP_Client {
 public:
  static constexpr std::int32_t kTries = 3;
  static constexpr std::uint32_t kTimeLimitTicks = 300 * 60;
  static constexpr std::uint32_t kResponseWaitMs = 60000;

  // Takes the next client id and creates the socket; a failure to create it
  // shows at the first connection attempt.
  explicit RTP_Client(const Net_Address& slave);
  // Shuts a connection down (errors ignored) and closes the socket.
  ~RTP_Client();
  RTP_Client(const RTP_Client&) = delete;
  RTP_Client& operator=(const RTP_Client&) = delete;

  // Connects when not connected; any failure raises RTP_CantConnectX (an
  // abort raises Net_AbortedX).
  void Connect();
  // One exchange: the response's payload (empty for a response of length 0).
  // Raises RTP_CantConnectX when the first connection fails,
  // RTP_RetryLimitX after three failed tries, RTP_TimeOutX when a try fails
  // 300 s or more after the start, and Net_AbortedX at once when aborted.
  std::vector<std::uint8_t> Transact(const void* payload, std::uint32_t length);
  // From any thread: the send, receive or connect in progress ends with
  // Net_AbortedX at its next poll.
  void Abort() { socket_.Abort(); }

  std::int32_t Id() const { return id_; }
  // The longest wait without a byte of a response (or progress of a send)
  // before the try fails; 60 s unless changed.
  void SetResponseWait(std::uint32_t milliseconds) { responseWaitMs_ = milliseconds; }
  void SetConnectLimit(std::uint32_t milliseconds) { socket_.SetConnectLimit(milliseconds); }

 private:
  void ConnectSocket();
  std::vector<std::uint8_t> Try(const void* payload, std::uint32_t length);

  std::int32_t id_;
  Net_Socket socket_;
  Net_Address slave_;
  std::int32_t nextSequence_ = 1;
  std::uint32_t responseWaitMs_ = kResponseWaitMs;
};
