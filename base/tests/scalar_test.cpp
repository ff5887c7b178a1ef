/*
 * Pins the results of the scalar helpers where their behaviour changes: saturation limits, halves,
 * zero, negative and NaN arguments, and overflowing steps. AccumulateAngle keeps its last angle in
 * the caller's variable and the random generator keeps a seeded sequence, so their tests set that
 * state before relying on it.
 */
#include "base/math/scalar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Atlas {
namespace {

TEST(Scalar, SaturatingConversionsClampBeforeRounding) {
  EXPECT_EQ(RoundToShort(32760.4), 32760);
  EXPECT_EQ(RoundToShort(40000), 32760);
  EXPECT_EQ(RoundToShort(-40000), -32760);
  EXPECT_EQ(RoundToShort(-2.5), -2);
  EXPECT_EQ(FloorToShort(-2.5), -3);
  EXPECT_EQ(FloorToShort(32767), 32760);
  EXPECT_EQ(FloorToShortRange(32767.9), 32767);
  EXPECT_EQ(FloorToShortRange(-40000), -32768);
  EXPECT_EQ(RoundToByte(254.5), 255);
  EXPECT_EQ(RoundToByte(-3), 0);
  EXPECT_EQ(ClampToByte(255.9), 255);
  EXPECT_EQ(ClampToByte(300), 255);
  EXPECT_EQ(FloorToSignedByte(-128.5), -128);
  EXPECT_EQ(FloorToSignedByte(127.9), 127);
  // Converting a double outside the range of int is undefined in C++, so 3e9 has to be clamped
  // before the cast.
  EXPECT_EQ(RoundToInt(3e9), 2147483647);
  EXPECT_EQ(RoundToInt(-3e9), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(RoundToInt(1.5), 2);
  EXPECT_EQ(FloorToInt(-0.5), -1);
  EXPECT_EQ(FloorToNonNegativeInt(-0.5), 0);
  EXPECT_EQ(FloorToNonNegativeInt(1e12), 2147483647);
  // NaN must not reach an integer conversion.
  EXPECT_EQ(RoundToInt(std::nan("")), 0);
  EXPECT_EQ(RoundToShort(std::nan("")), 0);
  // Floats: held at the largest finite value; NaN stays NaN for geometry to skip.
  EXPECT_EQ(ClampToFloat(1e300), std::numeric_limits<float>::max());
  EXPECT_EQ(ClampToFloat(-HUGE_VAL), -std::numeric_limits<float>::max());
  EXPECT_EQ(ClampToFloat(0.5), 0.5f);
  EXPECT_TRUE(std::isnan(ClampToFloat(std::nan(""))));
}

TEST(Scalar, LengthUnitsUseTheirRoundedFactors) {
  // Equal units are not short-cut: the value still passes through two rounded factors, and 0.0254
  // * 39.37 = 0.999998.
  EXPECT_NEAR(ConvertLength(1, kInch, kInch), 0.999998, 1e-12);
  EXPECT_NEAR(ConvertLength(10, kMillimetre, kCentimetre), 1, 1e-12);
  // An unknown unit on either side, here 9 or 0, leaves the length as it is.
  EXPECT_EQ(ConvertLength(5, 9, kMetre), 5);
  EXPECT_EQ(ConvertLength(5, kMetre, 0), 5);
  EXPECT_NEAR(ConvertLength(1, kMile, kKilometre), 1.609, 1e-12);
  EXPECT_NEAR(ConvertLength(2, kKilometre, kFoot), 6562, 1e-9);
}

TEST(Scalar, AccumulateAngleTakesTheShortWay) {
  double previous = 350;
  // From 350 to 10 the raw step is -340, and adding 360 makes it 20. The call also stores the new
  // angle in previous, ready for the next step.
  EXPECT_DOUBLE_EQ(AccumulateAngle(0, 10, previous), 20);
  EXPECT_EQ(previous, 10);
  previous = 10;
  EXPECT_DOUBLE_EQ(AccumulateAngle(0, 350, previous), -20);
  previous = 0;
  EXPECT_DOUBLE_EQ(AccumulateAngle(100, 180, previous), -80);  // exactly 180 goes the other way
  previous = 20;
  EXPECT_DOUBLE_EQ(AccumulateAngle(5, 50, previous), 35);
}

TEST(Scalar, DecadeAndRounding) {
  // The result is the power of ten strictly below the value, so 100 gives 10 and 1 gives 0.1. The
  // first argument shifts it by whole decades: 350 gives 100, then 1000 for 1 and 10 for -1.
  EXPECT_DOUBLE_EQ(DecadeOf(0, 100), 10);
  EXPECT_DOUBLE_EQ(DecadeOf(0, 350), 100);
  EXPECT_NEAR(DecadeOf(0, 0.05), 0.01, 1e-15);
  EXPECT_DOUBLE_EQ(DecadeOf(1, 350), 1000);
  EXPECT_DOUBLE_EQ(DecadeOf(-1, 350), 10);
  EXPECT_DOUBLE_EQ(DecadeOf(0, 1), 0.1);
  EXPECT_DOUBLE_EQ(DecadeOf(0, 0.5), 0.1);
  EXPECT_EQ(DecadeOf(0, 0), 0);
  EXPECT_EQ(DecadeOf(0, -5), 0);  // would never end by repeated division

  EXPECT_DOUBLE_EQ(RoundToDecade(1, 123.456), 123);
  EXPECT_DOUBLE_EQ(RoundToDecade(0.5, 123.456), 123.5);
  EXPECT_DOUBLE_EQ(RoundToDecade(20, 123.456), 120);
  EXPECT_DOUBLE_EQ(RoundToDecade(300, 123.456), 0);
  EXPECT_DOUBLE_EQ(RoundToDecade(0, 123.456), 123.456);
  EXPECT_DOUBLE_EQ(RoundToDecade(1, 1e308), 1e308);  // steps overflow: keep the last good one

  EXPECT_DOUBLE_EQ(SnapToGrid(0, 10, 15), 20);
  EXPECT_DOUBLE_EQ(SnapToGrid(0, 10, -15), -10);
  // The grid starts at 3: (9 - 3) / 10 = 0.6 rounds to one step, giving 3 + 10 = 13.
  EXPECT_DOUBLE_EQ(SnapToGrid(3, 10, 9), 13);

  // Half of 5 is 2 in integer division, so a remainder of 2 already rounds up: 7 gives 10 but 6
  // gives 5.
  EXPECT_EQ(RoundToMultiple(7, 5), 10);
  EXPECT_EQ(RoundToMultiple(6, 5), 5);
  EXPECT_EQ(RoundToMultiple(3, 5), 5);
  EXPECT_EQ(RoundToMultiple(8, 5), 10);  // odd step: remainder 3 rounds up
  EXPECT_EQ(RoundToMultiple(20, 5), 20);
}

TEST(Scalar, PowersFactorialsAndBernstein) {
  EXPECT_EQ(PowerInt(2, -3), 1);
  EXPECT_EQ(PowerInt(2, 10), 1024);
  EXPECT_EQ(PowerOfTwo(0), 1);
  EXPECT_EQ(PowerOfTwo(-2), 1);
  EXPECT_EQ(PowerOfTwo(30), 1 << 30);
  EXPECT_EQ(Factorial(1), 1);
  EXPECT_EQ(Factorial(10), 3628800);
  // Choosing more than there are gives 1 here, not the 0 of the mathematical definition.
  EXPECT_EQ(BinomialCoefficient(3, 5), 1);
  EXPECT_EQ(BinomialCoefficient(5, 2), 10);
  // The cubics' small coefficients are the factorials' quotients.
  for (std::int16_t n = 0; n <= 3; ++n)
    for (std::int16_t k = 0; k <= n; ++k)
      EXPECT_EQ(BinomialCoefficient(n, k), Factorial(n) / (Factorial(k) * Factorial(std::int16_t(n - k)))) << n << k;
  // The cubic Bernstein basis sums to one and peaks where it should.
  double sum = 0;
  for (std::int16_t i = 0; i <= 3; ++i) sum += BernsteinBasis(3, i, 0.3);
  EXPECT_NEAR(sum, 1, 1e-15);
  EXPECT_NEAR(BernsteinBasis(3, 1, 0.5), 0.375, 1e-15);
  EXPECT_EQ(DecayFactor(2, 1), 0);
  EXPECT_NEAR(DecayFactor(2, 0.5), 0.25, 1e-15);
}

TEST(Scalar, RandomSignedStaysInItsRangeAndFollowsTheSeed) {
  SeedRandom(0.25);
  double first[8];
  for (double& v : first) {
    v = RandomSigned();
    EXPECT_GE(v, -1.0);
    // The upper bound is slightly above 1, about 1.00006, so a user of RandomSigned must not count
    // on 1 as the maximum.
    EXPECT_LE(v, 16384.0 / 16383.0);
  }
  SeedRandom(0.25);
  for (double v : first) EXPECT_EQ(RandomSigned(), v);
}

}  // namespace
}  // namespace Atlas
