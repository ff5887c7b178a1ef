#pragma once
// The job record: the renderer's parameter and status record, filled by the
// host before a job and read back by it while and after the job runs.  In
// Rezaro_64 it lies inside the shared block, so it is a byte layout, not a
// structure: every field is read and written little-endian at its offset.
#include <cstddef>
#include <cstdint>

struct UFFileRec;

constexpr std::uint32_t kHostRecordSize = 18116;
constexpr std::int32_t kHostRecordVersion = 1;

// Field offsets from the record's first byte.
enum HostRecordOffset : std::uint32_t {
  kHRVersion = 0,
  kHRStatus = 4,               // the status record, up to kHRPreviewRect
  kHRPreviewRect = 15676,       // left, top, right, bottom
  kHRPreviewDirty = 15692,      // left, top, right, bottom
  kHRPreviewBase = 15708,       // host's preview handle: 0 when it has no preview image
  kHRPreviewRowBytes = 15712,
  kHRHeaderFlag30 = 15716,
  kHRHeaderFlag31 = 15720,
  kHRRenderOption = 15724,
  kHRAbortRequest = 15728,
  kHRProgressTick = 15732,
  kHRStatusTick = 15736,
  kHRErrorNumber = 15756,
  kHRErrorModule = 15760,
  kHRErrorKind = 15764,
  kHRErrorText = 15768,        // counted string, 256 bytes
  kHRThreadCount = 16024,
  kHRMemoryLimit = 16028,      // 64-bit
  kHRControlPathSlot = 16036,  // 64-bit slots the renderer process fills (see HostRecord.cpp)
  kHRHostPathSlot = 16044,
  kHRProgressSlot = 16052,
  kHRTextSlot = 16060,
  kHRControlFileBuffer = 16068,  // 1024 bytes, zero-terminated
  kHRProgramPathBuffer = 17092,  // 1024 bytes, zero-terminated
};
constexpr std::uint32_t kHRPathCapacity = 1024;

// The host's callbacks as the renderer calls them.  They never live in the
// record itself: an address means nothing to the other process.
using HostProgressFunction = void (*)();
using HostTextFunction = std::int32_t (*)(const char* text);

// The record of the running job (null when none) and its callbacks.
void SetHostRecord(unsigned char* record);
unsigned char* GetHostRecord();
void SetHostCallbacks(HostProgressFunction progress, HostTextFunction text);
HostProgressFunction GetHostProgressCallback();
HostTextFunction GetHostTextCallback();
// A host in the same process registers its preview image: thumbnail rows are
// then copied into it (bounded by its size in bytes), not sent with 'MOVE'.
// The image starts at the preview area's top-left pixel; null: none.
void SetHostPreviewImage(unsigned char* image, std::size_t size);
unsigned char* GetHostPreviewImage();
std::size_t GetHostPreviewImageSize();
// The host's image-information operation: the render-information texts of a
// finished output file (description, frames, depth).  The renderer process
// has none; a host that shows them installs one.
using HostImageInfoFunction = void (*)(UFFileRec* file, const unsigned char* info, const unsigned char* frames,
                                       const unsigned char* depth);
void SetHostImageInfoCallback(HostImageInfoFunction info);
HostImageInfoFunction GetHostImageInfoCallback();

// Field access on the current record; without one reads give 0 and writes do nothing.
std::int32_t HostRecordGet32(std::uint32_t offset);
void HostRecordSet32(std::uint32_t offset, std::int32_t value);
std::int64_t HostRecordGet64(std::uint32_t offset);
void HostRecordSet64(std::uint32_t offset, std::int64_t value);
// Pointer to a field, for texts and areas; null without a record.
unsigned char* HostRecordField(std::uint32_t offset);
// A zero-terminated path field, always terminated inside its 1024 bytes.
const char* HostRecordPath(std::uint32_t offset);

// Progress checkpoint: when the host asked for progress and no abort is
// pending, calls its progress callback and takes its abort request into the
// abort flag.  Only on the job's thread (a render thread of a team other than
// its first does nothing).
void HostProgressCheckpoint();
// The same without waiting for the host's request (used at the end of a job).
void HostProgressCall();
