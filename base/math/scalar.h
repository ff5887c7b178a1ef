#pragma once
// Scalar helpers shared by the whole program: C maths wrappers, the signed
// random value, integer powers and Bernstein polynomials for curves, decade
// and grid rounding for dragged and displayed values, length units, wrapped
// angle accumulation, and the saturating conversions used wherever a computed
// value becomes a pixel, a colour byte or a stored integer.
#include <cstdint>

namespace Atlas {

double MathSin(double x);
double MathCos(double x);
double MathTan(double x);
double MathAsin(double x);
double MathAcos(double x);
double MathAtan(double x);
double MathSqrt(double x);
double MathSquare(double x);

// (r - 16383) / 16383 for the next 15-bit value r of the C library generator:
// -1 .. 16384/16383.
double RandomSigned();
// Seeds the C library generator with x * 32767, truncated towards zero.
void SeedRandom(double x);

// x to the power n by repeated multiplication; 1 for n <= 0.  Inline, with
// the two below: curves ask them several times for each sample.
inline double PowerInt(double x, std::int16_t n) {
  double result = 1.0;
  for (int i = 0; i < n; ++i) result *= x;
  return result;
}
// 2 to the power n; 1 for n <= 0.  Only 0 .. 30 are meaningful.
std::int32_t PowerOfTwo(std::int16_t n);
// n!; 1 for n < 2.
long double Factorial(std::int16_t n);
// n! / (k! (n - k)!); 1 when n < k.
inline long double BinomialCoefficient(std::int16_t n, std::int16_t k) {
  if (n < k) return 1.0L;
  // The curves' small degrees ask this for every sample: their factorials
  // and so their quotients are exact, the same numbers as a table's.
  static constexpr long double kSmall[4][4] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 1, 0}, {1, 3, 3, 1}};
  if (k >= 0 && n <= 3) return kSmall[n][k];
  return Factorial(n) / (Factorial(k) * Factorial(std::int16_t(n - k)));
}
inline double BernsteinBasis(std::int16_t n, std::int16_t i, double t) {
  return double(BinomialCoefficient(n, i)) * PowerInt(t, i) * PowerInt(1.0 - t, std::int16_t(n - i));
}
// (1 - b) to the power a; 0 when b is 1.
double DecayFactor(double a, double b);

// total + the change from `previous` to `angle` (degrees) taken the short way
// round; `previous` becomes `angle`.
double AccumulateAngle(double total, double angle, double& previous);

// A power of ten derived from v: the largest power strictly below v for v > 1
// (0.1 for v = 1), the largest not above v for v < 1; times 10 for mode 1,
// divided by 10 for mode -1.  0 for v <= 0.
double DecadeOf(std::int16_t mode, double v);
// v rounded to the coarsest power-of-ten step that keeps it within r / 2.
double RoundToDecade(double r, double v);
// origin + step * k for the integer k nearest to (v - origin) / step, halves up.
double SnapToGrid(double origin, double step, double v);
// The multiple of step nearest to a; step itself when a < step.  step > 0.
std::int32_t RoundToMultiple(std::int32_t a, std::int32_t step);

enum LengthUnit : std::int16_t {
  kMicrometre = 1,
  kMillimetre = 2,
  kCentimetre = 3,
  kDecimetre = 4,
  kMetre = 5,
  kDecametre = 6,
  kHectometre = 7,
  kKilometre = 8,
  kInch = 100,
  kFoot = 101,
  kRod = 102,
  kYard = 103,
  kMile = 104,
  kNauticalMile = 105,
};
// v in `from` units expressed in `to` units, through the rounded factors of
// each unit; v unchanged when either code is unknown.
double ConvertLength(double v, std::int16_t from, std::int16_t to);

// Saturating conversions.  Limits are tested before rounding; NaN gives 0.
std::int16_t RoundToShort(double x);        // floor(x + 0.5), -32760 .. 32760
std::int16_t FloorToShort(double x);        // floor(x), -32760 .. 32760
std::int16_t FloorToShortRange(double x);   // floor(x), -32768 .. 32767
std::int16_t RoundToByte(double x);         // floor(x + 0.5), 0 .. 255
std::int16_t ClampToByte(double x);         // floor(x), 0 .. 255
std::int16_t FloorToSignedByte(double x);   // floor(x), -128 .. 127
std::int32_t RoundToInt(double x);          // floor(x + 0.5), full 32-bit range
std::int32_t FloorToInt(double x);          // floor(x), full 32-bit range
std::int32_t FloorToNonNegativeInt(double x);  // floor(x), 0 .. 2147483647
// x held within a float's finite range (infinities too); NaN stays NaN, as
// geometry skips it rather than placing it at 0.
float ClampToFloat(double x);

}  // namespace Atlas
