// Soft-shadow lights at a shading point: binding the thread's record to the
// point, sampling rectangles, discs and cones with shadow rays into the
// diffuse, second and highlight sums, the light's entry that the light code
// reads afterwards, and the entry points that pick the thread's record.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <numbers>
#include <type_traits>
#include <vector>

#include <immintrin.h>

#include "renderer/Source/CameraMain.h"
#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/LightSources.h"
#include "renderer/Source/Projection.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RayTracer/ReflectionRays.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"
#include "renderer/Source/RayTracer/ShadowRays.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/lights/AreaLight.h"
#include "renderer/Source/lights/CellProducts.h"
#include "renderer/Source/lights/LightDropoff.h"
#include "renderer/Source/lights/LightFunctions.h"
#include "renderer/Source/lights/SoftShadowPoint.h"
#include "renderer/Source/lights/SoftShadowSampling.h"
#include "renderer/Source/photons/LightEmission.h"
#include "renderer/services/errors/DebugText.h"
#include "renderer/services/math/Noise.h"

// The cell lanes take and give 32-byte vectors only inside always-inlined
// code and the AVX2 entry.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kGrazing = 0.0348;  // about 88 degrees: targets nearer the horizon are skipped
constexpr std::uint32_t kUnshadowedWanted = 0x1000;  // group flag: the shadow catcher reads the unshadowed light
constexpr std::uint32_t kDiffuseExponent = 0x20;
constexpr int kWordBackLight = 24, kWordHighlightExponent = 36, kWordDiffuseExponent = 38, kWordHighlight = 39;

std::uint32_t Step(std::uint32_t s) { return s * 1103515245u + 12345u; }
float Uniform(std::uint32_t* s) {
  *s = Step(*s);
  return float(*s) * 0x1p-32f;
}
float Signed(std::uint32_t* s) {
  *s = Step(*s);
  return float(std::int32_t(*s)) * 0x1p-31f;
}
// std::max({...})'s answer, inlined: the sampler takes it for every sample.
[[gnu::always_inline]] inline float Max3(const float c[3]) { return std::max(std::max(c[0], c[1]), c[2]); }
double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double Length(const double* a) { return std::sqrt(Dot(a, a)); }

// Whether a target along d from the point lies nearer the surface's horizon
// than kGrazing, or d is no direction, by the cosine rounded from d.N / |d|.
// Most targets clear it by far: (d.N)^2 against |d|^2 kGrazing^2, with a
// margin over the roundings of both (and d neither tiny nor huge), says so
// without the square root and the division the sample would wait on.
[[gnu::always_inline]] inline bool Grazes(const double d[3], const double N[3]) {
  constexpr double kGrazingSquaredAbove = kGrazing * kGrazing * (1 + 0x1p-40);
  const double q = Dot(d, d), c = Dot(d, N);
  if (c > 0 && q > 0x1p-900 && q < 0x1p900 && c * c > q * kGrazingSquaredAbove) return false;
  const double l = std::sqrt(q);
  return !(l > 0) || c / l < kGrazing;
}

bool GIActive(std::uint32_t thread) { return ThreadFlag(GIRayActive, thread); }

// A frame that takes a light's local points to eye space.
struct Frame : CellFrame {
  // Unrolled: the shadowed sample reads the target back from registers
  // for its grazing test rather than from the stack.
  void Map(double x, double y, double z, double out[3]) const {
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) out[k] = O[k] + x * X[k] + y * Y[k] + z * Z[k];
  }
};

Frame LightFrame(const LightRec* light) {
  Frame f;
  static_cast<CellFrame&>(f) = LightCellFrame(light);
  return f;
}

// Turns local +Z towards the point: -v, about the axis (v.y, -v.x, 0).
Frame FacingFrame(const LightRec* light, const double v[3]) {
  Frame f;
  const double s2 = v[0] * v[0] + v[1] * v[1];
  double R[3][3];
  if (s2 < 1e-10) {
    const double d = -v[2] >= 0 ? 1 : -1;
    const double I[3][3] = {{d, 0, 0}, {0, d, 0}, {0, 0, d}};
    std::memcpy(R, I, sizeof R);
  } else {
    const double s = std::sqrt(s2), c = -v[2];
    const double a[3] = {v[1] / s, -v[0] / s, 0};
    const double K[3][3] = {{0, -a[2], a[1]}, {a[2], 0, -a[0]}, {-a[1], a[0], 0}};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) R[i][j] = (i == j ? c : 0) + s * K[i][j] + (1 - c) * a[i] * a[j];
  }
  // Columns of R are the images of the local axes.
  for (int k = 0; k < 3; ++k) {
    f.X[k] = R[k][0], f.Y[k] = R[k][1], f.Z[k] = R[k][2];
    f.O[k] = light->position[k];
  }
  return f;
}

const float kQuality[4] = {0.0f, 0.5f, 0.75f, 1.0f};

}  // namespace

float SecondaryFactor(const CLightSoftShadowRec& r) {
  const ShaderVarsRec* v = r.mVars;
  if (r.mGIPoint) return 1;
  const float w = std::min({v->transmissionWeights[0], v->transmissionWeights[1], v->transmissionWeights[2]});
  const float t = std::min({v->transmission[0], v->transmission[1], v->transmission[2]});
  return std::clamp(w, 0.0f, 1.0f) * (1 - std::clamp(t, 0.0f, 1.0f));
}

void EnsurePositions(CLightSoftShadowRec* r) {
  if (r->mPositionCount != 0) return;
  DebugText("Missed area pixel");
  InitPosFacet(r);
}

void PlaceSample(CLightSoftShadowRec* r, std::uint32_t j, std::uint32_t* rand, const TPosFacet** ref) {
  r->mSeed = Step(r->mSeed);
  *rand = r->mSeed ^ 0xAAAAAAAAu;
  *ref = r->mPositionCount ? &r->mPositions[j % r->mPositionCount] : nullptr;
}

bool CastSampleShadow(CLightSoftShadowRec* r, LightRec* light, const TPosFacet* ref, const double P[3],
                      float colour[3]) {
  ShaderVarsRec* v = r->mVars;
  Facet* saved = v->facet;
  if (r->mGIPoint && ref && ref->facet) v->facet = ref->facet;
  const bool reached = AliasedShadowRay(v, light, PositionAt(*r, ref), P, colour);
  v->facet = saved;
  return reached;
}

namespace {

// Every sampler gives the samples it uses their own random state and
// position, as PlaceSample does one after another: the positions without
// a division per sample, and the states from the record's seed in turn.
void PlacePositions(CLightSoftShadowRec* r, TSample* samples, std::uint32_t count) {
  EnsurePositions(r);
  const std::uint32_t positions = r->mPositionCount;
  for (std::uint32_t j = 0, at = 0; j < count; ++j) {
    samples[j].mRef = positions ? &r->mPositions[at] : nullptr;
    if (positions && ++at == positions) at = 0;
  }
}

// The next sample's random state from the seed.
[[gnu::always_inline]] inline void SeedSample(std::uint32_t* seed, TSample* s) {
  *seed = Step(*seed);
  s->mRand = *seed ^ 0xAAAAAAAAu;
}

void PlaceSamples(CLightSoftShadowRec* r, TSample* samples, std::uint32_t count) {
  PlacePositions(r, samples, count);
  std::uint32_t seed = r->mSeed;
  for (std::uint32_t j = 0; j < count; ++j) SeedSample(&seed, &samples[j]);
  r->mSeed = seed;
}

const double* PositionOf(const CLightSoftShadowRec& r, const TSample& s) { return PositionAt(r, s.mRef); }

// Only a GI point casting from a facet of its own swaps the point's facet
// around the ray; every other sample calls the ray straight, without the
// call between and the facet saved and put back each sample.
[[gnu::always_inline]] inline bool CastShadow(CLightSoftShadowRec* r, LightRec* light, const TSample& s,
                                              const double P[3], float colour[3]) {
  if (r->mGIPoint && s.mRef && s.mRef->facet) return CastSampleShadow(r, light, s.mRef, P, colour);
  return AliasedShadowRay(r->mVars, light, PositionOf(*r, s), P, colour);
}

// The standard highlight of light arriving from L at the cosine c with the
// normal N, seen along the point's view vector.
void StandardHighlight(const ShaderVarsRec* v, const double N[3], const double L[3], double c, const float colour[3],
                       float out[3]) {
  out[0] = out[1] = out[2] = 0;
  if (!v->attributes) return;
  const float* w = v->attributes->word;
  double rv = 0;
  for (int k = 0; k < 3; ++k) rv += (2 * c * N[k] - L[k]) * v->view[k];
  if (rv <= 0) return;
  const double B = w[kWordHighlight] * std::pow(std::min(rv, 1.0), double(w[kWordHighlightExponent]));
  for (int k = 0; k < 3; ++k) out[k] = float(colour[k] * B);
}

// Clears the record's evaluator when the sampling call that armed it ends.
struct HighlightScope {
  CLightSoftShadowRec* record;
  ~HighlightScope() { record->mHighlight = nullptr; }
};

}  // namespace

void AddHighlight(CLightSoftShadowRec* r, SoftShadowAccum* sum, const double dir[3], double c, const float colour[3]) {
  if (!r->mHighlight || c < 0) return;
  float hl[3];
  r->mHighlight->Eval(dir, r->mNormal, c, colour, hl, r->mThread);
  SoftShadowAccum& a = *sum;
  a.count += 1;
  const float m = Max3(hl);
  for (int k = 0; k < 3; ++k) {
    a.colour[k] += hl[k];
    a.direction[k] += dir[k] * m;
  }
}

namespace {

// A point whose samples need nothing but their light in the diffuse sum: no
// texture per sample, no translucency, no unshadowed output, no back light
// and no highlight.  Its samples are compiled without the other branches
// and make no call but the ray's.
bool PlainPoint(const CLightSoftShadowRec& r) {
  return !r.mSampleTexture && !r.mTranslucent && !r.mIrradOut && !r.mBackLight && !r.mHighlight;
}

// AddColors, inlined into the sampler's loop: the colour stays in registers
// rather than make the round trip through memory every sample.
template <bool plain = false>
[[gnu::always_inline]] inline void AccumulateColors(CLightSoftShadowRec* r, SoftShadowAccum* diffuse,
                                                   SoftShadowAccum* second, const double dir[3], double c,
                                                   const float colour[3], const float Ct[3]) {
  if (c >= 0) {
    // Channel by channel, with the colour read once (see Finish1Sample).
    const float c0 = colour[0], c1 = colour[1], c2 = colour[2];
    const double a = std::abs(c);
    const float d0 = float(c0 * a), d1 = float(c1 * a), d2 = float(c2 * a);
    diffuse->count += 1;
    const float m = std::max(std::max(c0, c1), c2);
    diffuse->direction[0] += dir[0] * m;
    diffuse->direction[1] += dir[1] * m;
    diffuse->direction[2] += dir[2] * m;
    diffuse->colour[0] += d0;
    diffuse->colour[1] += d1;
    diffuse->colour[2] += d2;
  }
  if constexpr (plain) return;
  if (r->mTranslucent) AddC(second, dir, Ct);
  if (r->mBackLight) {
    const ShaderVarsRec* v = r->mVars;
    const float* w = v->attributes ? v->attributes->word : nullptr;
    const double b = (v->groupFlags & kDiffuseExponent) && w ? std::pow(std::abs(c), double(w[kWordDiffuseExponent])) : c;
    float B[3];
    for (int k = 0; k < 3; ++k) B[k] = float(colour[k] * (w ? w[kWordBackLight + k] : 1.0f) * std::abs(b));
    AddC(second, dir, B);
  }
}

}  // namespace

void AddColors(CLightSoftShadowRec* r, SoftShadowAccum* diffuse, SoftShadowAccum* second, const double dir[3],
               double c, const float colour[3], const float Ct[3]) {
  AccumulateColors(r, diffuse, second, dir, c, colour, Ct);
}

