// The per-frame set-up of soft-shadow lights: the first record's samples,
// averages and weights for rectangles, discs and cones, the copies for the
// other render threads, the dropoff table and cut-off of such lights, and
// the 'OPTM' and 'QDRP' readers.
#include "renderer/Source/lights/SoftShadowSetup.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <omp.h>

#include "base/fourcc.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/LightSources.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/Facets.h"
#include "renderer/Source/RayTracer/RayGeometry.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/TraceSegment.h"
#include "renderer/Source/RayTracerStage.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/lights/AreaLight.h"
#include "renderer/Source/lights/LightDropoff.h"
#include "renderer/Source/lights/LightFunctions.h"
#include "renderer/Source/lights/SoftShadowPoint.h"
#include "renderer/Source/photons/LightEmission.h"
#include "renderer/services/errors/DebugText.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"

namespace {

using Atlas::MakeFourCC;

// Solid angle of a hemisphere. Dividing by it turns a solid angle into a share of the hemisphere,
// so 1 means the light fills the whole half-space.
constexpr double kTwoPi = 2 * std::numbers::pi;

double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The first pass of a light never takes fewer samples than this.
float FirstPassMinimum(const LightRec* light) {
  return gRenderScene.gActiveGI && (light->secondFlags & kAreaGILight) ? 20.0f : 15.0f;
}

// The first-pass count of n samples at the optimisation amount.
std::int32_t FirstPassCount(std::int32_t n, const LightRec* light, float amount) {
  const float m = FirstPassMinimum(light);
  const float x = std::min(amount, 1.0f);
  // Runs linearly from all n samples at amount 0 down to the minimum at amount 1. With n = 100, a
  // minimum of 15 and amount 0.5 it gives ceil(15 + 85 * 0.5) = 58. Amounts above 1 count as 1,
  // and a light with no more samples than the minimum keeps them all.
  if (x > 0 && float(n) > m) return std::min(std::int32_t(std::ceil(m + float(n - m) * (1 - x))), n);
  return n;
}

// The axes are the rows of the light's first matrix and keep whatever length they have there; the
// origin comes from light->position, not from the matrix.
void LightAxes(const LightRec* light, double X[3], double Y[3], double Z[3], double O[3]) {
  const Matrix4& m = light->matrix[0];
  for (int k = 0; k < 3; ++k) {
    X[k] = m[0][k], Y[k] = m[1][k], Z[k] = m[2][k];
    O[k] = light->position[k];
  }
}

}  // namespace

// Makes this record an independent copy: the lists are duplicated, while pointers into the
// source's lists or current work are cleared. A failed list copy doesn't stop the rest; it only
// shows in the result. The lanes, products and targets are not touched here, so Dup2Threads has to
// rebuild or free them afterwards.
bool CLightSoftShadowRec::CopyFrom(const CLightSoftShadowRec& o) {
  if (this == &o) return true;
  mOptimize = o.mOptimize;
  mQuality = o.mQuality;
  mAccDiffuse = o.mAccDiffuse, mAccSecond = o.mAccSecond, mAccHighlight = o.mAccHighlight;
  const bool samples = mSamples.CopyFrom(o.mSamples);
  mSamples.mFirstPass = o.mSamples.mFirstPass;
  mSamples.mColorScale = o.mSamples.mColorScale;
  mBlockedCount = o.mBlockedCount;
  mBothSides = o.mBothSides, mBackLight = o.mBackLight, mTranslucent = o.mTranslucent;
  mClearOfHorizon = o.mClearOfHorizon;
  std::copy(o.mNormal, o.mNormal + 3, mNormal);
  mSeed = o.mSeed;
  mVars = o.mVars;
  mSpotFactor = o.mSpotFactor;
  mGIPoint = o.mGIPoint;
  mIrradOut = nullptr;
  std::copy(o.mIrradDir, o.mIrradDir + 3, mIrradDir);
  mHighlight = nullptr;
  mSampleTexture = o.mSampleTexture;
  mMap = o.mMap;
  mSampleCount = o.mSampleCount;
  mDropoffFactor = o.mDropoffFactor;
  mAverage = o.mAverage;
  mAverage.mRef = nullptr;
  mTransluc = o.mTransluc;
  // This is the source's thread number, which ThreadRecord would reject for any other slot;
  // Dup2Threads renumbers the records after copying.
  mThread = o.mThread;
  const bool positions = mPosList.CopyFrom(o.mPosList);
  mPositions = nullptr;
  mPositionCount = 0;
  std::copy(o.mPoint, o.mPoint + 3, mPoint);
  mConeCos = o.mConeCos, mConeSinNeg = o.mConeSinNeg;
  // Only the pointer is copied, so the records of a light share one AreaOptions, including its
  // total weight.
  mOptions = o.mOptions;
  mArea = o.mArea;
  const bool facets = mFacets.CopyFrom(o.mFacets);
  mObjCone = o.mObjCone;
  mCurFacet = nullptr;
  mCurTriangle = 0;
  mObjSampling = mObjCredited = 0;
  for (TLightFacet& f : mFacets) f.mRef = nullptr;
  // The samples' positions of reference point into the source's lists.
  for (TSample& s : mSamples) s.mRef = nullptr;
  return samples && positions && facets;
}

