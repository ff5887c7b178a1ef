#pragma once
// The smoke texture both programs evaluate: its parameter record, the rule
// that prepares a record for evaluation, the density at a point over a noise
// table, and the smoke dialog's preview that fills 32-bit grey pixels a few
// rows at a time.  The renderer's light smoke is this record over its own
// noise table; the program's preview reads the process-wide one.
#include <cstdint>
#include <memory>

#include "base/fw_rect.h"

namespace Atlas {

struct SmokeTextureRecord {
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

// Bits of SmokeTextureRecord::flags; the normaliser derives all but the first.
constexpr std::uint32_t kSmokeTextureMarble = 0x80000000;
constexpr std::uint32_t kSmokeTextureSampled = 0x20000000;  // samples per unit other than 1 or -1
constexpr std::uint32_t kSmokeTextureFloor = 0x10000000;
constexpr std::uint32_t kSmokeTexturePowerCurve = 0x08000000;
constexpr std::uint32_t kSmokeTextureNegativeExponent = 0x04000000;
constexpr std::uint32_t kSmokeTextureMinusOne = 0x02000000;  // samples per unit was -1

// Prepares a record once after it was filled.
void SmokeTextureNormalise(SmokeTextureRecord* smoke);
// The shaped density (0 to 1) of a raw noise value.
float SmokeTextureShape(const SmokeTextureRecord* smoke, float raw);
// The raw noise over the table at the point as given.
float SmokeTextureNoise(const float* table, const SmokeTextureRecord* smoke, double x, double y, double z);
// The floor applied to a shaped density.
float SmokeTextureFloor(const SmokeTextureRecord* smoke, float density);
// The record's transform applied to a point.
void SmokeTextureTransform(const SmokeTextureRecord* smoke, double x, double y, double z, double out[3]);
// Shaped density at the transformed point, with the floor.
float SmokeTextureAt(const float* table, const SmokeTextureRecord* smoke, double x, double y, double z);

// What the preview shows: the texture and where it looks.  Texture x of
// pixel column c is (c - width/2 + offset x) * axis scale x; texture y of row
// r is (height/2 - r + offset y) * axis scale y; texture z is offset z *
// depth scale.
struct SmokeTextureParams {
  SmokeTextureRecord texture;
  double axisScale[2];
  double depthScale;
  double offset[3];
};

void SmokeParamsNormalise(SmokeTextureParams* params);

class SmokePreview;
struct SmokePreviewFree {
  void operator()(SmokePreview* preview) const;
};
using SmokePreviewPtr = std::unique_ptr<SmokePreview, SmokePreviewFree>;
// A preview over the caller's 32-bit pixels (rowBytes apart) covering the
// area, its pixels cleared; null when memory is short.
SmokePreviewPtr SmokePreviewNew(const FWRect& area, std::uint32_t* pixels, std::int32_t rowBytes);
void SmokePreviewClear(SmokePreview* preview);
// Copies the parameters, sets the rows rendered per step (at least one)
// and restarts at the first row.
void SmokePreviewSetParams(SmokePreview* preview, const SmokeTextureParams& params, std::int32_t rowsPerStep);
// Renders the next rows over the table (nothing without one); true when
// pixels changed, false when finished or never given parameters.
bool SmokePreviewStep(SmokePreview* preview, const float* table);
// Whether every row shows the last parameters.
bool SmokePreviewDone(const SmokePreview* preview);

}  // namespace Atlas
