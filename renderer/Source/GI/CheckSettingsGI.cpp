// The check that makes a frame's GI settings consistent before the buffer
// is armed.
#include <algorithm>

#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/FunctionsGI.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RenderScene.h"

namespace {

constexpr float kNoLimit = 3.4e38f;
// The brightest sky whose light the sums over a point's rays still hold:
// beyond it they overflow, and the point's light is not a number.
constexpr float kBrightestSky = 1e30f;

// Clamps into [lo, hi]; a value that is not a number takes lo.
float Clamp(float v, float lo, float hi = kNoLimit) { return v >= lo ? (v <= hi ? v : hi) : lo; }

}  // namespace

bool CBufferGI::CheckSettingsGI() {
  GIBufferSettings& s = settings;
  if (s.enabled == 0) return false;
  const bool rays = s.rayCount > 0 || s.secondaryRays > 0;
  s.colorTolerance = Clamp(s.colorTolerance, 0.001f);
  s.rayCount = std::max(s.rayCount, 0);
  s.secondaryRays = std::max(s.secondaryRays, 0);
  s.coneAngle = Clamp(s.coneAngle, 1, 176);
  s.sampleArea = std::clamp(s.sampleArea, 0, 5);
  s.angleTolerance = Clamp(s.angleTolerance, 1, 180);
  s.detailsFactor = Clamp(s.detailsFactor, 0, 1);
  s.skyIntensity = Clamp(s.skyIntensity, 0, kBrightestSky);
  s.colorFrom = std::clamp(s.colorFrom, 0, 2);
  s.distanceEnabled = std::max(s.distanceEnabled, 0);
  s.distanceAmount = s.distanceEnabled > 0 ? Clamp(s.distanceAmount, 0) : 0.0f;
  // The glossy ray count sizes the ray arrays.
  s.glossyRays = std::max(s.glossyRays, 0);
  s.reverseLevel = std::clamp(s.reverseLevel, 0, 5);
  s.reverseAccuracy = Clamp(s.reverseAccuracy, 0.1f, 7);
  s.diffuseBias = Clamp(s.diffuseBias, 0);
  s.luminanceBias = Clamp(s.luminanceBias, 0);
  s.saturation = Clamp(s.saturation, 0);
  if (s.skyEnabled && s.colorFrom != 1 && !HasEnvironmentMap(mSkyGroup[kGISkyIllumination])) s.skyEnabled = 0;
  const bool lights = gRenderScene.counters.secondFlagLights > 0;
  mGlossyLights = false;
  mGlossySky = false;
  if (!rays) {
    s.reverseLevel = 0;
    s.skyEnabled = 0;
    if (!lights) return false;
  } else if (s.skyEnabled || s.reverseLevel >= 1) {
    mGlossySky = s.skyEnabled && s.glossyEnabled && s.glossySky > 0;
  } else if (!lights) {
    return false;
  }
  mGlossyReverse = s.reverseLevel != 0 && s.glossyEnabled && s.glossyReverse > 0;
  gGlossyGI = mGlossySky || mGlossyReverse;
  return true;
}
