// Rectangular area lights: the 'AREA' reader, the lights' soft-shadow
// records, the cells of the first record and the solid angles and falloff
// of the light's rectangle.
#include "renderer/Source/lights/AreaLight.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "base/fourcc.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/MapGroups.h"
#include "renderer/Source/RayTracerStage.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/MapSampling.h"
#include "renderer/Source/TextureMap.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/lights/AdaptiveSampler.h"
#include "renderer/Source/lights/LightFunctions.h"
#include "renderer/Source/photons/LightEmission.h"
#include "renderer/Source/photons/PhotonManager.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"

namespace {

using Atlas::MakeFourCC;

template <class T>
T* NewBlock() {
  void* block = AllocateMemoryBlock(sizeof(T));
  return block ? new (block) T{} : nullptr;
}

void Unit(double v[3]) {
  const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  for (int k = 0; k < 3; ++k) v[k] /= l;
}

double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// One sample's working point and the cell it belongs to.
struct DivisionBox {
  float c[2];
  float lo[2], hi[2];
};

// Splits the set in two along the longer side of its cell (ties along x),
// the halves' areas in proportion to their counts; then each half again.
void SamplesDivide(DivisionBox* b, std::uint32_t n) {
  while (n >= 2) {
    const int axis = (b[0].hi[0] - b[0].lo[0]) >= (b[0].hi[1] - b[0].lo[1]) ? 0 : 1;
    std::stable_sort(b, b + n, [axis](const DivisionBox& p, const DivisionBox& q) { return p.c[axis] < q.c[axis]; });
    const std::uint32_t K = n / 2;
    const float lo = b[0].lo[axis], hi = b[0].hi[axis];
    const float H = lo + K * (hi - lo) / n;
    const float middle = 0.5f * (b[K - 1].c[axis] + b[K].c[axis]) - lo;
    // Points piled on the cell's edge give no scale: they stay as they are.
    const float I = middle > 0 ? (H - lo) / middle : 1.0f;
    for (std::uint32_t i = 0; i < K; ++i) {
      b[i].hi[axis] = H;
      b[i].c[axis] = lo + I * (b[i].c[axis] - lo);
    }
    for (std::uint32_t i = K; i < n; ++i) {
      b[i].lo[axis] = H;
      b[i].c[axis] = hi - (2 - I) * (hi - b[i].c[axis]);
    }
    if (K >= 2) SamplesDivide(b, K);
    b += K;
    n -= K;
  }
}

void QuadCorner(double x, double y, double z, const double P[3], double out[3]) {
  out[0] = x - P[0], out[1] = y - P[1], out[2] = z - P[2];
  Unit(out);
}

// Each cell's colour: the light's texture in the light's plane at 32 jittered
// points of the cell, where it covers the light, and the light's colour
// where it does not.
void TextureCells(TSamplesVec* samples, LightRec* light) {
  constexpr std::uint32_t kJitter = 32;
  const float shine[3] = {float(-light->direction[0]), float(-light->direction[1]), float(-light->direction[2])};
  for (TSample& s : *samples) {
    double sum[3] = {0, 0, 0};
    for (std::uint32_t i = 0; i < kJitter; ++i) {
      float j[2];
      PlaneHammersley(i, kJitter, j);
      const double xyz[3] = {s.mPos[0] + 2.0 * s.mHalf[0] * j[0], s.mPos[1] + 2.0 * s.mHalf[1] * j[1], 0};
      std::uint32_t seed = 0x12345;
      float t[4];
      EvalMapGroup(light->maps, shine, t, 9, 2, xyz, 0, &seed, 1.0f);
      const float a = t[0];
      for (int k = 0; k < 3; ++k)
        sum[k] += a >= 1 ? t[1 + k] * light->intensity : a * t[1 + k] * light->intensity + (1 - a) * light->colour[k];
    }
    for (int k = 0; k < 3; ++k) s.mColor[k] = float(sum[k] / kJitter);
  }
}

// The light's texture map when it places the cells by its energy: the first
// map of the light's maps, an image map projected onto the light.
TextureMapRec* EnergyMap(const LightRec* light) {
  if (!light->maps || !(light->secondFlags & kAreaMapEnergy) || (light->secondFlags & kAreaMapInGI)) return nullptr;
  GroupAttachment* a = light->maps->attachments;
  while (a && a->kind != kAttachTextureMap && a->kind != kAttachReflectionMap) a = a->next;
  if (!a || a->kind != kAttachReflectionMap) return nullptr;
  auto* map = reinterpret_cast<TextureMapRec*>(a);
  if (map->projection != 1 || (map->flags & kMapDisabled) || !map->buffer.entry) return nullptr;
  return map;
}

// The texels [lo, hi) of one axis that the light's side of the given length
// covers, within the map's [0, limit); false when none.
bool CoveredTexels(float centre, float side, float scale, std::int32_t limit, std::int32_t* lo, std::int32_t* hi) {
  float a = centre - side / 2 * scale, b = centre + side / 2 * scale;
  if (!std::isfinite(a) || !std::isfinite(b)) return false;
  if (a > b) std::swap(a, b);
  *lo = std::int32_t(std::clamp(a, 0.0f, float(limit)));
  *hi = std::int32_t(std::clamp(b, 0.0f, float(limit)));
  return *hi > *lo;
}

enum class MapRead { kMissed, kRead, kNoMemory };

// Hands the sampler the map's texels under the light, when they are at
// least as many as the cells to place.
MapRead ReadEnergyRect(TextureMapRec* map, float w, float h, std::int32_t cells, CAdaptiveSampler* sampler) {
  const MapBuffer& b = map->buffer;
  const LRect& use = b.useRect;
  std::int32_t left, right, top, bottom;
  if (!CoveredTexels(map->offsetU, w, map->scaleU, use.right - use.left, &left, &right) ||
      !CoveredTexels(map->offsetV, h, map->scaleV, use.bottom - use.top, &top, &bottom))
    return MapRead::kMissed;
  const std::uint64_t count = std::uint64_t(right - left) * std::uint64_t(bottom - top);
  // No cell is cut below a texel: fewer texels than cells would give cells
  // lying on one another, each as large as its texel, whose light a point
  // near the light takes as if from a small cell.  The pattern's cells,
  // coloured by the map, show so few texels as well.
  if (count < std::uint64_t(std::max(cells, 0))) return MapRead::kMissed;
  auto* rgb = static_cast<float*>(AllocateMemoryBlock(count * 3 * sizeof(float)));
  if (!rgb) return MapRead::kNoMemory;
  HeldPages pages;
  float* p = rgb;
  bool lit = false;
  for (std::int32_t y = top; y < bottom; ++y)
    for (std::int32_t x = left; x < right; ++x, p += 3) {
      float t[4] = {0, 0, 0, 0};
      GetMapColor(&b, x, y, t, &pages);
      std::copy(t + 1, t + 4, p);
      lit = lit || std::max({t[1], t[2], t[3]}) > 0;
    }
  // A black part of the map has no energy to place cells by.
  if (!lit) {
    ReleaseMemoryBlock(rgb);
    return MapRead::kMissed;
  }
  const MapPlacement placement{map->offsetU, map->offsetV, map->scaleU, map->scaleV};
  const bool ok = sampler->SetPixels(top, left, bottom, right, rgb, placement);
  ReleaseMemoryBlock(rgb);
  return ok ? MapRead::kRead : MapRead::kNoMemory;
}

void FreeAreaData(AreaLightRec* data) {
  data->~AreaLightRec();
  ReleaseMemoryBlock(data);
}

}  // namespace