namespace {

// Whether every channel came back bit-equal and finite (NaN never is equal).
[[gnu::always_inline]] inline bool Unchanged(const float before[3], const float after[3]) {
  constexpr float kHuge = std::numeric_limits<float>::max();
  return after[0] == before[0] && after[1] == before[1] && after[2] == before[2] &&
         std::abs(before[0]) <= kHuge && std::abs(before[1]) <= kHuge && std::abs(before[2]) <= kHuge;
}

// The sample's transmissions from the colour its shadow ray took and the
// one it brought back.  Most rays come back with the colour they took:
// x / x is exactly 1 for any finite x, so only a changed (or infinite)
// colour divides, and only then can the sample count as blocked.
[[gnu::always_inline]] inline void TakeTransmissions(CLightSoftShadowRec* r, TSample* s, const float before[3],
                                                     const float after[3]) {
  if (Unchanged(before, after)) {
    s->mTrans[0] = s->mTrans[1] = s->mTrans[2] = 1.0f;
  } else {
    for (int k = 0; k < 3; ++k) s->mTrans[k] = before[k] > 1e-4f ? after[k] / before[k] : 1.0f;
    if (std::min({s->mTrans[0], s->mTrans[1], s->mTrans[2]}) < 0.9999f) ++r->mBlockedCount;
  }
}

// A sample's light of the colour that reached it, scaled by `weight`, into
// the sums (the diffuse one given), Ct the light through the surface.
template <bool plain>
[[gnu::optimize("no-tree-slp-vectorize"), gnu::always_inline]] inline void AddSampleLight(
    CLightSoftShadowRec* r, const TSample* s, const float colour[3], double weight, float Ct[3], bool highlight,
    SoftShadowAccum* diffuse) {
  // The weighted colours in registers, not written back over the caller's.
  const float weighted[3] = {float(colour[0] * weight), float(colour[1] * weight), float(colour[2] * weight)};
  // Only a translucent point's sums read the light through the surface.
  if (!plain && r->mTranslucent)
    for (int k = 0; k < 3; ++k) Ct[k] = float(Ct[k] * weight);
  AccumulateColors<plain>(r, diffuse, &r->mAccSecond, s->mDir, s->mCosRecv, weighted, Ct);
  if (!plain && highlight) AddHighlight(r, &r->mAccHighlight, s->mDir, s->mCosRecv, weighted);
}

// One shadow-tested (or transmission-reusing) sample towards the target.
// `weight` scales the colour; the direction and cosine are the sample's.
// Not vectorised, nor is the area sampler's caller it is inlined into (the
// other callers take it out of line, Finish1Sample): GCC 12's straight-line
// vectoriser takes the channels in pairs and, from registers, drops the
// rounding to float between the weight and the cosine (every bit must
// stay); from memory it stalls on reading a pair just written one channel
// at a time.  The diffuse sum is the record's, or where the caller keeps
// it meanwhile.
template <bool plain = false>
[[gnu::optimize("no-tree-slp-vectorize"), gnu::always_inline]] inline bool FinishSample(
    CLightSoftShadowRec* r, LightRec* light, TSample* s, bool shadows, const double P[3], float colour[3],
    double weight, bool highlight, SoftShadowAccum* diffuse) {
  if (!plain && r->mTranslucent) BegTransluc(r);
  if (!plain && r->mIrradOut) {
    float m = 0;
    for (int k = 0; k < 3; ++k) {
      r->mIrradOut[k] += float(colour[k] * weight);
      m = std::max(m, float(colour[k] * weight));
    }
    for (int k = 0; k < 3; ++k) r->mIrradDir[k] += s->mDir[k] * m;
  }
  const float before[3] = {colour[0], colour[1], colour[2]};
  if (!shadows) {
    for (int k = 0; k < 3; ++k) colour[k] *= s->mTrans[k];
  } else if (!CastShadow(r, light, *s, P, colour)) {
    if (r->mVars) r->mVars->thickness = nullptr;
    for (float& t : s->mTrans) t = 0;
    return false;
  }
  float Ct[3] = {0, 0, 0};
  if (!plain && r->mTranslucent) EndTransluc(r, colour, Ct, float(s->mCosRecv));
  if (shadows) {
    const float after[3] = {!plain && r->mTranslucent ? Ct[0] : colour[0], !plain && r->mTranslucent ? Ct[1] : colour[1],
                            !plain && r->mTranslucent ? Ct[2] : colour[2]};
    TakeTransmissions(r, s, before, after);
  }
  AddSampleLight<plain>(r, s, colour, weight, Ct, highlight, diffuse);
  return true;
}

[[gnu::optimize("no-tree-slp-vectorize")]] bool Finish1Sample(CLightSoftShadowRec* r, LightRec* light, TSample* s,
                                                              bool shadows, const double P[3], float colour[3],
                                                              double weight, bool highlight) {
  return FinishSample(r, light, s, shadows, P, colour, weight, highlight, &r->mAccDiffuse);
}

// Whether the cell's target P does not graze the surface seen from the
// cell's position (no sample then).
[[gnu::always_inline]] inline bool ClearTarget(const CLightSoftShadowRec* r, const TSample* s, const double P[3]) {
  if (r->mBothSides || r->mClearOfHorizon) return true;
  const double* p = PositionOf(*r, *s);
  const double d[3] = {P[0] - p[0], P[1] - p[1], P[2] - p[2]};
  return !Grazes(d, r->mNormal);
}

// The jittered target of a shadowed sample of the cell, from two steps of
// its random state; false when it grazes the surface (no sample then).
// The samplers find the targets of a batch of cells before the first of
// their rays: one after another they are independent, where each sample's
// own held its ray up until the random steps and the mapping were done.  A
// cell takes at most one shadowed sample a point, and nothing a sample
// does is read by another's target.
[[gnu::always_inline]] inline bool SampleTarget(const CLightSoftShadowRec* r, TSample* s, const Frame& frame,
                                                double P[3]) {
  const float u1 = Signed(&s->mRand), u2 = Signed(&s->mRand);
  frame.Map(s->mPos[0] + u1 * s->mHalf[0], s->mPos[1] + u2 * s->mHalf[1], s->mPos[2], P);
  return ClearTarget(r, s, P);
}

// The same target of one of the record's cells, *P where the point's
// targets were worked out (see AimLaneCells), with the random state
// SampleTarget leaves.
[[gnu::always_inline]] inline bool AimedTarget(const CLightSoftShadowRec* r, const TCellTargets& rows, TSample* s,
                                               const double** P) {
  const std::size_t i = std::size_t(s - r->mSamples.Data());
  *P = rows.Target(i);
  s->mRand = rows.Rand()[i];
  return ClearTarget(r, s, *P);
}

// Whether no target on the cells' box can graze the surface seen from any
// of the point's positions, so that the test of each would pass.  The
// positions lie within rho of the first, p0: the box's corners, seen from
// p0, lie above the horizon by 5% of its cosine with room for rho, and the
// box stays farther from every position than 10^-8 of the scene's scale.
// The cone above the horizon is convex, so the whole box lies inside with
// its corners.  A target is the box's point of its cell's float
// coordinates (the box is widened over their roundings) with the double
// roundings of its mapping, some 10^-15 of the scale; so near the box's
// distance that changes its cosine by far less than the margin, and its
// test's quick comparison passes (see Grazes).
bool ClearOfHorizon(const CLightSoftShadowRec& r, const Frame& f, const TCellLanes& lanes) {
  const double* N = r.mNormal;
  const double lN = Length(N);
  if (!(lN < 2)) return false;
  const double* p0 = r.mPositionCount ? r.mPositions[0].position : r.mPoint;
  double rho = 0;
  for (std::uint32_t i = 1; i < r.mPositionCount; ++i) {
    const double* p = r.mPositions[i].position;
    const double e[3] = {p[0] - p0[0], p[1] - p0[1], p[2] - p0[2]};
    rho = std::max(rho, Dot(e, e));
  }
  // Widened over the rounding of its square root.
  rho = std::sqrt(rho) * (1 + 1e-12);
  const double *low = lanes.BoxLow(), *high = lanes.BoxHigh();
  const double widen = 1e-6 * (std::abs(low[0]) + std::abs(high[0]) + std::abs(low[1]) + std::abs(high[1]));
  const double x[2] = {low[0] - widen, high[0] + widen}, y[2] = {low[1] - widen, high[1] + widen};
  const double z[2] = {low[2], high[2]};
  const int zs = z[0] == z[1] ? 1 : 2;
  const double axes = std::max({Length(f.X), Length(f.Y), Length(f.Z)});
  const double size = std::max(-x[0], x[1]) + std::max(-y[0], y[1]) + std::max(std::abs(z[0]), std::abs(z[1]));
  const double scale = Length(f.O) + size * axes + Length(p0) + rho;
  const double lZ = Length(f.Z);
  const double above = 1.05 * kGrazing;
  double nearest = std::numeric_limits<double>::infinity();
  int side = 0;
  for (int a = 0; a < 2; ++a)
    for (int b = 0; b < 2; ++b)
      for (int c = 0; c < zs; ++c) {
        double d[3];
        for (int k = 0; k < 3; ++k) d[k] = f.O[k] - p0[k] + x[a] * f.X[k] + y[b] * f.Y[k] + z[c] * f.Z[k];
        const double l = Length(d);
        if (!((l + rho) * (l + rho) < 0x1p800) || !(Dot(d, N) - above * l >= rho * (lN + above))) return false;
        const double plane = Dot(d, f.Z);
        const int s = plane > 0 ? 1 : (plane < 0 ? -1 : 0);
        if (s == 0 || (side != 0 && s != side)) return false;
        side = s;
        nearest = std::min(nearest, std::abs(plane) / lZ);
      }
  nearest -= rho;
  return nearest >= 1e-8 * scale && nearest * nearest > 0x1p-800;
}

// One sample of a cell towards its target P into the diffuse sum given;
// without shadows (the transmissions reused) P is not read and the ray
// falls away at compile time.
template <bool shadows, bool plain>
[[gnu::optimize("no-tree-slp-vectorize"), gnu::always_inline]] inline bool SampleCell(CLightSoftShadowRec* r,
                                                                                      LightRec* light, TSample* s,
                                                                                      const double P[3],
                                                                                      SoftShadowAccum* diffuse) {
  float colour[3] = {s->mColor[0], s->mColor[1], s->mColor[2]};
  if (!plain && r->mSampleTexture) {
    // The texture seen along the sample's direction.
    LightPixel& e = light->threadSlots[r->mVars->threadIndex];
    for (int k = 0; k < 3; ++k) e.direction[k] = float(s->mDir[k]);
    float t[4];
    CalcLightTexture(r->mVars, light, t);
    MixLightTexture(t, colour);
    if (Max3(colour) <= 0) return false;
  }
  return FinishSample<plain>(r, light, s, shadows, P, colour, s->mSolid, true, diffuse);
}

// A plain sample of cell i that its cell's own colour reached, of the
// cosine c: the products the weighing left in the rows, added as
// AccumulateColors adds its own.  Channel by channel: in a loop the
// caller's sums went through memory.
[[gnu::always_inline]] inline void AddCellProducts(SoftShadowAccum* sum, const TCellProducts& p, std::uint32_t i,
                                                   double c) {
  if (!(c >= 0)) return;
  sum->count += 1;
  sum->direction[0] += p.Direction(0)[i];
  sum->direction[1] += p.Direction(1)[i];
  sum->direction[2] += p.Direction(2)[i];
  sum->colour[0] += p.Light(0)[i];
  sum->colour[1] += p.Light(1)[i];
  sum->colour[2] += p.Light(2)[i];
}

// A plain sample of one of the cells that reuses its transmissions: from
// the rows, if given, when they are all 1 (x 1 leaves every colour as it
// was).
[[gnu::optimize("no-tree-slp-vectorize"), gnu::always_inline]] inline bool SampleReusing(
    CLightSoftShadowRec* r, LightRec* light, TSample* s, const TCellProducts* products, const TSample* cells,
    SoftShadowAccum* diffuse) {
  // 1 has one pattern of bits: two words compared, not three floats.
  static constexpr float kOnes[3] = {1, 1, 1};
  if (products && std::memcmp(s->mTrans, kOnes, sizeof kOnes) == 0) {
    AddCellProducts(diffuse, *products, std::uint32_t(s - cells), s->mCosRecv);
    return true;
  }
  return SampleCell<false, true>(r, light, s, nullptr, diffuse);
}

template <bool shadows, bool plain>
[[gnu::optimize("no-tree-slp-vectorize")]] bool ExecSample(CLightSoftShadowRec* r, LightRec* light, TSample* s,
                                                           const double P[3]) {
  return SampleCell<shadows, plain>(r, light, s, P, &r->mAccDiffuse);
}

bool Exec1Sample(CLightSoftShadowRec* r, LightRec* light, TSample* s, bool shadows, const double P[3]) {
  if (PlainPoint(*r)) return shadows ? ExecSample<true, true>(r, light, s, P) : ExecSample<false, true>(r, light, s, P);
  return shadows ? ExecSample<true, false>(r, light, s, P) : ExecSample<false, false>(r, light, s, P);
}

// A light without range or falloff: its cells' weights are their shares of
// the area.
bool PlainCells(const CLightSoftShadowRec& r, const LightRec* light) {
  const AreaOptions* o = r.mOptions;
  return !(light->flags & kLightRange) && !(o && (o->mFalloffU != 0 || o->mFalloffV != 0));
}

// The widest lanes the processor has, chosen once; the tests narrow them.
CellLaneWidth theCellLanes = WidestCellLanes();
// The weighing's lanes are at most four wide.
bool InFourLanes() { return theCellLanes >= CellLaneWidth::k4; }

// W lanes of doubles: 4 for AVX2, 2 for SSE2.
template <int W>
struct CellLanes;
template <>
struct CellLanes<4> {
  using Lanes = double __attribute__((vector_size(32)));
  using Bits = std::int64_t __attribute__((vector_size(32)));
};
template <>
struct CellLanes<2> {
  using Lanes = double __attribute__((vector_size(16)));
  using Bits = std::int64_t __attribute__((vector_size(16)));
};
// W lanes rounded to floats, the first W of four (the conversions' own
// instructions: GCC 12 takes __builtin_convertvector's widening of four
// through the stack), and back.
using Floats = float __attribute__((vector_size(16)));

// W lanes (or floats) from memory, and into it.
template <class Lanes, class T>
[[gnu::always_inline]] inline Lanes LoadLanes(const T* at) {
  Lanes v;
  std::memcpy(&v, at, sizeof v);
  return v;
}
template <class Lanes, class T>
[[gnu::always_inline]] inline void StoreLanes(T* at, Lanes v) {
  std::memcpy(at, &v, sizeof v);
}

// The lanes of value(0) .. value(W - 1).
template <int W, class Value>
[[gnu::always_inline]] inline typename CellLanes<W>::Lanes GatherLanes(Value value) {
  if constexpr (W == 4)
    return typename CellLanes<W>::Lanes{double(value(0)), double(value(1)), double(value(2)), double(value(3))};
  else
    return typename CellLanes<W>::Lanes{double(value(0)), double(value(1))};
}

[[gnu::target("avx2")]] inline CellLanes<4>::Lanes SqrtLanes(CellLanes<4>::Lanes q) { return _mm256_sqrt_pd(q); }
inline CellLanes<2>::Lanes SqrtLanes(CellLanes<2>::Lanes q) { return _mm_sqrt_pd(q); }
[[gnu::target("avx2")]] inline Floats NarrowLanes(CellLanes<4>::Lanes v) { return _mm256_cvtpd_ps(v); }
inline Floats NarrowLanes(CellLanes<2>::Lanes v) { return _mm_cvtpd_ps(v); }
template <int W>
typename CellLanes<W>::Lanes WidenLanes(Floats v);
template <>
[[gnu::target("avx2")]] inline CellLanes<4>::Lanes WidenLanes<4>(Floats v) {
  return _mm256_cvtps_pd(v);
}
template <>
inline CellLanes<2>::Lanes WidenLanes<2>(Floats v) {
  return _mm_cvtps_pd(v);
}

struct CellSums {
  double distance = 0, importance = 0, emission = 0;
};

// The products a plain sample of cells i .. i + W - 1 of their own colour
// adds to the diffuse sum (see AccumulateColors), of the weights w, the
// cosines c and the directions: each lane rounded as the sample rounds it.
template <int W>
[[gnu::always_inline]] inline void FillProducts(TCellProducts& p, std::uint32_t i, typename CellLanes<W>::Lanes w,
                                                typename CellLanes<W>::Lanes c,
                                                const typename CellLanes<W>::Lanes dir[3]) {
  using Lanes = typename CellLanes<W>::Lanes;
  using Bits = typename CellLanes<W>::Bits;
  const Floats weighted[3] = {NarrowLanes(LoadLanes<Lanes>(p.Colour(0) + i) * w),
                              NarrowLanes(LoadLanes<Lanes>(p.Colour(1) + i) * w),
                              NarrowLanes(LoadLanes<Lanes>(p.Colour(2) + i) * w)};
  // std::abs clears the sign bit (of -0 too).
  const Lanes a = Lanes(Bits(c) & ~Bits(-Lanes{}));
#pragma GCC unroll 3
  for (int k = 0; k < 3; ++k) {
    const Floats light = NarrowLanes(WidenLanes<W>(weighted[k]) * a);
    std::memcpy(p.Light(k) + i, &light, W * sizeof(float));
  }
  // std::max's choice: the first unless it is below the second.
  const Floats m01 = weighted[0] < weighted[1] ? weighted[1] : weighted[0];
  const Lanes m = WidenLanes<W>(m01 < weighted[2] ? weighted[2] : m01);
#pragma GCC unroll 3
  for (int k = 0; k < 3; ++k) StoreLanes(p.Direction(k) + i, dir[k] * m);
}

// Lanes h .. h + W - 1 of four floats, in doubles.
template <int W>
[[gnu::always_inline]] inline typename CellLanes<W>::Lanes WidenFrom(Floats x, int h) {
  return WidenLanes<W>(h == 0 ? x : Floats(_mm_movehl_ps(x, x)));
}

// The W cells' targets, coordinate by coordinate, into four doubles each.
[[gnu::target("avx2")]] inline void StoreTargets(const CellLanes<4>::Lanes P[3], double* out) {
  const __m256d a = _mm256_unpacklo_pd(P[0], P[1]), b = _mm256_unpackhi_pd(P[0], P[1]);
  const __m256d c = _mm256_unpacklo_pd(P[2], P[2]), d = _mm256_unpackhi_pd(P[2], P[2]);
  _mm256_storeu_pd(out, _mm256_permute2f128_pd(a, c, 0x20));
  _mm256_storeu_pd(out + 4, _mm256_permute2f128_pd(b, d, 0x20));
  _mm256_storeu_pd(out + 8, _mm256_permute2f128_pd(a, c, 0x31));
  _mm256_storeu_pd(out + 12, _mm256_permute2f128_pd(b, d, 0x31));
}
inline void StoreTargets(const CellLanes<2>::Lanes P[3], double* out) {
  _mm_storeu_pd(out, _mm_unpacklo_pd(P[0], P[1]));
  _mm_storeu_pd(out + 2, _mm_unpacklo_pd(P[2], P[2]));
  _mm_storeu_pd(out + 4, _mm_unpackhi_pd(P[0], P[1]));
  _mm_storeu_pd(out + 6, _mm_unpackhi_pd(P[2], P[2]));
}

// The rows a point's targets are worked out from and into, their
// addresses held apart from the records: stores into the rows then do not
// make every block read them again.
struct AimRows {
  const std::uint32_t *multiplier, *increment;
  const float *position[3], *half[2];
  double* target;
  std::uint32_t* rand;
};

inline AimRows AimRowsOf(const TCellLanes& lanes, TCellTargets& rows) {
  return AimRows{lanes.Multiplier(),
                 lanes.Increment(),
                 {rows.Position(0), rows.Position(1), rows.Position(2)},
                 {rows.Half(0), rows.Half(1)},
                 rows.Targets(),
                 rows.Rand()};
}

// Every one of the record's cells' targets of a plain point's shadowed
// samples, four cells at a time, into the rows: SampleTarget's two steps
// of the state the weighing gives each cell (from the point's seed before
// it), the jitter in floats and the mapping in doubles (W at a time), each
// lane rounded as the scalar operations in the same order round it (no
// fused multiply-adds: neither target enables them).  Past the last cell
// the lanes repeat it.
template <int W>
[[gnu::always_inline]] inline void AimLaneCells(const TCellLanes& lanes, TCellTargets& rows, std::uint32_t n,
                                                std::uint32_t seed, const Frame& f) {
  using Words = std::uint32_t __attribute__((vector_size(16)));
  using Ints = std::int32_t __attribute__((vector_size(16)));
  using Lanes = typename CellLanes<W>::Lanes;
  const AimRows a = AimRowsOf(lanes, rows);
  for (std::uint32_t i = 0; i < n; i += 4) {
    const Words rand = (LoadLanes<Words>(a.multiplier + i) * seed + LoadLanes<Words>(a.increment + i)) ^ 0xAAAAAAAAu;
    const Words s1 = rand * 1103515245u + 12345u, s2 = s1 * 1103515245u + 12345u;
    StoreLanes(a.rand + i, s2);
    const __m128 u1 = __builtin_convertvector(Ints(s1), __m128) * 0x1p-31f;
    const __m128 u2 = __builtin_convertvector(Ints(s2), __m128) * 0x1p-31f;
    const __m128 x = LoadLanes<__m128>(a.position[0] + i) + u1 * LoadLanes<__m128>(a.half[0] + i);
    const __m128 y = LoadLanes<__m128>(a.position[1] + i) + u2 * LoadLanes<__m128>(a.half[1] + i);
    const __m128 z = LoadLanes<__m128>(a.position[2] + i);
#pragma GCC unroll 2
    for (int h = 0; h < 4; h += W) {
      const Lanes X = WidenFrom<W>(x, h), Y = WidenFrom<W>(y, h), Z = WidenFrom<W>(z, h);
      Lanes P[3];
#pragma GCC unroll 3
      for (int k = 0; k < 3; ++k) P[k] = f.O[k] + X * f.X[k] + Y * f.Y[k] + Z * f.Z[k];
      StoreTargets(P, a.target + 4 * (i + h));
    }
  }
}

// AimLaneCells eight cells at a time, in AVX-512's lanes, to the same
// bits.  Its target enables fused multiply-adds: none is formed.
[[gnu::target("avx512f,avx512dq,avx512vl,avx2"), gnu::optimize("fp-contract=off"), gnu::noinline]] void
AimLaneCellsAvx512(const TCellLanes& lanes, TCellTargets& rows, std::uint32_t n, std::uint32_t seed, const Frame& f) {
  const AimRows a = AimRowsOf(lanes, rows);
  const __m256i A = _mm256_set1_epi32(1103515245), C = _mm256_set1_epi32(12345), S = _mm256_set1_epi32(int(seed));
  const __m256i mask = _mm256_set1_epi32(int(0xAAAAAAAAu));
  const __m256 scale = _mm256_set1_ps(0x1p-31f);
  // Two cells' targets to a vector: the x and y of four cells paired, then
  // each pair given its z.
  const __m512i pairsLow = _mm512_set_epi64(11, 3, 10, 2, 9, 1, 8, 0);
  const __m512i pairsHigh = _mm512_set_epi64(15, 7, 14, 6, 13, 5, 12, 4);
  const __m512i cells[4] = {_mm512_set_epi64(9, 9, 3, 2, 8, 8, 1, 0), _mm512_set_epi64(11, 11, 7, 6, 10, 10, 5, 4),
                            _mm512_set_epi64(13, 13, 3, 2, 12, 12, 1, 0), _mm512_set_epi64(15, 15, 7, 6, 14, 14, 5, 4)};
  for (std::uint32_t i = 0; i < n; i += 8) {
    auto words = [i](const std::uint32_t* row) __attribute__((always_inline)) {
      return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i));
    };
    auto floats = [i](const float* row) __attribute__((always_inline)) { return _mm256_loadu_ps(row + i); };
    const __m256i rand =
        _mm256_xor_si256(_mm256_add_epi32(_mm256_mullo_epi32(words(a.multiplier), S), words(a.increment)), mask);
    const __m256i s1 = _mm256_add_epi32(_mm256_mullo_epi32(rand, A), C);
    const __m256i s2 = _mm256_add_epi32(_mm256_mullo_epi32(s1, A), C);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(a.rand + i), s2);
    const __m256 u1 = _mm256_mul_ps(_mm256_cvtepi32_ps(s1), scale), u2 = _mm256_mul_ps(_mm256_cvtepi32_ps(s2), scale);
    const __m256 x = _mm256_add_ps(floats(a.position[0]), _mm256_mul_ps(u1, floats(a.half[0])));
    const __m256 y = _mm256_add_ps(floats(a.position[1]), _mm256_mul_ps(u2, floats(a.half[1])));
    // In doubles: every lane of the conversion's source is taken (the
    // header's plain form passes an undefined vector, which GCC warns of).
    auto widen = [zero = _mm512_setzero_pd()](__m256 v) __attribute__((always_inline)) {
      return _mm512_mask_cvtps_pd(zero, __mmask8(0xFF), v);
    };
    const __m512d X = widen(x), Y = widen(y), Z = widen(floats(a.position[2]));
    __m512d P[3];
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) {
      const __m512d withX = _mm512_add_pd(_mm512_set1_pd(f.O[k]), _mm512_mul_pd(X, _mm512_set1_pd(f.X[k])));
      const __m512d withY = _mm512_add_pd(withX, _mm512_mul_pd(Y, _mm512_set1_pd(f.Y[k])));
      P[k] = _mm512_add_pd(withY, _mm512_mul_pd(Z, _mm512_set1_pd(f.Z[k])));
    }
    const __m512d low = _mm512_permutex2var_pd(P[0], pairsLow, P[1]);
    const __m512d high = _mm512_permutex2var_pd(P[0], pairsHigh, P[1]);
    double* out = a.target + 4 * i;
    _mm512_storeu_pd(out, _mm512_permutex2var_pd(low, cells[0], P[2]));
    _mm512_storeu_pd(out + 8, _mm512_permutex2var_pd(low, cells[1], P[2]));
    _mm512_storeu_pd(out + 16, _mm512_permutex2var_pd(high, cells[2], P[2]));
    _mm512_storeu_pd(out + 24, _mm512_permutex2var_pd(high, cells[3], P[2]));
  }
}

