// The flares' set-up for a frame: how strong each light's flare is, the
// samples of a light with a size, the screen box, and the 'SETF' record the
// flare plug-ins draw from.
#include "renderer/Source/LensFlares.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "plugins/abi/plugin_records.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/LightSources.h"
#include "renderer/Source/PluginCallbacks.h"
#include "renderer/Source/Projection.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"

namespace {

constexpr ModuleTag kLensTag = Atlas::MakeFourCC("LENS");
constexpr std::uint32_t kSamples = 256;

double Length(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Lowers FlareCount only while the light's pending flag is set, so hiding a light twice does not
// count it down twice.
void Hide(LightRec* l) {
  if (l->flags & kLightFlarePending) {
    l->flags &= ~kLightFlarePending;
    --gRenderScene.FlareCount;
  }
  l->internalFlags |= kLightFlareHidden;
}

// The render area in sub-samples, as the projection places it: the point
// (x, y) shows when left <= x < end x and top <= y < end y.
struct RenderArea {
  double left, top, endX, endY;
  RenderArea() {
    const RenderScene& s = gRenderScene;
    const double U = SubsampleFactor();
    const std::int32_t W = s.options.width, H = s.options.height;
    // The halves are whole numbers, yet odd sizes keep their full extent: with W = 5 and U = 1, x
    // runs from -2 up to but not including 3, five pixels.
    left = -U * (W / 2);
    top = -U * (H / 2);
    endX = U * (W - W / 2);
    endY = U * (H - H / 2);
  }
  static double SubsampleFactor() { return std::max(1, gRenderScene.SubsampleCount); }
  bool Shows(double x, double y) const { return x >= left && x < endX && y >= top && y < endY; }
};

// The box is least x, least y, greatest x, greatest y; `first` overwrites it, so that its former
// contents do not widen it.
void Widen(float* bounds, double x, double y, bool first) {
  const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
  if (first) {
    bounds[0] = bounds[2] = fx;
    bounds[1] = bounds[3] = fy;
    return;
  }
  bounds[0] = std::min(bounds[0], fx);
  bounds[1] = std::min(bounds[1], fy);
  bounds[2] = std::max(bounds[2], fx);
  bounds[3] = std::max(bounds[3], fy);
}

// The flare's strength at distance d from the camera.
float Strength(const LightRec* l, double d) {
  const RenderScene& s = gRenderScene;
  double intensity = 1;
  if (l->flags & kLightFlareFollowsLight) {
    intensity = std::fabs(l->intensity);
    // Here rangeValue is a squared distance: 100 at d = 20 gives a factor of 0.25. For the linear
    // range below it is the reciprocal of the range: 0.01 at d = 25 leaves 0.75, and nothing is
    // left beyond 100.
    if (l->internalFlags & kLightInverseSquare) {
      intensity *= l->rangeValue / (d * d);
    } else if (l->flags & kLightRange) {
      intensity = d * l->rangeValue >= 1 ? 0 : intensity * (1 - d * l->rangeValue);
    }
  }
  if ((l->flags & kLightSpot) && (l->flags & kLightFlareCone)) {
    const float towards[3] = {static_cast<float>(l->position[0] / d), static_cast<float>(l->position[1] / d),
                              static_cast<float>(l->position[2] / d)};
    intensity *= GetSpotDropoff(l, towards);
  }
  if (s.background.fogKind != 0 && (l->flags & kLightFlareFog))
    intensity *= 1 - CalcFogFactor(static_cast<float>(d));
  if (l->flags & kLightFlareDistance) intensity *= l->flareRecord->referenceDistance / d;
  return static_cast<float>(intensity);
}

void Project(const double* p, double* x, double* y) {
  double z = p[2];
  *x = p[0];
  *y = p[1];
  PointPerspective(x, y, &z);
}

// The same in output pixels from the frame's top left.
void ProjectToPixels(const double* p, double out[2]) {
  const RenderScene& s = gRenderScene;
  const double U = RenderArea::SubsampleFactor();
  Project(p, &out[0], &out[1]);
  // Undoes the sub-sampling and moves the origin from the frame's middle to its corner:
  // RenderArea's left, -U * (W / 2), becomes 0.
  out[0] = out[0] / U + s.options.width / 2;
  out[1] = out[1] / U + s.options.height / 2;
}

}  // namespace

// Spreads jittered points over the light as seen from the eye, stores them and widens the screen
// box. The light's distance must be above 0, as the axes are divided by it. False means no memory
// or no visible sample; in the latter case the flare record still holds the block and its counts.
bool CreateVisibilitySamples(LightRec* l) {
  FlareRec& f = *l->flare;
  auto* samples = static_cast<float(*)[3]>(AllocateMemoryBlock(kSamples * sizeof(float[3])));
  if (!samples) {
    UEMemoryError(kLensTag, 9, kSamples * sizeof(float[3]), nullptr);
    return false;
  }
  f.samples = samples;
  const double* p = l->position;
  const double d = Length(p), r = l->radius;
  // A disc wider than its distance covers the half sphere in front.
  const double theta = std::asin(std::min(1.0, r / d)), K = theta / 8;
  const double e3[3] = {p[0] / d, p[1] / d, p[2] / d};
  // e3 points at the light, e2 is at right angles to it with no y part, and e1 is at right angles
  // to both.
  const double e2[3] = {-p[2] / d, 0, p[0] / d};
  const double e1[3] = {e3[1] * e2[2] - e3[2] * e2[1], e3[2] * e2[0] - e3[0] * e2[2], e3[0] * e2[1] - e3[1] * e2[0]};
  const bool onScreenOnly = l->flags & kLightFlareOnScreen;
  const RenderArea area;
  std::uint32_t state = gFrameSeed;
  std::uint32_t total = 0;
  std::int32_t visible = 0;
  for (int j = 0; j < 16; ++j) {
    const double b = -theta + j * K;
    for (int i = 0; i < 16; ++i) {
      const double a = -theta + i * K;
      // Both random numbers are drawn before the distance test, so a cell's jitter does not depend
      // on which earlier cells were kept. Scaling by 2^-32 keeps the offset within one cell.
      state = NextJobRandom(state);
      const double a1 = a + std::ldexp(double(state), -32) * K;
      state = NextJobRandom(state);
      const double b1 = b + std::ldexp(double(state), -32) * K;
      double q[3];
      for (int k = 0; k < 3; ++k)
        q[k] = d * (std::sin(a1) * e1[k] + std::sin(b1) * e2[k] + std::cos(a1) * std::cos(b1) * e3[k]);
      const double dq[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
      // Keeps only points strictly inside the light's sphere, so fewer than the 256 samples
      // allocated may be stored.
      if (!(dq[0] * dq[0] + dq[1] * dq[1] + dq[2] * dq[2] < r * r)) continue;
      float* stored = samples[total++];
      for (int k = 0; k < 3; ++k) stored[k] = static_cast<float>(q[k]);
      double x, y;
      Project(q, &x, &y);
      if (onScreenOnly && !area.Shows(x, y)) {
        // A NaN depth marks a sample off the screen. It counts in sampleCount but not in
        // visibleSamples, which dims the flare in FillFlareSetup, and it does not widen the box.
        stored[2] = std::bit_cast<float>(0x7fffffffu);
        continue;
      }
      Widen(f.screenBounds, x, y, visible == 0);
      ++visible;
    }
  }
  f.sampleCount = total;
  f.visibleSamples = visible;
  return visible > 0;
}

// Sets the strength and screen box of the scene's flare lights and hides those that cannot show.
// Has to run before FillFlareSetup, which reads the results.
void PrepareLensFlares() {
  RenderScene& s = gRenderScene;
  const RenderArea area;
  for (LightRec* l = s.flareLights; l && !UEAborted(); l = l->flareNext) {
    if (!(l->flags & kLightFlare) || !l->flare || !l->flareRecord) continue;
    FlareRec& f = *l->flare;
    f = FlareRec{};
    const double d = Length(l->position);
    // A light at the eye has no direction to be seen in.
    f.intensity = d > 0 ? Strength(l, d) : 0;
    // Written as a negation so that a NaN strength hides the light as well.
    if (!(f.intensity > 0)) {
      Hide(l);
      continue;
    }
    // With neither flag the light needs only its strength, so samples and box are skipped.
    if (!(l->flags & (kLightFlareOnScreen | kLightFlarePending))) continue;
    if (l->radius > 0) {
      if (!CreateVisibilitySamples(l)) Hide(l);
      continue;
    }
    double x, y;
    Project(l->position, &x, &y);
    Widen(f.screenBounds, x, y, true);
    if ((l->flags & kLightFlareOnScreen) && !area.Shows(x, y)) Hide(l);
  }
}

void FillFlareSetup(const LightRec* l, PlugInSetFlareRecord* r) {
  const RenderScene& s = gRenderScene;
  const CameraRec& c = s.camera;
  const CameraProjection& p = c.projection;
  const double U = RenderArea::SubsampleFactor();
  const std::int32_t W = s.options.width, H = s.options.height;
  const FlareRec& f = *l->flare;
  // The projection's offsets are in sub-samples; dividing by U below makes them output pixels.
  const double offsetX = p.offsetOn ? p.offsetX : 0, offsetY = p.offsetOn ? p.offsetY : 0;
  r->frame = c.frameNumber;
  r->reserved52 = 0;
  r->time = c.time;
  r->frameDuration = c.duration;
  const std::int32_t rect[4] = {0, 0, H, W};
  std::copy(rect, rect + 4, r->frameRect);
  r->frameSize[0] = W;
  r->frameSize[1] = H;
  r->aspectSize = c.record.screenScale;
  r->size = c.record.screenScale * p.aspect;
  r->centre[0] = W / 2 + offsetX / U;
  r->centre[1] = H / 2 + offsetY / U;
  r->half = c.shutterFraction;
  CopyRecordMatrix(c.viewMatrix, r->viewMatrix[0], false);
  CopyRecordMatrix(c.viewMatrix, r->viewMatrix[1], true);
  CopyRecordMatrix(c.blurViewMatrix, r->viewMatrix[2], false);
  std::copy(l->parameters, l->parameters + 3, r->lightPosition[0]);
  std::copy(l->parameters + 3, l->parameters + 6, r->lightPosition[1]);
  ProjectToPixels(l->position, r->projected);
  // The third entry is the distance from the eye, not a depth along the view axis.
  r->projected[2] = Length(l->position);
  ProjectToPixels(l->positionAtOther, r->projectedAgain);
  r->projectedAgain[2] = Length(l->positionAtOther);
  std::copy(l->direction, l->direction + 3, r->lightTarget[0]);
  std::copy(l->directionAtOther, l->directionAtOther + 3, r->lightTarget[1]);
  const ARGB& colour = l->colourBytes;
  r->colour[0] = colour.alpha;
  r->colour[1] = colour.red;
  r->colour[2] = colour.green;
  r->colour[3] = colour.blue;
  double intensity = f.intensity;
  // A light with a size is dimmed to the share of its samples that show: 50 visible of 200 stored
  // leave a quarter. Without samples the strength stays whole, which also avoids dividing by zero.
  if (l->radius > 0 && (l->flags & (kLightFlarePending | kLightFlareOnScreen)) && f.sampleCount > 0)
    intensity *= double(std::max(0, f.visibleSamples)) / f.sampleCount;
  r->intensity = intensity;
  // For inverse-square lights this is the distance at which the falloff factor in Strength is 1: a
  // rangeValue of 100 gives 10.
  r->value656 = (l->internalFlags & kLightInverseSquare) ? std::sqrt(l->rangeValue) : LightRange(l);
  r->flareSize = l->radius > 0 ? l->radius : 0;
  if (l->radius > 0) {
    // Projects a point one radius beside the axis at the light's depth; taking off the offset
    // leaves the radius in output pixels.
    double x = l->radius, y = 0, z = l->position[2];
    PointPerspective(&x, &y, &z);
    r->flareScale = (x - offsetX) / U;
  } else {
    r->flareScale = 0;
  }
  r->coneAngle = l->edge;
  r->coneInner = l->cone;
  r->value696 = l->spotExponent;
  r->size704 = p.perspective ? 1 : 0;
  r->scaleBySize = p.focal / U;
  r->aspect = 1;
  r->one = p.aspect;
  r->zero[0] = offsetX / U;
  r->zero[1] = offsetY / U;
  CopyRecordMatrix(l->matrix[0], r->lightView, false);
  CopyRecordMatrix(l->matrix[0], r->lightViewRotation, true);
  CopyRecordMatrix(l->matrix[1], r->lightView9, false);
}
