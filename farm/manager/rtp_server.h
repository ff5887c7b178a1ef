#pragma once
// The serving end of the farm's framing, on one accepted connection.
#include <cstdint>
#include <vector>

#include "farm/manager/net_socket.h"
#include "farm/manager/rtp_framing.h"

struct RTP_IncomingRequest {
  std::int32_t clientId = 0;
  std::int32_t sequence = 0;
  RTP_PayloadBytes payload;
  // The payload was longer than the server keeps (SetKeepLimit): it was read
  // and dropped, unchecked, and `payload` is empty.
  bool skipped = false;
  std::uint32_t announced = 0;  // the header's payload length
  // The payload's share of the process's payload budget.
  RTP_BudgetHold hold;
};

class RTP_Server {
 public:
  // The connection stays its owner's.  With an idle limit, a peer that
  // sends no byte for that many milliseconds ends ReadRequest with
  // Net_TimeOutX (0: no limit).
  explicit RTP_Server(Net_Socket& connection, std::uint32_t idleLimitMs = 0)
      : connection_(connection), idleLimitMs_(idleLimitMs) {}

  // Blocks until a well-formed request has come.  A message with a wrong
  // tag (its announced payload skipped), an empty payload or a wrong
  // checksum is dropped unanswered and the next one read.  A header
  // announcing more than kRtpMaxPayload bytes disconnects the connection
  // and raises RTP_PayloadTooLongX; a payload the process's payload budget
  // cannot hold disconnects it and raises RTP_BufferLimitX; the
  // connection's own errors propagate.
  RTP_IncomingRequest ReadRequest();
  // Frames the payload with the request's client id and sequence number and
  // sends it.
  void SendResponse(const RTP_IncomingRequest& request, const void* payload, std::uint32_t length);

  void SetIdleLimit(std::uint32_t idleLimitMs) { idleLimitMs_ = idleLimitMs; }
  // A payload longer than this is read through a small buffer and dropped,
  // and its request comes back marked skipped (0: every payload is kept).
  void SetKeepLimit(std::uint32_t bytes) { keepLimit_ = bytes; }
  // A payload is refused unless this much of the budget stays free after
  // it (room kept for another peer, the slave's owner).
  void SetBudgetReserve(std::uint64_t bytes) { budgetReserve_ = bytes; }

 private:
  void Drain(std::uint32_t length);

  Net_Socket& connection_;
  std::uint32_t idleLimitMs_;
  std::uint32_t keepLimit_ = 0;
  std::uint64_t budgetReserve_ = 0;
};
