// Object lights: area lights that emit from the facets of their portal
// groups.  Once per frame the first soft-shadow record turns the groups'
// facets into light facets with their emitted colour; at a shading point the
// sampler spreads the light's budget over the facets, cuts the big ones into
// sub-triangles, and credits a shadow ray that meets a facet of the same
// light on its way to that facet instead of blocking it.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/fourcc.h"
#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/LightSources.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/lights/AreaLight.h"
#include "renderer/Source/lights/LightDropoff.h"
#include "renderer/Source/lights/LightFunctions.h"
#include "renderer/Source/lights/SoftShadowPoint.h"
#include "renderer/Source/lights/SoftShadowSampling.h"
#include "renderer/services/errors/UError.h"

namespace {

using Atlas::MakeFourCC;

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kGrazing = 0.0348;                  // about 88 degrees
constexpr std::uint32_t kLuminousColour = 0x8;        // attribute flags: the surface has a luminous colour
constexpr std::uint32_t kLuminanceTimesSurface = 0x20000;  // it glows with its colour at the luminous brightness
constexpr std::uint32_t kReversedFacets = 0x20;       // 'LFL2': the facets emit from their backs
// Indices into GroupRec::attributes.word: the luminous colour takes the three floats from 18 on,
// and the luminosity is the single float at 34. Words 0 to 2 are read as the surface colour.
constexpr int kWordLuminous = 18, kWordLuminosity = 34;

std::uint32_t Step(std::uint32_t s) { return s * 1103515245u + 12345u; }
// Advances the caller's seed and scales it to 0..1. The upper end can be reached: float rounding
// takes a state of 0xFFFFFFFF up to 2^32, which gives exactly 1, so a caller must not rely on a
// result below 1.
float Uniform(std::uint32_t* s) {
  *s = Step(*s);
  return float(*s) * 0x1p-32f;
}
float Max3(const float c[3]) { return std::max({c[0], c[1], c[2]}); }
template <class A, class B>
double Dot(const A* a, const B* b) {
  return double(a[0]) * b[0] + double(a[1]) * b[1] + double(a[2]) * b[2];
}
template <class A>
double Length(const A* a) {
  return std::sqrt(Dot(a, a));
}
void Cross(const double a[3], const double b[3], double out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}
void Sub(const float a[3], const float b[3], double out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = double(a[k]) - b[k];
}
float Distance(const float a[3], const float b[3]) {
  double d[3];
  Sub(a, b, d);
  return float(Length(d));
}

// The group counts for an object light when its surface gives light.
bool Emits(const GroupRec* g) {
  // A group that passes can still be dark, for instance with a black luminous colour. EvalColor
  // drops such facets later, once the light's own colour is known.
  return (g->attributeFlags & kLuminousColour) || g->attributes.word[kWordLuminosity] > 0;
}

// The light the group's surface gives off: its luminous colour (or that
// colour's brightness in the surface colour) and the surface colour times
// its luminosity.  The surface at a hit is the group's material.
void Emission(const GroupRec* g, float out[3]) {
  const float* w = g->attributes.word;
  for (int k = 0; k < 3; ++k) out[k] = 0;
  if (g->attributeFlags & kLuminousColour) {
    const float* L = w + kWordLuminous;
    if (g->attributeFlags & kLuminanceTimesSurface) {
      // Only the brightness of the luminous colour counts here and the hue comes from the surface:
      // a luminous colour of (2, 1, 0) gives y = 0.6 + 0.59 = 1.19, which then scales the surface
      // colour.
      const float y = 0.3f * L[0] + 0.59f * L[1] + 0.11f * L[2];
      for (int k = 0; k < 3; ++k) out[k] = y * w[k];
    } else {
      for (int k = 0; k < 3; ++k) out[k] = L[k];
    }
  }
  if (w[kWordLuminosity] > 0)
    for (int k = 0; k < 3; ++k) out[k] += w[k] * w[kWordLuminosity];
}

// Walks the group's chunk list and calls f on each facet until f returns false, which ends the
// walk and becomes the result. The last chunk may be partly filled, so the count left bounds each
// chunk: with kChunkRecords + 5 facets the second chunk yields 5.
template <class F>
bool ForEachFacet(GroupRec* g, F f) {
  std::uint32_t left = g->facetCount;
  for (FacetChunk* c = g->firstFacetChunk; c && left > 0; c = c->next) {
    auto* slots = reinterpret_cast<unsigned char*>(c) + kChunkHeaderSize;
    const std::uint32_t n = std::min(left, kChunkRecords);
    // The stride is the group's own facetSize, not sizeof(Facet), so facets must be reached
    // through byte offsets and not by indexing a Facet array.
    for (std::uint32_t i = 0; i < n; ++i)
      if (!f(reinterpret_cast<Facet*>(slots + std::uint64_t(i) * g->facetSize))) return false;
    left -= n;
  }
  return true;
}

// Fills the light facet from a scene facet of three or four corners; false
// for a degenerate one.
bool Init(TLightFacet* lf, Facet* facet, std::uint32_t corners, bool invert) {
  *lf = TLightFacet{};
  // The second source stays null here. The code that picks triangles tests for that and then keeps
  // using index 0 for both halves of a quadrilateral.
  lf->mSource[0] = facet;
  lf->mQuad = corners > 3;
  const GroupRec* g = facet->group;
  const bool traced = gRenderScene.RayTracingActive;
  for (std::uint32_t i = 0; i < corners; ++i) {
    const Coord* c = facet->vertex[i];
    if (!c) return false;
    const double* p = traced ? c->eyePosition : c->position;
    for (int k = 0; k < 3; ++k) lf->mCorner[i][k] = float(p[k]);
  }
  float(*C)[3] = lf->mCorner;
  // A quadrilateral's centre is the middle of its diagonal from corner 0 to corner 2, the edge its
  // two triangles share. A triangle uses its centroid.
  for (int k = 0; k < 3; ++k)
    lf->mCenter[k] = lf->mQuad ? (C[0][k] + C[2][k]) / 2 : (C[0][k] + C[1][k] + C[2][k]) / 3;
  const bool normals = g && (g->flags & kGroupStoresNormals);
  double S[3] = {0, 0, 0};
  // The corner normals serve only to choose the side the facet emits from; the direction itself
  // comes from the edges. Inverting them flips that side. Without stored normals the corners'
  // winding decides.
  if (normals)
    for (int i = 0; i < 3; ++i) {
      double n[3];
      CoordNormal(g, facet->vertex[i], n);
      for (int k = 0; k < 3; ++k) S[k] += invert ? -n[k] : n[k];
    }
  double e1[3], e2[3], N1[3];
  Sub(C[1], C[0], e1);
  Sub(C[2], C[1], e2);
  Cross(e1, e2, N1);
  const double l1 = Length(N1);
  // l1 is twice the triangle's area. The test is written in the negative so that a NaN length from
  // bad coordinates is refused too.
  if (!(l1 >= 1e-5)) return false;
  double N[3] = {N1[0] / l1, N1[1] / l1, N1[2] / l1};
  if (normals && Dot(S, N) < 0)
    for (double& x : N) x = -x;
  lf->mTriArea[0] = float(l1 / 2);
  // An area past a float would take the whole light's share: every other
  // facet's weight is its area over the light's.
  if (!std::isfinite(lf->mTriArea[0])) return false;
  if (lf->mQuad) {
    double f1[3], f2[3], N2[3];
    Sub(C[2], C[0], f1);
    Sub(C[3], C[2], f2);
    Cross(f1, f2, N2);
    const double l2 = Length(N2);
    if (!(l2 >= 1e-5)) return false;
    lf->mTriArea[1] = float(l2 / 2);
    if (!std::isfinite(lf->mTriArea[1])) return false;
    for (double& x : N2) x /= l2;
    // The second triangle's normal is turned to the side of the first before the two are added.
    // Their dot product is then not negative, so the sum is at least about 1.41 long and the
    // division by its length cannot meet zero.
    if (Dot(N2, N) < 0)
      for (double& x : N2) x = -x;
    for (int k = 0; k < 3; ++k) N[k] += N2[k];
    const double l = Length(N);
    for (double& x : N) x /= l;
  }
  for (int k = 0; k < 3; ++k) lf->mNormal[k] = float(N[k]);
  lf->mEdge[0] = Distance(C[1], C[0]);
  lf->mEdge[1] = Distance(C[2], C[1]);
  lf->mEdge[2] = Distance(C[0], C[2]);
  if (lf->mQuad) {
    // The diagonal is stored twice so that entries 0 to 2 are the edges of the first triangle and
    // 3 to 5 those of the second.
    lf->mEdge[3] = lf->mEdge[2];
    lf->mEdge[4] = Distance(C[3], C[2]);
    lf->mEdge[5] = Distance(C[0], C[3]);
  }
  lf->mMaxEdge = *std::max_element(lf->mEdge, lf->mEdge + (lf->mQuad ? 6 : 3));
  return true;
}

// The emitted colour; false when it stays dark.
bool EvalColor(TLightFacet* lf, const LightRec* light) {
  Emission(lf->mSource[0]->group, lf->mColor);
  for (int k = 0; k < 3; ++k) lf->mColor[k] *= light->colour[k];
  return Max3(lf->mColor) > 1e-4f;
}

// Addresses are compared as integers because the built-in < on pointers into different allocations
// has no specified order, while the sort and the binary search need a consistent one.
bool LookupLess(const TFacetLookup& a, const TFacetLookup& b) {
  return reinterpret_cast<std::uintptr_t>(a.facet) < reinterpret_cast<std::uintptr_t>(b.facet);
}

// The list holds indices, not pointers, so it stays valid when the facets are copied into another
// thread's record. It must be built after the dark facets are removed, and the facets must not be
// reordered afterwards.
bool BuildLookup(CLightFacetVec* facets) {
  TVector<TFacetLookup>& list = facets->mLookup;
  list.Clear();
  for (std::uint32_t i = 0; i < facets->Count(); ++i)
    for (const Facet* f : (*facets)[i].mSource)
      if (f && !list.Append(TFacetLookup{f, std::int32_t(i)})) return false;
  std::sort(list.begin(), list.end(), LookupLess);
  return true;
}

// Binary search over the sorted list; null means that the scene facet is not one of this light's
// emitters.
TLightFacet* FindFacet(CLightFacetVec& facets, const Facet* f) {
  const TVector<TFacetLookup>& list = facets.mLookup;
  const TFacetLookup key{f, 0};
  const TFacetLookup* at = std::lower_bound(list.begin(), list.end(), key, LookupLess);
  if (at == list.end() || at->facet != f) return nullptr;
  return &facets[std::uint32_t(at->index)];
}

// The cone and mean of the facets for the GI's secondary cache.
void SetupLObjOpt(CLightSoftShadowRec* r) {
  TObjectCone& cone = r->mObjCone;
  cone = TObjectCone{};
  // Without GI the cone keeps its defaults and the record's average sample is left untouched.
  if (!gRenderScene.gActiveGI) return;
  double A = 0, P[3] = {0, 0, 0}, D[3] = {0, 0, 0}, colour[3] = {0, 0, 0};
  auto cornerMean = [](const TLightFacet& f, double p[3]) {
    const int n = f.mQuad ? 4 : 3;
    for (int k = 0; k < 3; ++k) {
      p[k] = 0;
      for (int i = 0; i < n; ++i) p[k] += f.mCorner[i][k];
      p[k] /= n;
    }
  };
  for (const TLightFacet& f : r->mFacets) {
    const double a = double(f.mTriArea[0]) + f.mTriArea[1];
    double p[3];
    cornerMean(f, p);
    A += a;
    // Position, normal and colour are weighted by facet area. The mean normal is not brought to
    // unit length: two equal facets at right angles give (0.5, 0.5, 0), and both then have a
    // cosine of 0.5 against it, which becomes cosThreshold.
    for (int k = 0; k < 3; ++k) {
      P[k] += a * p[k];
      D[k] += a * f.mNormal[k];
      colour[k] += a * f.mColor[k];
    }
  }
  if (!(A > 0)) return;
  for (int k = 0; k < 3; ++k) {
    cone.point[k] = P[k] / A;
    cone.direction[k] = D[k] / A;
    r->mAverage.mColor[k] = float(colour[k] / A);
    r->mAverage.mPos[k] = float(cone.point[k]);
  }
  double falloff = 0, meanDistance = 0, farthest = 0;
  for (const TLightFacet& f : r->mFacets) {
    const double a = double(f.mTriArea[0]) + f.mTriArea[1];
    double p[3];
    cornerMean(f, p);
    const double c = Dot(f.mNormal, cone.direction);
    cone.cosThreshold = std::min(cone.cosThreshold, c);
    falloff += a * c;
    const double d[3] = {p[0] - cone.point[0], p[1] - cone.point[1], p[2] - cone.point[2]};
    meanDistance += a * Length(d);
    farthest = std::max(farthest, Length(d));
  }
  cone.falloff = falloff / A;
  // The size lies halfway between the area-weighted mean distance and the farthest facet's
  // distance from the cone's point: a mean of 2 and a farthest of 6 give 4.
  cone.size = (meanDistance / A + farthest) / 2;
}

// A triangle to sample, with its area and the length of edge ab. That edge is sure to be the
// longest only when LongestFirst made the triangle; FacetWeight uses it to decide what counts as
// near.
struct Triangle {
  float a[3], b[3], c[3];
  double area;
  float firstEdge;
};

Triangle MakeTriangle(const float a[3], const float b[3], const float c[3]) {
  Triangle t;
  std::copy(a, a + 3, t.a);
  std::copy(b, b + 3, t.b);
  std::copy(c, c + 3, t.c);
  double u[3], v[3], n[3];
  Sub(b, a, u);
  Sub(c, a, v);
  Cross(u, v, n);
  t.area = Length(n) / 2;
  t.firstEdge = Distance(b, a);
  return t;
}

// The triangle with its longest edge first.
Triangle LongestFirst(const float a[3], const float b[3], const float c[3]) {
  const float ab = Distance(a, b), bc = Distance(b, c), ca = Distance(c, a);
  // The corners are rotated, not swapped, so the winding is kept.
  if (bc >= ab && bc >= ca) return MakeTriangle(b, c, a);
  if (ca >= ab && ca >= bc) return MakeTriangle(c, a, b);
  return MakeTriangle(a, b, c);
}

// Lambert's irradiance vector of the polygon seen from the point: its unit
// direction, and half its length as the result.
double SolidAngleDir(const float (*corners)[3], int n, const double point[3], double out[3]) {
  // Each edge adds the angle it spans at the point along the normal of the plane through the point
  // and that edge. The array holds four corners, so n must not exceed 4. A point lying on a corner
  // returns 0 with out unwritten, so the result must be tested before the direction is used.
  double u[4][3];
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < 3; ++k) u[i][k] = corners[i][k] - point[k];
    const double l = Length(u[i]);
    if (!(l > 0)) return 0;
    for (double& x : u[i]) x /= l;
  }
  double sum[3] = {0, 0, 0};
  for (int i = 0; i < n; ++i) {
    const double* a = u[i];
    const double* b = u[(i + 1) % n];
    double c[3];
    Cross(b, a, c);
    const double l = Length(c);
    // An edge seen end-on has no plane normal and spans no usable angle, so it is left out instead
    // of dividing by zero.
    if (!(l > 0)) continue;
    const double angle = std::acos(std::clamp(Dot(a, b), -1.0, 1.0));
    for (int k = 0; k < 3; ++k) sum[k] += angle * c[k] / l;
  }
  const double l = Length(sum);
  for (int k = 0; k < 3; ++k) out[k] = l > 0 ? sum[k] / l : 0;
  return l / 2;
}

