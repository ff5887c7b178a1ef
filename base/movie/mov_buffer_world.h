#pragma once
// Buffer worlds: a caller's buffer, its row bytes and size, in one of the
// pixel formats the media layer draws: 32 (alpha, red, green, blue bytes),
// 'b16g' (grey), 'b32a' (alpha, then grey), 'b48r' (red, green, blue) and
// 'b64a' (alpha, red, green, blue), the deep ones in 16-bit words
// big-endian, 8-bit samples widened as v × 257.  Nothing is drawn outside the
// buffer's size.
#include <cstdint>

#include "base/fourcc.h"
#include "base/movie/mov_frame.h"

namespace Atlas {

inline constexpr std::uint32_t kMov_ARGB32 = 32;
inline constexpr FourCC kMov_Grey16 = MakeFourCC("b16g");
inline constexpr FourCC kMov_GreyAlpha32 = MakeFourCC("b32a");
inline constexpr FourCC kMov_RGB48 = MakeFourCC("b48r");
inline constexpr FourCC kMov_ARGB64 = MakeFourCC("b64a");

// Bytes of one pixel of the format (any unknown format draws as 32).
std::int32_t Mov_FormatPixelBytes(std::uint32_t format);

// Draws the frame at the buffer's top left, clipped to width × height.
void Mov_DrawFrame(const Mov_Frame& frame, std::uint32_t format, void* buffer, std::int64_t rowBytes,
                   std::int32_t width, std::int32_t height);

// The same from 16-bit samples (alpha, red, green, blue words big-endian,
// 8 bytes a pixel, rows frameWidth pixels long): the deep formats keep every
// bit, 32 takes the high bytes.
void Mov_DrawDeepFrame(const std::uint8_t* words, std::int32_t frameWidth, std::int32_t frameHeight,
                       std::uint32_t format, void* buffer, std::int64_t rowBytes, std::int32_t width,
                       std::int32_t height);

}  // namespace Atlas
