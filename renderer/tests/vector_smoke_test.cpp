// Vector and rounding helpers, and light smoke.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "renderer/Source/lights/LightSmoke.h"
#include "renderer/services/math/Noise.h"
#include "renderer/services/math/VectorHelpers.h"

namespace {

// A zero vector has no direction: Normalize returns length 0 and sets z to 1, so callers still get
// a unit vector. Rounding takes halves away from zero, and RotR's pair (1, 0) is a quarter turn,
// carrying the x axis onto y.
TEST(VectorHelpersTest, NormalizeRoundAndCross) {
  double x = 0, y = 0, z = 0;
  EXPECT_EQ(Normalize(&x, &y, &z), 0);
  EXPECT_EQ(z, 1);
  x = 3, y = 0, z = 4;
  EXPECT_DOUBLE_EQ(Normalize(&x, &y, &z), 5);
  EXPECT_DOUBLE_EQ(x, 0.6);
  EXPECT_DOUBLE_EQ(z, 0.8);
  float fx = 0, fy = 3, fz = 4;
  NormalizeR(&fx, &fy, &fz);
  EXPECT_NEAR(fy, 0.6f, 1e-6);
  EXPECT_NEAR(fz, 0.8f, 1e-6);
  for (auto [in, out] : {std::pair{2.5, 3}, {-2.5, -3}, {2.49, 2}, {-0.4, 0}}) EXPECT_EQ(RoundToInt(in), out) << in;
  double cx, cy, cz;
  VectorProduct(1, 0, 0, 0, 1, 0, &cx, &cy, &cz);
  EXPECT_EQ(cz, 1);
  float rx = 1, ry = 0;
  RotR(1, 0, &rx, &ry);
  EXPECT_NEAR(rx, 0, 1e-7);
  EXPECT_NEAR(ry, 1, 1e-7);
}

// Each segment is a start point, a unit direction and a length. In the last two cases the infinite
// lines cross, so the distance comes from clamping to the segments' ends: the first segment of the
// last case stops at x = -3, three short of the other.
TEST(VectorHelpersTest, LineDistances) {
  const double X[3] = {1, 0, 0}, Y[3] = {0, 1, 0};
  struct Case {
    const char* name;
    double P[3];
    const double* U;
    double g;
    double Q[3];
    const double* V;
    double h;
    double distance;
  } cases[] = {
      {"crossing", {-1, 0, 0}, X, 2, {0, -1, 0}, Y, 2, 0},
      {"parallel one apart", {0, 0, 0}, X, 4, {0, 1, 0}, X, 4, 1},
      {"skew, one above", {-1, 0, 0}, X, 2, {0, -1, 1}, Y, 2, 1},
      {"second segment ends short", {-1, 0, 0}, X, 2, {0, 2, 0}, Y, 3, 2},
      {"first segment ends short", {-5, 0, 0}, X, 2, {0, -1, 0}, Y, 2, 3},
  };
  for (const Case& c : cases) EXPECT_NEAR(LineDistance(c.P, c.U, c.g, c.Q, c.V, c.h), c.distance, 1e-12) << c.name;
}

// Builds a record whose transform is the identity, so the coordinates a test passes are smoke
// coordinates too. The density goes into lowThreshold, and SetupSmoke runs once the fields are
// filled in.
SmokeRecord Smoke(float density, float exponent, float floor = 0, std::int32_t perUnit = 1, std::int32_t max = 100) {
  SmokeRecord s{};
  for (int i = 0; i < 4; ++i) s.transform[i][i] = 1;
  s.gain = 0.5f;
  s.amplitude = 1;
  s.lowThreshold = density;
  s.exponent = exponent;
  s.floor = floor;
  s.samplesPerUnit = perUnit;
  s.maxSamples = max;
  s.octaves = 2;
  s.lastOctave = 4;
  SetupSmoke(&s);
  return s;
}

TEST(LightSmokeTest, Shaping) {
  struct Case {
    const char* name;
    float density, exponent, raw, shaped;
  } cases[] = {
      {"density 1 clips only", 1, 1, 0.3f, 0.3f},
      {"density 1 above 1", 1, 1, 1.5f, 1},
      {"density 1 below 0", 1, 1, -0.5f, 0},
      {"density 0: threshold 1", 0, 1, 0.9f, 0},
      {"density 0: above 1", 0, 1, 1.5f, 0.5f},
      {"density 0.5 scales", 0.5f, 1, 0.75f, 0.5f},
      {"exponent -2: v squared", 1, -2, 0.5f, 0.25f},
      {"exponent 2: 1 - (1 - v) squared", 1, 2, 0.5f, 0.75f},
      {"exponent 0 linear", 1, 0, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    const SmokeRecord s = Smoke(c.density, c.exponent);
    EXPECT_FLOAT_EQ(ShapeSmoke(&s, c.raw), c.shaped) << c.name;
  }
}

// The noise is global state that CalcSmokePoint reads, so it is set up before each test and
// released after it, with malloc and free as a pair. The fixed seed gives the same field in each
// run.
class SmokeFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::uint32_t seed = 7;
    ASSERT_EQ(InitNoise([](std::uint64_t n) { return std::malloc(n); }, &seed), 1);
  }
  void TearDown() override { FinishNoise(std::free); }
};

