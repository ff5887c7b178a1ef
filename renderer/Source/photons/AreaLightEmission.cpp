// Photon emission from lights with soft-shadow records: soft spots,
// rectangular area lights (from their cells) and radial lights with a
// radius.
#include <cmath>
#include <cstdint>

#include "base/fourcc.h"
#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/lights/AreaLight.h"
#include "renderer/Source/lights/LightFunctions.h"
#include "renderer/Source/photons/PhotonEmitter.h"

namespace {

using photon_emission::Emitter;
using photon_emission::kTwoPi;

// cos 88°: one-sided areas emit from their face up to 2° from its plane.
const double kCos88 = std::cos(1.53588974175501);

}  // namespace

// Sends a light's soft-shadow record to one emitter by a fixed order of tests: the spot flag
// first, then the presence of area options, and the radial emitter for what is left. Each emitter
// builds an Emitter from the entry, picks start points on the light and gives each point a share
// of the photon count em.N. Photons go through Queue and Progress, and a false from either ends
// the emission at once; otherwise Finish gives the result. The state s is stepped in a fixed
// order, so a light set up the same way repeats its pattern. A light without power succeeds with
// nothing emitted, unless the render was aborted.
bool ExecEmission(CLightSoftShadowRec* record, PhotonLightEntry* entry, const unsigned char* label) {
  if (!record || !entry || !entry->light) return false;
  if (!LightHasPower(entry->light)) return !UEAborted();
  if (entry->light->flags & kLightSpot) return EmitSpotSoft(record, entry, label);
  if (record->mOptions) return EmitPhArea(record, entry, label);
  return EmitPhRadial(record, entry, label);
}

// Spreads K grid points over the square around a disc of radius softSize and keeps those inside
// the disc. The disc fills pi/4 of the square, so K = 4m/pi leaves about m points. With m = 16, K
// is 20 and about 16 points remain, each sending N/16 photons.
bool EmitSpotSoft(CLightSoftShadowRec* record, PhotonLightEntry* entry, const unsigned char* label) {
  Emitter em(entry, label);
  const std::uint32_t m = record->mSamples.Count();
  const auto K = static_cast<std::uint32_t>(double(4ull * m) / std::numbers::pi);
  // An empty sample list gives K = 0 and has to leave here, before em.N is divided by m.
  if (K < 1) return em.Finish();
  const float r = em.light->softSize;
  const double outer = em.light->cone;
  const std::uint32_t P = em.N / m;
  std::uint32_t s = em.N + K;
  for (std::uint32_t k = 0; k < K; ++k) {
    const float x = (2 * (k + 0.5f) / K - 1) * r;
    const float y = static_cast<float>(2 * RadicalInverse(k) - 1) * r;
    // The state is stepped before the disc test, so a rejected point uses up its number too and
    // later points keep theirs.
    s = PhotonStep(s);
    const double o = PhotonUnsigned(s) * kTwoPi;
    if (x * x + y * y > r * r || P == 0) continue;
    float from[3];
    for (int i = 0; i < 3; ++i) from[i] = static_cast<float>(em.light->position[i] + x * em.X[i] + y * em.Y[i]);
    for (std::uint32_t j = 0; j < P; ++j) {
      // Spacing the cosine evenly between the outer cone and 1 gives equal solid angles equal
      // numbers of photons. The same P directions serve each start point, turned about the axis by
      // that point's own angle o.
      const double c = RadicalInverse(j) * (1 - outer) + outer;
      float d[3];
      em.Direction(c, (j + 0.5) / P * kTwoPi + o, d);
      s = PhotonStep(s);
      if (!em.Queue(s, from, d) || !em.Progress(std::uint64_t(k) * P + 1 + j)) return false;
    }
  }
  return em.Finish();
}