CellFrame LightCellFrame(const LightRec* light) {
  CellFrame f;
  LightAxes(light, f.X, f.Y, f.Z, f.O);
  return f;
}

// Spreads record 0 to the other threads' records. It must run again after any change to record 0's
// samples or averages, or the threads would sample different lights.
bool Dup2Threads(LightRec* light) {
  AreaLightRec* data = light->area;
  if (!data || data->records.Count() == 0) return false;
  bool ok = true;
  // CopyFrom stands before ok in the condition, so the remaining records are still copied after
  // one has failed.
  for (std::uint32_t i = 1; i < data->records.Count(); ++i) ok = data->records[i].CopyFrom(data->records[0]) && ok;
  for (std::uint32_t i = 0; i < data->records.Count(); ++i) data->records[i].mThread = std::int32_t(i);
  // Each thread's lanes point into its own cells, after every copy has its memory.
  const bool rectangle = (light->secondFlags & kAreaRectangle) && !(light->secondFlags & kAreaObjectLight);
  const CellFrame frame = LightCellFrame(light);
  for (CLightSoftShadowRec& r : data->records)
    if (rectangle && r.mOptions) {
      r.mLanes.Build(r.mSamples.Data(), r.mSamples.Count(), frame, r.mArea);
      r.mProducts.Build(r.mSamples.Data(), r.mSamples.Count());
      r.mTargets.Build(r.mSamples.Data(), r.mSamples.Count());
    } else {
      // Copying leaves these untouched, so without the release a light that is no plain rectangle
      // could keep tables from an earlier set-up.
      r.mLanes.Free();
      r.mProducts.Free();
      r.mTargets.Free();
    }
  return ok;
}

CLightSoftShadowRec* ThreadRecord(LightRec* light, std::int32_t thread) {
  AreaLightRec* data = light ? light->area : nullptr;
  if (!data || thread < 0 || std::uint32_t(thread) >= data->records.Count()) {
    DebugText("invalid thread");
    return nullptr;
  }
  CLightSoftShadowRec* r = &data->records[std::uint32_t(thread)];
  // A number that differs from the index means the record was not renumbered by Dup2Threads after
  // its last copy.
  if (r->mThread != thread) {
    DebugText("invalid light");
    return nullptr;
  }
  return r;
}

void CountOptimized(TSamplesVec* samples, const LightRec* light, float amount) {
  const std::int32_t N = std::int32_t(samples->Count());
  const std::int32_t d = FirstPassCount(N, light, amount);
  samples->mFirstPass = d;
  if (d < N) {
    // Brings the middle and the last sample to the front beside the first one, so a short first
    // pass starts with samples spread over the sequence. With N = 100, samples 50 and 99 move to
    // slots 1 and 2. The indices are valid because d < N only occurs when N exceeds the minimum of
    // 15 or 20.
    std::swap((*samples)[1], (*samples)[std::uint32_t(N / 2)]);
    std::swap((*samples)[2], (*samples)[std::uint32_t(N - 1)]);
  }
}

