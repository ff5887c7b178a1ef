/*
 * Converts colour entries between their stored byte order, with alpha or exponent last, and the
 * alpha-first or exponent-first order used by callers and the shared-exponent helpers. Entries are
 * always taken apart with memcpy, so the layout is that of memory and doesn't depend on the
 * machine's byte order.
 */
#include "animator/display/vertex/vertex_color_list.h"

#include <cstring>
#include <stdexcept>

#include "base/pixel_utils.h"

void VertexColorList::GetColor(std::int32_t index, float out[4]) const {
  if (index < 0 || std::size_t(index) >= colours.size()) throw std::out_of_range("invalid vector<T> subscript");
  std::uint8_t b[4];
  std::memcpy(b, &colours[std::size_t(index)], 4);
  constexpr float kByte = 0.003921569f;
  if (encoding == 1) {
    out[0] = b[3] * kByte, out[1] = b[0] * kByte, out[2] = b[1] * kByte, out[3] = b[2] * kByte;
  } else if (encoding == 2) {
    // The stored exponent is the last byte, but the helper takes it first.
    const std::uint8_t ergb[4] = {b[3], b[0], b[1], b[2]};
    out[0] = 1.0f;
    UnpackSharedExponentRGB(ergb, out[1], out[2], out[3]);
  }
}

void VertexColorList::SetColor(std::int32_t index, float alpha, float red, float green, float blue) {
  if (index < 0 || std::size_t(index) >= colours.size()) throw std::out_of_range("invalid vector<T> subscript");
  std::uint8_t b[4];
  // Each channel is compared before the cast, so int() sees only values between 0 and 255: 0.5
  // gives 127.5, stored as 127.
  if (encoding == 1) {
    // NaN falls to 0 with the rest of what lies below the range.
    auto byte = [](float c) { return std::uint8_t(c * 255.0f >= 255.0f ? 255 : c * 255.0f > 0 ? int(c * 255.0f) : 0); };
    b[0] = byte(red), b[1] = byte(green), b[2] = byte(blue), b[3] = byte(alpha);
  } else if (encoding == 2) {
    std::uint8_t ergb[4];
    PackSharedExponentRGB(ergb, red, green, blue);
    b[0] = ergb[1], b[1] = ergb[2], b[2] = ergb[3], b[3] = ergb[0];
  } else {
    // Leaves before the memcpy, since b has not been filled.
    return;
  }
  std::memcpy(&colours[std::size_t(index)], b, 4);
}

std::uint32_t VertexColourFromARGB(const std::uint8_t argb[4]) {
  const std::uint8_t memory[4] = {argb[1], argb[2], argb[3], argb[0]};
  std::uint32_t entry;
  std::memcpy(&entry, memory, 4);
  return entry;
}

// Undoes VertexColourFromARGB: memory FF 00 00 80 becomes 80 FF 00 00.
void VertexColourToARGB(std::uint32_t entry, std::uint8_t argb[4]) {
  std::uint8_t memory[4];
  std::memcpy(memory, &entry, 4);
  argb[0] = memory[3], argb[1] = memory[0], argb[2] = memory[1], argb[3] = memory[2];
}
