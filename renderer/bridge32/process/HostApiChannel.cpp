// The bridge's host-API forwarding: a call record of the bridge's own goes
// to the client as 'HAPI', up to the end marker's data, and comes back as
// the host left it.
#include <cstring>

#include "base/byte_order.h"
#include "renderer/bridge32/process/BridgeProcess.h"
#include "renderer/process/HostApiForwarding.h"

namespace Bridge32 {
namespace {

unsigned char* Record() {
  alignas(8) static unsigned char record[kHostCallRoom];
  return record;
}

// What packing filled: the record up to the end marker's data offset.
std::uint32_t PackedLength(const unsigned char* record) {
  for (int slot = 1; slot <= kHostCallSlots; ++slot) {
    const unsigned char* d = record + kHostCallArgSize * static_cast<std::uint32_t>(slot);
    if (Atlas::LoadLE32(d + kHostArgType) == type_End) {
      const std::uint32_t at = Atlas::LoadLE32(d + kHostArgOffset);
      return at <= kHostCallRoom ? at : kHostCallRoom;
    }
  }
  return kHostCallRoom;
}

bool SendToClient(unsigned char* record, std::int32_t* result) {
  // Not sent: the proxy answers the function's failure.
  if (!InCall()) return false;
  const Frame answer = AskClient(kFrameHostApi, record, PackedLength(record));
  *result = static_cast<std::int32_t>(Atlas::LoadLE32(answer.body + kAnswerResultAt));
  const std::uint32_t m = Atlas::LoadLE32(answer.body + kAnswerLengthAt);
  std::memcpy(record, answer.body + kAnswerDataAt, m);
  return true;
}

[[maybe_unused]] const bool kChannelSet = [] {
  ForwardingChannel() = HostCallChannel{Record, SendToClient};
  return true;
}();

}  // namespace
}  // namespace Bridge32