// Builds the one sample that stands for the whole rectangle: the cells' colours weighted by their
// areas, placed at the centre with the full half-sizes. The divisor is the whole light area, which
// ChkBlockDist leaves as it is, so without a map removed cells darken the average.
void InitAreaAvrg(CLightSoftShadowRec* r, LightRec* light) {
  float sum[3] = {0, 0, 0};
  for (const TSample& s : r->mSamples)
    for (int k = 0; k < 3; ++k) sum[k] += s.mColor[k] * 4 * s.mHalf[0] * s.mHalf[1];
  TSample& a = r->mAverage;
  for (int k = 0; k < 3; ++k) a.mColor[k] = r->mArea > 0 ? float(sum[k] / float(r->mArea)) : 0.0f;
  if (r->mMap) {
    // The map gives the colour, the light its intensity.
    const float m = std::max(std::max({a.mColor[0], a.mColor[1], a.mColor[2]}) * 4 / 3, 1e-5f);
    for (float& c : a.mColor) c = c / m * light->intensity;
  }
  a.mPos[0] = a.mPos[1] = a.mPos[2] = 0;
  const AreaOptions* o = r->mOptions;
  a.mHalf[0] = o ? std::abs(o->mWidth) / 2 : 0;
  a.mHalf[1] = o ? std::abs(o->mHeight) / 2 : 0;
}

// Weights each cell by the light it would send to a reference point in front of the light, and
// sums the weights in mTotalWeight. The sum restarts at 0, so the function can be repeated after
// cells have changed. Without optimisation only the sum and the first-pass minimum are set.
void SetupAreaOpt(CLightSoftShadowRec* r, LightRec* light) {
  AreaOptions* o = r->mOptions;
  if (!o) return;
  o->mTotalWeight = 0;
  o->mFirstPassMin = FirstPassMinimum(light);
  if (r->mOptimize <= 0) return;
  double X[3], Y[3], Z[3], O[3];
  LightAxes(light, X, Y, Z, O);
  const double* D = light->direction;
  std::copy(D, D + 3, r->mNormal);
  // The point lies mOptimize units from the centre against the light's direction. Directions from
  // it to the cells therefore run roughly along D, which also serves as the receiver's normal.
  TPosFacet reference{{O[0] - D[0] * r->mOptimize, O[1] - D[1] * r->mOptimize, O[2] - D[2] * r->mOptimize},
                      nullptr};
  const bool ranged = (light->flags & kLightRange) != 0;
  const double range = LightRange(light);
  for (TSample& s : r->mSamples) {
    s.mRef = nullptr;
    s.mTrans[0] = s.mTrans[1] = s.mTrans[2] = 1;
    for (int k = 0; k < 3; ++k)
      s.mDir[k] = O[k] + s.mPos[0] * X[k] + s.mPos[1] * Y[k] + s.mPos[2] * Z[k] - reference.position[k];
    s.mDist = std::sqrt(Dot(s.mDir, s.mDir));
    const double cell = 4.0 * s.mHalf[0] * s.mHalf[1];
    // A cell out of range contributes nothing and leaves before its direction is normalised or its
    // receiver cosine is set.
    if (ranged && s.mDist >= range) {
      s.mWeight = s.mSolid = 0;
      continue;
    }
    if (s.mDist > 0)
      for (double& d : s.mDir) d /= s.mDist;
    double w;
    if (!ranged || !light->dropoff) {
      // Without a dropoff record or a range, a cell counts by its share of the area. A range adds
      // a linear fade: a cell of 1 in an area of 16, at distance 25 of 100, gets 0.0625 * 0.75 =
      // 0.047.
      w = r->mArea > 0 ? cell / r->mArea : 0;
      if (o->mFalloffU != 0 || o->mFalloffV != 0) w *= Falloff(*o, X, Z, s.mDir);
      if (ranged) w *= 1 - s.mDist / range;
      s.mWeight = s.mSolid = w;
    } else if (s.mDist < 3 * std::max(s.mHalf[0], s.mHalf[1])) {
      // Near the cell its exact solid angle, and the distance that gives it.
      const double against = Dot(s.mDir, D);
      const double o2 = SolidAngleDir(s, reference.position, X, Y, Z, O, s.mDir);
      if (against < 0)
        for (double& x : s.mDir) x = -x;
      const double k = std::max(std::abs(Dot(s.mDir, D)), 1e-6);
      s.mWeight = o2 / kTwoPi;
      // Solves o2 = cell * k / distance² for the distance, so the point formula would yield the
      // exact solid angle. A cell of area 4 seen head-on with o2 = 1 gets distance 2.
      if (o2 > 0) s.mDist = std::sqrt(cell * k / o2);
      // The solid angle already holds the cosine at the light. With falloff on, that cosine is
      // divided out and the falloff takes its place; the lower bound on k protects this division.
      s.mSolid = o->mFalloffOn ? o2 * Falloff(*o, X, Z, s.mDir) / k / kTwoPi : o2 / kTwoPi;
    } else {
      // Far away the cell acts as a point: area over squared distance, as a share of the
      // hemisphere. A cell of area 1 at distance 10 gives about 0.0016 before the cosine.
      const double q = s.mDist > 0 ? cell / kTwoPi / (s.mDist * s.mDist) : 0;
      s.mWeight = std::abs(Dot(s.mDir, D)) * q;
      s.mSolid = o->mFalloffOn ? q * Falloff(*o, X, Z, s.mDir) : s.mWeight;
    }
    s.mCosRecv = Dot(r->mNormal, s.mDir);
    // The receiver's cosine and the brightest channel enter the weight only; mSolid stays purely
    // geometric.
    s.mWeight *= s.mCosRecv * std::max({s.mColor[0], s.mColor[1], s.mColor[2]});
    o->mTotalWeight += s.mWeight;
  }
}