[[gnu::target("avx2"), gnu::noinline]] void AimLaneCellsAvx2(const TCellLanes& lanes, TCellTargets& rows,
                                                              std::uint32_t n, std::uint32_t seed, const Frame& f) {
  AimLaneCells<4>(lanes, rows, n, seed, f);
}

[[gnu::noinline]] void AimLaneCellsSse2(const TCellLanes& lanes, TCellTargets& rows, std::uint32_t n,
                                        std::uint32_t seed, const Frame& f) {
  AimLaneCells<2>(lanes, rows, n, seed, f);
}

// Scales a weighed cell's importance by how it faces the point and by its
// brightest channel, and adds the cell to the sums.
[[gnu::always_inline]] inline void FaceCell(TSample& s, double bright, bool bothSides, CellSums& sums) {
  const double c = s.mCosRecv;
  const double facing = c > 0 ? c : (bothSides ? -c : 0);
  s.mWeight *= facing * bright;
  sums.distance += s.mSolid * s.mDist;
  sums.importance += s.mWeight;
  sums.emission += s.mSolid;
}

// The weights, directions and cosines of the cells of a light without range
// or falloff, W at a time: the square roots and divisions are most of
// weighing a cell, and each lane is rounded as the scalar operations in the
// same order round it, so every bit stays (no fused multiply-adds: neither
// target enables them).  With the frame's lanes of the cells (the record's
// own cells, lanes.Fits) their centres and shares are loaded, not worked
// out, and each cell is faced into the sums as it is weighed (and its
// products, given their rows, filled); without, the cells' own positions and
// halves are mapped (sub-cells, the average).
template <int W, bool fromLanes>
[[gnu::always_inline]] inline void WeighPlainCells(const CLightSoftShadowRec& r, TSample* s, std::uint32_t n,
                                                   const Frame& f, CellSums* sums, TCellProducts* products) {
  using Lanes = typename CellLanes<W>::Lanes;
  const double* N = r.mNormal;
  const double area = r.mArea;
  if (n == 0) return;
  const TCellLanes& lanes = r.mLanes;
  const bool bothSides = r.mBothSides;
  CellSums sum;
  if constexpr (fromLanes) sum = *sums;
  // Through the lanes each cell is given its random state and position
  // here, as PlaceSamples gives them, in the pass that weighs it.
  const std::uint32_t positions = r.mPositionCount, seed = r.mSeed;
  auto refOf = [&](std::uint32_t k) __attribute__((always_inline)) -> const TPosFacet* {
    return positions ? &r.mPositions[positions == 1 ? 0 : k % positions] : nullptr;
  };
  // A block's vectors to the cells, their lengths and the weights (no
  // arrays: a struct of vectors alone stays in registers).
  struct Front {
    Lanes x, y, z, d, w;
  };
  // Inlined, as every function that takes or gives the lanes must be (a
  // lambda does not take its caller's target).
  auto front = [&](std::uint32_t i) __attribute__((always_inline)) {
    // The last block repeats the last cell in its spare lanes.  The lanes
    // are built from registers: filled one element at a time they went
    // through the stack and every block stalled on reading them back.
    const TSample* cell[W];
    const double* p[W];
    for (int j = 0; j < W; ++j) {
      cell[j] = &s[std::min(i + j, n - 1)];
      if constexpr (fromLanes)
        p[j] = PositionAt(r, refOf(std::min(i + j, n - 1)));
      else
        p[j] = PositionOf(r, *cell[j]);
    }
    const Lanes P[3] = {GatherLanes<W>([&](std::size_t j) { return p[j][0]; }),
                        GatherLanes<W>([&](std::size_t j) { return p[j][1]; }),
                        GatherLanes<W>([&](std::size_t j) { return p[j][2]; })};
    Front b;
    if constexpr (fromLanes) {
      // The lanes end on a whole block, its spare lanes the last cell's.
      b.x = LoadLanes<Lanes>(lanes.Centre(0) + i) - P[0];
      b.y = LoadLanes<Lanes>(lanes.Centre(1) + i) - P[1];
      b.z = LoadLanes<Lanes>(lanes.Centre(2) + i) - P[2];
      b.w = LoadLanes<Lanes>(lanes.Share() + i);
    } else {
      const Lanes x = GatherLanes<W>([&](std::size_t j) { return cell[j]->mPos[0]; });
      const Lanes y = GatherLanes<W>([&](std::size_t j) { return cell[j]->mPos[1]; });
      const Lanes z = GatherLanes<W>([&](std::size_t j) { return cell[j]->mPos[2]; });
      const Lanes hx = GatherLanes<W>([&](std::size_t j) { return cell[j]->mHalf[0]; });
      const Lanes hy = GatherLanes<W>([&](std::size_t j) { return cell[j]->mHalf[1]; });
      b.x = f.O[0] + x * f.X[0] + y * f.Y[0] + z * f.Z[0] - P[0];
      b.y = f.O[1] + x * f.X[1] + y * f.Y[1] + z * f.Z[1] - P[1];
      b.z = f.O[2] + x * f.X[2] + y * f.Y[2] + z * f.Z[2] - P[2];
      b.w = area > 0 ? 4.0 * hx * hy / area : Lanes{};
    }
    const Lanes q = b.x * b.x + b.y * b.y + b.z * b.z;
    b.d = SqrtLanes(q);
    return b;
  };
  // Each block's square roots are started before the block ahead of it
  // divides by its own: in turn, every block waited on its square roots
  // with the scheduler full of the work behind them.
  Front b = front(0);
  for (std::uint32_t i = 0; i < n; i += W) {
    Front next{};
    if (i + W < n) next = front(i + W);
    const Lanes dir[3] = {b.x / b.d, b.y / b.d, b.z / b.d};
    const Lanes c = dir[0] * N[0] + dir[1] * N[1] + dir[2] * N[2];
    // A cell at no distance (weighed below as no direction and no weight)
    // has products of no use: no turn takes a cell of no weight.
    if (fromLanes && products) FillProducts<W>(*products, i, b.w, c, dir);
    // Faced (see FaceCell) in lanes, but for a cell at no distance.
    Lanes weight = b.w, distance{};
    if constexpr (fromLanes) {
      const Lanes facing = c > 0 ? c : (bothSides ? -c : Lanes{});
      weight = b.w * (facing * LoadLanes<Lanes>(lanes.Bright() + i));
      distance = b.w * b.d;
    }
    auto store = [&](std::uint32_t j) __attribute__((always_inline)) {
      TSample& t = s[i + j];
      t.mTrans[0] = t.mTrans[1] = t.mTrans[2] = 1;
      t.mDist = b.d[j];
      if constexpr (fromLanes) {
        t.mRand = (lanes.Multiplier()[i + j] * seed + lanes.Increment()[i + j]) ^ 0xAAAAAAAAu;
        t.mRef = refOf(i + j);
      }
      if (!(b.d[j] > 0)) {
        t.mWeight = t.mSolid = 0;
        for (int k = 0; k < 3; ++k) t.mDir[k] = 0;
        t.mCosRecv = Dot(t.mDir, N);
        if constexpr (fromLanes) FaceCell(t, lanes.Bright()[i + j], bothSides, sum);
        return;
      }
      for (int k = 0; k < 3; ++k) t.mDir[k] = dir[k][j];
      t.mSolid = b.w[j];
      t.mWeight = weight[j];
      t.mCosRecv = c[j];
      if constexpr (fromLanes) {
        sum.distance += distance[j];
        sum.importance += weight[j];
        sum.emission += b.w[j];
      }
    };
    if (i + W <= n) {
#pragma GCC unroll 4
      for (std::uint32_t j = 0; j < W; ++j) store(j);
    } else {
      for (std::uint32_t j = 0; i + j < n; ++j) store(j);
    }
    b = next;
  }
  if constexpr (fromLanes) *sums = sum;
}

