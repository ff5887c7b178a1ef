/*
 * Builds and parses the farm's message frames, receives their payloads and accounts for payload
 * memory. The request and response builders share one layout, which RTP_ParseHeader reads back.
 * Large payloads get their own memory mappings, and RTP_BudgetHold reserves bytes against a budget
 * shared by the whole process. The startup and shutdown functions bring the layers below up and
 * down in opposite orders.
 */
#include "farm/manager/rtp_framing.h"

#include <sys/mman.h>
#include <zlib.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "base/byte_order.h"
#include "base/files/atlas_modules.h"
#include "farm/manager/layer_count.h"
#include "farm/manager/net_address.h"
#include "farm/manager/net_socket.h"

namespace {

constexpr char kRequestTag[8] = {'R', 'T', 'P', 'R', 'e', 'q', 's', 't'};
constexpr char kResponseTag[8] = {'R', 'T', 'P', 'R', 's', 'p', 'n', 's'};
constexpr char kFiller[7] = {'1', '2', '3', '4', '5', '6', '7'};

// The header holds the tag at 0, a one at 8, then big-endian client id at 9, sequence at 13,
// checksum at 17 and length at 21, and the filler at 25 to 31. RTP_ParseHeader uses the same
// offsets, so both must change together.
std::vector<std::uint8_t> Build(const char (&tag)[8], std::int32_t clientId, std::int32_t sequence,
                                const void* payload, std::uint32_t length) {
  std::vector<std::uint8_t> out(kRtpHeaderSize + std::size_t(length));
  std::memcpy(out.data(), tag, 8);
  out[8] = 1;
  Atlas::StoreBE32(out.data() + 9, std::uint32_t(clientId));
  Atlas::StoreBE32(out.data() + 13, std::uint32_t(sequence));
  Atlas::StoreBE32(out.data() + 17, RTP_Checksum(payload, length));
  Atlas::StoreBE32(out.data() + 21, length);
  std::memcpy(out.data() + 25, kFiller, 7);
  if (length) std::memcpy(out.data() + kRtpHeaderSize, payload, length);
  return out;
}

// Allocation and release both compare with this size; were they to differ, memory from one source
// would be returned to the other.
constexpr std::size_t kMappedPayload = 65536;

std::atomic<std::uint64_t> gBudget{kRtpDefaultPayloadBudget};
std::atomic<std::uint64_t> gHeld{0};

// Reserves the whole length but extends the payload only as data arrives, so a large announced
// length does not touch its memory at once. A length of 150,000 is received as 65,536, 65,536 and
// 18,928 bytes. If Receive throws, the payload keeps its partial size.
template <class Bytes>
void ReceiveInto(Net_Socket& connection, Bytes& payload, std::uint32_t length, std::uint32_t idleLimitMs) {
  constexpr std::uint32_t kStep = 65536;
  payload.clear();
  payload.reserve(length);
  while (payload.size() < length) {
    const std::uint32_t have = std::uint32_t(payload.size());
    const std::uint32_t n = length - have < kStep ? length - have : kStep;
    payload.resize(have + n);  // within the reservation: no copy, no new pages but these
    connection.Receive(payload.data() + have, n, idleLimitMs);
  }
}

Farm_LayerCount gLayer;
std::mutex gIdMutex;
std::int32_t gNextId = 1;

}  // namespace

std::uint32_t RTP_Checksum(const void* bytes, std::uint32_t count) {
  const uLong start = ::adler32(0L, Z_NULL, 0);
  // Adler-32 starts at 1, which is the result for no bytes; the pointer may be null then.
  if (count == 0) return std::uint32_t(start);
  return std::uint32_t(::adler32(start, static_cast<const Bytef*>(bytes), uInt(count)));
}

std::vector<std::uint8_t> RTP_BuildRequest(std::int32_t clientId, std::int32_t sequence, const void* payload,
                                           std::uint32_t length) {
  return Build(kRequestTag, clientId, sequence, payload, length);
}

std::vector<std::uint8_t> RTP_BuildResponse(std::int32_t clientId, std::int32_t sequence, const void* payload,
                                            std::uint32_t length) {
  return Build(kResponseTag, clientId, sequence, payload, length);
}

// Only splits the header. An unknown tag leaves both flags false, and the length is not limited
// here, so the caller must check them before using the rest.
RTP_HeaderFields RTP_ParseHeader(const std::uint8_t (&header)[kRtpHeaderSize]) {
  RTP_HeaderFields f;
  f.request = std::memcmp(header, kRequestTag, 8) == 0;
  f.response = std::memcmp(header, kResponseTag, 8) == 0;
  f.clientId = std::int32_t(Atlas::LoadBE32(header + 9));
  f.sequence = std::int32_t(Atlas::LoadBE32(header + 13));
  f.checksum = Atlas::LoadBE32(header + 17);
  f.length = Atlas::LoadBE32(header + 21);
  return f;
}

std::vector<std::uint8_t> RTP_ReceivePayload(Net_Socket& connection, std::uint32_t length,
                                             std::uint32_t idleLimitMs) {
  std::vector<std::uint8_t> payload;
  ReceiveInto(connection, payload, length, idleLimitMs);
  return payload;
}

void RTP_ReceivePayloadInto(Net_Socket& connection, RTP_PayloadBytes& payload, std::uint32_t length,
                            std::uint32_t idleLimitMs) {
  ReceiveInto(connection, payload, length, idleLimitMs);
}

void* RTP_AllocatePayload(std::size_t bytes) {
  if (bytes < kMappedPayload) return ::operator new(bytes);
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return p;
}

// The size must be the one given at allocation, because it selects the way of release and tells
// munmap how much to unmap.
void RTP_FreePayload(void* p, std::size_t bytes) noexcept {
  if (!p) return;
  if (bytes < kMappedPayload) {
    ::operator delete(p);
  } else {
    ::munmap(p, bytes);
  }
}

void RTP_SetPayloadBudget(std::uint64_t bytes) { gBudget.store(bytes); }

std::uint64_t RTP_PayloadBudget() { return gBudget.load(); }

std::uint64_t RTP_PayloadBytesHeld() { return gHeld.load(); }

// Gives up its earlier hold first, so a refused call leaves nothing held. With a budget of 100 and
// 60 held, asking for 30 with 10 kept free just fits and raises the total to 90; keeping 11 free
// is refused. When another thread changes the total in between, the exchange fails, reloads it and
// the test runs again, so two threads cannot both take the last bytes.
bool RTP_BudgetHold::TryHold(std::uint64_t bytes, std::uint64_t keepFree) {
  Release();
  std::uint64_t held = gHeld.load();
  do {
    if (held + bytes + keepFree > gBudget.load()) return false;
  } while (!gHeld.compare_exchange_weak(held, held + bytes));
  bytes_ = bytes;
  return true;
}

void RTP_BudgetHold::Release() {
  if (bytes_) gHeld.fetch_sub(bytes_);
  // Zeroed so that a second release subtracts nothing.
  bytes_ = 0;
}

std::int32_t RTP_NextClientId() {
  std::lock_guard<std::mutex> lock(gIdMutex);
  return gNextId++;
}

void RTP_Startup() {
  gLayer.Start([] {
    AtlasEnvStartup();
    try {
      Net_Startup();
    } catch (...) {
      // Undoes the first step when the second fails, so a failed start leaves neither layer
      // running.
      AtlasEnvShutdown();
      throw;
    }
  });
}

void RTP_Shutdown() {
  gLayer.Stop([] {
    Net_Shutdown();
    AtlasEnvShutdown();
  });
}