// The weights of the facet (or of one of its triangles) seen from its
// position; false when it cannot light the position.
bool FacetWeight(CLightSoftShadowRec* r, LightRec* light, TLightFacet* f, const Triangle* tri) {
  // Cleared before any test, so that each false return leaves a facet with no weight: SamplePortal
  // adds up both fields whatever the result, and Add2Sample refuses a sample with no emission.
  f->mTrans[0] = f->mTrans[1] = f->mTrans[2] = 1;
  f->mWeight = f->mSolid = 0;
  // A light facet does not light itself.
  const ShaderVarsRec* v = r->mVars;
  if (v && v->facet && (v->facet == f->mSource[0] || v->facet == f->mSource[1])) return false;
  const AreaOptions& o = *r->mOptions;
  double target[3];
  for (int k = 0; k < 3; ++k) target[k] = tri ? (tri->a[k] + tri->b[k] + tri->c[k]) / 3.0 : f->mCenter[k];
  const double* p = PositionAt(*r, f->mRef);
  double V[3] = {target[0] - p[0], target[1] - p[1], target[2] - p[2]};
  // V runs from the position to the target, so a positive dot with the emitting normal means that
  // the position is behind the facet.
  if (!o.mTwoSided && Dot(V, f->mNormal) > 0) return false;
  const double d = Length(V);
  f->mDist = d;
  if (!(d > 0)) return false;
  const bool ranged = (light->flags & kLightRange) != 0;
  const double range = LightRange(light);
  if (ranged && d >= range) return false;
  // Closer than this the facet is too large to stand for a point, and its true outline is
  // integrated. A whole facet with a longest edge of 2 is treated that way below a distance of 6.
  const double near = tri ? 3.5 * tri->firstEdge : 3.0 * f->mMaxEdge;
  const double t = tri ? tri->area : double(f->mTriArea[0]) + f->mTriArea[1];
  if (ranged && light->dropoff) {
    if (d < near) {
      double dir[3];
      double omega;
      if (tri) {
        const float corners[3][3] = {{tri->a[0], tri->a[1], tri->a[2]},
                                     {tri->b[0], tri->b[1], tri->b[2]},
                                     {tri->c[0], tri->c[1], tri->c[2]}};
        omega = SolidAngleDir(corners, 3, p, dir);
      } else {
        omega = SolidAngleDir(f->mCorner, f->mQuad ? 4 : 3, p, dir);
      }
      if (!(omega > 0)) return false;
      double c = -Dot(dir, f->mNormal);
      // The sign of the summed vector follows the corners' winding. One that runs along the
      // emitting normal is turned round, except for a two-sided facet seen from its back, where it
      // already points at the target.
      if (c < 0) {
        c = -c;
        if (!(o.mTwoSided && Dot(V, dir) >= 0))
          for (double& x : dir) x = -x;
      }
      std::copy(dir, dir + 3, f->mDir);
      f->mWeight = f->mSolid = omega / kTwoPi;
      // The distance at which the far formula below, t * c / d^2, would give this same solid
      // angle. The dropoff then sees a value that agrees with the weight even very close to a wide
      // facet.
      f->mDist = std::sqrt(t * c / omega);
    } else {
      for (int k = 0; k < 3; ++k) f->mDir[k] = V[k] / d;
      // From afar the solid angle is area times cosine over squared distance. A facing facet of
      // area 1 at distance 10 weighs 0.01 / 6.283, about 0.0016.
      f->mWeight = f->mSolid = t / (kTwoPi * d * d) * std::abs(Dot(f->mDir, f->mNormal));
    }
    // Only the emission gets the dropoff. mWeight stays purely geometric, as it becomes the
    // importance that shares out the samples.
    f->mSolid *= DropoffBlend(*light->dropoff, f->mDist);
    return true;
  }
  for (int k = 0; k < 3; ++k) f->mDir[k] = V[k] / d;
  // Without a dropoff the weight is the facet's share of the emitting area times its cosine,
  // fading linearly to zero at the range. A facing facet with half the area, at half the range,
  // gets 0.5 * 1 * 0.5 = 0.25. mArea must be above zero, which SamplePortal checks.
  double w = t / r->mArea * std::abs(Dot(f->mDir, f->mNormal));
  if (ranged) w *= 1 - d / range;
  f->mWeight = f->mSolid = w;
  return true;
}

