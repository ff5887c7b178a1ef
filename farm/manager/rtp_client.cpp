/*
 * Sends a request to one slave and returns the payload of the matching response. Transact repeats
 * Try over a fresh connection when an exchange fails, and Connect and Try share ConnectSocket. The
 * socket and the sequence counter carry over from one transaction to the next.
 */
#include "farm/manager/rtp_client.h"

#include "base/ticks.h"
#include "farm/manager/net_exceptions.h"

RTP_Client::RTP_Client(const Net_Address& slave) : id_(RTP_NextClientId()), slave_(slave) {
  try {
    socket_.Create(Net_Address());
  } catch (const Net_ExceptionX&) {
    // Shows at the first connection attempt.
  }
}

RTP_Client::~RTP_Client() {
  try {
    if (socket_.IsConnected()) socket_.ShutDown();
    if (socket_.State() == kNetCreated) socket_.Close();
  } catch (...) {
  }
}

void RTP_Client::ConnectSocket() {
  if (socket_.State() == kNetClosed) socket_.Create(Net_Address());
  socket_.Connect(slave_);
}

void RTP_Client::Connect() {
  if (socket_.IsConnected()) return;
  try {
    ConnectSocket();
  } catch (const Net_AbortedX&) {
    throw;
  } catch (...) {
    throw RTP_CantConnectX();
  }
}

std::vector<std::uint8_t> RTP_Client::Try(const void* payload, std::uint32_t length) {
  if (!socket_.IsConnected()) ConnectSocket();
  // Each try takes a new number, so an answer to an earlier try cannot pass for this one.
  const std::int32_t sequence = nextSequence_++;
  const std::vector<std::uint8_t> request = RTP_BuildRequest(id_, sequence, payload, length);
  socket_.Send(request.data(), std::uint32_t(request.size()), responseWaitMs_);

  std::uint8_t header[kRtpHeaderSize];
  socket_.Receive(header, kRtpHeaderSize, responseWaitMs_);
  const RTP_HeaderFields f = RTP_ParseHeader(header);
  // The length is checked before memory is set aside for it.
  if (!f.response || f.length > kRtpMaxPayload) throw RTP_ResponseX();
  if (f.length == 0) return {};  // the render-control layer judges it
  std::vector<std::uint8_t> response = RTP_ReceivePayload(socket_, f.length, responseWaitMs_);
  if (f.clientId != id_ || f.sequence != sequence || RTP_Checksum(response.data(), f.length) != f.checksum)
    throw RTP_ResponseX();
  return response;
}

std::vector<std::uint8_t> RTP_Client::Transact(const void* payload, std::uint32_t length) {
  const std::uint32_t start = FWTickCount();
  // Outside the loop, so a first connection that fails is not retried. A reconnection that fails
  // inside Try counts as a failed try.
  Connect();
  for (std::int32_t tries = kTries;;) {
    try {
      return Try(payload, length);
    } catch (const Net_AbortedX&) {
      throw;  // a stopped driver tries no more
    } catch (const RTP_ResponseX&) {
    } catch (const Net_ExceptionX&) {
    }
    // The stream is out of step or broken: the next try connects afresh.
    try {
      if (socket_.IsConnected()) socket_.ShutDown();
    } catch (...) {
    }
    // The count is tested before the clock: a third failure gives RTP_RetryLimitX even after 300
    // seconds. The clock is read only between tries and does not interrupt one.
    if (--tries == 0) throw RTP_RetryLimitX();
    if (FWTickCount() - start >= kTimeLimitTicks) throw RTP_TimeOutX();
  }
}
