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
    const std::uint8_t ergb[4] = {b[3], b[0], b[1], b[2]};
    out[0] = 1.0f;
    UnpackSharedExponentRGB(ergb, out[1], out[2], out[3]);
  }
}

std::uint32_t VertexColourFromARGB(const std::uint8_t argb[4]) {
  const std::uint8_t memory[4] = {argb[1], argb[2], argb[3], argb[0]};
  std::uint32_t entry;
  std::memcpy(&entry, memory, 4);
  return entry;
}

void VertexColourToARGB(std::uint32_t entry, std::uint8_t argb[4]) {
  std::uint8_t memory[4];
  std::memcpy(memory, &entry, 4);
  argb[0] = memory[3], argb[1] = memory[0], argb[2] = memory[1], argb[3] = memory[2];
}