// Adds one sample to the facet's own sums. On entry colour is the transmission along the ray; on
// return it has been overwritten with the light received. Both Exec1Facet and CalcPortal end here,
// so mSolid, mDir and mCosRecv must already be set.
bool Add2Sample(CLightSoftShadowRec* r, TLightFacet* f, float colour[3]) {
  if (f->mSolid == 0) return false;
  float Ct[3] = {0, 0, 0};
  if (r->mTranslucent) EndTransluc(r, colour, Ct, float(f->mCosRecv));
  // The transmission is stored before the loop below multiplies the emission into the same arrays.
  const float* through = r->mTranslucent ? Ct : colour;
  std::copy(through, through + 3, f->mTrans);
  for (int k = 0; k < 3; ++k) {
    colour[k] = float(colour[k] * f->mColor[k] * f->mSolid);
    Ct[k] = float(Ct[k] * f->mColor[k] * f->mSolid);
  }
  r->mSampleCount += 1;
  AddColors(r, &f->mSums[0], &f->mSums[1], f->mDir, f->mCosRecv, colour, Ct);
  AddHighlight(r, &f->mSums[2], f->mDir, f->mCosRecv, colour);
  return true;
}

// The triangle a whole-facet sample takes: the second of a quadrilateral by
// its share of the area.
Triangle PickTriangle(CLightSoftShadowRec* r, TLightFacet* f) {
  const float(*C)[3] = f->mCorner;
  r->mCurTriangle = 0;
  // With areas 3 and 1 the first triangle's share is 0.75, so a draw of 0.8 takes the second. The
  // current triangle becomes 1 only if that half has a scene facet of its own, because CalcPortal
  // uses it as an index into mSource.
  if (f->mQuad && Uniform(&f->mRand) > f->mTriArea[0] / (f->mTriArea[0] + f->mTriArea[1])) {
    if (f->mSource[1]) r->mCurTriangle = 1;
    return MakeTriangle(C[0], C[2], C[3]);
  }
  return MakeTriangle(C[0], C[1], C[2]);
}

