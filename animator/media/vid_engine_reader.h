#pragma once
// What the read-only format engines share: the writing, palette and option
// operations that do nothing, the background that reads as zeros, and the
// row helpers every reader needs.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "animator/media/vid_engine.h"

namespace VideoImage {

class Vid_ReadOnlyEngine : public Vid_Engine {
 public:
  void SetBackgroundColor(const float[4]) override {}
  void SetBackgroundColor(const std::uint8_t[4]) override {}
  void GetBackgroundColor(float bgra[4]) const override;
  void GetBackgroundColor(std::uint8_t bgra[4]) const override;
  void SetPalette(std::int32_t, const float*) override {}
  void SetPalette(std::int32_t, const std::uint32_t*) override {}
  void SetPalette(std::int32_t, const std::uint8_t*) override {}
  void BeginWrite(std::int32_t, std::int32_t, std::int32_t, float) override {}
  void WriteRows(const std::uint32_t*, std::int32_t, std::ptrdiff_t) override {}
  void EndWrite() override {}
  void EnableOption() override {}
  void DisableOption() override {}
};

// A reading-only format refuses to be made for writing before it touches the
// file, so an existing file of that name keeps its bytes.
void Vid_RefuseWriting(std::int32_t mode);

// Rows a read may still deliver: the count cut to what is left of the height.
std::int32_t Vid_RowsLeft(std::int32_t wanted, std::int32_t rowsDone, std::int32_t height);

// The row step applied to a row pointer of any pixel type.
template <class T>
T* Vid_NextRow(T* row, std::ptrdiff_t rowStep) {
  using Byte = std::conditional_t<std::is_const_v<T>, const std::uint8_t, std::uint8_t>;
  return reinterpret_cast<T*>(reinterpret_cast<Byte*>(row) + rowStep);
}

// Turns `width` words 0xAARRGGBB at the start of a row into four floats a
// pixel (alpha, red, green, blue, each byte / 255) in place, working from
// the row's end so no word is overwritten before it is read.  With
// `fixedAlpha` >= 0 every alpha is that value instead.
void Vid_WidenRowToFloats(void* row, std::int32_t width, float fixedAlpha);

// v limited to 0 .. highest, with NaN as 0.
inline float Vid_ClampFloat(float v, float highest) { return v > 0.0f ? (v < highest ? v : highest) : 0.0f; }

// One byte value / 255 as the engines give it.
inline constexpr float kVid_ByteToFloat = 0.003921569f;

inline constexpr std::uint32_t Vid_Word(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace VideoImage
