/*
 * Lays a light's cells out as padded rows in one store and remembers the inputs they came from.
 * Build frees the old rows, has LineRows carve aligned ones, fills them and the box in one pass,
 * and records its inputs last, so a failed build fits nothing. Fits compares a request with those
 * inputs to tell whether the rows can be used again.
 */
#include "renderer/Source/lights/CellLanes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "renderer/Source/lights/AreaLight.h"

namespace {

constexpr std::uint32_t kBlock = 4;                     // cells in the widest lanes
constexpr std::uintptr_t kLine = 64;                    // each array starts a line of its own
constexpr std::uint32_t kLineDoubles = kLine / sizeof(double);

std::uint32_t RoundUp(std::uint32_t n, std::uint32_t to) { return (n + to - 1) / to * to; }

bool SameFrame(const CellFrame& a, const CellFrame& b) {
  for (int k = 0; k < 3; ++k)
    if (a.X[k] != b.X[k] || a.Y[k] != b.Y[k] || a.Z[k] != b.Z[k] || a.O[k] != b.O[k]) return false;
  return true;
}

}  // namespace

double* LineRows(TVector<double>* store, std::uint32_t n, std::uint32_t rows, std::uint32_t* stride) {
  // Refuses counts whose padded total would overflow 32 bits, as the stride can exceed n by up to
  // seven.
  if (n == 0 || rows == 0 || n > (UINT32_MAX - kLineDoubles) / (2 * rows)) return nullptr;
  *stride = RoundUp(RoundUp(n, kBlock), kLineDoubles);
  // A line more to align the first.
  if (!store->SetCapacity(rows * *stride + kLineDoubles)) return nullptr;
  const auto at = reinterpret_cast<std::uintptr_t>(store->Data());
  // Rounds up to a multiple of 64: 0x1010 becomes 0x1040. The rows point into the store, so it
  // must outlive them unchanged.
  return reinterpret_cast<double*>((at + kLine - 1) & ~(kLine - 1));
}

void TCellLanes::Free() {
  mStore.Free();
  *this = TCellLanes{};
}

bool TCellLanes::Build(const TSample* cells, std::uint32_t n, const CellFrame& f, double area) {
  Free();
  // Five arrays of doubles and two of 32-bit words (one array of doubles
  // between them).
  std::uint32_t stride = 0;
  double* base = LineRows(&mStore, n, 6, &stride);
  if (!base) return false;
  double* centre[3] = {base, base + stride, base + 2 * stride};
  double* share = base + 3 * stride;
  double* bright = base + 4 * stride;
  auto* multiplier = reinterpret_cast<std::uint32_t*>(base + 5 * stride);
  std::uint32_t* increment = multiplier + stride;
  std::uint32_t a = 1, c = 0;
  for (int k = 0; k < 3; ++k) mLow[k] = mHigh[k] = cells[0].mPos[k];
  bool finite = true;
  // Runs to the padded end: five cells give a stride of 8, and entries 5 to 7 repeat cell 4, which
  // leaves the box unchanged.
  for (std::uint32_t i = 0; i < stride; ++i) {
    const TSample& s = cells[std::min(i, n - 1)];
    const double x = s.mPos[0], y = s.mPos[1], z = s.mPos[2];
    const double hx = std::abs(double(s.mHalf[0])), hy = std::abs(double(s.mHalf[1]));
    const double low[3] = {x - hx, y - hy, z}, high[3] = {x + hx, y + hy, z};
    for (int k = 0; k < 3; ++k) {
      // std::min and std::max can drop a NaN operand, so the flag remembers it.
      finite = finite && std::isfinite(low[k]) && std::isfinite(high[k]);
      mLow[k] = std::min(mLow[k], low[k]);
      mHigh[k] = std::max(mHigh[k], high[k]);
    }
    for (int k = 0; k < 3; ++k) centre[k][i] = f.O[k] + x * f.X[k] + y * f.Y[k] + z * f.Z[k];
    share[i] = area > 0 ? 4.0 * double(s.mHalf[0]) * double(s.mHalf[1]) / area : 0;
    bright[i] = std::max(std::max(s.mColor[0], s.mColor[1]), s.mColor[2]);
    // One more step: s A + C after s a + c.
    a *= 1103515245u;
    // Wraps modulo 2^32. Entry 0 holds 1103515245 and 12345, one whole step.
    c = c * 1103515245u + 12345u;
    multiplier[i] = a;
    increment[i] = c;
  }
  // A cell at no finite place leaves no box: NaN fails every test of it.
  if (!finite) mLow[0] = mHigh[0] = std::numeric_limits<double>::quiet_NaN();
  for (int k = 0; k < 3; ++k) mCentre[k] = centre[k];
  mShare = share, mBright = bright;
  mMultiplier = multiplier, mIncrement = increment;
  mCells = cells, mCount = n, mFrame = f, mArea = area;
  return true;
}

bool TCellLanes::Fits(const TSample* cells, std::uint32_t n, const CellFrame& frame, double area) const {
  // The cells are compared by address alone, so cells rewritten in place need a new Build.
  return mCount != 0 && cells == mCells && n == mCount && area == mArea && SameFrame(frame, mFrame);
}