[[gnu::target("avx2")]] void WeighPlainCellsAvx2(const CLightSoftShadowRec& r, TSample* s, std::uint32_t n,
                                                 const Frame& f) {
  WeighPlainCells<4, false>(r, s, n, f, nullptr, nullptr);
}

void WeighPlainCellsSse2(const CLightSoftShadowRec& r, TSample* s, std::uint32_t n, const Frame& f) {
  WeighPlainCells<2, false>(r, s, n, f, nullptr, nullptr);
}

// The record's own cells through its lanes, faced into the sums, their
// products into the rows given (if any).  Out of line, as FaceCells is: the
// sums stay in registers.
[[gnu::target("avx2"), gnu::noinline]] CellSums WeighLaneCellsAvx2(const CLightSoftShadowRec& r, TSample* s,
                                                                    std::uint32_t n, const Frame& f,
                                                                    TCellProducts* products) {
  CellSums sums;
  WeighPlainCells<4, true>(r, s, n, f, &sums, products);
  return sums;
}

[[gnu::noinline]] CellSums WeighLaneCellsSse2(const CLightSoftShadowRec& r, TSample* s, std::uint32_t n,
                                              const Frame& f, TCellProducts* products) {
  CellSums sums;
  WeighPlainCells<2, true>(r, s, n, f, &sums, products);
  return sums;
}

// The weights of one area-light cell seen from its position (and, for a
// light without range or falloff, its cosine).
void AreaWeight(CLightSoftShadowRec* r, LightRec* light, TSample* s, const Frame& f) {
  if (PlainCells(*r, light)) {
    WeighPlainCellsSse2(*r, s, 1, f);
    return;
  }
  s->mTrans[0] = s->mTrans[1] = s->mTrans[2] = 1;
  double C[3];
  f.Map(s->mPos[0], s->mPos[1], s->mPos[2], C);
  const double* p = PositionOf(*r, *s);
  double V[3] = {C[0] - p[0], C[1] - p[1], C[2] - p[2]};
  const double d = Length(V);
  s->mDist = d;
  const bool ranged = (light->flags & kLightRange) != 0;
  const double range = LightRange(light);
  if ((ranged && d >= range) || !(d > 0)) {
    s->mWeight = s->mSolid = 0;
    for (int k = 0; k < 3; ++k) s->mDir[k] = 0;
    return;
  }
  const AreaOptions* o = r->mOptions;
  const double* D = light->direction;
  const double cell = 4.0 * s->mHalf[0] * s->mHalf[1];
  if (ranged && light->dropoff) {
    if (d < 3 * std::max(s->mHalf[0], s->mHalf[1])) {
      const double omega = SolidAngleDir(*s, p, f.X, f.Y, f.Z, f.O, s->mDir);
      if (Dot(V, D) < 0)
        for (double& x : s->mDir) x = -x;
      const double k = std::max(std::abs(Dot(s->mDir, D)), 1e-6);
      s->mWeight = omega / kTwoPi;
      s->mDist = omega > 0 ? std::sqrt(cell * k / omega) : d;
      s->mSolid = o && o->mFalloffOn ? omega * Falloff(*o, f.X, f.Z, s->mDir) / (k * kTwoPi) : omega / kTwoPi;
    } else {
      for (int k = 0; k < 3; ++k) s->mDir[k] = V[k] / d;
      const double q = cell / (kTwoPi * d * d);
      s->mWeight = std::abs(Dot(s->mDir, D)) * q;
      s->mSolid = o && o->mFalloffOn ? q * Falloff(*o, f.X, f.Z, s->mDir) : s->mWeight;
    }
    return;
  }
  for (int k = 0; k < 3; ++k) s->mDir[k] = V[k] / d;
  double w = r->mArea > 0 ? cell / r->mArea : 0;
  if (o && (o->mFalloffU != 0 || o->mFalloffV != 0)) w *= Falloff(*o, f.X, f.Z, s->mDir);
  if (ranged) w *= 1 - d / range;
  s->mWeight = s->mSolid = w;
}

// Every cell's weights and its cosine at the point, four at a time where
// the processor has AVX2.
void WeighCells(CLightSoftShadowRec* r, LightRec* light, TSample* s, std::uint32_t n, const Frame& f) {
  if (PlainCells(*r, light)) {
    (InFourLanes() ? WeighPlainCellsAvx2 : WeighPlainCellsSse2)(*r, s, n, f);
    return;
  }
  for (std::uint32_t i = 0; i < n; ++i) {
    AreaWeight(r, light, &s[i], f);
    s[i].mCosRecv = Dot(s[i].mDir, r->mNormal);
  }
}

double DropoffAt(const LightRec* light, double distance) {
  return light->dropoff ? DropoffBlend(*light->dropoff, distance) : 1.0;
}

}  // namespace

CellLaneWidth WidestCellLanes() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl"))
    return CellLaneWidth::k8;
  return __builtin_cpu_supports("avx2") ? CellLaneWidth::k4 : CellLaneWidth::k2;
}

void UseCellLanes(CellLaneWidth width) { theCellLanes = std::min(width, WidestCellLanes()); }

void ClearSums(CLightSoftShadowRec* r) {
  r->mBlockedCount = 0;
  r->mAccDiffuse = r->mAccSecond = r->mAccHighlight = SoftShadowAccum{};
  if (r->mIrradOut) {
    r->mIrradOut[0] = r->mIrradOut[1] = r->mIrradOut[2] = 0;
    r->mIrradDir[0] = r->mIrradDir[1] = r->mIrradDir[2] = 0;
  }
}

bool CLightHighlight::Gives(const LightRec* light, const ShaderVarsRec* v) {
  if ((light->flags & kLightNoSpecular) || !v || !v->attributes) return false;
  return (v->groupFlags & 0x2) && v->attributes->word[kWordHighlight] > 1e-4f;
}

bool CLightHighlight::Init(LightRec* light, ShaderVarsRec* v) {
  if (!Gives(light, v)) return false;
  mLight = light;
  mVars = v;
  mMode = -1;
  mPixel = LightHighlightPixel{};
  return true;
}

