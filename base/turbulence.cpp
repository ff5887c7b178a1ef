/*
 * Turns animated smoke parameters into densities and grey pixels. EvaluateTurbulence samples the
 * parameters at one time, builds the world-to-texture matrix and calls Finalize, after which the
 * state is only read. SamplePoint and SampleSegment move world points into texture space, take
 * noise through DensityOf and apply the lift last. TurbulencePreview works on its own copy of such
 * a state: SetState restarts it, and repeated RenderSlice calls fill the picture from the top
 * until Complete() holds.
 */
#include "base/turbulence.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>

#include "base/math/matrix.h"
#include "base/noise.h"
#include "base/ticks.h"

namespace Atlas {

void TurbulenceParams::SetDefaults() { *this = TurbulenceParams{}; }

bool EvaluateTurbulence(const TurbulenceParams& params, TurbulenceState& state, double t) {
  if (!params.enabled || params.samplesPerUnit == 0 || params.maximumSteps < 1 ||
      std::int64_t(params.smoothOctaves) + params.furtherOctaves < 1)
    return false;
  // Built in a local copy, so that a failure further down leaves the caller's state untouched.
  TurbulenceState s;
  s.flags = (params.marble ? kTurbulenceMarble : 0u) | (params.secondOption ? kTurbulenceSecondOption : 0u);
  s.gain = float(params.gain.At(t));
  s.densityOffset = float(params.density.At(t));  // the coverage until Finalize
  s.contrast = float(params.contrast.At(t));
  s.lift = float(params.lift.At(t));
  s.turbulence = float(params.turbulence.At(t));
  s.amplitude = float(params.amplitude.At(t));
  s.phase = float(params.phase.At(t));
  // Counts from a damaged file must not stall the user interface: octaves
  // past kMaxOctaves add nothing a float can hold, and a segment takes at
  // most kMaxSegmentSteps samples.
  s.samplesPerUnit = std::clamp(params.samplesPerUnit, -kMaxSamplesPerUnit, kMaxSamplesPerUnit);
  s.maximumSteps = std::min(params.maximumSteps, kMaxSegmentSteps);
  s.smoothOctaves = std::min(params.smoothOctaves, kMaxOctaves);
  // Added in 64 bits, because two large counts would overflow 32 bits before the cap applies.
  s.totalOctaves = std::int32_t(
      std::min<std::int64_t>(std::int64_t(params.smoothOctaves) + params.furtherOctaves, kMaxOctaves));

  constexpr double kRadians = 0.017453292519943295;
  Matrix4 m;
  const double ry = params.rotation[1].At(t) * kRadians, rx = params.rotation[0].At(t) * kRadians,
               rz = params.rotation[2].At(t) * kRadians;
  // m leads from texture to world and is inverted below. With a scale of 100 and no rotation or
  // translation, world x 250 becomes texture x 2.5.
  RotateFrameY(m, std::sin(ry), std::cos(ry));
  RotateFrameX(m, std::sin(rx), std::cos(rx));
  RotateFrameZ(m, std::sin(rz), std::cos(rz));
  MatrixScaleNonZero(m, params.scale[0].At(t), params.scale[1].At(t), params.scale[2].At(t));
  MatrixTranslate(m, params.translation[0].At(t), params.translation[1].At(t), params.translation[2].At(t));
  // Non-finite parameters leave nothing to invert.
  if (!MatrixInvert(m, s.worldToTexture)) return false;
  s.Finalize();
  state = s;
  return true;
}

// Must run exactly once on raw values, because it rewrites its own inputs: a second run would take
// densityOffset for the coverage and multiply the phase by a full turn again.
void TurbulenceState::Finalize() {
  // Written as a negated test so that a NaN amplitude also falls back to the plain form.
  if (!(amplitude > 0)) flags &= ~kTurbulenceMarble;
  flags &= ~(kTurbulenceLift | kTurbulenceSamplesNegative | kTurbulenceSegments | kTurbulenceContrast |
             kTurbulenceContrastInverted);
  lift = lift > 0 ? std::min(lift, 1.0f) : 0;  // NaN too: a lift of none would make every density none
  if (lift != 0) flags |= kTurbulenceLift;
  if (samplesPerUnit == -1) flags |= kTurbulenceSamplesNegative;
  // Widened first, since the absolute value of INT32_MIN does not fit in 32 bits.
  samplesPerUnit = std::int32_t(std::min<std::int64_t>(std::abs(std::int64_t(samplesPerUnit)), INT32_MAX));
  if (samplesPerUnit != 1) flags |= kTurbulenceSegments;
  if (contrast < 0) flags |= kTurbulenceContrastInverted;
  contrast = std::fabs(contrast);
  // Exponents 0 and 1 leave the curve off, so a contrast of -1 sets the inverted flag without any
  // effect on the density.
  if (contrast > 0 && contrast != 1) flags |= kTurbulenceContrast;
  float c = densityOffset;
  if (!(c > 0)) {
    c = 0;
    densityScale = 1;
  } else {
    c = std::min(c, 1.0f);
    // Coverage 0.25 gives offset 0.75 and scale 4, so noise 0.8 becomes (0.8 - 0.75) * 4 = 0.2.
    // Coverage 0 gives offset 1, which only noise above 1 can pass.
    densityScale = 1 / c;
  }
  densityOffset = 1 - c;
  phase = phase * 6.2831855f;
}

double TurbulenceState::SampleTexture(double x, double y, double z) const {
  const float fx = float(x), fy = float(y), fz = float(z);
  const float n = (flags & kTurbulenceMarble)
                      ? MarbleNoise(fx, fy, fz, gain, phase + fy, turbulence, amplitude, smoothOctaves, totalOctaves)
                      : FractalNoise(fx, fy, fz, gain, amplitude, smoothOctaves, totalOctaves);
  return DensityOf(n);
}

double TurbulenceState::DensityOf(double noise) const {
  double d = noise - densityOffset;
  // Noise that is no number (a point or a parameter that is none) is no smoke.
  if (!(d > 0)) return 0;
  d *= densityScale;
  // Also keeps 1 - d from going negative, which would make the power below NaN for a fractional
  // exponent.
  if (d > 1) return 1;
  // Both curves keep 0 and 1 in place. At density 0.5, contrast 2 gives 1 - 0.25 = 0.75 and
  // contrast -2 gives 0.25.
  if (flags & kTurbulenceContrast)
    d = (flags & kTurbulenceContrastInverted) ? std::pow(d, double(contrast)) : 1 - std::pow(1 - d, double(contrast));
  return d;
}

namespace {

// Squeezes [0, 1] into [lift, 1]: with lift 0.2 a density of 0.5 becomes 0.6. It is applied once
// to the finished mean, not to each sample.
double Lifted(const TurbulenceState& s, double r) { return (s.flags & kTurbulenceLift) ? r + (1 - r) * s.lift : r; }

}  // namespace

double TurbulenceState::SamplePoint(double x, double y, double z) const {
  TransformPointInPlace(x, y, z, worldToTexture);
  return Lifted(*this, SampleTexture(x, y, z));
}

double TurbulenceState::SampleSegment(double x0, double y0, double z0, double x1, double y1, double z1) const {
  TransformPointInPlace(x0, y0, z0, worldToTexture);
  TransformPointInPlace(x1, y1, z1, worldToTexture);
  // The length is taken after the transform, so samplesPerUnit counts samples per texture unit,
  // not per world unit.
  const double dx = x1 - x0, dy = y1 - y0, dz = z1 - z0;
  const float r = float(std::sqrt(dx * dx + dy * dy + dz * dz) * samplesPerUnit);
  // Not above one sample, or too long to count (infinite, NaN): the start alone.
  if (!(r > 1) || !(r < 1e9f)) return Lifted(*this, SampleTexture(x0, y0, z0));
  const std::int32_t whole = std::int32_t(r);
  const std::int32_t n = std::min({whole, maximumSteps, kMaxSegmentSteps});
  // The divisor equals the sum of the weights. For r = 2.5, samples 0 and 1 weigh 1 and sample 2
  // weighs 0.5, divided by 2.5. For r = 500.5 capped at 200 steps it is 200.5; the step length
  // stays the same, so the mean covers only the part near the start.
  const double divisor = n < whole ? double(r) - (whole - n) : double(r);
  const double sx = dx / r, sy = dy / r, sz = dz / r;
  double sum = 0;
  for (std::int32_t k = 0; k < n; ++k) sum += SampleTexture(x0 + k * sx, y0 + k * sy, z0 + k * sz);
  sum += SampleTexture(x0 + n * sx, y0 + n * sy, z0 + n * sz) * (double(r) - whole);
  return Lifted(*this, sum / divisor);
}

std::unique_ptr<TurbulencePreview> TurbulencePreview::Create(const FWRect& area, std::uint32_t* pixels,
                                                             std::int32_t rowBytes) {
  // The constructor is private, which rules out make_unique. The preview borrows the pixels, so
  // they must outlive it.
  std::unique_ptr<TurbulencePreview> preview(new (std::nothrow) TurbulencePreview(area, pixels, rowBytes));
  if (preview) preview->Clear();
  return preview;
}

std::uint32_t* TurbulencePreview::Row(int r) const {
  // rowBytes_ is a distance in bytes, hence the byte pointer. r is a row in the area's
  // coordinates, and area_.top is the first row in memory.
  return reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(pixels_) +
                                          std::ptrdiff_t(r - area_.top) * rowBytes_);
}

