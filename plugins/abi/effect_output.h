#pragma once
// The effect-output receiver: a shared object "EffectOutput.so" in the
// renderer's plug-in folder that takes a job's rendered fields for an outside
// effects program.  The renderer loads it when a job asks for effect output
// and calls its C entries from the thread that runs the job:
//   EffectStart once with the job's effect-settings block (non-zero: taken),
//   EffectProcessField once per rendered field,
//   EffectRow for each row of channels when the rows go live,
//   EffectDone when the job ends, EffectAbort when it was aborted.
// What an entry is handed (the block, the records and what they point at)
// lives only for the call: a receiver keeps copies, not the pointers.
// A receiver must not let a C++ exception leave an entry; one that does has
// failed the field, and the job is aborted.  It runs in the renderer's
// process: a crash in it ends the renderer.
#include <cstddef>
#include <cstdint>

// The effect-settings block as the control file carries it: little-endian
// 32-bit fields at these offsets, two zero-ended paths of up to 259 bytes.
enum EffectSettingsOffset : std::uint32_t {
  kEfxPal = 4,
  kEfxPath = 8,  // the EFX file the frames go to
  kEfxSecondPath = 268,
  kEfxLine3 = 528,
  kEfxHeight = 532,
  kEfxWidth = 536,
  kEfxOverlay = 540,
  kEfxProgram = 544,
  kEfxPreview = 548,
  kEfxAux = 552,
  kEfxReal = 592,  // a little-endian double
  kEfxFormat = 608,
  kEfxLine9 = 612,
  kEfxLine10 = 624,
};
constexpr std::uint32_t kEfxPathSize = 260;

// One rendered field, handed over once it is in the EFX file.
struct EffectFieldRecord {
  std::uint32_t size;     // sizeof(EffectFieldRecord)
  std::int32_t frame;     // the frame's number in the scene
  std::int32_t field;     // 0 a whole frame, 1 the first field, 2 the second
  std::int32_t width;     // columns of the EFX rows
  std::int32_t height;    // rows
  std::uint32_t flags;    // the EFX header's flags word (type in the low 4 bits)
  std::int32_t fileFrame; // the frame's place in the file's frame table, from 0
  std::int32_t reserved;
  std::int64_t offset;    // where the frame's data starts in the file
  std::int64_t length;    // its length in bytes
  const char* path;       // the EFX file, UTF-8
};

// One row of channels of a live job: per slot 1 to 12 its values (null for a
// slot the type does not fill): bytes, (blue, green, red) triples, or doubles.
struct EffectRowRecord {
  std::uint32_t size;  // sizeof(EffectRowRecord)
  std::int32_t row;
  std::int32_t width;
  std::uint32_t flags;
  const void* slots[13];  // slots[0] unused
};

static_assert(sizeof(EffectFieldRecord) == 56 && offsetof(EffectFieldRecord, offset) == 32 &&
                  offsetof(EffectFieldRecord, path) == 48,
              "the field record is laid out for 64-bit receivers");
static_assert(sizeof(EffectRowRecord) == 120 && offsetof(EffectRowRecord, slots) == 16,
              "the row record is laid out for 64-bit receivers");

extern "C" {
using EffectStartProc = int (*)(const void* settings, std::uint32_t size);
using EffectProcessFieldProc = int (*)(const void* fieldRecord);
using EffectRowProc = int (*)(const void* channels);
using EffectDoneProc = void (*)();
using EffectAbortProc = void (*)();
}