void CLightHighlight::Eval(const double L[3], const double N[3], double c, const float colour[3], float out[3],
                           std::int32_t thread) {
  ShaderVarsRec* v = mVars;
  if (mMode == 0 || !v->group || !v->facet || !mLight->threadSlots) {
    StandardHighlight(v, N, L, c, colour, out);
    return;
  }
  // The shaders run for this light alone: its entry holds this sample's
  // light, and what they add to the point's highlight light is theirs.
  GroupAttributes* surface = v->attributes;
  const GroupAttributes keptSurface = *surface;
  float kept[3];
  std::copy(v->specular, v->specular + 3, kept);
  LightPixel& p = mLight->threadSlots[thread];
  const LightPixel keptPixel = p;
  // The sample's colour holds the light's intensity and its falloff, as a
  // light's evaluation does: the shaders see it unscaled.
  float light[3] = {colour[0], colour[1], colour[2]};
  LightCustomizeDirect(mLight, nullptr, &light[0], &light[1], &light[2]);
  p.attenuation = 1;
  for (int k = 0; k < 3; ++k) {
    p.colour[k] = light[k];
    p.direction[k] = float(L[k]);
  }
  p.cosine = float(c);
  p.lit = 1;
  v->specular[0] = v->specular[1] = v->specular[2] = 0;
  const std::int32_t ran = ShadeLightHighlight(v, &mPixel);
  if (mMode < 0) mMode = ran > 0 ? 1 : 0;
  if (ran > 0) {
    float standard[3] = {0, 0, 0};
    if (surface->word[kWordHighlight] > 0) StandardHighlight(v, N, L, c, colour, standard);
    for (int k = 0; k < 3; ++k) out[k] = v->specular[k] + standard[k];
  } else {
    StandardHighlight(v, N, L, c, colour, out);
  }
  *surface = keptSurface;
  std::copy(kept, kept + 3, v->specular);
  p = keptPixel;
}

CLightSaver::CLightSaver(LightRec* light, std::int32_t thread) : mIndex(thread) { Set(light); }
CLightSaver::~CLightSaver() { Set(nullptr); }
void CLightSaver::Set(LightRec* light) {
  if (!SingleLightActive) return;
  if (mIndex >= 0) {
    SingleLightActive[mIndex].light = light;
    return;
  }
  for (std::int32_t t = 0; t < std::max(1, RendererPreferences().threadCount); ++t) SingleLightActive[t].light = light;
}

namespace {

// The columns m and rows q of the sub-cells of a cell that gets k of the
// budget: m = floor(sqrt(k)), at least 1, and q = k / m, at least 1.  The
// few counts most cells get come from a table: the square root and the
// division after it held up every such cell before its first sub-cell.
// Below 2^52, sqrt(k) rounded down is k's integer square root.
struct SubGrid {
  std::int32_t columns, rows;
};
constexpr std::int32_t kTabledTurns = 64;
constexpr std::array<SubGrid, kTabledTurns> TabledGrids() {
  std::array<SubGrid, kTabledTurns> grids{};
  for (std::int32_t k = 0; k < kTabledTurns; ++k) {
    std::int32_t m = 0;
    while ((m + 1) * (m + 1) <= k) ++m;
    m = std::max(1, m);
    grids[std::size_t(k)] = SubGrid{m, std::max(1, k / m)};
  }
  return grids;
}
constexpr std::array<SubGrid, kTabledTurns> kTabledGrids = TabledGrids();
static_assert(kTabledGrids[2].columns == 1 && kTabledGrids[2].rows == 2 && kTabledGrids[9].columns == 3 &&
              kTabledGrids[9].rows == 3 && kTabledGrids[63].columns == 7 && kTabledGrids[63].rows == 9);

SubGrid SubCellGrid(std::int32_t k) {
  if (k >= 0 && k < kTabledTurns) return kTabledGrids[std::size_t(k)];
  const std::int32_t m = std::max(1, std::int32_t(std::sqrt(double(k))));
  return SubGrid{m, std::max(1, k / m)};
}

// The sub-samples of a cell that gets k of the budget, row by row.  They
// are weighed a batch at a time, in lanes as the cells are: a sample
// changes nothing that weighing reads.
void ExecMSample(CLightSoftShadowRec* r, LightRec* light, TSample* s, std::int32_t k, bool shadows, const Frame& f) {
  const auto [m, q] = SubCellGrid(k);
  constexpr std::int32_t kBatch = 8;
  // Each sub-cell starts as a copy of the cell: none is built beforehand.
  union Batch {
    Batch() {}
    TSample cells[kBatch];
  } batch;
  TSample* sub = batch.cells;
  for (std::int32_t first = 0; first < q * m; first += kBatch) {
    const std::int32_t count = std::min(kBatch, q * m - first);
    for (std::int32_t b = 0; b < count; ++b) {
      const std::int32_t i = (first + b) / m, j = (first + b) % m;
      TSample& t = *new (&sub[b]) TSample(*s);
      t.mPos[0] = s->mPos[0] - s->mHalf[0] + (2 * j + 1) * s->mHalf[0] / float(m);
      t.mPos[1] = s->mPos[1] - s->mHalf[1] + (2 * i + 1) * s->mHalf[1] / float(q);
      t.mHalf[0] = s->mHalf[0] / float(m);
      t.mHalf[1] = s->mHalf[1] / float(q);
    }
    WeighCells(r, light, sub, std::uint32_t(count), f);
    // The sub-cells that fire, with their random states and targets.
    bool fires[kBatch];
    double targets[kBatch][3];
    for (std::int32_t b = 0; b < count; ++b) {
      TSample& t = sub[b];
      t.mSolid *= r->mDropoffFactor;
      fires[b] = !(t.mCosRecv < 0 && !r->mBothSides);
      if (!fires[b]) continue;
      s->mRand = Step(s->mRand);
      t.mRand = s->mRand;
      if (shadows) fires[b] = SampleTarget(r, &t, f, targets[b]);
    }
    for (std::int32_t b = 0; b < count; ++b)
      if (fires[b]) Exec1Sample(r, light, &sub[b], shadows, targets[b]);
  }
}

}  // namespace

void CloseSums(CLightSoftShadowRec* r) {
  Close(&r->mAccDiffuse, r->mNormal);
  Close(&r->mAccSecond, r->mNormal);
  if (r->mHighlight && r->mAccHighlight.count) {
    double* d = r->mAccHighlight.direction;
    const double l = Length(d);
    if (l >= 1e-6)
      for (int k = 0; k < 3; ++k) d[k] /= l;
  }
}

namespace {

// A turn of the budget: a cell sampled k times (k >= 1), or (k = 0) the
// group of small cells pending when it fired, through its representative
// `cell`, `current` the cell that made it fire (none at the end).
struct Turn {
  TSample* cell;
  TSample* pending;
  TSample* current;
  std::int32_t k;
};
constexpr std::uint32_t kTurnsAtOnce = 32;

// The group of small samples fires through its representative: sample(s,
// first) samples s, with the walk's rays for the representative (first)
// and with its transmissions for the others.
template <class Sample>
[[gnu::always_inline]] inline void FireGroupWith(TSample* pending, TSample* representative, TSample* current,
                                                 Sample&& sample) {
  if (!sample(representative, true)) return;
  auto follow = [&](TSample* s) __attribute__((always_inline)) {
    if (s == representative) return;
    // Channel by channel: std::copy's call here sent the caller's sums
    // through memory.
    for (int k = 0; k < 3; ++k) s->mTrans[k] = representative->mTrans[k];
    sample(s, false);
  };
  if (current) follow(current);
  for (TSample* s = pending; s; s = s->mNext)
    if (s != current) follow(s);
}

// The turns of a plain point without shadow rays: its samples make no
// call, so the diffuse sum stays in registers between them rather than go
// through memory every sample (the same additions in the same order).
[[gnu::optimize("no-tree-slp-vectorize")]] void SampleTurnsUnshadowed(CLightSoftShadowRec* r, LightRec* light,
                                                                      const Turn* turns, std::uint32_t count,
                                                                      const Frame& f,
                                                                      const TCellProducts* products) {
  SoftShadowAccum sum = r->mAccDiffuse;
  const TSample* cells = r->mSamples.Data();
  auto sample = [&](TSample* s, bool) __attribute__((always_inline)) {
    return SampleReusing(r, light, s, products, cells, &sum);
  };
  for (std::uint32_t t = 0; t < count; ++t) {
    const Turn& turn = turns[t];
    if (turn.k == 0) {
      FireGroupWith(turn.pending, turn.cell, turn.current, sample);
    } else if (turn.k == 1) {
      sample(turn.cell, true);
    } else {
      r->mAccDiffuse = sum;
      ExecMSample(r, light, turn.cell, turn.k, false, f);
      sum = r->mAccDiffuse;
    }
  }
  r->mAccDiffuse = sum;
}

// The turns of a point with shadow rays that is not plain; the targets of
// the turns' shadowed cells come first (see SampleTarget).
void SampleTurnsShadowed(CLightSoftShadowRec* r, LightRec* light, const Turn* turns, std::uint32_t count,
                         const Frame& f) {
  double targets[kTurnsAtOnce][3];
  bool clear[kTurnsAtOnce];
  for (std::uint32_t t = 0; t < count; ++t)
    if (turns[t].k <= 1) clear[t] = SampleTarget(r, turns[t].cell, f, targets[t]);
  for (std::uint32_t t = 0; t < count; ++t) {
    const Turn& turn = turns[t];
    if (turn.k == 0)
      FireGroupWith(turn.pending, turn.cell, turn.current, [&](TSample* s, bool first) {
        return first ? clear[t] && ExecSample<true, false>(r, light, s, targets[t])
                     : ExecSample<false, false>(r, light, s, nullptr);
      });
    else if (turn.k == 1 && clear[t])
      ExecSample<true, false>(r, light, turn.cell, targets[t]);
    else if (turn.k > 1)
      ExecMSample(r, light, turn.cell, turn.k, true, f);
  }
}

// A plain point's shadowed turns in three passes: the targets, then the
// turns' rays one after another, then their samples in turn.  A plain
// point's ray reads nothing its samples write, and its samples make no
// call, so that the rays run back to back as if cast alone, and the
// samples keep the diffuse sum in registers (the same additions in the
// same order).  A cell sampled more than once casts its sub-cells' rays in
// its turn.  Given the rows of the cells' products, a sample its cell's
// own colour reached takes them from there; with `aimed`, the targets of
// the record's cells are read from its rows (see AimLaneCells) as their
// rays are cast, and the first pass falls away.
[[gnu::optimize("no-tree-slp-vectorize")]] void SampleTurnsShadowedPlain(CLightSoftShadowRec* r, LightRec* light,
                                                                         const Turn* turns, std::uint32_t count,
                                                                         const Frame& f,
                                                                         const TCellProducts* products,
                                                                         const TCellTargets* aimed) {
  double targets[kTurnsAtOnce][3];
  bool clear[kTurnsAtOnce], reached[kTurnsAtOnce];
  float colours[kTurnsAtOnce][3];
  // Aimed, the targets are in the rows already: each is taken as its ray
  // is cast, not in a pass of its own through an array of them.
  if (!aimed)
    for (std::uint32_t t = 0; t < count; ++t)
      if (turns[t].k <= 1) clear[t] = SampleTarget(r, turns[t].cell, f, targets[t]);
  for (std::uint32_t t = 0; t < count; ++t) {
    if (turns[t].k > 1) continue;
    TSample& s = *turns[t].cell;
    const double* target = targets[t];
    if (aimed) clear[t] = AimedTarget(r, *aimed, &s, &target);
    if (!clear[t]) continue;
    float* colour = colours[t];
    colour[0] = s.mColor[0], colour[1] = s.mColor[1], colour[2] = s.mColor[2];
    reached[t] = CastShadow(r, light, s, target, colour);
    if (!reached[t] && r->mVars) r->mVars->thickness = nullptr;
  }
  SoftShadowAccum sum = r->mAccDiffuse;
  const TSample* cells = r->mSamples.Data();
  // The shadowed sample of turn t, its ray cast (see FinishSample).
  auto cast = [&](TSample* s, std::uint32_t t) __attribute__((always_inline)) {
    if (!reached[t]) {
      s->mTrans[0] = s->mTrans[1] = s->mTrans[2] = 0;
      return false;
    }
    // Bit-equal, so unchanged (the rows are of finite colours): its
    // transmissions stay the 1s the weighing gave them.  Two words compared,
    // not three floats; a zero come back of the other sign takes the way
    // below, to the same sums.
    if (products && std::memcmp(colours[t], s->mColor, sizeof s->mColor) == 0) {
      AddCellProducts(&sum, *products, std::uint32_t(s - cells), s->mCosRecv);
      return true;
    }
    TakeTransmissions(r, s, s->mColor, colours[t]);
    float Ct[3] = {0, 0, 0};
    AddSampleLight<true>(r, s, colours[t], s->mSolid, Ct, true, &sum);
    return true;
  };
  for (std::uint32_t t = 0; t < count; ++t) {
    const Turn& turn = turns[t];
    if (turn.k == 0) {
      FireGroupWith(turn.pending, turn.cell, turn.current, [&](TSample* s, bool first) __attribute__((always_inline)) {
        return first ? clear[t] && cast(s, t) : SampleReusing(r, light, s, products, cells, &sum);
      });
    } else if (turn.k == 1) {
      if (clear[t]) cast(turn.cell, t);
    } else {
      r->mAccDiffuse = sum;
      ExecMSample(r, light, turn.cell, turn.k, true, f);
      sum = r->mAccDiffuse;
    }
  }
  r->mAccDiffuse = sum;
}

// Faces every weighed cell into the sums.  Out of line: inlined into the
// sampler, the sums lived in memory, one round trip a cell.  The cells'
// random states are placed here (nothing before reads them): the seed's
// steps, one after another, wait on each other as the sums do, and side by
// side with them take no time of their own.
[[gnu::noinline]] CellSums FaceCells(TSample* samples, std::uint32_t n, bool bothSides, std::uint32_t* seed) {
  CellSums sums;
  std::uint32_t state = *seed;
  for (std::uint32_t i = 0; i < n; ++i) {
    SeedSample(&state, &samples[i]);
    FaceCell(samples[i], Max3(samples[i].mColor), bothSides, sums);
  }
  *seed = state;
  return sums;
}

// The cells' shares of the budget B in turn: which cells are sampled, how
// often, and which small ones go together.  It plans a batch of turns in a
// loop that calls nothing, so that its running sums stay in registers (the
// samples' calls would send them through memory each cell); the turns are
// taken in the same order, and nothing a sample does is read here.
class BudgetWalk {
 public:
  BudgetWalk(CLightSoftShadowRec* r, TSample* samples, std::uint32_t n, double sumI, double sumE, double B,
             double threshold)
      : mRecord(r), mSamples(samples), mCount(n), mSumI(sumI), mSumE(sumE), mBudget(B), mThreshold(threshold) {}