void ScaleMapColor(const CLightSoftShadowRec& record, float colour[3]) {
  if (!record.mMap) return;
  const float scale = record.mSamples.mColorScale;
  // A black map spreads no light.
  for (int k = 0; k < 3; ++k) colour[k] = scale > 0 ? colour[k] / scale : 0.0f;
}

bool AllocateSoftShadowData(LightRec* light) {
  if (light->area) return true;
  AreaLightRec* data = NewBlock<AreaLightRec>();
  if (!data) return false;
  const std::uint32_t threads = std::max(1, RendererPreferences().threadCount);
  bool ok = data->records.SetCapacity(threads);
  for (std::uint32_t t = 0; ok && t < threads; ++t) ok = data->records.AppendNew() != nullptr;
  if (!ok) {
    FreeAreaData(data);
    return false;
  }
  light->area = data;
  return true;
}

void FinishAreaOptions(AreaOptions* o) {
  o->mHalfDiagonal = std::sqrt((o->mWidth * o->mWidth + o->mHeight * o->mHeight) * 0.25f);
  o->mFalloffOn = (o->mFalloffU == 1.0f && o->mFalloffV == 1.0f) ? 0 : 1;
}

bool ReadAreaLight(std::int32_t length, LightRec* light) {
  if (!AllocateSoftShadowData(light)) return false;
  light->secondFlags |= kAreaRectangle;
  AreaOptions* o = NewBlock<AreaOptions>();
  if (!o) return false;
  light->area->records[0].mOptions = o;
  UFFileRec* f = gControlFile;
  for (std::int64_t remaining = length; remaining > 0 && !UEAborted();) {
    const std::uint32_t code = remaining >= 8 ? ReadUnsignedLong(f) : 0;
    const std::int32_t n = remaining >= 8 ? ReadLong(f) : -1;
    if (UEAborted()) return false;
    // Each nested record lies inside the area record (the extension reader
    // checks so before; this reader keeps to it on its own).
    if (n < 0 || std::int64_t(n) + 8 > remaining) {
      UEInternalError(MakeFourCC("CTRL"), 53, static_cast<std::int32_t>(code), f);
      return false;
    }
    remaining -= std::int64_t(n) + 8;
    std::int32_t expected = -1;
    switch (code) {
      case MakeFourCC("ASIZ"): expected = 8; break;
      case MakeFourCC("APRO"): expected = 20; break;
      case MakeFourCC("ABLK"):
      case MakeFourCC("AOPT"): expected = 4; break;
      default: break;
    }
    if (expected < 0) {
      SkipBytes(f, n);
      continue;
    }
    // A known record of another size would be read as what follows it.
    if (n != expected) {
      UEInternalError(MakeFourCC("CTRL"), 53, static_cast<std::int32_t>(code), f);
      return false;
    }
    switch (code) {
      case MakeFourCC("ASIZ"):
        o->mWidth = ReadReal(f);
        o->mHeight = ReadReal(f);
        // A negative size is a damaged record, not a mirrored light; so is
        // a rectangle whose area is past a float.
        if (o->mWidth < 0 || o->mHeight < 0 || !std::isfinite(o->mWidth * o->mHeight)) {
          UEInternalError(MakeFourCC("CTRL"), 53, static_cast<std::int32_t>(code), f);
          return false;
        }
        break;
      case MakeFourCC("APRO"):
        o->mTwoSided = ReadLong(f);
        o->mNumSamples = ReadLong(f);
        o->mNumSecondary = ReadLong(f);
        o->mFalloffU = ReadReal(f);
        o->mFalloffV = ReadReal(f);
        // The secondary count is taken as a share of the first: at least one.
        o->mNumSamples = std::max(o->mNumSamples, 1);
        break;
      case MakeFourCC("ABLK"): o->mBlockDist = ReadReal(f); break;
      default: o->mOptThreshold = ReadReal(f); break;
    }
  }
  FinishAreaOptions(o);
  return !UEAborted();
}