bool SetupRadial(CLightSoftShadowRec* r, LightRec* light) {
  // The light's sample setting counts along one side, so 4 means 16 samples; zero or less becomes
  // one.
  const std::int32_t perSide = std::max(light->softSamples, 1);
  const std::int32_t N = perSide * perSide;
  light->flags |= kLightAreaValue;
  if (light->flags & kLightParallel) {
    // The whole sky is the widest cone: a larger angle would wrap round to
    // a narrow one (720 degrees to none).
    const double a = std::min(double(light->softSize), 360.0) * std::numbers::pi / 180 * 0.5;
    r->mConeCos = std::cos(a);
    r->mConeSinNeg = -std::sin(a);
    r->mSamples.mFirstPass = FirstPassCount(N, light, r->mOptimize);
    return true;
  }
  TSamplesVec& samples = r->mSamples;
  samples.Clear();
  if (!samples.SetCapacity(std::uint32_t(N))) return false;
  for (std::int32_t k = 0; k < N; ++k) {
    float* pos = samples.AppendNew()->mPos;
    PlaneHammersley(std::uint32_t(k), std::uint32_t(N), pos);
    // The radical inverse starts at 0: half a step up centres the set on
    // the disc (one sample at its centre, not on its rim).
    pos[1] += 0.5f / float(N);
  }
  CountOptimized(&samples, light, r->mOptimize);
  // A fixed seed shuffles the samples the same way on each call, so the order doesn't change
  // between frames.
  std::uint32_t seed = 0x456;
  const std::int32_t start = r->mOptimize > 0 ? 0 : 3;
  for (std::int32_t k = start; k < N; ++k) {
    seed = seed * 1103515245u + 12345u;
    // A seed close to 2^32 rounds up to 2^32 as a float, which makes the factor exactly 1 and the
    // index N; the minimum keeps it inside the list.
    const auto j = std::min(start + std::int32_t(float(seed) * 0x1p-32f * float(N - start)), N - 1);
    std::swap(samples[std::uint32_t(k)], samples[std::uint32_t(j)]);
  }
  const float radius = light->softSize;
  r->mArea = std::numbers::pi * double(radius * radius);
  std::uint32_t kept = 0;
  for (std::uint32_t k = 0; k < samples.Count(); ++k) {
    TSample s = samples[k];
    // Positions are still in a unit square centred on 0, so 0.5 is the rim of the inscribed disc.
    // With radius 10, (0.3, 0.3) is 0.42 from the centre and lands at (6, 6).
    if (std::hypot(s.mPos[0], s.mPos[1]) > 0.5f) continue;
    s.mPos[0] *= 2 * radius;
    s.mPos[1] *= 2 * radius;
    // The square of side 2 * radius is split into perSide cells each way: radius 10 with 4 per
    // side gives cells 5 wide, a half-size of 2.5.
    s.mHalf[0] = s.mHalf[1] = radius / float(perSide);
    std::copy(light->colour, light->colour + 3, s.mColor);
    samples[kept++] = s;
  }
  // Cells outside the disc go; SetCapacity keeps the first `kept`.
  return samples.SetCapacity(kept);
}