  // Up to kTurnsAtOnce turns into `turns`; 0 when the walk is over.  Out
  // of line: inlined, its sums were merged with the members that keep them
  // across the samples' calls, and went through memory again.
  [[gnu::noinline]] std::uint32_t Plan(Turn* turns) {
    static const bool sse41 = __builtin_cpu_supports("sse4.1");
    return sse41 ? PlanRounding(turns) : PlanTurns<false>(turns);
  }

 private:
  // The carry's fraction by rounding (SSE4.1), off the conversions to an
  // integer and back that each cell of a turn or more waited on.
  [[gnu::target("sse4.1")]] std::uint32_t PlanRounding(Turn* turns) { return PlanTurns<true>(turns); }

  template <bool rounding>
  [[gnu::always_inline]] std::uint32_t PlanTurns(Turn* turns) {
    CLightSoftShadowRec* r = mRecord;
    const double sumI = mSumI, sumE = mSumE, B = mBudget, threshold = mThreshold, least = 0.05 * B / mCount;
    const double dropoff = r->mDropoffFactor;
    const bool bothSides = r->mBothSides;
    double e = mE, carry = mCarry;
    float best = mBest;
    TSample* pending = mPending;
    TSample* representative = mRepresentative;
    std::uint32_t i = mNext, count = 0;
    for (; i < mCount && count < kTurnsAtOnce; ++i) {
      TSample* s = &mSamples[i];
      const double g = s->mWeight / sumI * B;
      const bool away = s->mCosRecv < 0 && !bothSides;
      // The share by emission matters only to a cell whose share by
      // importance is below the least (or NaN: the greater of the two
      // is then never below it) or that faces away: most cells are spared
      // its division, which the walk's divisions queued behind.
      double h = 0;
      if (g < least || away) {
        h = s->mSolid / sumE * B;
        if (std::max(g, h) < least) continue;
        if (away && h < 2) continue;
      }
      s->mSolid *= dropoff;
      if (g < 1 && !away) {
        e += g;
        if (e < 1 && e > threshold) e = 1;
        if (e >= 1) {
          turns[count++] = Turn{representative ? representative : s, pending, s, 0};
          e -= 1;
          pending = representative = nullptr;
          best = 0;
        } else {
          s->mNext = pending;
          pending = s;
          const float u = Uniform(&r->mSeed);
          if (!representative || u > best) {
            representative = s;
            best = u;
          }
        }
        continue;
      }
      std::int32_t k;
      if (away) {
        k = std::int32_t(h);
      } else {
        const double x = carry + g;
        k = std::int32_t(x);
        // x is at least 1 here; below 2^31 its integer part is k exactly.
        carry = rounding && x < 0x1p31 ? x - std::trunc(x) : x - k;
      }
      if (k >= 1) turns[count++] = Turn{s, nullptr, nullptr, k};
    }
    // The group still pending at the end fires last.
    if (i == mCount && representative && count < kTurnsAtOnce) {
      turns[count++] = Turn{representative, pending, nullptr, 0};
      pending = representative = nullptr;
    }
    mE = e, mCarry = carry, mBest = best;
    mPending = pending, mRepresentative = representative;
    mNext = i;
    return count;
  }

  CLightSoftShadowRec* mRecord;
  TSample* mSamples;
  std::uint32_t mCount;
  double mSumI, mSumE, mBudget, mThreshold;
  double mE = 0, mCarry = 0;
  float mBest = 0;
  TSample* mPending = nullptr;
  TSample* mRepresentative = nullptr;
  std::uint32_t mNext = 0;
};

bool SampleArea(CLightSoftShadowRec* r, LightRec* light, bool shadows) {
  if (light->secondFlags & kAreaObjectLight) return false;
  const AreaOptions* o = r->mOptions;
  ShaderVarsRec* v = r->mVars;
  const bool secondary = v->parent != nullptr;
  const std::uint32_t n = r->mSamples.Count();
  if (!o || n == 0 || (secondary && o->mNumSecondary == 0)) return false;
  ClearSums(r);
  CLightSaver saver(light, r->mThread);
  // Made only for a surface it gives a highlight: its pixel is some 300
  // bytes cleared (std::optional clears them too).
  union Highlight {
    Highlight() {}
    CLightHighlight evaluator;
  } highlight;
  static_assert(std::is_trivially_destructible_v<CLightHighlight>);
  const HighlightScope scope{r};
  r->mHighlight = nullptr;
  if (CLightHighlight::Gives(light, v) && (new (&highlight.evaluator) CLightHighlight())->Init(light, v))
    r->mHighlight = &highlight.evaluator;
  r->mSampleTexture = light->maps && (light->secondFlags & kAreaMapInGI);
  TSample* samples = r->mSamples.Data();
  const Frame f = LightFrame(light);
  const bool lanes = PlainCells(*r, light) && r->mLanes.Fits(samples, n, f, r->mArea);
  const bool plain = PlainPoint(*r);
  TCellProducts* products = nullptr;
  // A plain point's shadowed targets are worked out for every cell at once.
  const bool aim = lanes && shadows && plain && r->mTargets.Fits(samples, n);
  CellSums sums;
  r->mClearOfHorizon = 0;
  if (lanes) {
    EnsurePositions(r);
    r->mClearOfHorizon = shadows && !r->mBothSides && ClearOfHorizon(*r, f, r->mLanes);
    // The products hold for a light without dropoff: its factor is then 1,
    // which leaves the weights as they were.
    if (plain && !light->dropoff && r->mProducts.Fits(samples, n)) products = &r->mProducts;
    sums = (InFourLanes() ? WeighLaneCellsAvx2 : WeighLaneCellsSse2)(*r, samples, n, f, products);
    if (aim)
      (theCellLanes == CellLaneWidth::k8 ? AimLaneCellsAvx512 : InFourLanes() ? AimLaneCellsAvx2 : AimLaneCellsSse2)(
          r->mLanes, r->mTargets, n, r->mSeed, f);
    r->mSeed = r->mLanes.Multiplier()[n - 1] * r->mSeed + r->mLanes.Increment()[n - 1];
  } else {
    PlacePositions(r, samples, n);
    WeighCells(r, light, samples, n, f);
    sums = FaceCells(samples, n, r->mBothSides, &r->mSeed);
  }
  const double sumD = sums.distance, sumI = sums.importance, sumE = sums.emission;
  if (sumI < 1e-9 || !(sumE > 0)) return false;
  r->mDropoffFactor = light->dropoff ? DropoffAt(light, sumD / sumE) : 1.0;
  double B = n;
  if (secondary) B = double(o->mNumSecondary) / double(std::max(o->mNumSamples, 1)) * n * SecondaryFactor(*r);
  if (r->mOptimize > 0 && o->mTotalWeight > 0 && sumI / o->mTotalWeight < 1) B *= std::sqrt(sumI / o->mTotalWeight);
  B = std::max(B, secondary ? 3.0 : double(std::max(o->mFirstPassMin, 1.0f)));
  BudgetWalk walk{r, samples, n, sumI, sumE, B, o->mOptThreshold};
  Turn turns[kTurnsAtOnce];
  while (const std::uint32_t count = walk.Plan(turns)) {
    if (shadows && plain) {
      SampleTurnsShadowedPlain(r, light, turns, count, f, products, aim ? &r->mTargets : nullptr);
      continue;
    }
    if (shadows) {
      SampleTurnsShadowed(r, light, turns, count, f);
      continue;
    }
    if (plain) {
      SampleTurnsUnshadowed(r, light, turns, count, f, products);
      continue;
    }
    for (std::uint32_t t = 0; t < count; ++t) {
      const Turn& turn = turns[t];
      if (turn.k == 0)
        FireGroupWith(turn.pending, turn.cell, turn.current,
                      [&](TSample* s, bool) { return ExecSample<false, false>(r, light, s, nullptr); });
      else if (turn.k == 1)
        ExecSample<false, false>(r, light, turn.cell, nullptr);
      else
        ExecMSample(r, light, turn.cell, turn.k, false, f);
    }
  }
  if (r->mAccDiffuse.count == 0 && r->mAccSecond.count == 0) return false;
  if (r->mMap) {
    // Cells of a map-driven light carry the map's own colours.
    auto scale = [&](float c[3]) {
      ScaleMapColor(*r, c);
      for (int k = 0; k < 3; ++k) c[k] *= light->intensity;
    };
    for (SoftShadowAccum* a : {&r->mAccDiffuse, &r->mAccSecond, &r->mAccHighlight})
      if (a->count) scale(a->colour);
    if (r->mIrradOut) scale(r->mIrradOut);
  }
  CloseSums(r);
  return true;
}

// One disc or cone sample with the weight and direction already set.
bool ExecRadialSample(CLightSoftShadowRec* r, LightRec* light, TSample* s, bool shadows, const Frame& f,
                      const double* target) {
  double P[3];
  if (target) {
    std::copy(target, target + 3, P);
  } else if (shadows) {
    const float u1 = Signed(&s->mRand), u2 = Signed(&s->mRand);
    f.Map(s->mPos[0] + u1 * s->mHalf[0], s->mPos[1] + u2 * s->mHalf[1], 0, P);
  }
  if (shadows && !r->mBothSides) {
    const double* p = PositionOf(*r, *s);
    const double d[3] = {P[0] - p[0], P[1] - p[1], P[2] - p[2]};
    if (Grazes(d, r->mNormal)) return false;
  }
  float colour[3] = {s->mColor[0], s->mColor[1], s->mColor[2]};
  if (!shadows) s->mTrans[0] = s->mTrans[1] = s->mTrans[2] = 1;
  return Finish1Sample(r, light, s, shadows, P, colour, s->mSolid, false);
}

// Whether to go on past the first pass, and with shadow rays.
bool FirstPassTest(CLightSoftShadowRec* r, std::int32_t i, bool* shadows) {
  if (i != r->mSamples.mFirstPass) return true;
  const std::int32_t t = r->mAccDiffuse.count + r->mAccSecond.count;
  if (t == 0 && !r->mIrradOut) return false;
  if (t == i && r->mBlockedCount == 0) *shadows = false;
  return true;
}

// A GI point of a GI light with a texture takes the texture once for all its
// samples; false when it lets no light through.
bool SumTexture(CLightSoftShadowRec* r, LightRec* light, float t[4], bool* use) {
  *use = light->maps && (light->secondFlags & kAreaGILight) && r->mGIPoint;
  if (!*use) return true;
  CalcLightTexture(r->mVars, light, t);
  return !(t[0] >= 1 && Max3(t + 1) <= 0);
}

void ApplySumTexture(CLightSoftShadowRec* r, const float t[4]) {
  for (SoftShadowAccum* a : {&r->mAccDiffuse, &r->mAccSecond})
    if (a->count) MixLightTexture(t, a->colour);
}

bool SampleParallel(CLightSoftShadowRec* r, LightRec* light) {
  r->mHighlight = nullptr;
  r->mSampleTexture = false;
  ClearSums(r);
  float texture[4];
  bool textured;
  if (!SumTexture(r, light, texture, &textured)) return false;
  const std::int32_t side = std::max(light->softSamples, 1);
  std::int32_t n = side * side;
  if (r->mVars->parent)
    n = std::int32_t(std::min(double(n), std::max(3.0, n * double(kQuality[std::clamp(r->mQuality, 0, 3)]) *
                                                         SecondaryFactor(*r))) + 0.5);
  n = std::max(n, 1);
  const double w = 1.0 / n;
  const double phi0 = Uniform(&r->mSeed) * kTwoPi;
  const Frame f = LightFrame(light);
  const double diameter = std::max(theRayFrame.sceneDiameter, 1.0);
  bool shadows = true;
  float lastTrans[3] = {1, 1, 1};
  if (r->mPositionCount == 0) {
    DebugText("Missed area pixel");
    InitPosFacet(r);
  }
  for (std::int32_t i = 0; i < n; ++i) {
    if (!FirstPassTest(r, i, &shadows)) return false;
    TSample s{};
    s.mRef = r->mPositionCount ? &r->mPositions[std::uint32_t(i) % r->mPositionCount] : nullptr;
    r->mSeed = Step(r->mSeed);
    s.mRand = r->mSeed ^ 0xAAAAAAAAu;
    const double ct = r->mConeCos + (1 - r->mConeCos) * RadicalInverse(std::uint32_t(i));
    const double st = std::sqrt(std::max(0.0, 1 - ct * ct));
    const double phi = (i + 0.5) / n * kTwoPi + phi0;
    for (int k = 0; k < 3; ++k)
      s.mDir[k] = st * std::cos(phi) * f.X[k] + st * std::sin(phi) * f.Y[k] - ct * f.Z[k];
    const double l = Length(s.mDir);
    if (l > 0)
      for (double& d : s.mDir) d /= l;
    s.mCosRecv = Dot(s.mDir, r->mNormal);
    if (!r->mBothSides && s.mCosRecv <= 0) continue;
    const double* p = PositionOf(*r, s);
    double target[3];
    for (int k = 0; k < 3; ++k) target[k] = p[k] + s.mDir[k] * diameter;
    std::copy(light->colour, light->colour + 3, s.mColor);
    s.mSolid = w;
    if (!shadows) std::copy(lastTrans, lastTrans + 3, s.mTrans);
    if (shadows) {
      if (!r->mBothSides && s.mCosRecv < kGrazing) continue;
      ExecRadialSample(r, light, &s, true, f, target);
      std::copy(s.mTrans, s.mTrans + 3, lastTrans);
    } else {
      float colour[3] = {s.mColor[0], s.mColor[1], s.mColor[2]};
      Finish1Sample(r, light, &s, false, target, colour, w, false);
    }
  }
  if (r->mAccDiffuse.count == 0 && r->mAccSecond.count == 0) return false;
  CloseSums(r);
  if (textured) ApplySumTexture(r, texture);
  return true;
}

bool SampleRadial(CLightSoftShadowRec* r, LightRec* light) {
  if (light->flags & kLightParallel) return SampleParallel(r, light);
  r->mHighlight = nullptr;
  r->mSampleTexture = false;
  ClearSums(r);
  float texture[4];
  bool textured;
  if (!SumTexture(r, light, texture, &textured)) return false;
  double v[3] = {r->mPoint[0] - light->position[0], r->mPoint[1] - light->position[1],
                 r->mPoint[2] - light->position[2]};
  const double lv = Length(v);
  if (!(lv > 0)) return false;
  for (double& x : v) x /= lv;
  const Frame f = FacingFrame(light, v);
  const std::uint32_t n = r->mSamples.Count();
  if (n == 0) return false;
  std::uint32_t used = n;
  double scale = 1;
  if (r->mVars->parent) {
    const double H = std::min(double(n), std::max(3.0, n * double(kQuality[std::clamp(r->mQuality, 0, 3)]) *
                                                           SecondaryFactor(*r)));
    if (H < n) {
      used = std::uint32_t(std::ceil(H));
      scale = n / H;
    }
  }
  TSample* samples = r->mSamples.Data();
  PlaceSamples(r, samples, used);
  const bool ranged = (light->flags & kLightRange) != 0;
  const double range = LightRange(light);
  bool shadows = true;
  for (std::uint32_t i = 0; i < used; ++i) {
    if (!FirstPassTest(r, std::int32_t(i), &shadows)) return false;
    TSample* s = &samples[i];
    s->mTrans[0] = s->mTrans[1] = s->mTrans[2] = 1;
    double C[3];
    f.Map(s->mPos[0], s->mPos[1], 0, C);
    const double* p = PositionOf(*r, *s);
    double V[3] = {C[0] - p[0], C[1] - p[1], C[2] - p[2]};
    const double d = Length(V);
    if ((ranged && d >= range) || !(d > 0)) continue;
    for (int k = 0; k < 3; ++k) s->mDir[k] = V[k] / d;
    const double cell = 4.0 * s->mHalf[0] * s->mHalf[1];
    double w;
    if (!ranged || !light->dropoff) {
      // The disc's cells are of one size: each is its share of the cells
      // the disc kept, whose area is only near the disc's own (4 / pi of it
      // for one cell), so that the light does not change with their count.
      w = r->mArea > 0 && cell > 0 ? 1.0 / n : 0;
      if (ranged) w *= 1 - d / range;
    } else if (d < 3 * std::max(s->mHalf[0], s->mHalf[1])) {
      double dir[3];
      const double omega = std::abs(SolidAngleDir(*s, p, f.X, f.Y, f.Z, f.O, dir));
      const double dist = omega > 0 ? std::sqrt(cell * std::max(std::abs(Dot(s->mDir, v)), 1e-6) / omega) : d;
      w = omega * DropoffAt(light, dist) / kTwoPi;
    } else {
      w = DropoffAt(light, d) * cell / (kTwoPi * d * d) * std::abs(Dot(s->mDir, v));
    }
    s->mDist = d;
    s->mSolid = s->mWeight = w * scale;
    s->mCosRecv = Dot(s->mDir, r->mNormal);
    if (s->mCosRecv <= 0 && !r->mBothSides) continue;
    ExecRadialSample(r, light, s, shadows, f, nullptr);
  }
  Close(&r->mAccDiffuse, r->mNormal);
  Close(&r->mAccSecond, r->mNormal);
  if (r->mAccDiffuse.count == 0 && r->mAccSecond.count == 0) return false;
  if (textured) ApplySumTexture(r, texture);
  if (r->mGIPoint && (light->flags & kLightSpot) && r->mSpotFactor != 1)
    for (SoftShadowAccum* a : {&r->mAccDiffuse, &r->mAccSecond})
      for (float& c : a->colour) c *= r->mSpotFactor;
  return true;
}

void Normalise(double d[3], double least) {
  const double l = Length(d);
  if (l >= least)
    for (int k = 0; k < 3; ++k) d[k] /= l;
}

bool FrontArea(const CLightSoftShadowRec& r, const LightRec* light, std::uint32_t thread) {
  const AreaOptions* o = r.mOptions;
  const bool twoSided = o && o->mTwoSided;
  if (r.mBothSides && twoSided) return true;
  const double R[3] = {light->position[0] - r.mPoint[0], light->position[1] - r.mPoint[1],
                       light->position[2] - r.mPoint[2]};
  const double* D = light->direction;
  if (!twoSided && Dot(D, R) <= 0) return false;
  if (r.mBothSides || twoSided) return true;
  if (Dot(r.mNormal, R) > 0) return true;
  if (GIActive(thread)) return false;
  const double* N = r.mNormal;
  const double RN[3] = {R[1] * N[2] - R[2] * N[1], R[2] * N[0] - R[0] * N[2], R[0] * N[1] - R[1] * N[0]};
  double E[3] = {RN[1] * D[2] - RN[2] * D[1], RN[2] * D[0] - RN[0] * D[2], RN[0] * D[1] - RN[1] * D[0]};
  const double l = Length(E);
  if (l < 1e-6) return true;
  for (double& x : E) x /= l;
  if (Dot(E, N) < 0)
    for (double& x : E) x = -x;
  const double h = o ? o->mHalfDiagonal : 0;
  const double T[3] = {R[0] + h * E[0], R[1] + h * E[1], R[2] + h * E[2]};
  return Dot(N, T) > 0;
}

}  // namespace