// Takes one sample. With a given sub-triangle the weights are worked out afresh for that piece;
// without one, those SamplePortal left on the facet are used. The facet and triangle aimed at are
// recorded before the ray is cast, since CalcPortal compares its hit with them.
bool Exec1Facet(CLightSoftShadowRec* r, LightRec* light, TLightFacet* f, bool shadows, const Triangle* given) {
  r->mCurFacet = f;
  Triangle tri;
  if (given) {
    if (!FacetWeight(r, light, f, given)) return false;
    f->mCosRecv = Dot(f->mDir, r->mNormal);
    if (!r->mBothSides && f->mCosRecv < kGrazing) return false;
    r->mCurTriangle = f->mTriangle;
    tri = *given;
  } else {
    tri = PickTriangle(r, f);
  }
  double P[3] = {0, 0, 0};
  if (shadows) {
    float u1 = Uniform(&f->mRand), u2 = Uniform(&f->mRand);
    // Folds the unit square onto the triangle by replacing the larger number with its complement:
    // 0.9 and 0.4 become 0.1 and 0.4. The sum then stays within 1, and the point inside the
    // triangle.
    if (u1 + u2 >= 1) (u1 > u2 ? u1 : u2) = 1 - std::max(u1, u2);
    for (int k = 0; k < 3; ++k) P[k] = (1 - u1 - u2) * tri.a[k] + u1 * tri.b[k] + u2 * tri.c[k];
    const double* p = PositionAt(*r, f->mRef);
    const double d[3] = {P[0] - p[0], P[1] - p[1], P[2] - p[2]};
    if (!r->mBothSides && Dot(d, r->mNormal) < kGrazing) return false;
  }
  float colour[3] = {1, 1, 1};
  if (r->mTranslucent) BegTransluc(r);
  // The irradiance is added before the shadow ray is cast, so it holds the light of the sample
  // whether or not something blocks it.
  if (r->mIrradOut) {
    for (int k = 0; k < 3; ++k) r->mIrradOut[k] += float(f->mColor[k] * f->mSolid);
    const float m = float(Max3(f->mColor) * f->mSolid);
    for (int k = 0; k < 3; ++k) r->mIrradDir[k] += f->mDir[k] * m;
  }
  if (shadows) {
    // Cleared for each ray: CalcPortal raises it during the cast, and a value left from the
    // previous ray would make this sample count as taken.
    r->mObjCredited = 0;
    const bool reached = CastSampleShadow(r, light, f->mRef, P, colour);
    // The ray ended on a facet of the light, which took the sample.
    if (r->mObjCredited) return true;
    if (!reached) {
      if (r->mVars) r->mVars->thickness = nullptr;
      for (float& t : f->mTrans) t = 0;
      return false;
    }
  } else {
    for (int k = 0; k < 3; ++k) colour[k] *= f->mTrans[k];
  }
  return Add2Sample(r, f, colour);
}