// Prepares record 0 and hands it to the threads. Object lights return before the copying, since
// their facets are only built in SetupSoftShadowPortals, which then does it.
bool SetupSoftShadowRecord(CLightSoftShadowRec* r, LightRec* light) {
  const std::int32_t n = std::max(1, gRenderScene.SubsampleCount);
  if (!r->mPosList.SetCapacity(std::uint32_t(n * n))) return false;
  r->mPosList.Clear();
  if (!(light->secondFlags & kAreaRectangle) || !r->mOptions) return SetupRadial(r, light) && Dup2Threads(light);
  if (!SetupArea(r, light)) return false;
  if (light->secondFlags & kAreaObjectLight) return true;
  // Blocked cells are found by casting rays; a zero distance makes SetupSoftShadowPortals skip
  // that step.
  if (!gRenderScene.RayTracingActive) r->mOptions->mBlockDist = 0;
  InitAreaAvrg(r, light);
  SetupAreaOpt(r, light);
  // Ray-traced frames copy again once blocked cells are gone.
  return Dup2Threads(light);
}

// Finishes what needs the scene's geometry, so it belongs after SetupSoftShadowRecord. A light
// without soft-shadow data succeeds at once.
bool SetupSoftShadowPortals(LightRec* light) {
  AreaLightRec* data = light->area;
  if (!data || data->records.Count() == 0) return true;
  CLightSoftShadowRec& first = data->records[0];
  // An object light's facets exist once the groups are ready; a failure was reported.
  if ((light->secondFlags & kAreaObjectLight) && first.mOptions && !SetupAreaObj(&first, light)) return false;
  if (first.mOptions && first.mOptions->mBlockDist != 0 && !(light->secondFlags & kAreaObjectLight)) {
    if (!ChkBlockDist(&first, light)) return false;
    // Trimming has moved, shrunk or removed cells, so the average and the weights from the first
    // set-up no longer fit.
    InitAreaAvrg(&first, light);
    SetupAreaOpt(&first, light);
  }
  if (Dup2Threads(light)) return true;
  UEMemoryError(MakeFourCC("RSHD"), 1, 1024, nullptr);
  return false;
}

// Dropoff.

