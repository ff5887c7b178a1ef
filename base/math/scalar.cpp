/*
 * Provides stateless numeric helpers, apart from the random pair, which shares the C library
 * generator's global state. The decade functions walk powers of ten by repeated multiplication and
 * division, so they filter out non-positive and infinite input before looping. Length conversion
 * goes through metres by table lookup, and the integer conversions all pass through Saturate,
 * differing only in rounding and limits.
 */
#include "base/math/scalar.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace Atlas {

double MathSin(double x) { return std::sin(x); }
double MathCos(double x) { return std::cos(x); }
double MathTan(double x) { return std::tan(x); }
// Arguments outside [-1, 1] give NaN here and in MathAcos; nothing is clamped.
double MathAsin(double x) { return std::asin(x); }
double MathAcos(double x) { return std::acos(x); }
double MathAtan(double x) { return std::atan(x); }
double MathSqrt(double x) { return std::sqrt(x); }
double MathSquare(double x) { return x * x; }

double RandomSigned() {
  // The generator's range differs between C libraries; its top 15 bits keep
  // the 0..32767 range the callers were tuned for.
  const int r = (std::rand() >> 16) & 0x7FFF;
  return (r - 16383) / 16383.0;
}

void SeedRandom(double x) { std::srand(unsigned(std::int32_t(std::trunc(x * 32767.0)))); }

std::int32_t PowerOfTwo(std::int16_t n) {
  std::uint32_t result = 1;
  // At n = 31 the result is the sign bit, -2147483648; from 32 on the bit is shifted out and 0
  // remains.
  for (int i = 0; i < n; ++i) result <<= 1;  // unsigned: no overflow trap past 30
  return std::int32_t(result);
}

// Kept in floating point because 13! already exceeds 32 bits.
long double Factorial(std::int16_t n) {
  long double result = 1.0L;
  for (int i = 2; i <= n; ++i) result *= i;
  return result;
}

double DecayFactor(double a, double b) {
  // Without this test log(0) would be minus infinity, and a = 0 would turn it into NaN. A b above
  // 1 still gives NaN.
  if (b == 1.0) return 0.0;
  return std::exp(a * std::log(1.0 - b));
}

double AccumulateAngle(double total, double angle, double& previous) {
  double d = angle - previous;
  // Corrects by one turn only, so both angles should come from the same 360-degree range. From 350
  // to 10, d = -340 becomes 20. A step of exactly 180 is reversed to -180.
  if (std::fabs(d) >= 180.0) d += angle < previous ? 360.0 : -360.0;
  previous = angle;
  return total + d;
}

namespace {

// The largest power of ten not above v (v > 0).
double PowerOfTenNotAbove(double v) {
  // The climb may overshoot and the second loop steps back: 250 goes to 1000, then 100. An exact
  // power such as 100 stays, unlike in DecadeOf.
  double p = 1.0;
  if (v > 1.0) {
    while (p < v) p *= 10.0;
  }
  while (v < p) p /= 10.0;
  return p;
}

}  // namespace

double DecadeOf(std::int16_t mode, double v) {
  // Repeated division never reaches a non-positive v; its limit is 0.
  if (!(v > 0.0) || std::isinf(v)) return 0.0;
  double p = 1.0;
  if (v > 1.0) {
    while (p < v) p *= 10.0;
    // The climb stops at the first power not below v, so one step back is strictly below it: 250
    // gives 100, but 100 gives 10.
    p /= 10.0;
  } else if (v == 1.0) {
    p = 0.1;
  } else {
    while (v < p) p /= 10.0;
  }
  if (mode == 1) return p * 10.0;
  if (mode == -1) return p / 10.0;
  return p;
}

double RoundToDecade(double r, double v) {
  // A non-positive or non-finite tolerance allows no rounding at all.
  if (!(r > 0.0) || !std::isfinite(r) || !std::isfinite(v)) return v;
  double p = PowerOfTenNotAbove(r);
  // The first step is at most r, so its rounding error is at most r / 2 and this q is already
  // acceptable. With r = 8 and v = 1234, q goes 1234, 1230, 1200; the last is 34 off, so 1230 is
  // returned.
  double q = std::floor(v / p + 0.5) * p;
  for (;;) {
    const double previous = q;
    p *= 10.0;
    // An infinite step would make q NaN, which never exceeds the tolerance, and the loop would not
    // end.
    if (std::isinf(p)) return previous;
    q = std::floor(v / p + 0.5) * p;
    if (std::fabs(v - q) > r / 2.0) return previous;
    // Once v rounds to 0, coarser steps give 0 as well.
    if (previous == 0.0) return 0.0;
  }
}

