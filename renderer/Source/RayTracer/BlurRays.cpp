// Blurred reflection and refraction rays: a cone of jittered sample rays
// around the central ray, refined adaptively where neighbouring samples
// disagree in colour.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/fourcc.h"
#include "renderer/Source/MapShading.h"
#include "renderer/Source/RayTracer/RayGeometry.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayShading.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"
#include "renderer/Source/RayTracer/RayUtilities.h"
#include "renderer/Source/RayTracer/ReflectionBlur.h"
#include "renderer/Source/RayTracer/ReflectionRays.h"
#include "renderer/Source/RayTracer/ShadeBackground.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/math/Noise.h"

namespace {

constexpr std::uint32_t kMapFallback = 0x10000000;  // mapFlags: a miss takes the reflection map's colour
// Compared with the sum of the three channels' differences, not with each one: colours 0.2 apart
// in every channel sum to 0.6 and are refined, while 0.1 apart gives 0.3 and they are averaged.
constexpr float kRefine = 0.5f;

// Clears the thread's flag however the call ends.
class BlurActive {
 public:
  explicit BlurActive(std::uint32_t thread) : thread_(thread) {
    if (BlurRayActive) BlurRayActive[thread_] = 1;
  }
  ~BlurActive() {
    if (BlurRayActive) BlurRayActive[thread_] = 0;
  }
  // A copy's destructor would clear the flag while the first object is still in use.
  BlurActive(const BlurActive&) = delete;
  BlurActive& operator=(const BlurActive&) = delete;

 private:
  std::uint32_t thread_;
};

std::uint32_t Step(std::uint32_t* x) { return *x = *x * 1103515245u + 12345u; }
// The state read as signed and scaled by about 2^-32 gives a jitter between -0.5 and 0.5.
float Jitter(std::uint32_t* x) { return static_cast<float>(static_cast<std::int32_t>(Step(x))) * 2.3283064e-10f; }

float Difference(const float* a, const float* b) {
  return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]);
}

// What one BlurRay call hands to its helpers. `sum` and `count` gather contributions of equal
// weight, each a cast sample or the mean of agreeing neighbours; `samples` holds the n * n grid
// first and the adaptive samples after it, and `list` the indices still to be cast.
struct BlurCall {
  RayRecord* ray;
  ShaderVarsRec* sample;
  bool refraction;
  double rotation[3][3];
  float normal[3];       // oriented to the central ray's side
  const float* missColour;
  VolumeList volumes;
  TVector<CRBVertex>* samples;
  TVector<std::uint32_t>* list;
  float sum[3] = {0, 0, 0};
  std::int32_t count = 0;
};

// However many colours go in, the mean counts once, so an edge or cell that agrees weighs as much
// as the ray that would have been cast there.
void AddMean(BlurCall* b, const float* const colours[], int n) {
  for (int k = 0; k < 3; ++k) {
    float m = 0;
    for (int i = 0; i < n; ++i) m += colours[i][k];
    b->sum[k] += m / float(n);
  }
  ++b->count;
}

double CrossLength(const double a[3], const float b[3]) {
  const double x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
  return std::sqrt(x * x + y * y + z * z);
}

// With the GI buffer the point's ray differentials follow each sample ray,
// for the texture footprints of what the GI code shades at its hit.
void CarryDifferentials(BlurCall* b, const double d[3]) {
  if (!gRenderScene.gActiveGI) return;
  if (!b->refraction) {
    ReflectionRayDifferential(b->sample, d);
    return;
  }
  const double V[3] = {b->sample->view[0], b->sample->view[1], b->sample->view[2]};
  // For unit vectors these are the sines of the angles to the normal. The floor keeps the ratio
  // finite when the view runs along the normal.
  const double ratio = CrossLength(d, b->normal) / std::max(CrossLength(V, b->normal), 0.000001);
  RefractionRayDifferential(b->sample, d, ratio);
}