// e samples over the triangle (A, B, C) whose longest edge is AB: halves cut
// at a point of AB until each leaf takes one.
void MultiSample(CLightSoftShadowRec* r, LightRec* light, TLightFacet* f, bool shadows, const Triangle& t,
                 std::int32_t e) {
  // The edge is cut in proportion to the samples: 5 samples give m = 2, a cut two fifths along AB,
  // and parts of 2 and 3. Each leaf thus covers an equal share of the area. Parts with more than
  // one sample are turned longest edge first again, so that cutting does not produce slivers.
  const std::int32_t m = std::max(e / 2, 1);
  float M[3];
  for (int k = 0; k < 3; ++k) M[k] = (t.a[k] * float(e - m) + t.b[k] * float(m)) / float(e);
  auto part = [&](const float* a, const float* b, const float* c, std::int32_t count) {
    if (count <= 0) return;
    if (count == 1) {
      f->mRand = Step(f->mRand);
      const Triangle leaf = MakeTriangle(a, b, c);
      Exec1Facet(r, light, f, shadows, &leaf);
      return;
    }
    MultiSample(r, light, f, shadows, LongestFirst(a, b, c), count);
  };
  part(t.a, M, t.c, m);
  part(M, t.b, t.c, e - m);
}

// A facet that takes k > 1 samples: its triangles share them by area.
void SplitFacet(CLightSoftShadowRec* r, LightRec* light, TLightFacet* f, bool shadows, std::int32_t k) {
  // Set before the first ray, as CalcPortal reads it to refuse credit from rays aimed elsewhere,
  // and SamplePortal reads it to add the samples up instead of averaging them.
  f->mSplit = 1;
  f->mTriangle = 0;
  const float(*C)[3] = f->mCorner;
  // Rounds the first triangle's share down but gives it at least one sample: 5 samples over areas
  // 1 and 3 become 1 and 4. The second triangle takes what is left, if anything.
  const std::int32_t k1 =
      f->mQuad ? std::max(1, std::int32_t(k * f->mTriArea[0] / (f->mTriArea[0] + f->mTriArea[1]))) : k;
  auto run = [&](const float* a, const float* b, const float* c, std::int32_t count) {
    const Triangle t = LongestFirst(a, b, c);
    if (count == 1)
      Exec1Facet(r, light, f, shadows, &t);
    else
      MultiSample(r, light, f, shadows, t, count);
  };
  run(C[0], C[1], C[2], k1);
  if (f->mQuad && k - k1 > 0) {
    if (f->mSource[1]) f->mTriangle = 1;
    run(C[0], C[2], C[3], k - k1);
  }
}

