// The second half of CalcColor: lighting (unless a map lit the sample),
// fog, the glow pass's colour, transparency folded into colour and
// transmission, the EFX channels, the packed words, the motion vector of the
// pixel and the layers output.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderer/Source/CalcColorStages.h"
#include "renderer/Source/CalcShade.h"
#include "renderer/Source/FrameBuffers.h"
#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/PackedWords.h"
#include "renderer/Source/Projection.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RayTracer/RayEffect.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/StepperOrder.h"
#include "renderer/services/errors/UError.h"

namespace {

constexpr std::uint32_t kGroupTransparentSurface = 0x8000;  // GroupRec::flags
constexpr std::uint32_t kFogged = 0x100;                     // attributeFlags
constexpr std::uint32_t kSquareRootTransmission = 0x400000;
constexpr std::uint32_t kRayTracedRefraction = 0x4000000;
// A tenth of a subpixel, less what the float blur positions round by.
constexpr float kStoredMotion = 0.1f - 1e-5f;

// Step 1, for an unlit facet or the GI buffer pass: the facet's own colour
// through what the surface lets pass.
void FlatColour(ShadeContext* ctx) {
  ShaderVarsRec& v = ctx->vars;
  const float* w = ctx->attributes.word;
  const bool transparent = (ctx->group->flags & kGroupTransparentSurface) != 0;
  if (transparent) {
    SetupShading(&v);
    CalcTransparency(&v);
  }
  v.alpha = w[30];
  for (int k = 0; k < 3; ++k) v.colour[k] = std::min(w[k], 1.0f) * (1 - (transparent ? v.transmission[k] : 0.0f));
  if (gRenderScene.gGatherGI && !StageMissing(StageReady(UpdateBufferGI))) UpdateBufferGI(&v);
  if (!ctx->lit) v.distance = v.depth = 0;
}

// Step 4; false when the sample passes all light (the words are set then).
bool FoldTransparency(ShadeContext* ctx) {
  ShaderVarsRec& v = ctx->vars;
  const GroupRec* g = ctx->group;
  if (!(g->flags & kGroupTransparentSurface)) {
    ctx->outTransmission = OpaqueTransmission();
    return true;
  }
  const float o = v.opacity;
  float* T = v.transmission;
  if (o < 1)
    for (float& c : v.colour) c = o == 0 ? 0 : c * o;
  const float m = std::max({T[0], T[1], T[2]});
  if (m > 0) {
    if (m < 1 && (g->attributeFlags & kSquareRootTransmission)) {
      const float scale = std::sqrt(m) / m;
      for (int k = 0; k < 3; ++k) T[k] *= scale;
    }
    for (int k = 0; k < 3; ++k) v.colour[k] += T[k] * v.transmitted[k];
  }
  if (!(g->flags & kGroupTransparent) || (g->attributeFlags & kRayTracedRefraction)) {
    ctx->outTransmission = OpaqueTransmission();
  } else if (o > 0) {
    const bool none = T[0] == 0 && T[1] == 0 && T[2] == 0;
    ctx->outTransmission = none ? OpaqueTransmission() : PackTransmission(T, &v.seed);
  } else {
    const std::uint8_t black[4] = {255, 0, 0, 0};
    ctx->outColour = PackedWord(black);
    ctx->outTransmission = kClearTransmission;
    return false;
  }
  return true;
}

// Step 5: the sample's share of the pixel's EFX channels.
void AddEfx(ShadeContext* ctx, std::int32_t x, std::int32_t y) {
  const RenderScene& s = gRenderScene;
  ShaderVarsRec& v = ctx->vars;
  const std::int32_t shift = s.subsampleShift;
  const std::int32_t row = (y - v.slabRect.top) >> shift;
  const std::int32_t column = (x - v.efxOrigin[1]) >> shift;
  if (row < 0 || column < 0) return;
  const EfxBuffers& e = gEfxBuffers;
  if (e.mask && e.mask->rows && e.mask->rows[row]) {
    // The sample's share of the pixel: a pixel that two facets of one
    // surface split would otherwise get the value twice.
    float* cell = reinterpret_cast<float*>(e.mask->rows[row]) + column;
    *cell += v.efxValue * v.coverage;
  }
  if (s.EfxKind <= 2) return;
  const float weights = v.efx[0].weight + v.efx[1].weight + v.efx[2].weight;
  if (!(weights > 0)) return;
  const float cov = v.coverage * v.opacity;
  float c[3];
  float lead;
  if (s.EfxKind > 8) {
    c[0] = c[1] = c[2] = lead = cov;
  } else {
    const float* w = ctx->attributes.word;
    const float k = w[34];
    for (int i = 0; i < 3; ++i) {
      const float e_i = std::min(w[21 + i] * v.efxScale[i], 1.0f);
      c[i] = cov * (k + (1 - k) * e_i) * v.transmissionWeights[i];
    }
    lead = std::min(1.0f, 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]);
  }
  if (!(lead > 0)) return;
  const bool topLeft = ((x - v.efxOrigin[1]) & s.subsampleMask) == 0 && ((y - v.efxOrigin[0]) & s.subsampleMask) == 0;
  const float values[4] = {lead, c[0], c[1], c[2]};
  WriteEffectSample(row, column, values, v.efx, v.firstLayer && topLeft);
}

