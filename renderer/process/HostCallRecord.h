#pragma once
// The call record of a forwarded host-API call, as the caller's side fills
// it: the function number, up to 14 argument descriptors (the last one the
// end marker) and the data area from offset 240 that packing fills from
// the descriptors.  The record is little-endian; the host reads each
// argument at its descriptor's data offset.  The transport hands the packed
// record to the host and brings back its 32-bit result ('CAPI' on the
// link's shared block in the renderer process).
#include <cstddef>
#include <cstdint>
#include <mutex>

enum HostArgType : std::uint32_t {
  type_CString = 0,
  type_Buffer = 1,
  type_UInt8 = 2,
  type_UInt32 = 6,
  type_SInt32 = 7,
  type_Color = 10,
  type_Control = 11,
  type_Dialog = 12,
  type_Rect = 13,
  type_ResourceFile = 14,
  type_DiskImage = 15,
  type_Context = 16,
  type_ImageBuffer = 17,
  type_PenMode = 18,
  type_DirectoryRef = 19,
  type_FileRef = 20,
  type_Timer = 22,
  type_Cursor = 23,
  type_End = 24,
};

inline constexpr std::uint32_t kHostCallRecordSize = 47140;
inline constexpr int kHostCallSlots = 14;  // slots 1 to 14
inline constexpr std::uint32_t kHostCallArgSize = 16;
inline constexpr std::uint32_t kHostCallDataStart = 240;
// Descriptor fields: type, then the data offset (on input a buffer's byte
// count), then the value (a handle, or the caller's address of the data).
inline constexpr std::uint32_t kHostArgType = 0, kHostArgOffset = 4, kHostArgValue = 8;

// Where packing placed each slot's data (offsets from the record's start).
// The caller copies outputs from these, not from the descriptors, which the
// host may cover with its error text.
struct HostCallPlaces {
  std::uint32_t offset[kHostCallSlots + 1] = {};
};

// Returns false when the host could not be reached.
using HostCallTransport = bool (*)(unsigned char* record, std::int32_t* result);

void SetHostCallFunction(unsigned char* record, std::int32_t number);
// Descriptor `slot` (1 to 14): a handle, or the caller's address of the data.
void SetHostCallArg(unsigned char* record, int slot, HostArgType type, std::uint64_t value, std::uint32_t count = 0);
void SetHostCallArg(unsigned char* record, int slot, HostArgType type, const void* data, std::uint32_t count = 0);

// Packs the data the descriptors describe, sends the record and answers
// true with the host's result.  False when nothing was sent: the data
// would pass the record's end, or the transport failed.  A list without
// its end marker in slots 1 to 14 throws the text "missed type_End".  A
// null pointer of a pointer type is sent as zeros.
bool SendHostCall(unsigned char* record, HostCallTransport transport, HostCallPlaces* places, std::int32_t* result);

// Copies n bytes of slot's data back to the caller's variable; nothing for
// a null variable.
void CopyHostCallOutput(const unsigned char* record, const HostCallPlaces& places, int slot, void* to,
                        std::size_t n);
// An out-text: the bytes of the buffer slot up to and including the first
// zero, never more than the buffer size the caller gave before the call
// (its last byte then becomes the zero).
void CopyHostCallText(const unsigned char* record, const HostCallPlaces& places, int slot, char* buffer,
                      std::int32_t callerSize);

// Held around a whole call (pack, send, copy back): one record per process.
// Recursive, so a callback inside a call may send a call of its own.
std::recursive_mutex& HostCallLock();