// Raises a flag for the length of a scope, so that each early return of the sampler lowers it
// again.
class CAutoFlag {
 public:
  explicit CAutoFlag(std::uint8_t* flag) : mFlag(flag) { *mFlag = 1; }
  ~CAutoFlag() { *mFlag = 0; }
  CAutoFlag(const CAutoFlag&) = delete;
  CAutoFlag& operator=(const CAutoFlag&) = delete;

 private:
  std::uint8_t* mFlag;
};

}  // namespace

bool SetupAreaObj(CLightSoftShadowRec* r, LightRec* light) {
  CLightFacetVec& facets = r->mFacets;
  facets.Clear();
  facets.mLookup.Clear();
  r->mArea = 0;
  r->mObjCone = TObjectCone{};
  light->flags |= kLightAreaValue;
  const bool invert = (light->secondFlags & kReversedFacets) != 0;
  bool ok = true;
  for (GroupRec* g = LinkExcludedGroups(); g && ok; g = g->next) {
    if (!g->lightPortals || !IsLightPortal(g, light) || !Emits(g)) continue;
    ok = ForEachFacet(g, [&](Facet* f) {
      // The field holds the corner count less one: 2 is a triangle and 3 a quadrilateral. Lower
      // values have no area and are passed over without ending the walk.
      const std::uint32_t code = f->flags & kFacetVertexMask;
      if (code < 2) return true;
      TLightFacet lf;
      if (!Init(&lf, f, code + 1, invert)) return true;
      if (facets.Append(lf)) return true;
      UEMemoryError(MakeFourCC("LOBJ"), 1, 333, nullptr);
      return false;
    });
  }
  // Runs on failure as well, before ok is tested, so that the excluded groups do not stay linked
  // into the scene's list.
  UnlinkExcludedGroups();
  if (!ok) return false;
  // This sum includes facets that turn out dark and sizes the square that stands for the light in
  // the dropoff: an area of 16 gives 4 by 4. mArea is summed separately below, over emitting
  // facets only.
  double A = 0;
  for (const TLightFacet& f : facets) A += double(f.mTriArea[0]) + f.mTriArea[1];
  // Without a facet of any size the light has no area to give light from.
  if (!(A > 0)) {
    facets.Clear();
    return true;
  }
  if (light->dropoff && r->mOptions) {
    r->mOptions->mWidth = r->mOptions->mHeight = float(std::sqrt(A));
    SetupDropoff(light);
  }
  std::uint32_t kept = 0;
  // Compacts the list in place. The facet is copied out first, and kept never passes i, so no
  // unread entry is overwritten.
  for (std::uint32_t i = 0; i < facets.Count(); ++i) {
    TLightFacet f = facets[i];
    if (!EvalColor(&f, light)) continue;
    r->mArea += double(f.mTriArea[0]) + f.mTriArea[1];
    facets[kept++] = f;
  }
  facets.SetCapacity(std::max<std::uint32_t>(kept, 1));
  if (kept == 0) {
    facets.Clear();
    r->mArea = 0;
    return true;
  }
  if (!BuildLookup(&facets)) {
    UEMemoryError(MakeFourCC("LOBJ"), 1, 333, nullptr);
    return false;
  }
  SetupLObjOpt(r);
  // The reference weight of the whole light seen from in front of each facet.
  AreaOptions* o = r->mOptions;
  if (o) {
    o->mTotalWeight = 0;
    o->mFirstPassMin = gRenderScene.gActiveGI && (light->secondFlags & kAreaGILight) ? 20.0f : 15.0f;
    if (r->mOptimize > 0) {
      for (TLightFacet& f : facets) {
        TPosFacet at{{0, 0, 0}, nullptr};
        // The reference point lies twice mOptimize in front of the facet, along its emitting
        // normal.
        for (int k = 0; k < 3; ++k) at.position[k] = f.mCenter[k] + f.mNormal[k] * 2 * r->mOptimize;
        f.mRef = &at;
        ShaderVarsRec* vars = r->mVars;
        // The record's shading variables are put aside because FacetWeight rejects the facet being
        // shaded, and no point is being shaded here. The position is a local of this loop, so mRef
        // has to be cleared before the next pass.
        r->mVars = nullptr;
        if (FacetWeight(r, light, &f, nullptr)) o->mTotalWeight += Max3(f.mColor) * f.mWeight;
        r->mVars = vars;
        f.mRef = nullptr;
      }
    }
  }
  return true;
}

