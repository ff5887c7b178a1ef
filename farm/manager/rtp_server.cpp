/*
 * Reads framed messages off one connection until one is fit to hand on, and frames the answer with
 * that request's ids. Tag, length and budget are judged from the header, before any payload is
 * stored, and the checksum after. A dropped message is still read to its last byte, because the
 * next header starts right behind it.
 */
#include "farm/manager/rtp_server.h"

// A length of 10000 is read as 4096, 4096 and 1808 bytes, so a long message costs no more memory
// than the stack buffer.
void RTP_Server::Drain(std::uint32_t length) {
  std::uint8_t skip[4096];
  for (std::uint32_t left = length; left > 0;) {
    const std::uint32_t n = left < sizeof skip ? left : std::uint32_t(sizeof skip);
    connection_.Receive(skip, n, idleLimitMs_);
    left -= n;
  }
}

RTP_IncomingRequest RTP_Server::ReadRequest() {
  for (;;) {
    std::uint8_t header[kRtpHeaderSize];
    connection_.Receive(header, kRtpHeaderSize, idleLimitMs_);
    const RTP_HeaderFields f = RTP_ParseHeader(header);
    if (f.length > kRtpMaxPayload) {
      connection_.Disconnect();
      throw RTP_PayloadTooLongX();
    }
    if (!f.request) {
      // Dropped whole, so that the next message's header is read next.
      Drain(f.length);
      continue;
    }
    if (f.length == 0) continue;
    RTP_IncomingRequest request;
    request.clientId = f.clientId;
    request.sequence = f.sequence;
    request.announced = f.length;
    // Tested ahead of the budget, so a skipped request holds no share of it.
    if (keepLimit_ && f.length > keepLimit_) {
      Drain(f.length);
      request.skipped = true;
      return request;
    }
    // The share is taken before a byte of the payload is kept, and held as
    // long as the request.
    if (!request.hold.TryHold(f.length, budgetReserve_)) {
      connection_.Disconnect();
      throw RTP_BufferLimitX();
    }
    RTP_ReceivePayloadInto(connection_, request.payload, f.length, idleLimitMs_);
    // Going round again destroys the request, which gives its share back before the next header is
    // awaited.
    if (RTP_Checksum(request.payload.data(), f.length) != f.checksum) continue;
    return request;
  }
}

void RTP_Server::SendResponse(const RTP_IncomingRequest& request, const void* payload, std::uint32_t length) {
  const std::vector<std::uint8_t> framed = RTP_BuildResponse(request.clientId, request.sequence, payload, length);
  connection_.Send(framed.data(), std::uint32_t(framed.size()), idleLimitMs_);
}
