/*
 * Turns a band of per-sample facet references into 32-bit depths inside the same row memory and
 * widens the frame's depth range as it goes. ConvertZBufferPixels takes the camera and output
 * settings from gRenderScene, hands the context's rows to ConvertDepthRows and writes the range
 * back to gOutput, so successive bands add to one range. A sample's value comes from its facet's
 * depth plane and passes through Stored, which picks the raw value, the depth or the eye distance.
 */
#include "renderer/Source/ZBufferConversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "renderer/Source/FrameOutput.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/Source/ThirdPass.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/text/PString.h"

namespace {

// With inverse planes v is -1/z, so v = -0.25 gives z = 4; a sample 3 columns from the centre at
// scale 0.25 then has dx = 3 * 4 * 0.25 = 3, and with dy = 0 the distance is 5. Without inverse v
// is the depth itself and the sideways offsets do not grow with it, hence z = 1.
float Stored(const DepthOutputSettings& s, double v, std::int32_t x, std::int32_t y) {
  if (s.image && s.distance) {
    const double z = s.inverse ? -1 / v : 1;
    const double h = s.inverse ? z : v;
    const double dx = (x - s.centreX) * z * s.scale;
    const double dy = (y - s.centreY) * s.inverseAspect * z * s.scale;
    return static_cast<float>(std::sqrt(h * h + dx * dx + dy * dy));
  }
  if (s.image && s.inverse) return static_cast<float>(-1 / v);
  return static_cast<float>(v);
}

// Both ends are widened independently: a falling run still sets the far end.
void Widen(float value, float* depthMin, float* depthMax) {
  if (value < *depthMin) *depthMin = value;
  if (value > *depthMax) *depthMax = value;
}

}  // namespace

void ConvertDepthRows(unsigned char** rows, const LRect& band, bool drawn, const DepthOutputSettings& settings,
                      float* depthMin, float* depthMax, const ShadeContext* poll) {
  const float background = settings.image ? std::numeric_limits<float>::infinity() : 0.0f;
  bool emptySeen = false;
  for (std::int32_t k = 0; k < band.height && !UEAborted(); ++k) {
    if (poll) {
      ThirdPassPoll(*poll, static_cast<std::uint32_t>(k));
      if (UEAborted()) break;
    }
    const std::int32_t y = band.top + k;
    unsigned char* row = rows[k];
    if (!drawn) {
      for (std::int32_t i = 0; i < band.width; ++i) std::memcpy(row + 4 * i, &background, 4);
      emptySeen = true;
      continue;
    }
    const Facet* previous = nullptr;
    bool inRun = false;
    double v = 0;
    float last = 0;
    for (std::int32_t i = 0; i < band.width; ++i) {
      std::uintptr_t slot;
      // Slot i is read before float i is written, and that float ends at byte 4 * i + 4, short of
      // the next slot at 8 * i + 8, so going left to right overwrites no unread slot.
      std::memcpy(&slot, row + 8 * i, 8);
      const Facet* f = EntryFacet(slot);
      const std::int32_t x = band.left + i;
      float value;
      if (!f) {
        if (inRun) Widen(last, depthMin, depthMax);
        inRun = false;
        emptySeen = true;
        value = background;
      } else {
        // A new facet, or the same one after a gap, evaluates the plane in full; further samples
        // of the run just add the x slope, which holds only for adjacent columns.
        if (!inRun || f != previous) {
          if (inRun) Widen(last, depthMin, depthMax);
          v = y * f->depthPlane[1] + f->depthPlane[2] + x * f->depthPlane[0];
          value = Stored(settings, v, x, y);
          Widen(value, depthMin, depthMax);
          inRun = true;
        } else {
          v += f->depthPlane[0];
          value = Stored(settings, v, x, y);
        }
        last = value;
      }
      previous = f;
      std::memcpy(row + 4 * i, &value, 4);
    }
    if (inRun) Widen(last, depthMin, depthMax);
  }
  // Outside images an empty sample holds 0, and the far end of the range is set to that value.
  if (emptySeen && !settings.image) *depthMax = 0;
}

void ConvertZBufferPixels(ShadeContext* ctx) {
  const RenderScene& s = gRenderScene;
  const CameraProjection& p = s.camera.projection;
  DepthOutputSettings settings{};
  settings.image = s.RenderKind != 1;
  settings.distance = s.options.highBelowLowAbove127;
  settings.inverse = p.perspective;
  settings.scale = p.inverseFocal;
  settings.centreX = p.offsetOn ? p.offsetX : 0;
  settings.centreY = p.offsetOn ? p.offsetY : 0;
  settings.inverseAspect = p.offsetOn ? p.inverseAspect : 1;
  const std::int32_t facets = static_cast<std::int32_t>(s.counters.facetTotal);
  const LRect& band = ctx->SubpixelRect;
  const auto height = static_cast<std::uint32_t>(std::max(band.height, 0));
  StatusSetupH(PS("Sampling Z-Buffer"), PS("Facet"), 0, facets, facets, height,
               static_cast<std::uint32_t>(std::max(s.options.height, 1)), height, 0,
               static_cast<std::uint32_t>(ctx->PixelRect.top), static_cast<std::uint32_t>(ctx->PixelRect.bottom), 64,
               128, 0, 255);
  float depthMin = gOutput.DepthMin, depthMax = gOutput.DepthMax;
  ConvertDepthRows(ctx->ColorRows, band, ctx->HasFacets, settings, &depthMin, &depthMax, ctx);
  gOutput.DepthMin = depthMin;
  gOutput.DepthMax = depthMax;
  StatusComplete();
}
