// The host-API functions the bridge defines itself: the stream reads and
// writes, forwarded in pieces that each fit the call record.
#include <cstring>

#include "plugins/abi/host_api.h"
#include "renderer/process/HostApiForwarding.h"

namespace {

constexpr std::int32_t kPiece = 32768;

// One forwarded read or write of `count` bytes (at most a piece); false
// when it could not be sent.
bool StreamPiece(std::int32_t number, TW_Stream stream, unsigned char* bytes, std::int32_t count, bool reading,
                 std::int32_t* result) {
  const HostCallChannel& channel = ForwardingChannel();
  unsigned char* record = channel.record ? channel.record() : nullptr;
  if (!record || !channel.send) return false;
  std::int32_t n = count;
  SetHostCallFunction(record, number);
  SetHostCallArg(record, 1, static_cast<HostArgType>(21),
                 static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(stream)));
  // A read sends zeros in place of the bytes it asks for.
  SetHostCallArg(record, 2, type_Buffer, reading ? nullptr : static_cast<const void*>(bytes),
                 static_cast<std::uint32_t>(count));
  SetHostCallArg(record, 3, type_SInt32, &n);
  SetHostCallArg(record, 4, type_End, std::uint64_t(0));
  HostCallPlaces places;
  if (!SendHostCall(record, channel.send, &places, result)) return false;
  if (reading && count > 0) CopyHostCallOutput(record, places, 2, bytes, static_cast<std::size_t>(count));
  return true;
}

// The whole count in pieces; the first piece the host fails ends it.
std::int32_t StreamTransfer(std::int32_t number, TW_Stream stream, unsigned char* bytes, const std::int32_t* count,
                            bool reading) {
  std::lock_guard<std::recursive_mutex> lock(HostCallLock());
  const std::int32_t total = bytes && count && *count > 0 ? *count : 0;
  std::int32_t done = 0;
  std::int32_t result = -1;
  do {
    const std::int32_t piece = total - done < kPiece ? total - done : kPiece;
    if (!StreamPiece(number, stream, bytes ? bytes + done : nullptr, bytes ? piece : 0, reading, &result))
      return -1;
    done += piece;
  } while (result == 0 && done < total);
  return result;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t TW_ReadStream(TW_Stream stream, void* buffer, int32_t* count) {
  return StreamTransfer(kHostApi_ReadStream, stream, static_cast<unsigned char*>(buffer), count, true);
}

__attribute__((visibility("default"))) int32_t TW_WriteStream(TW_Stream stream, const void* buffer, int32_t* count) {
  return StreamTransfer(kHostApi_WriteStream, stream,
                        const_cast<unsigned char*>(static_cast<const unsigned char*>(buffer)), count, false);
}

}  // extern "C"
