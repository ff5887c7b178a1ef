#pragma once
// The smoke element's procedural turbulence texture: its animated parameters,
// their evaluation at a time into a ready-to-sample state, density sampling at
// points and along segments, and the smoke dialog's progressive preview that
// fills a 32-bit grey image a few rows at a time.  Sampling reads the
// process-wide noise table (base/noise.h).
#include <cstdint>
#include <memory>

#include "base/fw_rect.h"
#include "base/math/matrix4.h"

namespace Atlas {

// A value that moves with time: base + rate·t.
struct AnimatedValue {
  double base = 0;
  double rate = 0;
  double At(double t) const { return base + rate * t; }
};

struct TurbulenceParams {
  AnimatedValue translation[3];
  AnimatedValue rotation[3];  // degrees
  AnimatedValue scale[3] = {{100}, {100}, {100}};  // world size of one noise cell
  AnimatedValue gain{0.5};
  AnimatedValue density{0.5};   // coverage in [0, 1]
  AnimatedValue contrast{1};    // exponent; the sign picks the curve
  AnimatedValue lift;           // minimum density in [0, 1]
  AnimatedValue turbulence{1};  // noise amplitude inside the marble form
  AnimatedValue amplitude{1};   // first octave (plain form), frequency (marble form)
  AnimatedValue phase;        // added to texture y in the marble form, in turns
  std::int32_t samplesPerUnit = 8;  // 1: point sampling
  std::int32_t maximumSteps = 200;
  std::int32_t smoothOctaves = 2;
  std::int32_t furtherOctaves = 5;
  std::uint8_t enabled = 0;
  std::uint8_t marble = 0;
  std::uint8_t secondOption = 0;

  // The member initialisers are the defaults.
  void SetDefaults();
};

enum TurbulenceFlag : std::uint32_t {
  kTurbulenceMarble = 1u << 31,
  kTurbulenceSecondOption = 1u << 30,
  kTurbulenceSegments = 1u << 29,
  kTurbulenceLift = 1u << 28,
  kTurbulenceContrast = 1u << 27,
  kTurbulenceContrastInverted = 1u << 26,
  kTurbulenceSamplesNegative = 1u << 25,
};

struct TurbulenceState {
  Matrix4 worldToTexture;
  float gain = 0, densityOffset = 0, densityScale = 0, contrast = 0, lift = 0, turbulence = 0, amplitude = 0,
        phase = 0;
  std::uint32_t flags = 0;
  std::int32_t samplesPerUnit = 0, maximumSteps = 0, smoothOctaves = 0, totalOctaves = 0;

  // Derives the flags and prepared values from the raw ones.
  void Finalize();
  // Density in [0, 1] of a noise value: coverage, then the contrast curve.
  double DensityOf(double noise) const;
  // Density in [0, 1] before the lift, at a texture-space point.
  double SampleTexture(double x, double y, double z) const;
  double SamplePoint(double x, double y, double z) const;
  // Mean density along the world segment from p0 to p1.
  double SampleSegment(double x0, double y0, double z0, double x1, double y1, double z1) const;
};

// The most the evaluation takes of the counts.
inline constexpr std::int32_t kMaxOctaves = 64;
inline constexpr std::int32_t kMaxSegmentSteps = 10000;
inline constexpr std::int32_t kMaxSamplesPerUnit = 1 << 20;

// Fills state for time t; false, state untouched, when the record is not
// enabled, samples per unit is 0, maximum steps is below 1 or the octaves add
// up to less than 1.
bool EvaluateTurbulence(const TurbulenceParams& params, TurbulenceState& state, double t);

// Where the preview looks: steps per pixel, the segment depth, the centre and
// the plane of the picture.
struct TurbulenceView {
  double xStep = 1, yStep = 1, depth = 0, centerX = 0, centerY = 0, planeZ = 0;
};

class TurbulencePreview {
 public:
  // A preview over the caller's 32-bit pixels (rowBytes apart) covering the
  // area, its pixels cleared; null when memory is short.
  static std::unique_ptr<TurbulencePreview> Create(const FWRect& area, std::uint32_t* pixels, std::int32_t rowBytes);

  void Clear();
  // Copies state and view, sets the budget in ticks and restarts at the top
  // row; does nothing when either is null.
  void SetState(const TurbulenceState* state, const TurbulenceView* view, std::uint32_t budgetTicks);
  // Renders rows until the budget since the call has passed; true when at
  // least one row was rendered.  False, with nothing rendered, before any
  // state was set.
  bool RenderSlice(std::int32_t& firstRow, std::int32_t& nextRow);
  bool Complete() const { return nextRow_ >= area_.bottom; }

 private:
  TurbulencePreview(const FWRect& area, std::uint32_t* pixels, std::int32_t rowBytes)
      : area_(area), pixels_(pixels), rowBytes_(rowBytes), nextRow_(area.top) {}
  std::uint32_t* Row(int r) const;

  TurbulenceState state_;
  TurbulenceView view_;
  FWRect area_;
  std::uint32_t* pixels_;
  std::int32_t rowBytes_;
  std::uint32_t budget_ = 0;
  std::int32_t nextRow_;
  bool hasState_ = false;
};

}  // namespace Atlas