// Step 6; false when the colour word came out 0.
bool PackColour(ShadeContext* ctx) {
  ShaderVarsRec& v = ctx->vars;
  if (!(v.alpha > 0)) {
    ctx->outColour = 0;
    return false;
  }
  const std::uint32_t d = NextDither(&v.seed);
  const std::uint8_t alpha = DitherByte(To12Bit(v.alpha), d);
  if (alpha == 0) {
    ctx->outColour = 0;
    return false;
  }
  const std::uint8_t b[4] = {alpha, DitherByte(Gamma12(To12Bit(v.colour[0])), d),
                             DitherByte(Gamma12(To12Bit(v.colour[1])), d), DitherByte(Gamma12(To12Bit(v.colour[2])), d)};
  ctx->outColour = PackedWord(b);
  return true;
}

// Step 7: where the sample's point was at the start of the exposure, on the screen.
void MotionVector(ShadeContext* ctx, std::int32_t x, std::int32_t y, float u, float w) {
  const RenderScene& s = gRenderScene;
  ShaderVarsRec& v = ctx->vars;
  const std::int32_t column = (x - s.frameWindow.firstColumn) >> s.subsampleShift;
  float* cell = ctx->motionRow + 3 * std::size_t(std::max(column, 0));
  if (cell[1] != 0 || cell[2] != 0 || ctx->stepperCount < kBlurSteppers) return;
  float before[3];
  StepperCursor(ctx, ctx->stepperCount - kBlurSteppers).Read(kBlurSteppers, u, w, before);
  const double near = s.camera.nearDistance;
  double p[3] = {before[0], before[1], before[2]};
  float dx = 0, dy = 0;
  bool moved = true;
  if (p[2] >= near) {
    BlurPerspective(&p[0], &p[1], &p[2]);
  } else if (v.position[2] >= near) {
    const double t = (near - v.position[2]) / (p[2] - v.position[2]);
    for (int k = 0; k < 3; ++k) p[k] = v.position[k] + (p[k] - v.position[k]) * t;
    BlurPerspective(&p[0], &p[1], &p[2]);
  } else {
    moved = false;
  }
  if (moved) {
    dx = static_cast<float>(p[0] - x);
    dy = static_cast<float>(p[1] - y);
    if (std::abs(dx) >= kStoredMotion || std::abs(dy) >= kStoredMotion) {
      cell[1] = dx;
      cell[2] = dy;
    }
  }
  if (s.LayersOutput) AddLayerValue(16, dx, dy, 0, 1, v.threadIndex);
}

}  // namespace

void FinishSample(ShadeContext* ctx, std::int32_t x, std::int32_t y, bool stillLit, float u, float w) {
  const RenderScene& s = gRenderScene;
  ShaderVarsRec& v = ctx->vars;
  if (!ctx->lit || s.gGatherGI) {
    FlatColour(ctx);
  } else if (stillLit) {
    SetupShading(&v);
    if (ShadeRays(&v)) CalcShade(&v);
  }
  // A flat group's facets were fogged and glowed when they were pre-shaded.
  const bool preShaded = ctx->group->shadingMode <= 1 && !s.DepthOutput;
  if ((v.groupFlags & kFogged) && !s.gGatherGI && !preShaded) ShadeFog(&v);
  if (s.currentLayer != 0 && !s.gGatherGI && !preShaded) ShadeGlow(&v);
  if (!FoldTransparency(ctx)) return;
  if (s.EfxOutput && s.EfxKind != 1 && !s.gGatherGI) AddEfx(ctx, x, y);
  if (!PackColour(ctx)) return;
  if (ctx->motionRow && !s.gGatherGI) MotionVector(ctx, x, y, u, w);
  if (s.LayersOutput) {
    if (StageMissing(StageReady(AcceptLayerPixel))) return;
    if (v.parentPosition == nullptr && v.recursionDepth == 0) v.recursionThread = v.threadIndex;
    AcceptLayerPixel(&v);
  }
}