// Treats each sample cell as a small rectangle that sends photons in proportion to its area.
// Object lights have facets instead of such cells and are handed on first.
bool EmitPhArea(CLightSoftShadowRec* record, PhotonLightEntry* entry, const unsigned char* label) {
  if (entry->light->secondFlags & kAreaObjectLight) return EmitPhObject(record, entry, label);
  Emitter em(entry, label);
  const AreaOptions& o = *record->mOptions;
  const TSamplesVec& cells = record->mSamples;
  const std::uint32_t n = cells.Count();
  if (n == 0) return em.Finish();
  const float A = GetActiveArea(cells);
  const auto g = static_cast<float>(A / record->mArea);
  const bool directional = o.mFalloffU != 0 || o.mFalloffV != 0;
  std::uint32_t s = 2184;
  std::uint64_t t = 0;
  for (const TSample& cell : cells) {
    // E is em.N times the cell's area over the active area A; the cell count n cancels out. With N
    // = 1000, A = 2 and half sizes 0.25 and 0.5, the cell's area is 0.5 and E is 250.
    const float E = cell.mHalf[0] * (float(em.N) / float(n) * 4) * cell.mHalf[1] / (A / float(n));
    float from[3], power[3];
    for (int k = 0; k < 3; ++k) {
      from[k] = static_cast<float>(em.light->position[k] + cell.mPos[0] * em.X[k] + cell.mPos[1] * em.Y[k] +
                                   cell.mPos[2] * em.Z[k]);
      // The light's intensity is divided out of a cell's colour except when a map supplied it. The
      // factor g scales by the active part of the record's whole area.
      power[k] = record->mMap ? cell.mColor[k] * g : cell.mColor[k] / em.light->intensity * g;
    }
    // A map-driven cell's colour is the map's.
    ScaleMapColor(*record, power);
    // Stepped before the empty-cell test below, so that a skipped cell does not shift the numbers
    // of the cells after it.
    s = PhotonStep(s);
    const double offset = PhotonUnsigned(s);
    // A cell of no size (or a light of no area) has no share to give.
    if (!(E > 0) || !std::isfinite(E)) continue;
    // The cell sends whole photons: ceil(E) of them carry its share of E.
    const double count = std::ceil(double(E));
    // Rounding the count up would add energy, so each photon is weakened by E / count. For E = 2.5
    // three photons leave, each with 2.5/3 of the power, which sums to 2.5 shares.
    for (float& v : power) v = static_cast<float>(v * (E / count));
    for (std::uint64_t k = 0; double(k) < E; ++k) {
      // The counter t runs on across the cells, so they take successive parts of one sequence
      // instead of repeating the same cosines. It is raised before use, so the sequence starts at
      // index 1.
      const double q = RadicalInverse(static_cast<std::uint32_t>(++t));
      // Two-sided areas draw the cosine from -1 to 1, covering both faces; one-sided ones draw it
      // from cos 88° to 1.
      const double c = o.mTwoSided ? 2 * q - 1 : q * (1 - kCos88) + kCos88;
      float d[3], p[3] = {power[0], power[1], power[2]};
      em.Direction(c, (k + 0.5) / E * kTwoPi + offset, d);
      if (directional) {
        const double w[3] = {d[0], d[1], d[2]};
        // The falloff weights the photon's power, not the choice of its direction. Directions
        // whose factor is below 0.01 are dropped, though they have already used up their value of
        // t.
        const double f = Falloff(o, em.X, em.Z, w);
        // Along the plane an exponent below 1 has no finite factor.
        if (!(f >= 0.01) || !std::isfinite(f)) continue;
        for (float& v : p) v = static_cast<float>(v * f);
      }
      s = PhotonStep(s);
      if (!em.Queue(s, from, d, p) || !em.Progress(t)) return false;
    }
  }
  return em.Finish();
}

