/*
 * Gathers light from a cone about the mirror direction of the view and turns it into a point's
 * glossy colour. GetNumGlossy fixes the ray count, InitGlossy sets the cone and clears the sums,
 * AddGlossyRays writes directions spread over the cone, and AddSample feeds cast rays into the
 * sums that Result combines. In HDRI mode the base rays must go through AddSample before
 * AddGlossyRays runs, because their regions build the environment colour that the glossy rays
 * carry.
 */
#include "renderer/Source/GI/GlossyRays.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/RayArray.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/services/errors/UError.h"

namespace {

constexpr double kPi = std::numbers::pi;

float Dot3(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
bool Lit(const float c[3]) { return std::max({c[0], c[1], c[2]}) > 1e-4f; }
float Cross2(const float a[2], const float b[2]) { return a[0] * b[1] - a[1] * b[0]; }

// x scaled by max(x)^(e - 1): the result exponent acts on brightness, not hue.
void Shape(float x[3], float e) {
  const float m = std::max({x[0], x[1], x[2]});
  // Black stays black; with e below 1 the power of 0 would be infinite. For x = (0.5, 0.25, 0) and
  // e = 2 the factor is 0.5 and the result (0.25, 0.125, 0).
  if (e == 1.0f || m <= 0) return;
  const float f = std::pow(m, e - 1);
  for (int k = 0; k < 3; ++k) x[k] *= f;
}

// The glossy colour from its sky light S and its bounce light R.
void Combine(float colour[3], const float S[3], const float R[3], bool hasSky, bool hasRev, float a, float b, float e,
             bool plainSum) {
  float x[3];
  for (int k = 0; k < 3; ++k) {
    if (hasSky && hasRev)
      x[k] = plainSum ? S[k] * a + R[k] * b : (a != 0 ? R[k] * b / a : 0) + S[k];
    else
      x[k] = hasSky ? S[k] : R[k];
  }
  if (hasSky && hasRev && plainSum) {
    for (int k = 0; k < 3; ++k) colour[k] += x[k];
    return;
  }
  // With both lights present, the bounce light was brought to the sky's scale above, so one factor
  // serves both: a = 0.5, b = 0.25 and S = R = 1 make x 1.5, which for e = 1 adds 0.75 = S * a + R
  // * b.
  Shape(x, e);
  const float scale = hasSky ? a : b;
  for (int k = 0; k < 3; ++k) colour[k] += x[k] * scale;
}

// An orthonormal pair spanning the plane normal to m.
void PlaneAxes(const float m[3], float e1[3], float e2[3]) {
  // The helper axis is one that m is not close to, so for a unit m the cross product is at least
  // 0.6 long and the division below is not by zero.
  const float t[3] = {std::fabs(m[0]) < 0.6f ? 1.0f : 0.0f, std::fabs(m[0]) < 0.6f ? 0.0f : 1.0f, 0.0f};
  e1[0] = t[1] * m[2] - t[2] * m[1];
  e1[1] = t[2] * m[0] - t[0] * m[2];
  e1[2] = t[0] * m[1] - t[1] * m[0];
  const float l = std::sqrt(Dot3(e1, e1));
  for (int k = 0; k < 3; ++k) e1[k] /= l;
  e2[0] = m[1] * e1[2] - m[2] * e1[1];
  e2[1] = m[2] * e1[0] - m[0] * e1[2];
  e2[2] = m[0] * e1[1] - m[1] * e1[0];
}

// Tells whether the origin, where the cone's axis meets the plane, lies in the triangle, by
// solving -a = s * u + t * v. The tolerance lets an origin on the diagonal between a quad's two
// triangles count.
bool InTriangle(const float a[2], const float b[2], const float c[2]) {
  const float u[2] = {b[0] - a[0], b[1] - a[1]}, v[2] = {c[0] - a[0], c[1] - a[1]};
  const float det = Cross2(u, v);
  if (det == 0) return false;
  const float p[2] = {-a[0], -a[1]};
  const float s = Cross2(p, v) / det, t = Cross2(u, p) / det;
  constexpr float lo = -3e-7f, hi = 1.0000003f;
  return s >= lo && s <= hi && t >= lo && t <= hi && s + t <= hi;
}

// Area of the circular segment cut from a disk of radius r by a chord of
// the given length.
float Segment(float r, float chord, bool major) {
  // A chord rounded to more than the diameter would leave asin's domain. With r = 1 and chord = 2
  // the segment is half the disk, pi / 2.
  const float half = std::min(r, chord / 2);
  const float angle = std::asin(half / r);
  const float segment = angle * r * r - half * std::sqrt(std::max(0.0f, r * r - half * half));
  return major ? float(kPi) * r * r - segment : segment;
}

}  // namespace

void GetNumGlossy(CRayArray* array, const GIBufferSettings& s, bool main) {
  array->glossyCount = 0;
  if (!s.glossyEnabled || (s.glossySky == 0 && s.glossyReverse == 0)) return;
  if (main) {
    if (s.rayCount != 0) array->glossyCount = s.glossyRays;
    return;
  }
  if (s.secondaryRays == 0 || s.rayCount <= 0) return;
  // The count scales with the square root of the array's size: 40 glossy rays, 25 base rays and a
  // ray count of 100 give 40 * 0.5 = 20. The base count must be set by then.
  array->glossyCount = static_cast<std::int32_t>(
      std::ceil(s.glossyRays * std::sqrt(double(array->baseCount) / double(s.rayCount))));
}

void InitGlossy(CRayArray* array, std::int32_t seed, bool sky, bool reverse, const GIBufferSettings& s,
                const GroupGlossyGI& group, const float view[3]) {
  CGlossyRays& g = array->glossy;
  g.skyOn = sky;
  g.reverseOn = reverse;
  g.owner = array;
  g.active = sky || reverse;
  if (!g.active) return;
  g.seed = seed ^ 0xAAAA;
  g.skyAmount = sky ? group.glossiness * s.glossySky : 0;
  g.reverseAmount = reverse ? group.glossiness * s.glossyReverse : 0;
  g.weightExponent = group.weightExponent;
  g.resultExponent = group.resultExponent;
  std::fill(g.skySum, g.skySum + 3, 0.0f);
  std::fill(g.reverseSum, g.reverseSum + 3, 0.0f);
  const float* n = array->shadingNormal;
  const float m = Dot3(n, view);
  // Reflects the view about the shading normal: n = (0, 0, 1) and view = (0.6, 0, 0.8) give (-0.6,
  // 0, 0.8). A view from behind the normal goes straight on.
  for (int k = 0; k < 3; ++k) g.mirror[k] = m < 0 ? -view[k] : 2 * m * n[k] - view[k];
  const double half = s.glossyAngleBias * group.angle * 0.5 * kPi / 180;
  // A cone without width would weigh its rays by 0 / 0: it gathers nothing.
  if (!(half > 0)) {
    g.active = false;
    return;
  }
  g.coneCos = float(std::cos(half));
  g.coneSin = float(std::sin(half));
  if (array->hdriMode) {
    g.coneTan = g.coneSin / g.coneCos;
    g.centreFound = 0;
    std::fill(g.hdriSum, g.hdriSum + 3, 0.0f);
    const float open = 1 - array->hdriMinCos;
    // Scales the array's normaliser by the ratio of the two caps: coneCos = 0.9 and hdriMinCos =
    // 0.5 give 2 * 0.1 / 0.5 = 0.4 of it. With 0, Result takes the sky light as none.
    g.hdriNormaliser = open > 0 ? 2 * (1 - g.coneCos) * array->hdriNormaliser / open : 0;
  }
}

std::int32_t AddGlossyRays(CRayArray* array) {
  CGlossyRays& g = array->glossy;
  const std::int32_t G = array->glossyCount;
  if (G <= 0) return 0;
  // Averages the sum in place, so this may run only once after InitGlossy.
  for (float& v : g.hdriSum) v /= float(G);
  if (array->hdriMode && std::max({g.hdriSum[0], g.hdriSum[1], g.hdriSum[2]}) < 1e-4f) return 0;
  std::uint32_t state = std::uint32_t(g.seed);
  // Three draws make the vector that fixes the axes about the mirror direction, the fourth the
  // starting angle.
  double U[3], phi0 = 0;
  for (int k = 0; k < 4; ++k) {
    state = state * 1103515245u + 12345u;
    if (k < 3)
      U[k] = double(std::int32_t(state)) * 0x1p-31;
    else
      phi0 = double(state) * 0x1p-32 * 2 * kPi;
  }
  g.seed = std::int32_t(state);
  const double m[3] = {g.mirror[0], g.mirror[1], g.mirror[2]};
  double A[3] = {m[1] * U[2] - m[2] * U[1], m[2] * U[0] - m[0] * U[2], m[0] * U[1] - m[1] * U[0]};
  const double l = std::sqrt(A[0] * A[0] + A[1] * A[1] + A[2] * A[2]);
  if (!(l > 0)) return 0;  // the drawn vector lies along the mirror direction
  for (double& v : A) v /= l;
  const double B[3] = {A[1] * m[2] - A[2] * m[1], A[2] * m[0] - A[0] * m[2], A[0] * m[1] - A[1] * m[0]};
  std::int32_t kept = 0;
  for (std::int32_t i = 0; i < G; ++i) {
    // Mirrors the bits of i behind the binary point: i = 1 gives 0.5, 2 gives 0.25 and 3 gives
    // 0.75.
    double L = 0, bit = 0.5;
    for (std::uint32_t v = std::uint32_t(i); v; v >>= 1, bit /= 2)
      if (v & 1) L += bit;
    // Even steps in the cosine are even steps in area on the cap, so no part of the cone is
    // favoured. With coneCos = 0.8, L = 0 lies on the rim and L = 0.5 gives 0.9.
    const double cosT = L * (1 - g.coneCos) + g.coneCos, sinT = std::sqrt(std::max(0.0, 1 - cosT * cosT));
    const double phi = (i + 0.5) / G * 2 * kPi + phi0;
    float d[3];
    for (int k = 0; k < 3; ++k) d[k] = float(sinT * (std::cos(phi) * B[k] + std::sin(phi) * A[k]) + cosT * m[k]);
    // Dropped rays leave no gap in the array, but Result still divides by the full count, so they
    // weigh as dark ones.
    if (Dot3(d, array->geometricNormal) < 0.03f || Dot3(d, array->shadingNormal) < 0.03f) continue;
    CRayInfo& r = array->rays[array->baseCount + kept++];
    std::copy(d, d + 3, r.worldDirection);
    std::copy(d, d + 3, r.localDirection);
    r.rejected = 0;
    r.hitDistance = -1;
    if (array->hdriMode) std::copy(g.hdriSum, g.hdriSum + 3, r.hdriColour);
  }
  return kept;
}

// A base ray is measured even when it is rejected: its region may reach into the cone although its
// own direction is not used.
void CGlossyRays::AddSample(const CRayInfo& ray, bool glossyRay) {
  if (glossyRay) {
    if (!ray.rejected) Add2Sum(ray);
  } else if (owner && owner->hdriMode) {
    SquareHDRI(ray);
  }
}

void CGlossyRays::Add2Sum(const CRayInfo& ray) {
  if (ray.rejected) return;
  const bool hasSky = skyOn && Lit(ray.skyLight), hasRev = reverseOn && Lit(ray.reverseLight);
  if (!hasSky && !hasRev) return;
  const float c = Dot3(ray.worldDirection, mirror);
  if (c <= coneCos) return;
  // The weight falls from 1 on the axis to 0 on the rim: coneCos = 0.8 and c = 0.85 give sqrt(0.05
  // / 0.2) = 0.5.
  float w = std::sqrt((c - coneCos) / (1 - coneCos));
  if (weightExponent != 1.0f && owner)
    w = std::min(w * std::pow(std::fabs(Dot3(ray.worldDirection, owner->shadingNormal)), weightExponent - 1), 5.0f);
  for (int k = 0; k < 3; ++k) {
    if (hasSky) skySum[k] += ray.skyLight[k] * w;
    if (hasRev) reverseSum[k] += ray.reverseLight[k] * w;
  }
}

void CGlossyRays::SquareHDRI(const CRayInfo& ray) {
  if (!active) return;
  // A region further from the mirror direction than both half angles together cannot touch the
  // cone. The sum is cut at pi, beyond which the cosine would rise again.
  const float rho = std::acos(std::clamp(ray.hdriConeCos, -1.0f, 1.0f));
  const float limit = std::cos(std::min(float(kPi), rho + std::acos(std::clamp(coneCos, -1.0f, 1.0f))));
  if (limit > Dot3(ray.worldDirection, mirror)) return;
  CGlossyArea& w = area;
  w.pointCount = 0;
  w.overlap = 0;
  w.chordCount = 0;
  w.cornerCount = ray.hdriFourCorners ? 4 : 3;
  const std::int32_t n = w.cornerCount;
  // Corners on the plane at distance 1 along the mirror direction, in a
  // basis of that plane; a corner at or behind the plane's horizon is
  // clipped to a tiny positive distance so that it projects far out on its
  // own side rather than through the centre.
  float e1[3], e2[3];
  PlaneAxes(mirror, e1, e2);
  bool inside[4];
  std::int32_t insideCount = 0;
  for (std::int32_t k = 0; k < n; ++k) {
    const float* q = ray.hdriCorners[k];
    const float c = Dot3(mirror, q);
    inside[k] = c > coneCos;
    insideCount += inside[k];
    const float ck = std::max(c, 1e-6f);
    w.corners[k][0] = Dot3(q, e1) / ck;
    w.corners[k][1] = Dot3(q, e2) / ck;
  }
  const float (*P)[2] = w.corners;
  bool centre = false;
  // Once a region holds the cone's axis, later ones are not tested, so one region at most claims
  // the centre.
  if (!centreFound) {
    centre = InTriangle(P[0], P[1], P[2]) || (n == 4 && InTriangle(P[0], P[2], P[3]));
    if (centre) centreFound = 1;
  }
  const float r = coneTan;
  // Takes up to 8 points although there is room for 12; the rest is for the arcs split below.
  const auto add = [&](float x, float y, float key) {
    if (w.pointCount >= 8) return false;
    w.points[w.pointCount][0] = x;
    w.points[w.pointCount][1] = y;
    w.keys[w.pointCount++] = key;
    return true;
  };
  bool fits = true;
  // Walks the edges in order and lists the boundary of the overlap. A key of k is corner k inside
  // the disk, k + 0.25 the place where edge k enters the disk and k + 0.75 where it leaves.
  if (insideCount < n) {
    for (std::int32_t k = 0; k < n && fits; ++k) {
      const std::int32_t k1 = (k + 1) % n;
      if (inside[k]) fits = add(P[k][0], P[k][1], float(k));
      if (!fits || (inside[k] && inside[k1])) continue;
      const float d[2] = {P[k1][0] - P[k][0], P[k1][1] - P[k][1]};
      const float pd0 = P[k][0] * d[0] + P[k][1] * d[1], pd1 = P[k1][0] * d[0] + P[k1][1] * d[1];
      // With both ends outside, projections of the same sign mean that the line's point nearest
      // the centre lies beyond the edge, which then cannot cross the disk.
      if (!inside[k] && !inside[k1] && pd0 * pd1 > 0) continue;
      const float len = std::sqrt(d[0] * d[0] + d[1] * d[1]);
      if (!(len > 0)) continue;
      const float u[2] = {d[0] / len, d[1] / len};
      const float along = P[k1][0] * u[0] + P[k1][1] * u[1];
      // C is the foot of the perpendicular from the centre and h half the chord. For r = 1 and an
      // edge from (-2, 0) to (2, 0), C is the origin and h is 1, so the edge enters at (-1, 0) and
      // leaves at (1, 0).
      const float C[2] = {P[k1][0] - along * u[0], P[k1][1] - along * u[1]};
      const float cc = C[0] * C[0] + C[1] * C[1];
      if (cc > r * r) continue;
      const float h = std::sqrt(r * r - cc);
      if (!inside[k]) fits = add(C[0] - h * u[0], C[1] - h * u[1], float(k) + 0.25f);
      if (fits && !inside[k1]) fits = add(C[0] + h * u[0], C[1] + h * u[1], float(k) + 0.75f);
    }
  }
  if (!fits) {
    UEInternalError(kGITag, -20, w.pointCount, nullptr);
    return;
  }
  // The region's area, then its overlap with the disk: the region itself
  // when it lies inside the disk, the disk when it lies inside the region,
  // else the polygon of the boundary points plus the circular segments
  // where the boundary follows the disk's rim.
  const auto tri = [](const float a[2], const float b[2], const float c[2]) {
    const float u[2] = {b[0] - a[0], b[1] - a[1]}, v[2] = {c[0] - a[0], c[1] - a[1]};
    return std::fabs(Cross2(u, v)) / 2;
  };
  w.regionArea = tri(P[0], P[1], P[2]) + (n == 4 ? tri(P[0], P[2], P[3]) : 0.0f);
  if (insideCount == n) {
    w.overlap = w.regionArea;
  } else if (w.pointCount < 2) {
    if (!centre) return;
    w.overlap = float(kPi) * r * r;
  } else if (w.pointCount == 2) {
    const float dx = w.points[1][0] - w.points[0][0], dy = w.points[1][1] - w.points[0][1];
    w.overlap = Segment(r, std::sqrt(dx * dx + dy * dy), centre);
    w.chordCount = 1;
  } else {
    for (std::int32_t j = 0; j < w.pointCount; ++j) {
      const std::int32_t j1 = (j + 1) % w.pointCount;
      const float a = w.keys[j], b = w.keys[j1];
      // Points on one edge, or with a corner among them, are joined by a straight line, which the
      // polygon covers. Keys 0.75 and 1.25 lie on different edges: between them the boundary
      // follows the rim.
      if (std::floor(a) == std::floor(b) || a == std::floor(a) || b == std::floor(b)) continue;
      const std::int32_t ia = std::int32_t(a), ib = std::int32_t(b);
      if (centre && n == 4 && ib != (ia + 1) % n && w.pointCount < 12) {
        // The rim runs past a whole corner: split the arc at that corner's
        // direction so that each arc is less than half the rim.
        const float* c = P[(ia + 1) % n];
        const float l = std::sqrt(c[0] * c[0] + c[1] * c[1]);
        if (l > 0) {
          for (std::int32_t m = w.pointCount; m > j + 1; --m) {
            w.points[m][0] = w.points[m - 1][0];
            w.points[m][1] = w.points[m - 1][1];
            w.keys[m] = w.keys[m - 1];
          }
          w.points[j + 1][0] = c[0] / l * r;
          w.points[j + 1][1] = c[1] / l * r;
          // The half key marks a rim point, so the next round adds the rest of the arc and splits
          // it again if another corner lies between.
          w.keys[j + 1] = float((ia + 1) % n) + 0.5f;
          ++w.pointCount;
        }
      }
      // Worked out anew, as a split has put a point right after j.
      const std::int32_t k1 = (j + 1) % w.pointCount;
      const float dx = w.points[k1][0] - w.points[j][0], dy = w.points[k1][1] - w.points[j][1];
      w.overlap += Segment(r, std::sqrt(dx * dx + dy * dy), false);
      ++w.chordCount;
    }
    for (std::int32_t j = 1; j + 1 < w.pointCount; ++j) w.overlap += tri(w.points[0], w.points[j], w.points[j + 1]);
  }
  if (!(w.regionArea > 0) || !std::isfinite(w.overlap)) return;
  // A region with a quarter of its area in the cone brings a quarter of its colour.
  const float share = std::min(1.0f, w.overlap / w.regionArea);
  for (int k = 0; k < 3; ++k) hdriSum[k] += ray.hdriColour[k] * share;
}

void CGlossyRays::Result(float colour[3]) const {
  const bool hasSky = skyOn && Lit(skySum), hasRev = reverseOn && Lit(reverseSum);
  if ((!hasSky && !hasRev) || !owner) return;
  const float G = float(std::max(owner->glossyCount, 1));
  float S[3], R[3];
  for (int k = 0; k < 3; ++k) R[k] = reverseSum[k] / G;
  if (!owner->hdriMode) {
    for (int k = 0; k < 3; ++k) S[k] = skySum[k] / G;
    Combine(colour, S, R, hasSky, hasRev, skyAmount, reverseAmount, resultExponent, resultExponent == 1.0f);
    return;
  }
  // The environment's light is divided by the normaliser, not by the ray count, and compressed
  // before it meets the bounce light.
  for (int k = 0; k < 3; ++k) S[k] = hdriNormaliser > 0 ? skySum[k] / hdriNormaliser : 0;
  owner->CompressSky(S);
  Combine(colour, S, R, hasSky, hasRev, skyAmount, reverseAmount, resultExponent, false);
}
