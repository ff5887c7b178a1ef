// Packing a forwarded host-API call into its record and copying the host's
// outputs back.
#include "renderer/process/HostCallRecord.h"

#include <algorithm>
#include <cstring>

#include "base/byte_order.h"

namespace {

// Slots count from 1, so slot 1 starts at offset 16 and slot 14 ends at 239, just below the data
// area. The 16 bytes of slot 0 hold the function number at their front.
unsigned char* Slot(unsigned char* record, int slot) { return record + kHostCallArgSize * static_cast<std::uint32_t>(slot); }

// Bytes read through the value for the fixed types; 0 for the rest.
std::uint32_t FixedWidth(std::uint32_t type) {
  switch (type) {
    case 2: case 3: return 1;
    case 4: case 5: return 2;
    case 6: case 7: case 8: case 18: return 4;
    case 9: return 8;
    case type_Color: return 3;
    case type_Rect: return 16;
    default: return 0;
  }
}

// The ranges step around type_PenMode (18), which FixedWidth reads through an address as 4 bytes;
// for a handle, the value itself is the data.
bool IsHandle(std::uint32_t type) {
  return type == type_Control || type == type_Dialog || (type >= type_ResourceFile && type <= type_ImageBuffer) ||
         (type >= type_DirectoryRef && type <= type_Cursor);
}

}  // namespace

void SetHostCallFunction(unsigned char* record, std::int32_t number) {
  Atlas::StoreLE32(record, static_cast<std::uint32_t>(number));
}

void SetHostCallArg(unsigned char* record, int slot, HostArgType type, std::uint64_t value, std::uint32_t count) {
  unsigned char* d = Slot(record, slot);
  Atlas::StoreLE32(d + kHostArgType, type);
  Atlas::StoreLE32(d + kHostArgOffset, count);
  Atlas::StoreLE64(d + kHostArgValue, value);
}

// Only the address is stored here, so the caller's data must stay alive and unchanged until
// SendHostCall has copied it.
void SetHostCallArg(unsigned char* record, int slot, HostArgType type, const void* data, std::uint32_t count) {
  SetHostCallArg(record, slot, type, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(data)), count);
}

// Packing rewrites each descriptor in place: the count becomes an offset and the value an address
// inside the record. A second send therefore needs its descriptors set again, or it would take
// offsets for counts.
bool SendHostCall(unsigned char* record, HostCallTransport transport, HostCallPlaces* places, std::int32_t* result) {
  std::uint64_t at = kHostCallDataStart;
  bool ended = false;
  for (int i = 1; i <= kHostCallSlots && !ended; ++i) {
    unsigned char* d = Slot(record, i);
    const std::uint32_t type = Atlas::LoadLE32(d + kHostArgType);
    const std::uint32_t count = Atlas::LoadLE32(d + kHostArgOffset);
    const std::uint64_t value = Atlas::LoadLE64(d + kHostArgValue);
    const auto* from = reinterpret_cast<const unsigned char*>(static_cast<std::uintptr_t>(value));
    // Each argument starts on a multiple of 8: after the text "abc" at 240, which takes 4 bytes,
    // the next one goes to 248, not 244.
    at = (at + 7) & ~std::uint64_t(7);
    std::uint64_t n = 0;
    if (type == type_CString) {
      n = (from ? std::strlen(reinterpret_cast<const char*>(from)) : 0) + 1;
    } else if (type == type_Buffer) {
      // The count is judged as a signed number, so a negative one packs no bytes, though the slot
      // still gets an offset.
      n = static_cast<std::int32_t>(count) > 0 ? count : 0;
    } else if (IsHandle(type) || type == 21) {
      n = 4;
    } else {
      n = FixedWidth(type);
    }
    // The host reads every argument inside the record: a call whose data
    // would not fit is not sent.
    if (at + n > kHostCallRecordSize) return false;
    unsigned char* to = record + at;
    if (type == type_CString && (!from || !*from)) {
      *to = 0;
    } else if (IsHandle(type) || type == 21) {
      Atlas::StoreLE32(to, static_cast<std::uint32_t>(value));
    } else if (n > 0) {
      if (from) {
        std::memcpy(to, from, static_cast<std::size_t>(n));
      } else {
        std::memset(to, 0, static_cast<std::size_t>(n));
      }
    }
    Atlas::StoreLE32(d + kHostArgOffset, static_cast<std::uint32_t>(at));
    Atlas::StoreLE64(d + kHostArgValue, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(to)));
    if (places) places->offset[i] = static_cast<std::uint32_t>(at);
    at += n;
    ended = type == type_End;
  }
  // The marker needs a slot of its own, which leaves room for at most 13 arguments.
  if (!ended) throw "missed type_End";
  std::int32_t answer = 0;
  if (!transport(record, &answer)) return false;
  *result = answer;
  return true;
}

void CopyHostCallOutput(const unsigned char* record, const HostCallPlaces& places, int slot, void* to,
                        std::size_t n) {
  if (!to || slot < 1 || slot > kHostCallSlots) return;
  const std::uint32_t at = places.offset[slot];
  // An unpacked slot of a fresh HostCallPlaces has offset 0, which fails the first test, so
  // nothing is copied for it.
  if (at < kHostCallDataStart || at + n > kHostCallRecordSize) return;
  std::memcpy(to, record + at, n);
}

void CopyHostCallText(const unsigned char* record, const HostCallPlaces& places, int slot, char* buffer,
                      std::int32_t callerSize) {
  if (!buffer || callerSize <= 0 || slot < 1 || slot > kHostCallSlots) return;
  const std::uint32_t at = places.offset[slot];
  const auto size = static_cast<std::uint32_t>(callerSize);
  if (at < kHostCallDataStart || at + size > kHostCallRecordSize) return;
  const auto* from = record + at;
  // With a size of 8, "abc" copies 4 bytes and leaves the other 4 alone; 8 bytes without a zero
  // are all copied, then the last is overwritten.
  const void* zero = std::memchr(from, 0, size);
  const std::size_t n = zero ? static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - from) + 1 : size;
  std::memcpy(buffer, from, n);
  if (!zero) buffer[size - 1] = 0;
}

std::recursive_mutex& HostCallLock() {
  static std::recursive_mutex lock;
  return lock;
}