// Crosses a random vector with n to get T, then T with n to get the third axis. The vector is laid
// along the rows of the view matrix, so the frame depends on the camera as well as on the seed.
// The normal must have unit length: a zero one would make each cross product zero and the loop
// would never end.
void BuildRandMatrix(const double n[3], double frame[3][3], std::uint32_t seed) {
  const Matrix4& M = gRenderScene.camera.viewMatrix;
  for (;;) {
    double r[3];
    for (double& x : r) {
      // The seed is the function's own copy, so a caller has to step its own state afterwards.
      seed = PhotonStep(seed);
      x = PhotonSigned(seed);
    }
    double e[3], T[3];
    for (int k = 0; k < 3; ++k) e[k] = r[0] * M[0][k] + r[1] * M[1][k] + r[2] * M[2][k];
    T[0] = e[1] * n[2] - e[2] * n[1];
    T[1] = e[2] * n[0] - e[0] * n[2];
    T[2] = e[0] * n[1] - e[1] * n[0];
    const double l = std::sqrt(T[0] * T[0] + T[1] * T[1] + T[2] * T[2]);
    // A vector almost parallel to n gives no usable axis, so another one is drawn.
    if (l < 1e-5) continue;
    for (double& x : T) x /= l;
    frame[0][0] = T[1] * n[2] - T[2] * n[1];
    frame[0][1] = T[2] * n[0] - T[0] * n[2];
    frame[0][2] = T[0] * n[1] - T[1] * n[0];
    for (int k = 0; k < 3; ++k) {
      frame[1][k] = T[k];
      frame[2][k] = n[k];
    }
    return;
  }
}

namespace {

// The normal at barycentric (a, b) of the triangle (V0, V2, Vx) of the facet:
// the blend of the scene facet's vertex normals when its group keeps them.
void EmissionNormal(const TLightFacet& f, int triangle, double a, double b, bool invert, double n[3]) {
  // A quad may be joined from two scene facets, in which case the second triangle reads its
  // normals from the second facet. The flat normal is set first and remains the answer when there
  // is no group, no stored normals, a missing vertex or a blend of zero length.
  const Facet* ref = f.mSource[triangle == 1 && f.mSource[1] ? 1 : 0];
  const GroupRec* g = ref ? ref->group : nullptr;
  for (int k = 0; k < 3; ++k) n[k] = f.mNormal[k];
  if (!g || !(g->flags & kGroupStoresNormals)) return;
  // Weights (1 - a - b, a, b) on the corners the triangle was built from.
  int v[3] = {0, 2, 1};
  // The corner order has to match the weights for V0, V2 and Vx. A second facet holds them as its
  // corners 2, 0 and 1, while a single four-cornered facet holds them as 0, 2 and 3.
  if (triangle == 1) {
    if (f.mSource[1]) v[0] = 2, v[1] = 0, v[2] = 1;
    else v[0] = 0, v[1] = 2, v[2] = 3;
  }
  const double w[3] = {1 - a - b, a, b};
  double s[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    if (!ref->vertex[v[i]]) return;
    double c[3];
    CoordNormal(g, ref->vertex[v[i]], c);
    for (int k = 0; k < 3; ++k) s[k] += w[i] * c[k];
  }
  const double l = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
  if (!(l > 0)) return;
  for (int k = 0; k < 3; ++k) n[k] = (invert ? -s[k] : s[k]) / l;
}

}  // namespace

