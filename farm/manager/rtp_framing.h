#pragma once
// Framing of the farm's messages: every request and response is a 32-byte
// header (big-endian) followed by its payload.
//
//   0  8  "RTPReqst" or "RTPRspns"
//   8  1  version 1 (ignored on receipt)
//   9  4  client id, echoed in the response
//  13  4  sequence number, echoed in the response
//  17  4  Adler-32 of the payload
//  21  4  payload length
//  25  7  "1234567" (ignored on receipt)
//
// A payload is at most kRtpMaxPayload bytes both ways: a longer length is
// never allocated or awaited.
#include <cstdint>
#include <vector>

#include "base/env_exception.h"

constexpr std::uint32_t kRtpHeaderSize = 32;
constexpr std::uint32_t kRtpMaxPayload = 8388608 + 65536;  // a file block and its command

#define FARM_RTP_EXCEPTION(Name, Base)                              \
  class Name : public Base {                                        \
   public:                                                          \
    const char* what() const noexcept override { return #Name; }   \
  };

FARM_RTP_EXCEPTION(RTP_ExceptionX, Atlas::Env_ExceptionX)
FARM_RTP_EXCEPTION(RTP_CantConnectX, RTP_ExceptionX)
FARM_RTP_EXCEPTION(RTP_RetryLimitX, RTP_ExceptionX)
FARM_RTP_EXCEPTION(RTP_TimeOutX, RTP_ExceptionX)
FARM_RTP_EXCEPTION(RTP_RequestX, RTP_ExceptionX)
FARM_RTP_EXCEPTION(RTP_ResponseX, RTP_ExceptionX)
// A request announcing more than kRtpMaxPayload bytes: the stream cannot be
// followed any further, so the serving end closes the connection.
FARM_RTP_EXCEPTION(RTP_PayloadTooLongX, RTP_ExceptionX)

#undef FARM_RTP_EXCEPTION

// Adler-32 (zlib's); 1 for no bytes.
std::uint32_t RTP_Checksum(const void* bytes, std::uint32_t count);

// A header and a copy of the payload in one buffer of 32 + length bytes.
std::vector<std::uint8_t> RTP_BuildRequest(std::int32_t clientId, std::int32_t sequence, const void* payload,
                                           std::uint32_t length);
std::vector<std::uint8_t> RTP_BuildResponse(std::int32_t clientId, std::int32_t sequence, const void* payload,
                                            std::uint32_t length);

// The fields of a received header.
struct RTP_HeaderFields {
  bool request = false;   // the tag is "RTPReqst"
  bool response = false;  // the tag is "RTPRspns"
  std::int32_t clientId = 0;
  std::int32_t sequence = 0;
  std::uint32_t checksum = 0;
  std::uint32_t length = 0;
};
RTP_HeaderFields RTP_ParseHeader(const std::uint8_t (&header)[kRtpHeaderSize]);

// Receives a payload of `length` bytes (at most kRtpMaxPayload) from the
// connection.  The buffer grows with the bytes that have come, so a header
// announcing more than the peer sends costs no more than what it sent.
class Net_Socket;
std::vector<std::uint8_t> RTP_ReceivePayload(Net_Socket& connection, std::uint32_t length,
                                             std::uint32_t idleLimitMs = 0);

// The next client id of the process: 1, 2, ...
std::int32_t RTP_NextClientId();

// Use-counted start of the layer and of those below it (the base
// environment, then the TCP layer); the last stop ends them in reverse.
void RTP_Startup();
void RTP_Shutdown();