bool SamplePortal(CLightSoftShadowRec* r, LightRec* light, bool shadows) {
  const AreaOptions* o = r->mOptions;
  ShaderVarsRec* v = r->mVars;
  const bool secondary = v->parent != nullptr;
  const std::uint32_t n = r->mFacets.Count();
  if (!o || n == 0 || !(r->mArea > 0) || (secondary && o->mNumSecondary == 0)) return false;
  r->mSampleCount = 0;
  ClearSums(r);
  CLightSaver saver(light, r->mThread);
  CAutoFlag sampling(&r->mObjSampling);
  CLightHighlight highlight;
  // The highlight evaluator lives on this function's stack; the guard takes its pointer out of the
  // record on each way out.
  struct Clear {
    CLightSoftShadowRec* r;
    ~Clear() { r->mHighlight = nullptr; }
  } clear{r};
  r->mHighlight = highlight.Init(light, v) ? &highlight : nullptr;
  r->mSampleTexture = false;
  TLightFacet* F = r->mFacets.Data();
  EnsurePositions(r);
  for (std::uint32_t j = 0; j < n; ++j) PlaceSample(r, j, &F[j].mRand, &F[j].mRef);
  double sumI = 0, sumE = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    TLightFacet& f = F[i];
    f.mSplit = 0;
    f.mSums[0] = f.mSums[1] = f.mSums[2] = SoftShadowAccum{};
    if (FacetWeight(r, light, &f, nullptr)) {
      double c = Dot(f.mDir, r->mNormal);
      f.mCosRecv = c;
      // Light from behind the surface counts only when both sides are lit. mCosRecv keeps its
      // sign, while the importance uses the absolute value.
      if (c <= 0) {
        if (r->mBothSides)
          c = -c;
        else
          f.mWeight = f.mSolid = 0;
      }
      f.mWeight *= Max3(f.mColor) * c;
    }
    sumI += f.mWeight;
    sumE += f.mSolid;
  }
  if (sumI < 1e-9) return false;
  double B = secondary ? o->mNumSecondary : o->mNumSamples;
  B *= SecondaryFactor(*r);
  // A point that gets less light than the reference takes fewer samples, by the square root of the
  // ratio: at a quarter of the reference, 100 samples become 50. The minimum on the next statement
  // still holds.
  if (r->mOptimize > 0 && o->mTotalWeight > 0 && sumI / o->mTotalWeight < 1) B *= std::sqrt(sumI / o->mTotalWeight);
  B = std::max(B, secondary ? 3.0 : double(std::max(o->mFirstPassMin, 1.0f)));
  // A facet whose share is below one sample is sampled at once as a group
  // of its own: no group is ever pending.
  double carry = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (UEAborted()) return false;
    TLightFacet* f = &F[i];
    // g is the facet's share of the budget by importance and h its share by emission alone. The
    // larger one decides whether the facet may be skipped, so an emitter with a low cosine is not
    // dropped too soon.
    const double g = f->mWeight / sumI * B, h = sumE > 0 ? f->mSolid / sumE * B : 0;
    const double q = std::max(g, h);
    if (q < 0.05) {
      // Skipping every facet this small would leave a light of many small
      // facets dark: each is sampled by its share instead, standing for
      // the light of the points that skip it.
      if (!(q > 0) || Uniform(&f->mRand) >= q) continue;
      // Dividing by the chance of being sampled keeps the mean right: with q = 0.02 one point in
      // fifty takes the facet, at fifty times its emission. The true value is put back because
      // later rays that meet this facet credit it through mSolid.
      const double solid = f->mSolid;
      f->mSolid /= q;
      Exec1Facet(r, light, f, shadows, nullptr);
      f->mSolid = solid;
      continue;
    }
    if (g < 1) {
      Exec1Facet(r, light, f, shadows, nullptr);
      continue;
    }
    // The fraction lost in rounding passes to the next facet: two shares of 1.6 give 1 sample with
    // 0.6 carried, then 2.2, so 2 samples with 0.2 carried.
    const auto k = std::int32_t(carry + g);
    carry = carry + g - k;
    if (k == 1)
      Exec1Facet(r, light, f, shadows, nullptr);
    else if (k > 1)
      SplitFacet(r, light, f, shadows, k);
  }
  if (r->mSampleCount == 0) return false;
  SoftShadowAccum* into[3] = {&r->mAccDiffuse, &r->mAccSecond, &r->mAccHighlight};
  for (std::uint32_t i = 0; i < n; ++i)
    for (int kind = 0; kind < 3; ++kind) {
      SoftShadowAccum& s = F[i].mSums[kind];
      if (s.count == 0) continue;
      const double l = Length(s.direction);
      if (l >= 1e-6)
        for (double& x : s.direction) x /= l;
      // An unsplit facet can hold several samples, its own and those credited by rays aimed at
      // other facets. Each stands for the whole facet, so they are averaged. The samples of a
      // split facet stand for pieces of it and must stay summed.
      if (s.count > 1 && !F[i].mSplit)
        for (float& c : s.colour) c /= float(s.count);
      AddC(into[kind], s.direction, s.colour);
    }
  if (r->mAccDiffuse.count == 0 && r->mAccSecond.count == 0) return false;
  CloseSums(r);
  return true;
}