// Shares the photons out in three steps: to facets by area, to the facet's one or two triangles,
// then to start points on each triangle.
bool EmitPhObject(CLightSoftShadowRec* record, PhotonLightEntry* entry, const unsigned char* label) {
  Emitter em(entry, label);
  const CLightFacetVec& facets = record->mFacets;
  const std::uint32_t n = facets.Count();
  // A light without facets of any area has nothing to emit from.
  if (n == 0 || !(record->mArea > 0) || !record->mOptions) return em.Finish();
  const AreaOptions& o = *record->mOptions;
  const bool invert = (em.light->secondFlags & 0x20) != 0;
  std::uint32_t s = n + em.N;
  // D is the wanted number of start points, at least one per facet, and L the number of photons
  // each of them should send.
  const auto D = double(std::max({std::uint32_t(std::max(o.mNumSamples, 0)), n,
                                  std::uint32_t(std::max(o.mNumSecondary, 0))}));
  const double L = em.N / D;
  // Photons leave the facet a hair off its plane, so that their first hit is not their own facet.
  const double lift = 1e-5 * std::max(theRayFrame.sceneDiameter, 1.0);
  std::uint64_t t = 0, h = 0;
  double S = 0;
  for (const TLightFacet& f : facets) {
    S += double(f.mTriArea[0]) + f.mTriArea[1];
    // Shares are differences of a rounded-down running total, so rounding losses do not add up.
    // Ten photons over three equal facets give totals 3, 6 and 10, hence shares 3, 3 and 4.
    const auto H = std::uint64_t(em.N * S / record->mArea);
    const std::uint64_t share = H > h ? H - h : 0;
    h = H;
    std::uint64_t C[2] = {share, 0};
    if (f.mQuad) {
      // Rounds the first triangle's part and gives the second the rest, so the two always sum to
      // the share. A share of 5 over areas 1 and 2 splits into 2 and 3.
      C[0] = std::uint64_t(double(share) * f.mTriArea[0] / (f.mTriArea[0] + f.mTriArea[1]) + 0.5);
      C[0] = std::min(C[0], share);
      C[1] = share - C[0];
    }
    for (int T = 0; T < 2; ++T) {
      if (C[T] == 0) continue;
      const float* V0 = f.mCorner[0];
      const float* V2 = f.mCorner[2];
      const float* Vx = f.mCorner[T == 0 ? 1 : 3];
      // At least one start point per triangle that has photons. With L = 100 and 250 photons, w is
      // 3 and p is 83; the one photon left over by the division is not sent.
      const std::uint64_t w = std::max<std::uint64_t>(1, std::uint64_t(double(C[T]) / L + 0.5));
      const std::uint64_t p = C[T] / w;
      for (std::uint64_t k = 0; k < w; ++k) {
        double a = 1.0 / 3, b = 1.0 / 3;
        if (w > 1) {
          // The clamps keep start points away from the triangle's edges.
          a = std::clamp(RadicalInverse(std::uint32_t(k)), 0.01, 0.99);
          b = std::clamp((k + 0.5) / double(w), 0.01, 0.99);
          // Folds a point outside the triangle back in by replacing the larger coordinate. For k =
          // 3 of 4, a = 0.75 and b = 0.875, so b becomes 0.125 and the sum 0.875.
          if (a + b > 1) (a > b ? a : b) = 1 - std::max(a, b);
        }
        float from[3];
        for (int i = 0; i < 3; ++i) from[i] = float(V0[i] * (1 - a - b) + V2[i] * a + Vx[i] * b);
        double normal[3];
        if (w > 1)
          EmissionNormal(f, T, a, b, invert, normal);
        else
          for (int i = 0; i < 3; ++i) normal[i] = f.mNormal[i];
        double frame[3][3];
        BuildRandMatrix(normal, frame, s);
        s = PhotonStep(s);
        const double offset = PhotonUnsigned(s);
        for (std::uint64_t j = 0; j < p; ++j) {
          ++t;
          const double c = RadicalInverse(std::uint32_t(t)) * (1 - kCos88) + kCos88;
          const double az = (j + 0.5) / double(C[T]) * kTwoPi + offset;
          const double sn = std::sqrt(std::max(0.0, 1 - c * c));
          const double l[3] = {std::cos(az) * sn, std::sin(az) * sn, c};
          float d[3];
          for (int i = 0; i < 3; ++i) d[i] = float(l[0] * frame[0][i] + l[1] * frame[1][i] + l[2] * frame[2][i]);
          s = PhotonStep(s);
          // For a two-sided light about half of the photons are turned to the opposite side.
          if (o.mTwoSided && PhotonUnsigned(s) > 0.5)
            for (float& x : d) x = -x;
          // The directions are spread evenly by solid angle, so the cosine to the facet's flat
          // normal goes into the power. The blended normal only steers the frame.
          const double cosine = std::abs(d[0] * f.mNormal[0] + d[1] * f.mNormal[1] + d[2] * f.mNormal[2]);
          float power[3], start[3];
          for (int i = 0; i < 3; ++i) {
            power[i] = float(f.mColor[i] * cosine / em.light->intensity);
            // The lift follows the photon's final direction, not the normal, so it also works for
            // photons turned to the back.
            start[i] = float(from[i] + d[i] * lift);
          }
          if (!em.Queue(s, start, d, power) || !em.Progress(t)) return false;
        }
      }
    }
  }
  return em.Finish();
}

