/*
 * Fills the table from a fixed-seed generator, so the offsets repeat in every run.
 */
#include "renderer/Source/JitterTable.h"

#include <array>
#include <cstdint>

namespace {

std::array<float, 256> MakeJitterTable() {
  std::array<float, 256> table{};
  std::uint32_t s = 1;
  for (float& value : table) {
    s = s * 1103515245u + 12345u;
    // The top byte over 256: 255 gives 0.99609375, never 1.
    value = static_cast<float>(s >> 24) / 256.0f;
  }
  return table;
}

const std::array<float, 256> gJitter = MakeJitterTable();

}  // namespace

const float* JitterTable() { return gJitter.data(); }