TEST_F(SmokeFieldTest, FloorAndSegments) {
  const SmokeRecord floored = Smoke(1, 1, 0.25f);
  const float m = CalcSmokePoint(&floored, 0.3, 0.7, 0.1);
  // The floor fills part of what the smoke leaves clear, so the result runs from 0.25 at m = 0 to
  // 1 at m = 1.
  EXPECT_FLOAT_EQ(CalcSmoke2D(&floored, 0.3, 0.7, 0.1), m + (1 - m) * 0.25f);
  const SmokeRecord none = Smoke(0, 1, 0.25f);
  EXPECT_FLOAT_EQ(CalcSmoke2D(&none, 0.3, 0.7, 0.1), 0.25f);

  // Shorter than one sample: one point sample at the start.
  const SmokeRecord s = Smoke(1, 1, 0, 2);
  // The segment is 0.3 long, which at two samples per unit makes 0.6 of a sample.
  EXPECT_FLOAT_EQ(CalcSmoke3D(&s, 0.1, 0.2, 0.3, 0.1, 0.2, 0.6), CalcSmokePoint(&s, 0.1, 0.2, 0.3));

  // 10.5 samples with a maximum of 4: the first four and half the fifth over 4.5.
  const SmokeRecord four = Smoke(1, 1, 0, 1, 4);
  ASSERT_NE(CalcSmokePoint(&four, 0, 0.5, 0.25), CalcSmokePoint(&four, 1, 0.5, 0.25));  // the field varies
  double sum = 0;
  for (int i = 0; i < 4; ++i) sum += CalcSmokePoint(&four, i, 0.5, 0.25);
  // The cap cuts the whole samples but keeps the fraction of 10.5. That half weighs the fifth
  // value and counts in the divisor, so an even density would average to itself.
  sum += 0.5 * CalcSmokePoint(&four, 4, 0.5, 0.25);
  EXPECT_NEAR(CalcSmoke3D(&four, 0, 0.5, 0.25, 10.5, 0.5, 0.25), sum / 4.5, 1e-6);
}

TEST_F(SmokeFieldTest, AMaximumOfNoSamplesTakesOne) {
  // With a whole length there is no fractional sample either, so a count of zero would leave the
  // average without any weight to divide by.
  for (std::int32_t max : {0, -3}) {
    const SmokeRecord s = Smoke(1, 1, 0, 1, max);
    // Ten whole samples: one sample at the start, none of the rest.
    const float value = CalcSmoke3D(&s, 0, 0.5, 0.25, 10, 0.5, 0.25);
    EXPECT_TRUE(std::isfinite(value)) << max;
    EXPECT_NEAR(value, CalcSmokePoint(&s, 0, 0.5, 0.25), 1e-6) << max;
  }
}

