#pragma once
// Light smoke: a noise density field that thins or thickens a light where it
// passes, sampled at points or averaged along segments.
#include <cstdint>

struct SmokeRecord {
  double transform[4][4];  // row vectors; the fourth row is the translation
  float gain;              // per-octave amplitude factor of the noise
  float lowThreshold;      // read as the density, then 1 - min(density, 1)
  float scale;             // 1 / min(density, 1)
  float exponent;          // made positive; its sign is a flag
  float floor;             // 0 to 1
  float marbleTurbulence;
  float amplitude;         // the first octave's amplitude
  float frequency;         // read in turns, kept in radians
  std::uint32_t flags;
  std::int32_t samplesPerUnit;
  std::int32_t maxSamples;
  std::int32_t octaves, lastOctave;
};

// Bits of SmokeRecord::flags.
constexpr std::uint32_t kSmokeMarble = 0x80000000;
constexpr std::uint32_t kSmokeSampled = 0x20000000;      // samples per unit other than 1 or -1
constexpr std::uint32_t kSmokeFloor = 0x10000000;
constexpr std::uint32_t kSmokePowerCurve = 0x08000000;
constexpr std::uint32_t kSmokeNegativeExponent = 0x04000000;
constexpr std::uint32_t kSmokeMinusOne = 0x02000000;     // samples per unit was -1

// Normalises a record once after it was read.
void SetupSmoke(SmokeRecord* smoke);
// The shaped density (0 to 1) of a raw noise value.
float ShapeSmoke(const SmokeRecord* smoke, float raw);
// Shaped density at the point as given, without transform or floor.
float CalcSmokePoint(const SmokeRecord* smoke, double x, double y, double z);
// Shaped density at the transformed point, with the floor.
float CalcSmoke2D(const SmokeRecord* smoke, double x, double y, double z);
// Mean shaped density along the transformed segment, with the floor.
float CalcSmoke3D(const SmokeRecord* smoke, double x0, double y0, double z0, double x1, double y1, double z1);

// The smoke along a camera-space segment, marched in step with the
// `samples` + 1 shadow samples that a volume takes along it: the segment's
// smoke-space length times the step scale gives the smoke steps (at most
// `samples`); each shadow sample interpolates the densities of the two
// steps around it.
class SmokeMarch {
 public:
  SmokeMarch(const SmokeRecord* smoke, const double a[3], const double b[3], std::int32_t samples);
  // The density at shadow sample i (0 .. samples, asked in increasing
  // order), with the floor; false when both neighbouring steps have none
  // and the smoke has no floor: the sample is skipped.
  bool At(std::int64_t i, double* density);
  std::int32_t Steps() const { return steps_; }

 private:
  double StepDensity(std::int32_t j) const;

  const SmokeRecord* smoke_;
  double start_[3], step_[3];
  std::int32_t steps_, samples_;
  std::int32_t left_ = -1;  // the step whose density dl_ holds; dr_ holds the next
  double dl_ = 0, dr_ = 0;
};