void InitDropoffTable(DropoffRec* d) {
  const double a = d->shape, v = d->valueAtLight;
  float* T = d->table;
  T[0] = float(v);
  T[kDropoffTableSize - 1] = 1.0f;
  // Cubic Hermite curves x(t) and y(t) on [0, 1].
  auto hermite = [](double t, double p0, double p1, double m0, double m1) {
    const double t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * p0 + (t3 - 2 * t2 + t) * m0 + (-2 * t3 + 3 * t2) * p1 + (t3 - t2) * m1;
  };
  double t = 0.0025, xc = 0, xp = 0, yc = v, yp = v;
  for (int i = 1; i < kDropoffTableSize - 1; ++i) {
    const double g = i * 0.0025;
    if (xc < g) {
      yp = yc;
      // The curve's parameter never passes 1 where x reaches 1: the walk ends there.
      while (xc < g && t <= 1.0 + 1e-9) {
        xp = xc;
        t += 0.0025;
        xc = hermite(std::min(t, 1.0), 0, 1, 3 * a, 1);
      }
      // At the end y changes by -2 while x changes by 1. That is the slope of 1/x² at x = 1, so
      // the table joins the inverse square law without a kink.
      yc = hermite(std::min(t, 1.0), v, 1, 0, -2);
    }
    // A span too short to divide by takes the mean of the two heights instead of interpolating.
    const double value = xc - xp < 1e-8 ? (yc + yp) / 2 : ((g - xp) * yc + (xc - g) * yp) / (xc - xp);
    T[i] = float(std::min(value, v));
  }
}

namespace {

// Interpolates between entries: at distance 200, x = 50.25 gives s = 100.5, halfway between
// entries 100 and 101. The clamp keeps k + 1 inside the table; callers handle x beyond the
// distance themselves.
double TableAt(const DropoffRec& d, double x) {
  const float s = float(400.0 * x / d.distance);
  const int k = std::clamp(int(s), 0, kDropoffTableSize - 2);
  const float f = s - float(k);
  return (1 - f) * d.table[k] + f * d.table[k + 1];
}

}  // namespace

double DropoffLookup(const DropoffRec& d, double x) {
  if (x >= d.distance) return (d.distance / x) * (d.distance / x);
  return TableAt(d, x);
}

double DropoffBlend(const DropoffRec& d, double x) {
  if (x >= d.distance) return d.farValue;
  // Fades from the table at the light to farValue at the distance. With farValue 5, distance 100,
  // x = 25 and a table value of 3 it gives (5 * 25 + 3 * 75) / 100 = 3.5.
  return (d.farValue * x + TableAt(d, x) * (d.distance - x)) / d.distance;
}

// With a positive farValue this is DropoffBlend divided by farValue, so 3.5 of 5 gives 0.7.
// Otherwise it compares the table with the inverse square law.
double DropoffRatio(const DropoffRec& d, double x) {
  if (x >= d.distance) return 1;
  if (d.farValue > 0) return (d.farValue * x + TableAt(d, x) * (d.distance - x)) / d.distance / d.farValue;
  // The inverse square law grows without bound towards the light; stopping at a tenth of the
  // distance limits it to 100.
  const double y = std::max(x, double(d.distance) / 10);
  if (y >= d.distance) return 1;
  const double c = (d.distance / y) * (d.distance / y);
  return TableAt(d, y) / c;
}

// Derives farValue and, where possible, a cut-off range from the light's apparent size. It reads
// record 0, which must be set up first.
void SetupDropoff(LightRec* light) {
  DropoffRec* d = light->dropoff;
  AreaLightRec* data = light->area;
  if (!d || !data || data->records.Count() == 0) return;
  const CLightSoftShadowRec& r = data->records[0];
  const double radius = light->softSize;
  auto F = [&](double h) {
    if (r.mOptions) return h <= 0 ? 1.0 : SolidAngleScalar(r, h) / kTwoPi;
    // The share of a hemisphere that a disc fills from straight ahead: radius 3 at height 4 gives
    // 1 - 0.8 = 0.2.
    return 1 - std::cos(std::atan(radius / h));
  };
  const double D = d->distance;
  const double FD = r.mOptions && D <= 0 ? 1.0 : F(D);
  // A light that shows no size from D (a 0 x 0 rectangle, a disc of radius
  // 0) has no far value and no cut-off: its light follows the table.
  if (!(FD > 0)) {
    d->farValue = 1;
    return;
  }
  // Normalises the light to full strength at the dropoff distance: a share of 0.2 there gives a
  // farValue of 5.
  const double b = 1 / FD;
  d->farValue = b;
  const float m = std::max({light->colour[0], light->colour[1], light->colour[2]});
  // The share at which the brightest channel, scaled by farValue, has sunk to 1/512. With b = 5
  // and m = 1 that is 1/2560.
  const double g = 1 / (b * 512 * m);
  double lo = 1e-6, hi = 10 * D;
  // The search doubles at most as often as the table has entries.
  for (int i = 0; i < kDropoffTableSize && F(hi) >= g; ++i) {
    lo = hi;
    hi *= 2;
  }
  // Still too bright after all the doublings: the light stays without a cut-off.
  if (F(hi) >= g) return;
  for (int i = 0; i < 20; ++i) {
    const double mid = (lo + hi) / 2;
    if (F(mid) < g)
      hi = mid;
    else
      lo = mid;
  }
  light->flags |= kLightRange;
  // The range is stored as its reciprocal, so 200 becomes 0.005.
  light->rangeValue = static_cast<float>(1 / float((lo + hi) / 2));
}

