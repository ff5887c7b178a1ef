// Lattice noise: the table's generator, the weights of both samplers at
// lattice points and cell centres, the octave counts of the sums, and the
// refusal to sample before the table exists.
#include "base/noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace {

using namespace Atlas;

void* Allocate(std::uint64_t n) { return std::malloc(n); }
void Release(void* p) { std::free(p); }

class NoiseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    seed_ = 1;
    ASSERT_TRUE(NoiseTableCreate(Allocate, &seed_));
    table_ = NoiseTable();
  }
  void TearDown() override { NoiseTableFree(Release); }
  // The table entry of lattice point (i, j, k), from the hash as written.
  float At(std::int64_t i, std::int64_t j, std::int64_t k) const {
    const std::uint32_t h = std::uint32_t(i * 74809041 + j * 113448903 + k * 184734183);
    return table_[h & 4095];
  }
  std::uint32_t seed_ = 1;
  const float* table_ = nullptr;
};

TEST_F(NoiseTest, TableFollowsTheGeneratorFromTheSeed) {
  EXPECT_FLOAT_EQ(table_[0], float((1103515245.0 + 12345.0) * 2.328306436e-10));
  EXPECT_NEAR(table_[0], 0.25693, 1e-5);
  std::uint32_t a = 1;
  for (int i = 0; i < kNoiseTableEntries; ++i) a = a * 1103515245u + 12345u;
  EXPECT_EQ(seed_, a);
  for (int i = 0; i < kNoiseTableEntries; ++i) {
    ASSERT_GE(table_[i], 0.0f);
    ASSERT_LT(table_[i], 1.0f);
  }
  // No seed starts at 1 too.
  float other[kNoiseTableEntries];
  NoiseTableFill(other, nullptr);
  EXPECT_EQ(other[4096], table_[4096]);
}

TEST_F(NoiseTest, SamplerWeightsAtLatticePointsAndCellCentres) {
  struct Point { int i, j, k; };
  for (const Point p : {Point{0, 0, 0}, Point{3, -2, 7}, Point{-5, -1, -9}, Point{1000, 17, -3}}) {
    SCOPED_TRACE(testing::Message() << p.i << " " << p.j << " " << p.k);
    EXPECT_EQ(LinearNoise(float(p.i), float(p.j), float(p.k)), At(p.i, p.j, p.k));
    double mean = 0, centre = 0;
    const double half[3] = {0.5, 0.5, 0}, mid[3] = {0.125, 0.75, 0.125};
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b)
        for (int c = 0; c < 3; ++c) {
          mean += half[a] * half[b] * half[c] * At(p.i + a, p.j + b, p.k + c);
          centre += mid[a] * mid[b] * mid[c] * At(p.i + a, p.j + b, p.k + c);
        }
    EXPECT_NEAR(QuadraticNoise(float(p.i), float(p.j), float(p.k)), mean, 1e-6);
    EXPECT_NEAR(QuadraticNoise(p.i + 0.5f, p.j + 0.5f, p.k + 0.5f), centre, 1e-6);
    // Linear at a cell centre: the mean of the eight corners.
    double corners = 0;
    for (int a = 0; a < 2; ++a)
      for (int b = 0; b < 2; ++b)
        for (int c = 0; c < 2; ++c) corners += At(p.i + a, p.j + b, p.k + c) / 8;
    EXPECT_NEAR(LinearNoise(p.i + 0.5f, p.j + 0.5f, p.k + 0.5f), corners, 1e-6);
  }
}

TEST_F(NoiseTest, FractalAndMarbleOctaveCounts) {
  EXPECT_EQ(FractalNoise(0.3f, 1.7f, -2.2f, 0.5f, 1.0f, 0, 0), 0.5f);
  const float x = 3.3f, y = 2.6f, z = -1.1f;
  const float q1 = QuadraticNoise(x, y, z), q2 = QuadraticNoise(2 * x, 2 * y, 2 * z);
  const float two = 0.5f + (q1 - 0.5f) * 1.0f + (q2 - 0.5f) * 0.5f;
  // Smooth 3, total 2: two quadratic octaves and a stop.
  EXPECT_FLOAT_EQ(FractalNoise(x, y, z, 0.5f, 1.0f, 3, 2), two);
  // Smooth 1, total 2: the second octave is linear.
  EXPECT_FLOAT_EQ(FractalNoise(x, y, z, 0.5f, 1.0f, 1, 2),
                  0.5f + (q1 - 0.5f) + (LinearNoise(2 * x, 2 * y, 2 * z) - 0.5f) * 0.5f);
  // A total of 0 does not stop the smooth octaves.
  EXPECT_FLOAT_EQ(FractalNoise(x, y, z, 0.5f, 1.0f, 2, 0), two);
  // Marble: every smooth octave whatever the total.
  const float s = 0.4f - 6 * 1.5f + q1 * 6 * 1.5f + q2 * 6 * 1.5f * 0.5f;
  EXPECT_NEAR(MarbleNoise(x, y, z, 0.5f, 0.4f, 1.5f, 0.7f, 2, 1), std::fabs(std::sin(s * 0.7f)), 1e-5);
}

TEST(NoiseTableMissing, SamplingBeforeTheTableIsAnError) {
  ASSERT_EQ(NoiseTable(), nullptr);
  EXPECT_THROW(LinearNoise(0, 0, 0), std::logic_error);
  EXPECT_THROW(FractalNoise(0, 0, 0, 0.5f, 1, 2, 5), std::logic_error);
  EXPECT_THROW(MarbleNoise(0, 0, 0, 0.5f, 0, 1, 1, 2, 5), std::logic_error);
  EXPECT_FALSE(NoiseTableCreate([](std::uint64_t) -> void* { return nullptr; }, nullptr));
  EXPECT_EQ(NoiseTable(), nullptr);
  NoiseTableFree(Release);  // nothing to free
}

}  // namespace
