#pragma once
// Shared checks for the maths tests.
#include <gtest/gtest.h>

#include "base/math/matrix4.h"

namespace Atlas::testing {

inline ::testing::AssertionResult MatricesNear(const Matrix4& a, const Matrix4& b, double tolerance) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!(std::abs(a.m[r][c] - b.m[r][c]) <= tolerance))
        return ::testing::AssertionFailure() << "entry [" << r << "][" << c << "]: " << a.m[r][c] << " vs "
                                             << b.m[r][c];
  return ::testing::AssertionSuccess();
}

// A general affine matrix with rotation, non-uniform scale and translation.
inline Matrix4 SampleAffine() {
  Matrix4 m;
  const double rows[4][4] = {{0.8, 0.3, -0.5, 0}, {-0.2, 1.7, 0.4, 0}, {0.6, -0.1, 2.2, 0}, {3, -4, 5, 1}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] = rows[r][c];
  return m;
}

}  // namespace Atlas::testing