bool CheckFront(CLightSoftShadowRec* r, LightRec* light, std::uint32_t thread) {
  // The facets of an object light face every way; the sampler sorts them out.
  if (light->secondFlags & kAreaObjectLight) return r->mFacets.Count() != 0;
  if (light->secondFlags & kAreaRectangle) return FrontArea(*r, light, thread);
  if (light->flags & kLightParallel) return r->mBothSides || Dot(light->direction, r->mNormal) > r->mConeSinNeg;
  const bool spot = (light->flags & kLightSpot) != 0;
  if (!spot && r->mBothSides) return true;
  double L[3] = {light->position[0] - r->mPoint[0], light->position[1] - r->mPoint[1],
                 light->position[2] - r->mPoint[2]};
  const double d = Length(L);
  if (!(d > 0)) return false;
  for (double& x : L) x /= d;
  if (spot) {
    const float dir[3] = {float(L[0]), float(L[1]), float(L[2])};
    r->mSpotFactor = GetSpotDropoff(light, dir);
    if (r->mSpotFactor <= 0) return false;
    if (r->mBothSides) return true;
  }
  const double c = Dot(r->mNormal, L);
  if (c > 0) return true;
  if (GIActive(thread)) return false;
  return std::acos(std::clamp(c, -1.0, 1.0)) - std::atan2(double(light->softSize), d) < 1.53588974175501;
}

namespace {

// The light's entry of the point's thread from the last sums.
bool WriteEntry(CLightSoftShadowRec* r, LightRec* light, bool lit) {
  LightPixel& e = light->threadSlots[r->mVars->threadIndex];
  const bool irrad = r->mIrradOut && Length(r->mIrradDir) >= 1e-6;
  if (irrad) Normalise(r->mIrradDir, 1e-6);
  if (lit) {
    double c;
    const double* dir;
    if (irrad) {
      dir = r->mIrradDir;
      c = Dot(r->mNormal, dir);
    } else {
      dir = r->mAccDiffuse.direction;
      c = r->mAccDiffuse.cosine;
    }
    // At a grazing point the mean direction lies on or below the surface: no light.
    if (c > 0) {
      for (int k = 0; k < 3; ++k) {
        e.direction[k] = float(dir[k]);
        e.colour[k] = float(r->mAccDiffuse.colour[k] / c);
      }
      e.cosine = float(c);
      return true;
    }
  }
  for (int k = 0; k < 3; ++k) {
    e.colour[k] = 0;
    e.direction[k] = irrad ? float(r->mIrradDir[k]) : 0.0f;
  }
  e.cosine = irrad ? float(Dot(r->mNormal, r->mIrradDir)) : 0.0f;
  return false;
}

void ApplyCustomCurve(LightRec* light, float c[3]) { LightCustomizeDirect(light, &light->intensity, &c[0], &c[1], &c[2]); }

// The per-thread records of points the shading pass never visited.
struct alignas(kCacheLine) LightVars {
  ShaderVarsRec vars;
  GroupAttributes attributes;
};
std::vector<LightVars>& LightVarsTable() {
  static std::vector<LightVars> table;
  return table;
}

}  // namespace

// Binding.

void InitPoint(CLightSoftShadowRec* r, ShaderVarsRec* v, LightRec* light) {
  r->mVars = v;
  r->mGIPoint = 0;
  const std::uint32_t gf = v->groupFlags;
  r->mBackLight = (gf & kLitBothSides) != 0;
  r->mTranslucent = (gf & kTranslucentSurface) && light && (light->internalFlags & kLightTranslucentShadows);
  r->mBothSides = r->mBackLight || r->mTranslucent;
  for (int k = 0; k < 3; ++k) {
    r->mNormal[k] = v->normal[k];
    r->mPoint[k] = v->position[k];
  }
  const bool gi = GIActive(v->threadIndex);
  if (!gi) {
    const bool wanted = gRenderScene.LayersOutput || (gf & kUnshadowedWanted);
    r->mIrradOut = wanted && light && light->threadSlots ? light->threadSlots[r->mThread].unshadowedColour : nullptr;
  }
  r->mSeed = XYZ2Seed(v->position[0], v->position[1], v->position[2]);
  if (gi && light && (light->secondFlags & kAreaRectangle) && r->mPosList.Capacity() > 0 && r->mOptions) {
    TPosFacet* own = r->mPosList.Data();
    *own = TPosFacet{{r->mPoint[0], r->mPoint[1], r->mPoint[2]}, v->facet};
    const std::uint32_t seed = r->mSeed;
    r->mAverage.mRef = own;
    AreaWeight(r, light, &r->mAverage, LightFrame(light));
    r->mSeed = seed;
  }
}

void InitPointGI(CLightSoftShadowRec* r, ShaderVarsRec* v, LightRec* light, const float normal[3], std::int32_t seed,
                 const TPosFacet* positions, std::uint32_t count) {
  r->mGIPoint = 1;
  for (int k = 0; k < 3; ++k) {
    r->mNormal[k] = normal[k];
    r->mPoint[k] = v->position[k];
  }
  r->mPositions = positions;
  r->mPositionCount = count;
  r->mSeed = std::uint32_t(seed);
  r->mVars = v;
  const std::uint32_t gf = v->groupFlags;
  r->mBackLight = (gf & kLitBothSides) != 0;
  r->mTranslucent = (gf & kTranslucentSurface) && (light->internalFlags & kLightTranslucentShadows);
  r->mBothSides = r->mBackLight || r->mTranslucent;
  r->mIrradOut = nullptr;
}