double SnapToGrid(double origin, double step, double v) {
  return origin + step * std::floor((v - origin) / step + 0.5);
}

std::int32_t RoundToMultiple(std::int32_t a, std::int32_t step) {
  // Zero and negative a also end here, so the division below sees positive values only.
  if (a < step) return step;
  std::int32_t k = a / step;
  if (a % step >= step / 2) ++k;
  return std::int32_t(std::int64_t(k) * step);
}

namespace {

struct LengthFactors {
  std::int16_t code;
  double toMetres;
  double fromMetres;
};

// The two factors are separately rounded constants, not reciprocals.
constexpr LengthFactors kLengthUnits[] = {
    {kMicrometre, 1e-6, 1000000.0}, {kMillimetre, 0.001, 1000.0}, {kCentimetre, 0.01, 100.0},
    {kDecimetre, 0.1, 10.0},        {kMetre, 1.0, 1.0},           {kDecametre, 10.0, 0.1},
    {kHectometre, 100.0, 0.01},     {kKilometre, 1000.0, 0.001},  {kInch, 0.0254, 39.37},
    {kFoot, 0.3048, 3.281},         {kRod, 5.029, 0.1988},        {kYard, 0.9144, 1.094},
    {kMile, 1609.0, 0.0006214},     {kNauticalMile, 1853.0, 0.0005396},
};

const LengthFactors* FindLengthUnit(std::int16_t code) {
  // The codes have a gap between 8 and 100, so they are searched for rather than used as an index.
  for (const auto& unit : kLengthUnits)
    if (unit.code == code) return &unit;
  return nullptr;
}

template <typename Int>
Int Saturate(double x, double rounded, double lower, double upper) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(x)) return 0;
  if (x > upper) return Int(upper);
  if (x < lower) return Int(lower);
  return Int(rounded);  // the limits are whole numbers, so rounding stays inside them
}

}  // namespace

double ConvertLength(double v, std::int16_t from, std::int16_t to) {
  const LengthFactors* source = FindLengthUnit(from);
  const LengthFactors* target = FindLengthUnit(to);
  if (!source || !target) return v;
  // Converting a unit to itself can change the value slightly: 1 inch becomes 0.0254 * 39.37 =
  // 0.999998.
  return v * source->toMetres * target->fromMetres;
}

std::int16_t RoundToShort(double x) { return Saturate<std::int16_t>(x, std::floor(x + 0.5), -32760, 32760); }
std::int16_t FloorToShort(double x) { return Saturate<std::int16_t>(x, std::floor(x), -32760, 32760); }
std::int16_t FloorToShortRange(double x) { return Saturate<std::int16_t>(x, std::floor(x), -32768, 32767); }
std::int16_t RoundToByte(double x) { return Saturate<std::int16_t>(x, std::floor(x + 0.5), 0, 255); }
std::int16_t ClampToByte(double x) { return Saturate<std::int16_t>(x, std::floor(x), 0, 255); }
std::int16_t FloorToSignedByte(double x) { return Saturate<std::int16_t>(x, std::floor(x), -128, 127); }
std::int32_t RoundToInt(double x) {
  return Saturate<std::int32_t>(x, std::floor(x + 0.5), -2147483648.0, 2147483647.0);
}
std::int32_t FloorToInt(double x) { return Saturate<std::int32_t>(x, std::floor(x), -2147483648.0, 2147483647.0); }
std::int32_t FloorToNonNegativeInt(double x) { return Saturate<std::int32_t>(x, std::floor(x), 0, 2147483647.0); }

float ClampToFloat(double x) {
  // Tested before the cast, since converting a double beyond the float range is undefined.
  if (x > FLT_MAX) return FLT_MAX;
  if (x < -FLT_MAX) return -FLT_MAX;
  return float(x);
}

}  // namespace Atlas
