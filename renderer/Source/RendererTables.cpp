/*
 * Fills three lookup tables, each overwritten whole by its own call: a dither matrix placed by
 * recursive quartering, bytes scaled to 0 to 1, and fractions from a random sequence that wraps at
 * 32 bits.
 */
#include "renderer/Source/RendererTables.h"

std::uint32_t DitherMatrix[16][16];
float ByteToUnitTable[256];
float RandomFractionTable[256];
std::uint32_t gFrameSeed = 1;

namespace {

std::uint32_t gDitherCounter = 0;

// The recursive ordered-dither placement; the fourth quarter of each level
// continues in the same call.
void Place(int r, int c, int level) {
  while (level != 4) {
    const int d = 1 << level;
    Place(r, c, level + 1);
    Place(r + d, c + d, level + 1);
    Place(r, c + d, level + 1);
    r += d;
    ++level;
  }
  // The count stops at 255 while 256 cells are placed, so the last two cells share 255 and no cell
  // holds 0.
  if (gDitherCounter != 255) ++gDitherCounter;
  DitherMatrix[r][c] = gDitherCounter;
}

}  // namespace

std::uint32_t NextJobRandom(std::uint32_t state) { return state * 1103515245u + 12345u; }

void FillDitherMatrix() {
  gDitherCounter = 0;
  Place(0, 0, 1);
  Place(1, 1, 1);
  Place(0, 1, 1);
  Place(1, 0, 1);
}

void FillByteToUnitTable() {
  for (int i = 0; i < 256; ++i) ByteToUnitTable[i] = static_cast<float>(i) * (1.0f / 255.0f);
}

void FillRandomFractionTable(std::uint32_t seed) {
  for (float& entry : RandomFractionTable) {
    seed = NextJobRandom(seed);
    entry = static_cast<float>(seed >> 24) * (1.0f / 256.0f);
  }
}
