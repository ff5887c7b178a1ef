#pragma once
// The packed colour and transmission words of the frame buffers: four bytes
// in memory order (alpha, red, green, blue; or 255 and the red, green and
// blue transmission), made from unit values through 12 bits (x 4080), the
// frame's output gamma and a dither.
#include <cstdint>
#include <cstring>

// c x 4080 to the nearest integer, halves away from zero, c first held to 0..1.
std::int32_t To12Bit(float c);
// The frame's output gamma on a 12-bit colour value (alpha takes none).
std::int32_t Gamma12(std::int32_t value);
// The dither of the next word: 8, or with random dither the top four bits of
// the seed after one step.
std::uint32_t NextDither(std::uint32_t* seed);
inline std::uint8_t DitherByte(std::int32_t value, std::uint32_t dither) {
  return static_cast<std::uint8_t>((static_cast<std::uint32_t>(value) + dither) >> 4);
}
// The word whose memory bytes are b[0] to b[3].
inline std::uint32_t PackedWord(const std::uint8_t b[4]) {
  std::uint32_t w;
  std::memcpy(&w, b, 4);
  return w;
}
inline std::uint8_t WordByte(std::uint32_t word, int k) {
  std::uint8_t b[4];
  std::memcpy(b, &word, 4);
  return b[k];
}
// An opaque sample's transmission word (255, 0, 0, 0) and the word of a
// sample that passes all light.
inline std::uint32_t OpaqueTransmission() {
  const std::uint8_t b[4] = {255, 0, 0, 0};
  return PackedWord(b);
}
constexpr std::uint32_t kClearTransmission = 0xFFFFFFFFu;
// A unit transmission packed behind the byte 255, with gamma-free values.
std::uint32_t PackTransmission(const float t[3], std::uint32_t* seed);