// One sample's ray; false when the sample was rejected.
bool Cast1Ray(BlurCall* b, CRBVertex* sample) {
  RayRecord* r = b->ray;
  double d[3];
  for (int i = 0; i < 3; ++i)
    d[i] = b->rotation[i][0] * sample->mDir[0] + b->rotation[i][1] * sample->mDir[1] + b->rotation[i][2] * sample->mDir[2];
  // A jittered direction can fall behind the surface or graze it. Marking it invalid also keeps
  // its unset colour out of the later edge and cell comparisons.
  if (b->normal[0] * d[0] + b->normal[1] * d[1] + b->normal[2] * d[2] < 0.0001) {
    sample->mValid = 0;
    return false;
  }
  CarryDifferentials(b, d);
  std::copy(d, d + 3, r->direction);
  // The same record serves every sample, so the previous cast's hit, window and volumes have to be
  // reset before each one.
  r->hitFacet = nullptr;
  r->hitDistance = r->hitWindowLow = r->hitWindowHigh = theRayFrame.sceneDiameter;
  CopyVolume(&r->shade.originVolumes, &b->volumes);
  r->hitU = r->hitV = 0;
  std::fill(r->hitPoint, r->hitPoint + 3, 0.0);
  if (CastRay(r)) {
    ShadeRay(r);
  } else if (b->missColour) {
    std::copy(b->missColour, b->missColour + 3, r->shade.colour);
  } else if (b->refraction && gRenderScene.matteGroup == 0 &&
             GroupEnvironmentColour(b->sample, r->origin, r->direction, &r->shade.seed, r->shade.colour)) {
    r->shade.alpha = 1;
  } else {
    ShadeBackground(r);
  }
  std::copy(r->shade.colour, r->shade.colour + 3, sample->mColor);
  return true;
}

// A new valid sample between a and b, queued for casting; false without memory.
bool Add2Adaptive(BlurCall* b, std::uint32_t a, std::uint32_t c) {
  if (!b->samples->AppendNew() || !b->list->Append(b->samples->Count() - 1)) {
    UEMemoryError(Atlas::MakeFourCC("RBLR"), 1, 57, nullptr);
    return false;
  }
  // The references are taken only after the append, which may move the elements.
  CRBVertex& n = (*b->samples)[b->samples->Count() - 1];
  const CRBVertex& p = (*b->samples)[a];
  const CRBVertex& q = (*b->samples)[c];
  double d[3];
  for (int k = 0; k < 3; ++k) d[k] = p.mDir[k] + q.mDir[k];
  const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // The normalised sum is the direction halfway between the two. If they cancel out, the direction
  // stays zero and Cast1Ray rejects it, its product with the normal being below 0.0001.
  for (int k = 0; k < 3; ++k) n.mDir[k] = l > 0 ? d[k] / l : 0;
  n.mValid = 1;
  return true;
}

// Judges two grid neighbours: close colours add their mean now, others queue a sample between them
// for the second CastList. An edge with an invalid end adds nothing.
void Edge(BlurCall* b, std::uint32_t a, std::uint32_t c) {
  const CRBVertex& p = (*b->samples)[a];
  const CRBVertex& q = (*b->samples)[c];
  if (!p.mValid || !q.mValid) return;
  if (Difference(p.mColor, q.mColor) < kRefine) {
    const float* colours[2] = {p.mColor, q.mColor};
    AddMean(b, colours, 2);
  } else {
    Add2Adaptive(b, a, c);
  }
}

void AdaptiveCenter(BlurCall* b, const std::uint32_t corners[4]) {
  const float* colours[4];
  int n = 0;
  for (int i = 0; i < 4; ++i)
    if ((*b->samples)[corners[i]].mValid) colours[n++] = (*b->samples)[corners[i]].mColor;
  // A cell at the rim of the cone may have lost corners; with fewer than three it contributes
  // nothing of its own.
  if (n < 3) return;
  float spread = 0;
  for (int k = 0; k < 3; ++k) {
    float lo = colours[0][k], hi = lo;
    for (int i = 1; i < n; ++i) {
      lo = std::min(lo, colours[i][k]);
      hi = std::max(hi, colours[i][k]);
    }
    spread += hi - lo;
  }
  if (spread < kRefine)
    AddMean(b, colours, n);
  else
    Add2Adaptive(b, corners[0], corners[1]);
}

// Casts every listed sample, then counts the valid ones; empties the list.
void CastList(BlurCall* b) {
  for (std::uint32_t i = 0; i < b->list->Count(); ++i) Cast1Ray(b, &(*b->samples)[(*b->list)[i]]);
  // Counted in a second pass over the list, since Cast1Ray may have cleared mValid. The samples
  // keep their colours after the list is emptied, and Edge and AdaptiveCenter read them.
  for (std::uint32_t i = 0; i < b->list->Count(); ++i) {
    const CRBVertex& s = (*b->samples)[(*b->list)[i]];
    if (!s.mValid) continue;
    for (int k = 0; k < 3; ++k) b->sum[k] += s.mColor[k];
    ++b->count;
  }
  b->list->Clear();
}

}  // namespace