void PlaneHammersley(std::uint32_t i, std::uint32_t n, float out[2]) {
  out[0] = (float(i) + 0.5f) / float(n) - 0.5f;
  out[1] = static_cast<float>(RadicalInverse(i) - 0.5);
}

bool AlignSamples(TSamplesVec* samples, float w, float h) {
  const std::uint32_t N = samples->Count();
  if (N == 0) return true;
  auto* boxes = static_cast<DivisionBox*>(AllocateMemoryBlock(std::uint64_t(N) * sizeof(DivisionBox)));
  if (!boxes) return false;
  for (std::uint32_t i = 0; i < N; ++i) {
    const TSample& s = (*samples)[i];
    boxes[i] = {{s.mPos[0], s.mPos[1]}, {-w / 2, -h / 2}, {w / 2, h / 2}};
  }
  SamplesDivide(boxes, N);
  // The points only decide how the rectangle is cut: the cells, all of one
  // colour here, go to the samples in the order the cut left them.
  for (std::uint32_t i = 0; i < N; ++i) {
    TSample& s = (*samples)[i];
    const DivisionBox& b = boxes[i];
    s.mPos[0] = (b.lo[0] + b.hi[0]) / 2;
    s.mPos[1] = (b.lo[1] + b.hi[1]) / 2;
    s.mHalf[0] = (b.hi[0] - b.lo[0]) / 2;
    s.mHalf[1] = (b.hi[1] - b.lo[1]) / 2;
  }
  ReleaseMemoryBlock(boxes);
  return true;
}

