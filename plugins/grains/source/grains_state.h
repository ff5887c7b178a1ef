#pragma once
// The work block beside the settings (its head and three frame buffers),
// the module state every handler refreshes from its record, and the host
// calls of a generation with the sticky host error.
#include <cstddef>
#include <cstdint>

#include "plugins/abi/host_api.h"
#include "plugins/abi/plugin_records.h"
#include "plugins/grains/record/grains_params.h"
#include "plugins/kit/api/plugin_module_state.h"

inline constexpr std::uint32_t kGrainsStateMarker = Atlas::MakeFourCC("TWpM");
inline constexpr std::uint32_t kGrainsWorkHeadSize = 848;
inline constexpr std::uint32_t kGrainsFrameBytes = 16777216;
inline constexpr std::uint32_t kGrainsWorkSize = kGrainsWorkHeadSize + 3 * kGrainsFrameBytes;
// A plug-in's own error: the image file could not be opened or read.
inline constexpr std::int32_t kGrainsImageFileErr = 35;

struct ImageGrainsWork {
  double time;
  double timeStep;
  double timeBefore;  // set by 'GENM'
  double timeNow;
  double timeAfter;
  double matrix[6][16];  // M0 to M5 of 'SETM'
  std::int32_t frame;
  std::uint32_t generateFlags;
  std::int32_t noImage;  // 1: the last 'SETM' found no image for its frame
  std::int32_t pad820;
  // Each names one of the three buffers behind the head; previous and next
  // may name the current one.
  std::uint8_t* current;
  std::uint8_t* previous;
  std::uint8_t* next;
};
static_assert(sizeof(ImageGrainsWork) == kGrainsWorkHeadSize);
static_assert(offsetof(ImageGrainsWork, timeBefore) == 16);
static_assert(offsetof(ImageGrainsWork, matrix) == 40);
static_assert(offsetof(ImageGrainsWork, frame) == 808);
static_assert(offsetof(ImageGrainsWork, noImage) == 816);
static_assert(offsetof(ImageGrainsWork, current) == 824);
static_assert(offsetof(ImageGrainsWork, next) == 840);

struct GrainsModuleState : PlugInModuleState<ImageGrainsParams, ImageGrainsWork> {
  TW_Control fileNameControl;  // item 1009 while the dialog is open
};
extern GrainsModuleState gGrains;

void GrainsModuleInit();
void GrainsRefreshState(const PlugInCallHeader& header);
// Sends a callback block whose first field is the reference value; 3 when
// the instance has no callback.
std::int32_t GrainsCallHost(std::uint32_t code, std::uint32_t size, void* block);
// The same while generating: nothing is sent once a call has failed, and a
// failure is remembered.
std::int32_t GrainsCallHostSticky(std::uint32_t code, std::uint32_t size, void* block);

// The buffer of slot 0 (current), 1 (previous) or 2 (next) of the block.
std::uint8_t* GrainsBuffer(ImageGrainsWork* work, int slot);
// Slot of a buffer pointer of the block, or -1 when it names none of them
// (a head copied from another instance's block).
int GrainsSlotOf(const ImageGrainsWork* work, const std::uint8_t* buffer);

// 4 x 4 doubles in row order, points as row vectors.
// Written out, not looped into an array: a grain sends three of these per
// vertex, and the array's stores read back as pairs stalled every one.
inline void GrainsTransformPoint(const double in[3], const double m[16], double out[3]) {
  const double x = in[0], y = in[1], z = in[2];
  const double a = x * m[0] + y * m[4] + z * m[8] + m[12];
  const double b = x * m[1] + y * m[5] + z * m[9] + m[13];
  const double c = x * m[2] + y * m[6] + z * m[10] + m[14];
  out[0] = a, out[1] = b, out[2] = c;
}
// The inverse of an affine matrix: its 3 x 3 part by LU elimination with
// scaled partial pivoting, the translation row from it; a singular part
// gives the identity.
void Matrix4InvertAffine(const double m[16], double out[16]);
