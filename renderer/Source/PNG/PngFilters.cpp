// libpng's sums: each filtered byte v counts as v below 128, 256 - v above.
#include "renderer/Source/PNG/PngFilters.h"

#include <cstdlib>

namespace {

inline std::size_t Weight(int v) {
  const unsigned b = unsigned(v) & 0xff;
  return b < 128 ? b : 256 - b;
}

inline int Paeth(int a, int b, int c) {
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

}  // namespace

std::uint8_t ChoosePngFilter(const unsigned char* row, const unsigned char* previous, std::size_t bytes,
                             std::size_t pixel) {
  std::size_t none = 0, sub = 0, up = 0, average = 0, paeth = 0;
  // The first pixel has no left neighbour (zero).
  const std::size_t head = pixel < bytes ? pixel : bytes;
  for (std::size_t i = 0; i < head; ++i) {
    const int x = row[i], b = previous[i];
    none += Weight(x);
    sub += Weight(x);
    up += Weight(x - b);
    average += Weight(x - (b >> 1));
    paeth += Weight(x - b);
  }
  // Branch-free, so that the compiler can vectorise it.
  for (std::size_t i = head; i < bytes; ++i) {
    const int x = row[i], b = previous[i], a = row[i - pixel], c = previous[i - pixel];
    none += Weight(x);
    sub += Weight(x - a);
    up += Weight(x - b);
    average += Weight(x - ((a + b) >> 1));
    paeth += Weight(x - Paeth(a, b, c));
  }
  const std::size_t sums[5] = {none, sub, up, average, paeth};
  std::uint8_t best = 0;
  for (std::uint8_t f = 1; f < 5; ++f)
    if (sums[f] < sums[best]) best = f;
  return best;
}