// True when this thread's record has facets to sample. A thread index out of range gives false, so
// CalcPortal can index the records after this test.
bool SamplesObjectLight(LightRec* light, std::int32_t thread) {
  if (!(light->secondFlags & kAreaObjectLight) || !light->area) return false;
  const AreaLightRec* data = light->area;
  if (thread < 0 || std::uint32_t(thread) >= data->records.Count()) return false;
  return data->records[std::uint32_t(thread)].mFacets.Count() != 0;
}

// Handles a ray that meets a facet of the light while the sampler is running. True means that the
// facet took the sample; false leaves the hit to the caller, which covers foreign facets and rays
// cast outside the sampler.
bool CalcPortal(RayRecord* ray, LightRec* light, float colour[3], std::int32_t thread) {
  if (!SamplesObjectLight(light, thread)) return false;
  CLightSoftShadowRec* r = &light->area->records[std::uint32_t(thread)];
  if (!r->mObjSampling || !ray->hitFacet) return false;
  const Facet* hit = ray->hitFacet;
  TLightFacet* cur = r->mCurFacet;
  TLightFacet* f = nullptr;
  // The piece aimed at is credited even when its facet is split, since the weights on it belong to
  // this very ray. A facet met by chance is credited only when unsplit, because a split one
  // carries the weights of its last piece.
  if (cur && hit == cur->mSource[r->mCurTriangle]) {
    f = cur;
  } else {
    f = cur && hit == cur->mSource[1 - r->mCurTriangle] ? cur : FindFacet(r->mFacets, hit);
    if (!f || f->mSplit) return false;
  }
  // Raised even if Add2Sample then adds nothing because the facet cannot light the point. The ray
  // has ended on the light either way, and Exec1Facet must not count it a second time.
  r->mObjCredited = 1;
  Add2Sample(r, f, colour);
  return true;
}

void AccumulateLightObject(ShaderVarsRec* v, LightRec* light) {
  if (!light->threadSlots) return;
  const auto thread = std::int32_t(v->threadIndex);
  LightPixel& e = light->threadSlots[thread];
  // FacetWeight already works range and dropoff into each sample's emission, so the slot carries
  // no further distance factor.
  e.attenuation = 1;
  e.lit = SampleSoftShadow(v, light, thread) ? 1 : 0;
}
