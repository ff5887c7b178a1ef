/*
 * Gathers the colours of a record's cells into padded rows and reserves rows beside them for a
 * point's products, which Build leaves unwritten.
 */
#include "renderer/Source/lights/CellProducts.h"

#include <algorithm>
#include <cmath>

#include "renderer/Source/lights/AreaLight.h"
#include "renderer/Source/lights/CellLanes.h"

void TCellProducts::Free() {
  mStore.Free();
  *this = TCellProducts{};
}

bool TCellProducts::Build(const TSample* cells, std::uint32_t n) {
  Free();
  // Checked before room is taken, so a refused build leaves the count 0 and Fits false. With n of
  // 0 no cell is read and LineRows refuses.
  for (std::uint32_t i = 0; i < n; ++i)
    for (const float c : cells[i].mColor)
      if (!std::isfinite(c)) return false;
  // Six arrays of doubles and three of floats, each in a row of doubles.
  std::uint32_t stride = 0;
  double* base = LineRows(&mStore, n, 9, &stride);
  if (!base) return false;
  double* colour[3] = {base, base + stride, base + 2 * stride};
  for (int k = 0; k < 3; ++k) mDirection[k] = base + (3 + k) * stride;
  // The floats fill only the first half of each row of doubles.
  for (int k = 0; k < 3; ++k) mLight[k] = reinterpret_cast<float*>(base + (6 + k) * stride);
  for (std::uint32_t i = 0; i < stride; ++i)
    for (int k = 0; k < 3; ++k) colour[k][i] = cells[std::min(i, n - 1)].mColor[k];
  for (int k = 0; k < 3; ++k) mColour[k] = colour[k];
  mCells = cells, mCount = n;
  return true;
}

bool TCellProducts::Fits(const TSample* cells, std::uint32_t n) const {
  return mCount != 0 && cells == mCells && n == mCount;
}
