#include "renderer/Source/lights/CellTargets.h"

#include <algorithm>

#include "renderer/Source/lights/AreaLight.h"

namespace {

constexpr std::uint32_t kBlock = 8;                     // cells in the widest block of targets
constexpr std::uintptr_t kLine = 64;                    // each row starts a line of its own
constexpr std::uint32_t kLineDoubles = kLine / sizeof(double);

std::uint32_t RoundUp(std::uint32_t n, std::uint32_t to) { return (n + to - 1) / to * to; }

}  // namespace

void TCellTargets::Free() {
  mStore.Free();
  *this = TCellTargets{};
}

bool TCellTargets::Build(const TSample* cells, std::uint32_t n) {
  Free();
  if (n == 0 || n > UINT32_MAX / 32) return false;
  // The targets, four doubles a cell, and six rows of 32-bit words, each
  // of whole lines, and a line to align the first.
  const std::uint32_t cellsIn = RoundUp(n, kBlock);
  const std::uint32_t doubles = 4 * cellsIn, words = RoundUp(cellsIn, 2 * kLineDoubles) / 2;
  if (!mStore.SetCapacity(doubles + 6 * words + kLineDoubles)) return false;
  const auto at = reinterpret_cast<std::uintptr_t>(mStore.Data());
  double* base = reinterpret_cast<double*>((at + kLine - 1) & ~(kLine - 1));
  mTarget = base;
  double* next = base + doubles;
  float* position[3];
  float* half[2];
  for (float*& row : position) row = reinterpret_cast<float*>(next), next += words;
  for (float*& row : half) row = reinterpret_cast<float*>(next), next += words;
  mRand = reinterpret_cast<std::uint32_t*>(next);
  for (std::uint32_t i = 0; i < cellsIn; ++i) {
    const TSample& s = cells[std::min(i, n - 1)];
    for (int k = 0; k < 3; ++k) position[k][i] = s.mPos[k];
    for (int k = 0; k < 2; ++k) half[k][i] = s.mHalf[k];
  }
  for (int k = 0; k < 3; ++k) mPosition[k] = position[k];
  for (int k = 0; k < 2; ++k) mHalf[k] = half[k];
  mCells = cells, mCount = n;
  return true;
}
