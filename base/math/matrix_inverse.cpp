#include <cmath>
#include <utility>

#include "base/math/matrix.h"

namespace Atlas {

namespace {

// A pivot counts as vanished when rounding has brought it this far below both
// the largest entry of its row and the largest value its column has held.
// Either test alone would reject matrices that are merely scaled hard along
// one axis (MatrixScale's 1e-16 stand-in for zero), which must stay invertible.
constexpr double kPivotTolerance = 1e-14;

bool AllFinite(const double (&a)[4][4]) {
  for (const auto& row : a)
    for (double v : row)
      if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

bool MatrixInvert(const Matrix4& m, Matrix4& out) {
  double a[4][4];
  double rowScale[4];
  double columnMax[4] = {0.0, 0.0, 0.0, 0.0};
  int perm[4] = {0, 1, 2, 3};
  for (int r = 0; r < 4; ++r) {
    rowScale[r] = 0.0;
    for (int c = 0; c < 4; ++c) {
      a[r][c] = m.m[r][c];
      rowScale[r] = std::fmax(rowScale[r], std::fabs(a[r][c]));
      columnMax[c] = std::fmax(columnMax[c], std::fabs(a[r][c]));
    }
  }
  if (!AllFinite(a)) return false;
  for (int r = 0; r < 4; ++r)
    if (rowScale[r] == 0.0) return false;

  auto vanished = [&](int row, int column) {
    const double pivot = std::fabs(a[row][column]);
    return pivot <= kPivotTolerance * rowScale[row] && pivot <= kPivotTolerance * columnMax[column];
  };

  // LU decomposition with scaled partial pivoting; the factors are kept below
  // the diagonal of a, in permuted row order.
  for (int k = 0; k < 3; ++k) {
    int best = k;
    double bestRatio = std::fabs(a[perm[k]][k]) / rowScale[perm[k]];
    for (int i = k + 1; i < 4; ++i) {
      const double ratio = std::fabs(a[perm[i]][k]) / rowScale[perm[i]];
      if (ratio > bestRatio) {  // strictly larger: ties keep the earlier row
        best = i;
        bestRatio = ratio;
      }
    }
    std::swap(perm[k], perm[best]);
    const int p = perm[k];
    if (bestRatio == 0.0 || vanished(p, k)) return false;
    for (int i = k + 1; i < 4; ++i) {
      const int r = perm[i];
      const double f = a[r][k] / a[p][k];
      for (int j = k + 1; j < 4; ++j) {
        a[r][j] -= f * a[p][j];
        columnMax[j] = std::fmax(columnMax[j], std::fabs(a[r][j]));
      }
      a[r][k] = f;
    }
  }
  if (a[perm[3]][3] == 0.0 || vanished(perm[3], 3)) return false;

  // One forward and back substitution per column of the identity.
  Matrix4 inverse;
  for (int c = 0; c < 4; ++c) {
    double b[4] = {0.0, 0.0, 0.0, 0.0};
    b[c] = 1.0;
    for (int i = 1; i < 4; ++i)
      for (int j = 0; j < i; ++j) b[perm[i]] -= a[perm[i]][j] * b[perm[j]];
    double x[4];
    for (int i = 3; i >= 0; --i) {
      double sum = b[perm[i]];
      for (int j = i + 1; j < 4; ++j) sum -= a[perm[i]][j] * x[j];
      x[i] = sum / a[perm[i]][i];
    }
    for (int i = 0; i < 4; ++i) inverse.m[i][c] = x[i];
  }
  if (!AllFinite(inverse.m)) return false;
  out = inverse;
  return true;
}

}  // namespace Atlas