// Readers.

bool ReadLightSoftShadowData(std::uint32_t code, LightRec* light) {
  // Storage is allocated for whichever code arrives; only 'OPTM' has values to read, the amount
  // before the quality. They go into record 0 and reach the other threads through Dup2Threads.
  if (!AllocateSoftShadowData(light)) return false;
  if (code != MakeFourCC("OPTM")) return true;
  UFFileRec* f = gControlFile;
  const float amount = ReadReal(f);
  const std::int32_t quality = ReadLong(f);
  CLightSoftShadowRec& r = light->area->records[0];
  r.mOptimize = amount;
  r.mQuality = std::clamp(quality, 0, 3);
  return true;
}

bool ReadLightDropoffData(std::uint32_t code, LightRec* light) {
  (void)code;
  // A repeated chunk reuses the existing record and overwrites its values.
  if (!light->dropoff) {
    void* block = AllocateMemoryBlock(sizeof(DropoffRec));
    if (!block) return false;
    light->dropoff = new (block) DropoffRec{};
  }
  UFFileRec* f = gControlFile;
  DropoffRec* d = light->dropoff;
  // The lower bound keeps later divisions by the distance valid.
  d->distance = std::max(ReadReal(f), 1e-6f);
  d->valueAtLight = std::max(ReadReal(f), 1.0f);
  d->shape = std::clamp(ReadReal(f), 0.0f, 1.0f);
  // Marks the value as not yet derived: DropoffRatio uses its inverse square path until
  // SetupDropoff stores a positive one.
  d->farValue = -1;
  return true;
}

// Blocked cells.

namespace {

struct BlockTest {
  RayRecord* ray;
  const LightRec* light;
  double X[3], Y[3], Z[3], O[3];
  double unitZ[3];
  double distance;

  // Whether geometry within the block distance lies in front of the local point.
  bool Blocked(double x, double y, double z) {
    double q[3];
    for (int k = 0; k < 3; ++k) q[k] = O[k] + x * X[k] + y * Y[k] + z * Z[k];
    PrepareSegmentRay(ray, q, unitZ, distance, nullptr, omp_get_thread_num());
    // Groups that cast no shadows are not seen by a shadow ray.
    ray->kindMask = kRayShadow;
    if (!CastRay(ray) || !ray->hitFacet || ray->hitDistance > distance) return false;
    const GroupRec* g = ray->hitFacet->group;
    // A facet without a group has no attributes that could exempt it, so it blocks.
    if (!g) return true;
    if ((light->internalFlags & kLightTranslucentShadows) && (g->attributeFlags & (0x10000000u | 0x40000000u)))
      return false;
    return true;
  }
};

}  // namespace

