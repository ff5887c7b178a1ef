#pragma once
// Light smoke: a noise density field that thins or thickens a light where it
// passes, sampled at points or averaged along segments.
#include <cstdint>

#include "base/smoke_texture.h"

// The record and its preparation are the smoke texture the program's
// preview evaluates too.
using SmokeRecord = Atlas::SmokeTextureRecord;

// Bits of SmokeRecord::flags.
constexpr std::uint32_t kSmokeMarble = Atlas::kSmokeTextureMarble;
constexpr std::uint32_t kSmokeSampled = Atlas::kSmokeTextureSampled;
constexpr std::uint32_t kSmokeFloor = Atlas::kSmokeTextureFloor;
constexpr std::uint32_t kSmokePowerCurve = Atlas::kSmokeTexturePowerCurve;
constexpr std::uint32_t kSmokeNegativeExponent = Atlas::kSmokeTextureNegativeExponent;
constexpr std::uint32_t kSmokeMinusOne = Atlas::kSmokeTextureMinusOne;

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