bool SetupArea(CLightSoftShadowRec* record, LightRec* light) {
  const AreaOptions* o = record->mOptions;
  if (!o) return false;
  // A negative size names the same rectangle.
  const float w = std::abs(o->mWidth), h = std::abs(o->mHeight);
  light->flags |= kLightAreaValue;
  record->mArea = w * h;
  record->mMap = nullptr;
  if (light->secondFlags & kAreaObjectLight) return true;
  // Cells placed by the map's energy, when the map lies under the light;
  // otherwise the map colours cells of the Hammersley pattern.
  // A negative count from the control file asks for no cells.
  const std::int32_t N = std::max({o->mNumSamples, o->mNumSecondary, 0});
  CAdaptiveSampler sampler;
  TextureMapRec* energy = EnergyMap(light);
  if (energy) {
    const MapRead read = ReadEnergyRect(energy, w, h, N, &sampler);
    if (read == MapRead::kNoMemory) return false;
    if (read == MapRead::kMissed) energy = nullptr;
  }
  if (!energy) light->secondFlags &= ~kAreaMapEnergy;
  record->mMap = energy;
  TSamplesVec& samples = record->mSamples;
  samples.Clear();
  if (N == 0) return true;
  if (samples.Capacity() < std::uint32_t(N) && !samples.SetCapacity(std::uint32_t(N))) return false;
  if (energy) {
    for (std::int32_t i = 0; i < N; ++i) samples.AppendNew();
    return sampler.Exec(&samples);
  }
  const float half = 0.5f / std::sqrt(float(N));
  for (std::int32_t i = 0; i < N; ++i) {
    TSample* s = samples.AppendNew();
    PlaneHammersley(std::uint32_t(i), std::uint32_t(N), s->mPos);
    s->mPos[0] *= w;
    s->mPos[1] *= h;
    s->mHalf[0] = half * w;
    s->mHalf[1] = half * h;
    std::copy(light->colour, light->colour + 3, s->mColor);
  }
  if (!AlignSamples(&samples, w, h)) return false;
  // Cells take the light's texture averaged over them (after the cut, so
  // that each colour stays with its own cell).
  if (light->maps && !(light->secondFlags & kAreaMapInGI)) TextureCells(&samples, light);
  return true;
}

float GetActiveArea(const TSamplesVec& samples) {
  float a = 0;
  for (const TSample& s : samples) a += 4 * s.mHalf[0] * s.mHalf[1];
  return a;
}

double Triangle2SolidAngle(const double a[3], const double b[3], const double c[3]) {
  auto mid = [](const double* p, const double* q, double* m) {
    for (int k = 0; k < 3; ++k) m[k] = p[k] + q[k];
    Unit(m);
  };
  double m[3];
  if (Dot(a, b) < 0) {
    mid(a, b, m);
    return Triangle2SolidAngle(a, m, c) + Triangle2SolidAngle(m, b, c);
  }
  if (Dot(b, c) < 0) {
    mid(b, c, m);
    return Triangle2SolidAngle(a, b, m) + Triangle2SolidAngle(m, c, a);
  }
  if (Dot(a, c) < 0) {
    mid(a, c, m);
    return Triangle2SolidAngle(a, b, m) + Triangle2SolidAngle(m, b, c);
  }
  const double bc[3] = {b[1] * c[2] - b[2] * c[1], b[2] * c[0] - b[0] * c[2], b[0] * c[1] - b[1] * c[0]};
  return std::abs(2 * std::atan(Dot(a, bc) / (1 + Dot(a, b) + Dot(b, c) + Dot(a, c))));
}

double SolidAngleScalar(const CLightSoftShadowRec& record, double x) {
  if (!(x > 0)) return 2 * std::numbers::pi;
  const AreaOptions* o = record.mOptions;
  if (!o) {
    // A disc of the record's area.
    const double r2 = record.mArea / std::numbers::pi;
    return 2 * std::numbers::pi * (1 - x / std::sqrt(x * x + r2));
  }
  const double hx = o->mWidth / 2.0, hy = o->mHeight / 2.0, P[3] = {0, 0, x};
  double w1[3], w2[3], w3[3], w4[3];
  QuadCorner(-hx, -hy, 0, P, w1);
  QuadCorner(-hx, hy, 0, P, w2);
  QuadCorner(hx, hy, 0, P, w3);
  QuadCorner(hx, -hy, 0, P, w4);
  return Triangle2SolidAngle(w1, w2, w3) + Triangle2SolidAngle(w1, w3, w4);
}

double AreaSolidAngle(const CLightSoftShadowRec& record, double distance) { return SolidAngleScalar(record, distance); }