void TurbulencePreview::Clear() {
  if (!pixels_ || area_.IsEmpty()) return;
  // Cleared pixels have a zero top byte while rendered ones have 0xFF there, so black smoke
  // differs from a row not yet reached. The render position is left alone.
  for (int r = area_.top; r < area_.bottom; ++r) std::fill_n(Row(r), area_.Width(), 0u);
}

void TurbulencePreview::SetState(const TurbulenceState* state, const TurbulenceView* view, std::uint32_t budgetTicks) {
  if (!state || !view) return;
  state_ = *state;
  view_ = *view;
  budget_ = budgetTicks;
  nextRow_ = area_.top;
  hasState_ = true;
}

bool TurbulencePreview::RenderSlice(std::int32_t& firstRow, std::int32_t& nextRow) {
  firstRow = nextRow = nextRow_;
  if (!hasState_ || !pixels_) return false;
  const std::uint32_t start = FWTickCount();
  const int width = area_.Width();
  const bool points = state_.samplesPerUnit == 1;
  std::int32_t r = std::max<std::int32_t>(nextRow_, area_.top);
  for (; r < area_.bottom; ++r) {
    // The first row is rendered whatever the budget, so each call makes progress even with a
    // budget of 0. Time is checked between rows only, so a slow row can overrun it.
    if (r > nextRow_ && FWTickCount() - start >= budget_) break;
    // The centre is in pixels and is scaled by the step, and y falls as rows go down: height 100,
    // centre 0 and step 1 give 50 for the top row and -49 for the last.
    const double y = view_.yStep * (view_.centerY + (area_.bottom - area_.top) / 2.0 - (r - area_.top));
    const double x0 = view_.xStep * (view_.centerX - width / 2.0);
    std::uint32_t* out = Row(r);
    for (int c = 0; c < width; ++c) {
      const double x = x0 + c * view_.xStep;
      const double g = points ? state_.SamplePoint(x, y, view_.planeZ)
                              : state_.SampleSegment(x, y, view_.planeZ, x, y, view_.planeZ + view_.depth);
      std::uint32_t pixel;
      // The negated test turns a NaN density black too, before it could reach the integer
      // conversion.
      if (!(g > 0)) {
        pixel = 0xFF000000u;
      } else if (g >= 1) {
        pixel = 0xFFFFFFFFu;
      } else {
        const std::uint32_t grey = std::uint32_t(g * 255);
        pixel = 0xFF000000u | grey << 16 | grey << 8 | grey;
      }
      out[c] = pixel;
    }
  }
  // The rows rendered are firstRow up to but not including nextRow. Once the picture is complete,
  // nothing advances and the result is false.
  const bool advanced = r > nextRow_;
  nextRow_ = nextRow = r;
  return advanced;
}

}  // namespace Atlas