// Side n of the n * n grid. Below a weight of 0.5 the side shrinks with the root of the weight, so
// the ray count falls about in proportion to it; `primary` takes a second root and shrinks less.
// With 8 samples and weight 0.125 the factor is 0.5 and the side 4, or for primary 0.707 and 5.66,
// rounded up to 6. The lower clamp of 2 keeps BlurRay's divisions by n - 1 valid.
std::int32_t BlurGridSide(std::int32_t samples, float weightMax, bool primary) {
  float S = static_cast<float>(samples);
  if (weightMax < 0.5f) {
    float m = std::sqrt(2 * std::max(weightMax, 0.0f));
    if (primary) m = std::sqrt(m);
    const float scaled = S * m;
    const float whole = std::floor(scaled);
    S = whole < scaled ? whole + 1 : whole;
  }
  return static_cast<std::int32_t>(std::clamp(S, 2.0f, 50.0f));
}

// Makes the rotation that takes (0, -1, 0), the axis of the sample cone, to the unit vector D, by
// turning about the horizontal axis k with cosine -D[1] and sine s.
void BlurRotation(const double D[3], double R[3][3]) {
  const double s2 = D[0] * D[0] + D[2] * D[2];
  // Along the vertical s is near zero and k undefined. Identity serves D pointing down; its
  // negation turns the cone up, mirrored through the origin.
  if (s2 < 1e-10) {
    const double sign = D[1] <= 0 ? 1 : -1;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) R[i][j] = i == j ? sign : 0;
    return;
  }
  const double s = std::sqrt(s2);
  const double k[3] = {-D[2] / s, 0, D[0] / s};
  const double c = -D[1];
  const double K[3][3] = {{0, -k[2], k[1]}, {k[2], 0, -k[0]}, {-k[1], k[0], 0}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) R[i][j] = (i == j ? c : 0) + s * K[i][j] + (1 - c) * k[i] * k[j];
}