// The march that volume shadows take: steps along the segment in smoke
// space, each shadow sample between two steps.
TEST_F(SmokeFieldTest, TheMarchInterpolatesBetweenItsSteps) {
  const double a[3] = {0, 0.5, 0.25}, b[3] = {6, 0.5, 0.25};
  // Two steps per unit: 12 steps, capped at the 6 samples; each shadow
  // sample lies on a step.
  const SmokeRecord s = Smoke(1, 1, 0, 2);
  SmokeMarch capped(&s, a, b, 6);
  EXPECT_EQ(capped.Steps(), 6);
  bool varies = false;
  for (std::int32_t i = 0; i <= 6; ++i) {
    const float expected = CalcSmokePoint(&s, i, 0.5, 0.25);
    // No density is negative, so -1 shows up an output that At left unwritten.
    double d = -1;
    // Sample i lies on step i, yet At looks at the step after it as well: a zero beside a non-zero
    // neighbour is still reported, as density 0.
    if (expected == 0 && i < 6 && CalcSmokePoint(&s, i + 1, 0.5, 0.25) == 0) {
      EXPECT_FALSE(capped.At(i, &d)) << i;  // nothing at either step: skipped
      continue;
    }
    ASSERT_TRUE(capped.At(i, &d)) << i;
    EXPECT_NEAR(d, expected, 1e-6) << i;
    varies = varies || expected != CalcSmokePoint(&s, 0, 0.5, 0.25);
  }
  // In a constant field, samples read from the wrong step would pass unnoticed.
  EXPECT_TRUE(varies);
  // Three steps for six samples: odd samples lie halfway between two steps
  // two units apart.
  const SmokeRecord half = Smoke(1, 1, 0.25f, 1);
  const double c[3] = {0, 0.5, 0.25}, e[3] = {3.5, 0.5, 0.25};
  SmokeMarch three(&half, c, e, 6);
  ASSERT_EQ(three.Steps(), 3);
  // The 3.5 units are cut to three whole steps, which are stretched to reach the end: each is
  // about 1.167 long.
  const double step = 3.5 / 3;
  for (std::int32_t i = 0; i <= 6; ++i) {
    auto at = [&](std::int32_t j) {
      const float m = CalcSmokePoint(&half, j * step, 0.5, 0.25);
      return m + (1 - m) * 0.25;  // the floor
    };
    // The last sample has no step after it, so it takes the pair 2 and 3 with weight 3 - 2 = 1,
    // which is step 3 itself. Sample 3 has j = 1 and weight 0.5, the mean of steps 1 and 2.
    const std::int32_t j = std::min(i / 2, 2);
    const double expected = at(j) + (at(j + 1) - at(j)) * (i / 2.0 - j);
    double d = -1;
    ASSERT_TRUE(three.At(i, &d)) << i;  // a floor never skips
    EXPECT_NEAR(d, expected, 1e-6) << i;
  }
  // Shorter than a step: the start's density for every sample.
  const double near[3] = {0.2, 0.5, 0.25};
  // At one step per unit, 0.2 units give no whole step, so At has no pair to interpolate between
  // and no step count to divide by.
  SmokeMarch shortMarch(&half, c, near, 4);
  EXPECT_EQ(shortMarch.Steps(), 0);
  const float m = CalcSmokePoint(&half, 0, 0.5, 0.25);
  for (std::int32_t i = 0; i <= 4; ++i) {
    double d = -1;
    ASSERT_TRUE(shortMarch.At(i, &d));
    EXPECT_NEAR(d, m + (1 - m) * 0.25, 1e-6);
  }
}

}  // namespace
