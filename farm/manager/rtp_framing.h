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
#include <cstddef>
#include <cstdint>
#include <new>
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
// A request whose payload the process's payload budget cannot hold now: the
// serving end closes the connection unread.
FARM_RTP_EXCEPTION(RTP_BufferLimitX, RTP_ExceptionX)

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

// Buffers of received payloads.  One of 64 KB or more is pages mapped for
// it alone, given back to the system the moment it is freed: the heap would
// keep the pages of many large payloads after their peers left.
void* RTP_AllocatePayload(std::size_t bytes);
void RTP_FreePayload(void* p, std::size_t bytes) noexcept;
template <class T>
struct RTP_PageAllocator {
  using value_type = T;
  RTP_PageAllocator() = default;
  template <class U>
  RTP_PageAllocator(const RTP_PageAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(RTP_AllocatePayload(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { RTP_FreePayload(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const RTP_PageAllocator<U>&) const { return true; }
};
using RTP_PayloadBytes = std::vector<std::uint8_t, RTP_PageAllocator<std::uint8_t>>;

// The payload bytes all serving connections of the process may hold at once
// (256 MB unless set); a payload past it is refused.
constexpr std::uint64_t kRtpDefaultPayloadBudget = 256ull << 20;
void RTP_SetPayloadBudget(std::uint64_t bytes);
std::uint64_t RTP_PayloadBudget();
// The bytes held now.
std::uint64_t RTP_PayloadBytesHeld();
// A share of the budget, given back when destroyed.
class RTP_BudgetHold {
 public:
  RTP_BudgetHold() = default;
  ~RTP_BudgetHold() { Release(); }
  RTP_BudgetHold(RTP_BudgetHold&& other) noexcept : bytes_(other.bytes_) { other.bytes_ = 0; }
  RTP_BudgetHold& operator=(RTP_BudgetHold&& other) noexcept {
    if (this != &other) {
      Release();
      bytes_ = other.bytes_;
      other.bytes_ = 0;
    }
    return *this;
  }
  // False, holding nothing, when the budget has not that much left with
  // `keepFree` bytes still free after it.
  bool TryHold(std::uint64_t bytes, std::uint64_t keepFree = 0);
  void Release();
  std::uint64_t Bytes() const { return bytes_; }

 private:
  std::uint64_t bytes_ = 0;
};

// Receives a payload of `length` bytes (at most kRtpMaxPayload) from the
// connection into a buffer reserved once at that length: its pages are
// touched only as bytes come, so a header announcing more than the peer
// sends costs no more than what it sent, and nothing is copied as it grows.
class Net_Socket;
std::vector<std::uint8_t> RTP_ReceivePayload(Net_Socket& connection, std::uint32_t length,
                                             std::uint32_t idleLimitMs = 0);
void RTP_ReceivePayloadInto(Net_Socket& connection, RTP_PayloadBytes& payload, std::uint32_t length,
                            std::uint32_t idleLimitMs = 0);

// The next client id of the process: 1, 2, ...
std::int32_t RTP_NextClientId();

// Use-counted start of the layer and of those below it (the base
// environment, then the TCP layer); the last stop ends them in reverse.
void RTP_Startup();
void RTP_Shutdown();