// Adds the blurred colour to `colour` and returns 1, also when no sample counted and `colour` is
// unchanged; 0 means an abort, a thread without buffers or no memory. The record's direction and
// weights are changed and not put back here.
std::int32_t BlurRay(RayRecord* r, ShaderVarsRec* v, bool refraction, float colour[3]) {
  if (UEAborted()) return 0;
  const std::uint32_t thread = v->threadIndex;
  if (thread >= theVecRB.Count() || thread >= theVecPtrRB.Count()) return 0;
  const BlurActive active(thread);
  const GroupRec* g = v->group;
  const float* pair = refraction ? g->refractionBlur : g->reflectionBlur;
  const std::int32_t setting = refraction ? g->refractionBlurSamples : g->reflectionBlurSamples;
  // The second value is an angle in degrees, the first its scale: 0.5 and 60 give a full cone of
  // 30 degrees, so t below is tan(15 degrees).
  const double spread = std::min(double(pair[1]), 179.0) * pair[0];
  const std::int32_t n = BlurGridSide(setting, r->weightMax, v->parent == nullptr);
  float largest = 0;
  // Must follow BlurGridSide, which needs the undivided weight.
  for (float& w : r->weight) {
    w /= float(n);
    largest = std::max(largest, w);
  }
  r->weightMax = largest;

  BlurCall b;
  b.ray = r;
  b.sample = v;
  b.refraction = refraction;
  b.samples = &theVecRB[thread];
  b.list = &theVecPtrRB[thread];
  // The buffers belong to the thread and keep their contents only until the next call on it.
  b.samples->Clear();
  b.list->Clear();
  // D points into the record, whose direction Cast1Ray overwrites: the side and the rotation must
  // be worked out before the first cast.
  const double* D = r->direction;
  const float side = v->normal[0] * D[0] + v->normal[1] * D[1] + v->normal[2] * D[2] >= 0 ? 1.0f : -1.0f;
  for (int k = 0; k < 3; ++k) b.normal[k] = v->normal[k] * side;
  BlurRotation(D, b.rotation);
  b.missColour = !refraction && g && (g->mapFlags & kMapFallback) ? v->reflection : nullptr;
  // The position gives each point its own jitter pattern; the constant repeats one pattern at
  // every point.
  std::uint32_t x = refraction || (g->reflectionBlurFlags & 1) ? XYZ2Seed(v->position[0], v->position[1], v->position[2])
                                                                : 1365u;

  const double t = std::tan(spread * M_PI / 360);
  // K is the width of a jitter cell. Grid centres run from K/2 - t to t - K/2, so a jitter of at
  // most K/2 stays within the cone's square: for n = 5, K is t/2 and the centres are -0.75t,
  // -0.375t, 0, 0.375t and 0.75t. The 0.0001 in L keeps samples valid when the spread is zero.
  const double K = 2 * t / (n - 1), L = t * t + 0.0001;
  // Small grids jitter less: M is 0.5 at n = 4, 0.875 at 14 and 1 from 24 on.
  const double M = n >= 24 ? 1 : (1 - (1 - (n - 4) / 20.0) * (1 - (n - 4) / 20.0)) * 0.5 + 0.5;
  for (std::int32_t i = 0; i < n * n; ++i) {
    const std::int32_t c = i % n, row = i / n;
    const float jx = Jitter(&x), jz = Jitter(&x);
    const double px = (0.5 + c - double(c) / (n - 1) + jx * M) * K - t;
    const double pz = (0.5 + row - double(row) / (n - 1) + jz * M) * K - t;
    const double l = std::sqrt(1 + px * px + pz * pz);
    // Samples outside the circle are stored too, as invalid, so that row * n + column stays the
    // index of a grid sample. A grid of side 2 skips the circle test.
    CRBVertex s{{px / l, -1 / l, pz / l}, {0, 0, 0}, n < 3 || px * px + pz * pz < L ? 1 : 0};
    if (!b.samples->Append(s)) {
      UEMemoryError(Atlas::MakeFourCC("RBLR"), 1, 40, nullptr);
      return 0;
    }
    if (s.mValid && !b.list->Append(static_cast<std::uint32_t>(i))) {
      UEMemoryError(Atlas::MakeFourCC("RBLR"), 1, 8, nullptr);
      return 0;
    }
  }
  // Saved before any cast, as Cast1Ray starts each ray from this copy.
  CopyVolume(&b.volumes, &r->shade.originVolumes);

  if (gRenderScene.GIFillIrradCache) {
    // The casts serve only what the shading of their hits records.
    const std::uint32_t listed = b.list->Count();
    for (int i = 0; i < 3 && listed > 0; ++i) Cast1Ray(&b, &(*b.samples)[(*b.list)[Step(&x) % listed]]);
    b.list->Clear();
    return 1;
  }
  CastList(&b);

  for (std::int32_t row = 0; row + 1 < n; ++row)
    for (std::int32_t c = 0; c + 1 < n; ++c) {
      const std::uint32_t TL = row * n + c, TR = TL + 1, BL = TL + n, BR = BL + 1;
      const std::pair<std::uint32_t, std::uint32_t> edges[4] = {{TL, TR}, {TL, BL}, {TR, BR}, {BL, BR}};
      // Neighbouring cells share edges: each cell judges its right and bottom ones, and only the
      // first row and column add their top and left, so no edge is counted twice.
      const bool examine[4] = {row == 0, c == 0, true, true};
      for (int e = 0; e < 4; ++e) {
        if (!examine[e]) continue;
        const std::uint32_t before = b.samples->Count();
        Edge(&b, edges[e].first, edges[e].second);
        if (b.samples->Count() != before && UEAborted()) break;
      }
      const std::uint32_t corners[4] = {TL, TR, BR, BL};
      AdaptiveCenter(&b, corners);
      if (UEAborted()) return 0;
    }
  // Casts the samples the edges and cells queued. Their colours are added without further
  // comparison, so refinement goes one level deep.
  CastList(&b);

  if (b.count > 0) {
    float mean[3];
    for (int k = 0; k < 3; ++k) mean[k] = b.sum[k] / float(b.count);
    if (!refraction) ReflectionFilter(v, mean);
    for (int k = 0; k < 3; ++k) colour[k] += mean[k];
  }
  return 1;
}

std::int32_t ReflectionBlurRay(RayRecord* r, ShaderVarsRec* v, float colour[3]) { return BlurRay(r, v, false, colour); }
std::int32_t RefractionBlurRay(RayRecord* r, ShaderVarsRec* v, float colour[3]) { return BlurRay(r, v, true, colour); }