// Puts K = 4m points evenly on a sphere of radius softSize and lets each emit into the hemisphere
// facing outward. With m = 25 and N = 10000 there are 100 points of 100 photons. If N is below K,
// P is 0 and no photon is queued.
bool EmitPhRadial(CLightSoftShadowRec* record, PhotonLightEntry* entry, const unsigned char* label) {
  Emitter em(entry, label);
  const std::uint32_t m = record->mSamples.Count();
  if (m == 0) return em.Finish();
  const std::uint32_t K = 4 * m;
  const double r = em.light->softSize;
  const std::uint32_t P = em.N / K;
  std::uint32_t s = em.N + K;
  for (std::uint32_t i = 0; i < K; ++i) {
    // The point's direction in the light's frame, and the rotation that
    // turns the frame's Z axis into it.
    const double c = 2 * RadicalInverse(i) - 1, a = (i + 0.5) / K * kTwoPi;
    const double sn = std::sqrt(std::max(0.0, 1 - c * c));
    const double dl[3] = {std::cos(a) * sn, std::sin(a) * sn, c};
    float from[3];
    for (int k = 0; k < 3; ++k)
      from[k] = static_cast<float>(em.light->position[k] + r * (dl[0] * em.X[k] + dl[1] * em.Y[k] + dl[2] * em.Z[k]));
    s = PhotonStep(s);
    const double o = PhotonUnsigned(s) * kTwoPi;
    if (P == 0) continue;
    double R[3][3];
    const double e2 = dl[0] * dl[0] + dl[1] * dl[1];
    // At the poles the rotation axis below would need a division by almost zero. The identity, or
    // its negative for the lower pole, already carries Z onto the point's direction.
    if (e2 < 1e-10) {
      const double sign = dl[2] >= 0 ? 1 : -1;
      for (int u = 0; u < 3; ++u)
        for (int v = 0; v < 3; ++v) R[u][v] = u == v ? sign : 0;
    } else {
      // The axis is Z crossed with the direction, scaled to unit length, and e is the sine of the
      // angle between them. For the direction (1, 0, 0) the axis is (0, 1, 0) and the third column
      // of R becomes (1, 0, 0).
      const double e = std::sqrt(e2), ax = -dl[1] / e, ay = dl[0] / e;
      const double cs = dl[2], sa = e, vc = 1 - cs;
      // Rodrigues about (ax, ay, 0).
      R[0][0] = cs + ax * ax * vc, R[0][1] = ax * ay * vc, R[0][2] = ay * sa;
      R[1][0] = ax * ay * vc, R[1][1] = cs + ay * ay * vc, R[1][2] = -ax * sa;
      R[2][0] = -ay * sa, R[2][1] = ax * sa, R[2][2] = cs;
    }
    for (std::uint32_t j = 0; j < P; ++j) {
      // The cosine runs from 0 up to 1, so no photon starts toward the inside of the sphere.
      const double pc = RadicalInverse(j), pa = (j + 0.5) / P * kTwoPi + o;
      const double ps = std::sqrt(std::max(0.0, 1 - pc * pc));
      const double v[3] = {std::cos(pa) * ps, std::sin(pa) * ps, pc};
      float d[3];
      double l[3];
      for (int u = 0; u < 3; ++u) l[u] = R[u][0] * v[0] + R[u][1] * v[1] + R[u][2] * v[2];
      for (int k = 0; k < 3; ++k) d[k] = static_cast<float>(l[0] * em.X[k] + l[1] * em.Y[k] + l[2] * em.Z[k]);
      s = PhotonStep(s);
      if (!em.Queue(s, from, d) || !em.Progress(std::uint64_t(i) * P + 1 + j)) return false;
    }
  }
  return em.Finish();
}