void InitPosFacet(CLightSoftShadowRec* r) {
  r->mPosList.Clear();
  const ShaderVarsRec* v = r->mVars;
  Facet* facet = v ? v->facet : nullptr;
  const std::int32_t n = v && v->group ? v->group->samplingGrid : 0;
  // A position the list has no room for is skipped.
  if (gRenderScene.RayTracingActive && v && !v->parent && facet && v->sampleMask && n > 1) {
    // The pixel's covered sub-samples, each where it meets the facet.
    for (std::int32_t i = 0; i < n; ++i)
      for (std::int32_t j = 0; j < n; ++j) {
        const std::int32_t bit = i * n + j;
        if (!(v->sampleMask[bit >> 3] & (1u << (bit & 7)))) continue;
        if (r->mPosList.Count() == r->mPosList.Capacity()) DebugText("invalid InitPosFacet");
        TPosFacet p{{0, 0, 0}, facet};
        ScreenToFacetPoint(facet, &p.position[0], &p.position[1], &p.position[2], v->blockX + j, v->blockY + i);
        r->mPosList.Append(p);
      }
    if (r->mPosList.Count() == 0) DebugText("empty InitPosFacet");
  } else {
    r->mPosList.Append(TPosFacet{{r->mPoint[0], r->mPoint[1], r->mPoint[2]}, facet});
  }
  r->mPositions = r->mPosList.Data();
  r->mPositionCount = r->mPosList.Count();
}

void BegTransluc(CLightSoftShadowRec* r) {
  ShaderVarsRec* v = r->mVars;
  if (!r->mTranslucent || !v || !v->attributes || v->attributes->word[kWordTranslucencyBase] >= 1) return;
  v->thickness = &r->mTransluc;
  r->mTransluc = ThicknessRec{0, 0};
}

void EndTransluc(CLightSoftShadowRec* r, float C[3], float C2[3], float x) {
  ShaderVarsRec* v = r->mVars;
  if (v) v->thickness = nullptr;
  const float* w = v && v->attributes ? v->attributes->word : nullptr;
  const float b = w ? w[kWordTranslucency] : 1;
  const float t = w ? w[kWordTranslucencyBase] : 1;
  const float D = w ? w[kWordTranslucencyDepth] : 0;
  // A surface that lets nothing through blocks the light on both sides.
  if (!(b > 0)) {
    for (int k = 0; k < 3; ++k) C[k] = C2[k] = 0;
    return;
  }
  const float kFront = (1 - b) / b + (1 - t);
  float a;
  if (t >= 1) {
    a = 1;
  } else if (x > 0) {
    a = t;
  } else {
    float a0 = t, e = 1 - t;
    const ThicknessRec& m = r->mTransluc;
    // Without a depth to measure against the thickness says nothing.
    if (m.sum > 0 && m.rays > 0 && D > 0) {
      const float d = m.sum / float(m.rays) / D;
      if (d > 1) {
        a0 = 1, e = 0;
      } else {
        a0 = t + (1 - t) * d * d * (3 - 2 * d);
        e = 1 - a0;
      }
    }
    a = a0 - e * x;
  }
  for (int k = 0; k < 3; ++k) {
    C2[k] = C[k] * a;
    C[k] *= kFront;
  }
}

bool AverageColor(CLightSoftShadowRec* r, LightRec* light, std::int32_t thread) {
  LightPixel& e = light->threadSlots[thread];
  if (!(light->secondFlags & kAreaRectangle) || !r->mOptions) {
    const double dv[3] = {light->position[0] - r->mPoint[0], light->position[1] - r->mPoint[1],
                          light->position[2] - r->mPoint[2]};
    const double d = Length(dv);
    double factor = 1;
    if (light->dropoff) {
      const double rr = light->softSize;
      factor = (1 - d / std::sqrt(rr * rr + d * d)) * DropoffBlend(*light->dropoff, d);
    } else if (light->flags & kLightRange) {
      const double range = LightRange(light);
      factor = d >= range ? 0 : 1 - d / range;
    } else {
      return true;
    }
    for (float& c : e.colour) c = float(c * factor);
    return true;
  }
  if (light->secondFlags & kAreaObjectLight) return false;
  TPosFacet own{{r->mPoint[0], r->mPoint[1], r->mPoint[2]}, r->mVars ? r->mVars->facet : nullptr};
  const std::uint32_t seed = r->mSeed;
  r->mAverage.mRef = &own;
  AreaWeight(r, light, &r->mAverage, LightFrame(light));
  r->mAverage.mRef = nullptr;
  r->mSeed = seed;
  if (r->mAverage.mSolid < 1e-6) return false;
  for (int k = 0; k < 3; ++k) {
    e.direction[k] = float(r->mAverage.mDir[k]);
    double c = r->mAverage.mColor[k] * r->mAverage.mSolid;
    if (light->dropoff) c *= DropoffBlend(*light->dropoff, r->mAverage.mDist);
    e.colour[k] = float(c);
  }
  return true;
}

void AddC(SoftShadowAccum* a, const double direction[3], const float colour[3]) {
  a->count += 1;
  const float m = Max3(colour);
  for (int k = 0; k < 3; ++k) {
    a->direction[k] += direction[k] * m;
    a->colour[k] += colour[k];
  }
}

void Close(SoftShadowAccum* a, const double normal[3]) {
  if (a->count == 0) return;
  Normalise(a->direction, 1e-6);
  a->cosine = float(Dot(a->direction, normal));
}

bool SampleBound(CLightSoftShadowRec* r, LightRec* light, bool shadows) {
  if (!r->mGIPoint) InitPosFacet(r);
  bool result;
  if ((light->secondFlags & kAreaObjectLight) && r->mOptions)
    result = SamplePortal(r, light, shadows);
  else if ((light->secondFlags & kAreaRectangle) && r->mOptions)
    result = SampleArea(r, light, shadows);
  else
    result = SampleRadial(r, light);
  if (result && !r->mGIPoint && r->mAccSecond.count) {
    float c[3] = {r->mAccSecond.colour[0], r->mAccSecond.colour[1], r->mAccSecond.colour[2]};
    ApplyCustomCurve(light, c);
    Add2Ambient(r->mVars, c);
    result = r->mAccDiffuse.count != 0;
  }
  return WriteEntry(r, light, result);
}

bool OutDiffuse(const CLightSoftShadowRec& r, LightRec* light, float colour[3], float direction[3]) {
  const SoftShadowAccum& d = r.mAccDiffuse;
  const SoftShadowAccum& s = r.mAccSecond;
  if (d.count) {
    for (int k = 0; k < 3; ++k) {
      colour[k] = d.colour[k];
      direction[k] = float(d.direction[k]);
    }
    const ShaderVarsRec* v = r.mVars;
    if (v && (v->groupFlags & kDiffuseExponent) && d.cosine != 0 && v->attributes)
      for (int k = 0; k < 3; ++k) colour[k] *= std::pow(d.cosine, v->attributes->word[kWordDiffuseExponent] - 1);
    if (s.count) {
      double sum[3];
      const float md = Max3(d.colour), ms = Max3(s.colour);
      for (int k = 0; k < 3; ++k) {
        colour[k] += s.colour[k];
        sum[k] = d.direction[k] * md + s.direction[k] * ms;
      }
      Normalise(sum, 1e-5);
      for (int k = 0; k < 3; ++k) direction[k] = float(sum[k]);
    }
  } else if (s.count) {
    for (int k = 0; k < 3; ++k) {
      colour[k] = s.colour[k];
      direction[k] = float(s.direction[k]);
    }
  } else {
    return false;
  }
  ApplyCustomCurve(light, colour);
  return true;
}

bool OutSpecular(const CLightSoftShadowRec& r, LightRec* light, float colour[3], float direction[3]) {
  if (r.mOptions) {
    if (!r.mAccHighlight.count) return false;
    for (int k = 0; k < 3; ++k) {
      colour[k] = r.mAccHighlight.colour[k];
      direction[k] = float(r.mAccHighlight.direction[k]);
    }
    return true;
  }
  const SoftShadowAccum& d = r.mAccDiffuse;
  CLightHighlight highlight;
  if (!d.count || !highlight.Init(light, r.mVars)) return false;
  float c[3] = {d.colour[0], d.colour[1], d.colour[2]};
  ApplyCustomCurve(light, c);
  for (int k = 0; k < 3; ++k) direction[k] = float(d.direction[k]);
  CLightSaver saver(light, std::int32_t(r.mVars->threadIndex));
  highlight.Eval(d.direction, r.mNormal, d.cosine, c, colour, r.mThread);
  return Max3(colour) > 1e-4f;
}

// Entry points.

namespace {

// A ray shaded in between may have bound the record to its own point, and a
// light answer taken from the light's cache leaves it at an earlier one.
void BindTo(CLightSoftShadowRec* r, ShaderVarsRec* v, LightRec* light) {
  if (r->mVars != v || r->mPoint[0] != v->position[0] || r->mPoint[1] != v->position[1] ||
      r->mPoint[2] != v->position[2])
    InitPoint(r, v, light);
}

}  // namespace

bool InitSoftShadowPoint(ShaderVarsRec* v, LightRec* light) {
  CLightSoftShadowRec* r = ThreadRecord(light, std::int32_t(v->threadIndex));
  if (!r) return false;
  InitPoint(r, v, light);
  return CheckFront(r, light, v->threadIndex);
}

bool SampleSoftShadow(ShaderVarsRec* v, LightRec* light, std::int32_t thread) {
  CLightSoftShadowRec* r = ThreadRecord(light, thread);
  if (!r) return false;
  BindTo(r, v, light);
  return SampleBound(r, light, true);
}

bool SampleAreaLightNoShadow(ShaderVarsRec* v, LightRec* light) {
  const std::int32_t thread = std::int32_t(v->threadIndex);
  CLightSoftShadowRec* r = ThreadRecord(light, thread);
  if (!r) return false;
  BindTo(r, v, light);
  if (GIActive(v->threadIndex)) return AverageColor(r, light, thread);
  return SampleBound(r, light, false);
}

bool AverageSoftShadowColor(ShaderVarsRec* v, LightRec* light, std::int32_t thread) {
  CLightSoftShadowRec* r = ThreadRecord(light, thread);
  if (!r) return false;
  (void)v;
  return AverageColor(r, light, thread);
}

bool SoftShadowResultDiffuse(LightRec* light, float colour[3], float direction[3], std::int32_t thread) {
  const CLightSoftShadowRec* r = ThreadRecord(light, thread);
  return r && OutDiffuse(*r, light, colour, direction);
}

bool SoftShadowResultSpecular(LightRec* light, float colour[3], float direction[3], std::int32_t thread) {
  const CLightSoftShadowRec* r = ThreadRecord(light, thread);
  return r && OutSpecular(*r, light, colour, direction);
}

bool SampledHighlight(const ShaderVarsRec* v, LightRec* light, float colour[3]) {
  if (!(light->secondFlags & (kAreaRectangle | kAreaObjectLight)) || (light->secondFlags & kAreaGILight) ||
      !light->area)
    return false;
  const std::int32_t thread = std::int32_t(v->threadIndex);
  const CLightSoftShadowRec* r = ThreadRecord(light, thread);
  // A record last bound elsewhere holds another point's samples.
  if (!r || !r->mOptions || r->mGIPoint || r->mVars != v) return false;
  float direction[3];
  if (!SoftShadowResultSpecular(light, colour, direction, thread)) colour[0] = colour[1] = colour[2] = 0;
  return true;
}

bool InitSoftShadowPointVars(ShaderVarsRec* vars, LightRec* light, const float normal[3], std::int32_t seed,
                             std::int32_t thread, const TPosFacet* positions, std::int32_t count) {
  CLightSoftShadowRec* r = ThreadRecord(light, thread);
  if (!r || std::int32_t(vars->threadIndex) != thread) {
    if (r) DebugText("Invalid thread");
    return false;
  }
  InitPointGI(r, vars, light, normal, seed, positions, std::uint32_t(std::max(count, 0)));
  return CheckFront(r, light, vars->threadIndex);
}

bool SetupLightShaderVars() {
  const std::size_t threads = std::size_t(std::max(1, RendererPreferences().threadCount));
  std::vector<LightVars>& table = LightVarsTable();
  if (table.size() < threads) table.resize(threads);
  return true;
}

ShaderVarsRec* InitLightShaderVarsPixel(std::int32_t thread, Facet* facet, const double point[3],
                                        const float normal[3]) {
  std::vector<LightVars>& table = LightVarsTable();
  if (thread < 0 || std::size_t(thread) >= table.size() || !facet || !facet->group) return nullptr;
  LightVars& own = table[std::size_t(thread)];
  ShaderVarsRec& v = own.vars;
  GroupRec* g = facet->group;
  own.attributes = g->attributes;
  v = ShaderVarsRec{};
  v.attributes = &own.attributes;
  v.group = g;
  v.groupPointers[0] = v.groupPointers[1] = g;
  v.facet = facet;
  v.groupFlags = g->attributeFlags;
  v.cameraToModel = &g->cameraToModel;
  v.threadIndex = std::uint32_t(thread);
  for (double* p : {v.position, v.leftPosition, v.upPosition, v.seedPosition, v.leftFine, v.upFine})
    std::memcpy(p, point, sizeof v.position);
  for (int k = 0; k < 3; ++k) {
    v.normal[k] = v.baseNormal[k] = v.leftNormal[k] = v.upNormal[k] = normal[k];
    v.facetNormal[k] = float(facet->plane[k]);
    v.transmissionWeights[k] = v.efxScale[k] = 1;
  }
  v.opacity = v.coverage = v.alpha = 1;
  v.mapExposure = 1;
  v.lightsOn = 1;
  v.originVolumes.count = 0;
  CopyVolume(&v.surfaceVolumes, &v.originVolumes);
  return &v;
}