namespace {

// Trims the cell to its unobstructed part, one axis after the other, and returns true when the
// cell should be dropped. Each axis is tested at its two ends and the middle, along a line through
// the cell's centre; the second axis starts from the centre the first one left.
bool SampleBlocked(BlockTest* t, TSample* s) {
  // The area before trimming, against which the losses on both axes are measured together.
  const double area = double(s->mHalf[0]) * s->mHalf[1];
  for (int axis = 0; axis < 2; ++axis) {
    double c[2] = {s->mPos[0], s->mPos[1]};
    const double lo = c[axis] - s->mHalf[axis], hi = c[axis] + s->mHalf[axis], mid = c[axis];
    auto at = [&](double u) {
      double p[2] = {c[0], c[1]};
      p[axis] = u;
      return t->Blocked(p[0], p[1], s->mPos[2]);
    };
    const bool bl = at(lo), bc = at(mid), bh = at(hi);
    if (bl && bc && bh) return true;
    if (!bl && !bc && !bh) continue;
    // The boundary between two points of unlike results, 10 halvings deep:
    // the end on the first point's side, then the end on the second's.
    auto bisect = [&](double a, double b, bool ra, double* na, double* nb) {
      // Ten halvings narrow the boundary to 1/1024 of the interval, about 0.004 for a length of 4.
      for (int i = 0; i < 10; ++i) {
        const double m = (a + b) / 2;
        if (at(m) == ra)
          a = m;
        else
          b = m;
      }
      *na = a, *nb = b;
    };
    double L1 = lo, U1 = mid, L2 = mid, U2 = hi;
    if (bl != bc) bisect(lo, mid, bl, &L1, &U1);
    if (bc != bh) bisect(mid, hi, bc, &L2, &U2);
    double from, to;
    // Each case keeps the clear stretch and takes the clear side of the boundary as its end. If
    // only the middle is blocked, two stretches remain and the longer one wins, as a cell can't be
    // split.
    if (bl && bh) {
      from = U1, to = L2;
    } else if (bl) {
      from = bc ? U2 : U1, to = hi;
    } else if (bc && bh) {
      from = lo, to = L1;
    } else if (bc) {
      if (L1 - lo > hi - U2)
        from = lo, to = L1;
      else
        from = U2, to = hi;
    } else {
      from = lo, to = L2;
    }
    // A cell from -4 to 4 that is blocked up to -1 becomes -1 to 4: centre 1.5, half-size 2.5.
    s->mPos[axis] = float((from + to) / 2);
    s->mHalf[axis] = float((to - from) / 2);
    // Drops a cell left with under a fifth of its area: 40% on each axis leaves 16%.
    if (double(s->mHalf[0]) * s->mHalf[1] / area < 0.2) return true;
  }
  return false;
}

}  // namespace

bool ChkBlockDist(CLightSoftShadowRec* r, LightRec* light) {
  AreaOptions* o = r->mOptions;
  if (!o) return true;
  const double b = o->mBlockDist;
  // Cleared before the work starts, so a later call doesn't trim the same cells again.
  o->mBlockDist = 0;
  if (b == 0) return true;
  RayRecord* ray = NewRay(-1);
  if (!ray) return false;
  BlockTest t{ray, light, {}, {}, {}, {}, {}, std::abs(b)};
  LightAxes(light, t.X, t.Y, t.Z, t.O);
  const double l = std::sqrt(Dot(t.Z, t.Z));
  // The unit direction makes the ray's length a world distance even if the matrix scales; a zero
  // axis stays zero rather than dividing by zero.
  for (int k = 0; k < 3; ++k) t.unitZ[k] = l > 0 ? t.Z[k] / l : 0;
  TSamplesVec& cells = r->mSamples;
  std::uint32_t kept = 0;
  for (std::uint32_t i = 0; i < cells.Count(); ++i) {
    TSample s = cells[i];
    // The trimmed copy is written back only if the cell survives. kept never passes i, so
    // compacting in place overwrites no cell that is still to be read.
    if (!SampleBlocked(&t, &s)) cells[kept++] = s;
  }
  DisposeRay(ray);
  // SetCapacity keeps the first `kept` cells; without memory they stay in
  // place and the light would show cells it should not: refuse instead.
  if (kept < cells.Count()) {
    const std::int32_t firstPass = cells.mFirstPass;
    if (!cells.SetCapacity(kept)) return false;
    // The first pass can't ask for more cells than remain: 58 with 40 kept becomes 40.
    cells.mFirstPass = std::min(firstPass, std::int32_t(kept));
  }
  return true;
}
