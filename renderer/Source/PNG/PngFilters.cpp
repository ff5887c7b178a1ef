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
  std::size_t sums[5] = {0, 0, 0, 0, 0};
  for (std::size_t i = 0; i < bytes; ++i) {
    const int x = row[i], b = previous[i];
    const int a = i >= pixel ? row[i - pixel] : 0, c = i >= pixel ? previous[i - pixel] : 0;
    sums[0] += Weight(x);
    sums[1] += Weight(x - a);
    sums[2] += Weight(x - b);
    sums[3] += Weight(x - ((a + b) >> 1));
    sums[4] += Weight(x - Paeth(a, b, c));
  }
  std::uint8_t best = 0;
  for (std::uint8_t f = 1; f < 5; ++f)
    if (sums[f] < sums[best]) best = f;
  return best;
}
