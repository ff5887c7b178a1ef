#include "renderer/Source/lights/CellTargets.h"

#include <algorithm>

#include "renderer/Source/lights/AreaLight.h"
#include "renderer/Source/lights/CellLanes.h"

void TCellTargets::Free() {
  mStore.Free();
  *this = TCellTargets{};
}

bool TCellTargets::Build(const TSample* cells, std::uint32_t n) {
  Free();
  // The targets, four doubles a cell (four rows), then six rows of 32-bit
  // words, each given a row of doubles so that it starts a line.
  std::uint32_t stride = 0;
  double* base = LineRows(&mStore, n, 10, &stride);
  if (!base) return false;
  mTarget = base;
  auto word = [&](int row) { return reinterpret_cast<float*>(base + (4 + row) * stride); };
  float* position[3] = {word(0), word(1), word(2)};
  float* half[2] = {word(3), word(4)};
  mRand = reinterpret_cast<std::uint32_t*>(word(5));
  for (std::uint32_t i = 0; i < stride; ++i) {
    const TSample& s = cells[std::min(i, n - 1)];
    for (int k = 0; k < 3; ++k) position[k][i] = s.mPos[k];
    for (int k = 0; k < 2; ++k) half[k][i] = s.mHalf[k];
  }
  for (int k = 0; k < 3; ++k) mPosition[k] = position[k];
  for (int k = 0; k < 2; ++k) mHalf[k] = half[k];
  mCells = cells, mCount = n;
  return true;
}
