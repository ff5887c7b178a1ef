/*
 * Gives the read engines their shared helpers: zero backgrounds, the refusal of any mode but
 * reading, the row count and the widening to floats.
 */
#include "animator/media/vid_engine_reader.h"

#include <algorithm>

#include "animator/media/vid_exceptions.h"

namespace VideoImage {

void Vid_ReadOnlyEngine::GetBackgroundColor(float bgra[4]) const { std::fill_n(bgra, 4, 0.0f); }

void Vid_ReadOnlyEngine::GetBackgroundColor(std::uint8_t bgra[4]) const { std::fill_n(bgra, 4, std::uint8_t(0)); }

void Vid_RefuseWriting(std::int32_t mode) {
  if (mode != kVid_Read) throw Vid_ExceptionX();
}

std::int32_t Vid_RowsLeft(std::int32_t wanted, std::int32_t rowsDone, std::int32_t height) {
  // With 95 of 100 rows done, a request for 10 gives 5. The result is never negative, so callers
  // can loop on it directly.
  if (wanted <= 0 || rowsDone >= height) return 0;
  return std::min(wanted, height - rowsDone);
}

void Vid_WidenRowToFloats(void* row, std::int32_t width, float fixedAlpha) {
  const auto* words = static_cast<const std::uint32_t*>(row);
  auto* floats = static_cast<float*>(row);
  // For two pixels, x = 1 fills floats 4 to 7 and leaves word 0 intact. Going forwards, pixel 0
  // would overwrite word 1 before it was read.
  for (std::int32_t x = width - 1; x >= 0; --x) {
    const std::uint32_t w = words[x];
    float* out = floats + std::ptrdiff_t(x) * 4;
    // out[0..3] overlap words[4x..4x+3], all at or after words[x]: read first.
    const float a = fixedAlpha >= 0.0f ? fixedAlpha : float(w >> 24) * kVid_ByteToFloat;
    out[1] = float((w >> 16) & 0xFF) * kVid_ByteToFloat;
    out[2] = float((w >> 8) & 0xFF) * kVid_ByteToFloat;
    out[3] = float(w & 0xFF) * kVid_ByteToFloat;
    out[0] = a;
  }
}

}  // namespace VideoImage