double Falloff(const AreaOptions& o, const double X[3], const double Z[3], const double d[3]) {
  double e = o.mFalloffU;
  if (o.mFalloffU != o.mFalloffV) {
    const double c = std::min(std::abs(Dot(X, d)), 1.0), s = std::sqrt(1 - c * c);
    e = (o.mFalloffV * s + o.mFalloffU * c) / (c + s);
    if (e == 1) return 1;
  }
  // Below 1 the factor grows without bound towards the light's plane, where
  // a cell shows no area: a direction on it (or an exponent past any use)
  // carries no light, rather than an infinity that the cell's zero solid
  // angle or cosine turns into NaN.
  const double f = std::pow(std::abs(Dot(Z, d)), e - 1);
  return std::isfinite(f) ? f : 0;
}

bool SetupAreaLight(LightRec* light) {
  AreaLightRec* data = light->area;
  if (!data || data->records.Count() == 0) return true;
  // A radial light that its fields leave without a radius to sample (none,
  // or one whose disc has no area as a float) is a point light: its
  // samples would weigh nothing and it would light nothing.
  if (!(light->secondFlags & (kAreaRectangle | kAreaObjectLight)) && !(light->flags & (kLightParallel | kLightAreaValue))) {
    light->area = nullptr;
    FreeAreaData(data);
    return true;
  }
  // Object lights take their facets when the light portals are set up.  Lights
  // that shading never samples keep the photon route: those baked for good
  // (off the frame's lists) and photon lights of photon mode 3, not taken by
  // the GI, whose photons hold their direct light.  Every other light is
  // sampled at the shading points and needs the sampler's set-up.
  const CPhotonManager& m = thePhotonManager;
  const bool giTakes = gRenderScene.gActiveGI && (light->secondFlags & kAreaGILight);
  const bool photons = m.AlwaysBaked(light) || (m.PhotonMode() == 3 && !giTakes && m.HoldsDirect(light));
  CLightSoftShadowRec& first = data->records[0];
  if (photons) {
    // Photons leave from the cells alone: a rectangle's, or a disc's points
    // (a soft spot's too).
    if (first.mOptions ? SetupArea(&first, light) : SetupRadial(&first, light)) return true;
  } else if (SetupSoftShadowRecord(&first, light)) {
    return true;
  }
  UEMemoryError(MakeFourCC("RSHD"), 1, 1024, nullptr);
  return false;
}

namespace {

void CellCorners(const TSample& c, const double P[3], const double X[3], const double Y[3], const double Z[3],
                 const double O[3], double w[4][3]) {
  const double x[4] = {c.mPos[0] - c.mHalf[0], c.mPos[0] - c.mHalf[0], c.mPos[0] + c.mHalf[0], c.mPos[0] + c.mHalf[0]};
  const double y[4] = {c.mPos[1] - c.mHalf[1], c.mPos[1] + c.mHalf[1], c.mPos[1] + c.mHalf[1], c.mPos[1] - c.mHalf[1]};
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 3; ++k) w[i][k] = O[k] + x[i] * X[k] + y[i] * Y[k] + c.mPos[2] * Z[k] - P[k];
    Unit(w[i]);
  }
}

}  // namespace

double Quad2Solid(const TSample& cell, const double P[3], const double X[3], const double Y[3], const double Z[3],
                  const double O[3]) {
  double w[4][3];
  CellCorners(cell, P, X, Y, Z, O, w);
  return Triangle2SolidAngle(w[0], w[1], w[2]) + Triangle2SolidAngle(w[0], w[2], w[3]);
}

double SolidAngleDir(const TSample& cell, const double R[3], const double X[3], const double Y[3],
                     const double Z[3], const double O[3], double out[3]) {
  double w[4][3];
  CellCorners(cell, R, X, Y, Z, O, w);
  double S[3] = {0, 0, 0};
  for (int e = 0; e < 4; ++e) {
    const double* a = w[e];
    const double* b = w[(e + 1) % 4];
    const double angle = std::acos(std::clamp(Dot(a, b), -1.0, 1.0));
    double n[3] = {b[1] * a[2] - b[2] * a[1], b[2] * a[0] - b[0] * a[2], b[0] * a[1] - b[1] * a[0]};
    const double l = std::sqrt(Dot(n, n));
    if (l > 0)
      for (int k = 0; k < 3; ++k) S[k] += angle * n[k] / l;
  }
  const double L = std::sqrt(Dot(S, S));
  for (int k = 0; k < 3; ++k) out[k] = L > 0 ? S[k] / L : 0;
  return L / 2;
}
