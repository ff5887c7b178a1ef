// Shared geometry of the caustics buffers.
#include "renderer/Source/RayTracer/CausticsGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "renderer/Source/Facets.h"

namespace {

// Supplies the geometry that both kinds of coverage buffer are built on. LightFrame moves points
// and directions between world and light space, and MakeLightFacet uses it to give a facet its
// corners, normal, plane constant and bounds there. Those corners then feed either the flat inside
// test or MakeSphereBox, which bounds the facet in angles and distance. CellSamplePoint depends
// only on its arguments, so separate passes can visit the same point of a cell without storing it.
constexpr double kPi = std::numbers::pi;

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Solves p - a = t * (b - a) + s * (c - a) and accepts s and t not below 0 with a sum up to 1. For
// a = (0,0), b = (4,0), c = (0,2) and p = (1,1), s is 0.5 and t is 0.25, so p is inside.
bool InTriangle(const double a[3], const double b[3], const double c[3], const double p[2]) {
  constexpr double e = 3e-7;
  const double e1x = b[0] - a[0], e1y = b[1] - a[1];
  const double e2x = c[0] - a[0], e2y = c[1] - a[1];
  const double qx = p[0] - a[0], qy = p[1] - a[1];
  double s, t;
  // The general case divides by e1x, so an edge that is almost vertical is solved through e2x and
  // e1y instead.
  if (std::abs(e1x) < 1e-10) {
    if (e2x == 0 || e1y == 0) return false;
    s = qx / e2x;
    t = (qy - e2y * s) / e1y;
  } else {
    const double d = e1x * e2y - e1y * e2x;
    if (d == 0) return false;
    s = (qy * e1x - qx * e1y) / d;
    t = (qx - e2x * s) / e1x;
  }
  // The tolerance lets a point on a shared edge count for both neighbours, leaving no gap between
  // them.
  return s >= -e && s <= 1 + e && t >= -e && t <= 1 + e && s + t <= 1 + e;
}

}  // namespace

std::int32_t CaustFloor(double x) {
  if (std::isnan(x)) return 0;
  // 2.7 gives 2 and -0.3 gives -1, while -2 becomes -2.999999999 and stays -2.
  const double f = std::trunc(x >= 0 ? x : x - 0.999999999);
  // The limits are tested before the cast, which is undefined for values outside the 32-bit range.
  if (f >= 2147483647.0) return INT32_MAX;
  if (f <= -2147483648.0) return INT32_MIN;
  return static_cast<std::int32_t>(f);
}

void CellSamplePoint(std::int32_t i, std::int32_t j, double cell, double out[2]) {
  // Unsigned arithmetic wraps by definition, so negative cell indices also give a repeatable
  // value.
  const std::uint32_t h = std::uint32_t(i) * 3310545735u + std::uint32_t(j) * 1222608929u + 12345u;
  const std::uint32_t h2 = h * 1103515245u + 12345u;
  constexpr float kScale = 1.0f / 4294967296.0f;
  // Read as signed and scaled, the hash lies between -0.5 and 0.5; adding 0.5 puts the point
  // between the cell's edges. Cell (0, 0) has h = 12345 and lands just past the middle in x.
  const double fx = double(float(std::int32_t(h)) * kScale) + 0.5;
  const double fy = double(float(std::int32_t(h2)) * kScale) + 0.5;
  out[0] = (double(i) + fx) * cell;
  out[1] = (double(j) + fy) * cell;
}

void LightFrame::ToLight(const double w[3], double out[3]) const {
  const double d[3] = {w[0] - origin[0], w[1] - origin[1], w[2] - origin[2]};
  DirectionToLight(d, out);
}

void LightFrame::ToWorld(const double l[3], double out[3]) const {
  DirectionToWorld(l, out);
  for (int k = 0; k < 3; ++k) out[k] += origin[k];
}

// l and out must be different arrays, because l is read again after out[0] is written.
void LightFrame::DirectionToWorld(const double l[3], double out[3]) const {
  for (int k = 0; k < 3; ++k) out[k] = l[0] * axis[0][k] + l[1] * axis[1][k] + l[2] * axis[2][k];
}

void LightFrame::DirectionToLight(const double w[3], double out[3]) const {
  // The copy lets w and out be the same array.
  const double d[3] = {w[0], w[1], w[2]};
  // These dot products undo DirectionToWorld as long as the axes are unit length and perpendicular
  // to each other.
  for (int a = 0; a < 3; ++a) out[a] = Dot(d, axis[a]);
}

bool FacetTakesPart(const Facet* f) { return (f->flags & 0x2) != 0; }

void MakeLightFacet(const LightFrame& frame, Facet* f, LightFacet* out) {
  out->facet = f;
  out->count = static_cast<std::int32_t>(FacetVertexCount(f));
  // A triangle cut from a quadrilateral keeps its fourth corner in slot 3,
  // but covers only its own three.
  if (out->count > 4) out->count = 4;
  const double n[3] = {f->plane[0], f->plane[1], f->plane[2]};
  frame.DirectionToLight(n, out->normal);
  for (std::int32_t c = 0; c < out->count; ++c) {
    frame.ToLight(f->vertex[c]->eyePosition, out->corner[c]);
    for (int k = 0; k < 3; ++k) {
      const double v = out->corner[c][k];
      // The first corner seeds the bounds, so the caller need not initialise out.
      if (c == 0 || v < out->box[k]) out->box[k] = v;
      if (c == 0 || v > out->box[3 + k]) out->box[3 + k] = v;
    }
  }
  // Points x of the facet's plane satisfy normal . x = k; the buffers use this to find depths and
  // distances.
  out->k = Dot(out->normal, out->corner[0]);
}

bool PointInFacetXY(const LightFacet& f, const double p[2]) {
  if (InTriangle(f.corner[0], f.corner[1], f.corner[2], p)) return true;
  return f.count == 4 && InTriangle(f.corner[0], f.corner[2], f.corner[3], p);
}

// A real distance is not negative, so -1 in rMin can mark the box as empty.
void SphereBox::Clear() { phiMin = thetaMin = rMin = phiMax = thetaMax = rMax = -1; }

void SphereBox::Add(double phi, double theta, double r) {
  if (Empty()) {
    phiMin = phiMax = phi;
    thetaMin = thetaMax = theta;
    rMin = rMax = r;
    return;
  }
  phiMin = std::min(phiMin, phi), phiMax = std::max(phiMax, phi);
  thetaMin = std::min(thetaMin, theta), thetaMax = std::max(thetaMax, theta);
  rMin = std::min(rMin, r), rMax = std::max(rMax, r);
}

void SphereBox::Merge(const SphereBox& o) {
  // The -1 values of an empty box would otherwise pull the minima down.
  if (o.Empty()) return;
  if (Empty()) {
    *this = o;
    return;
  }
  phiMin = std::min(phiMin, o.phiMin), phiMax = std::max(phiMax, o.phiMax);
  thetaMin = std::min(thetaMin, o.thetaMin), thetaMax = std::max(thetaMax, o.thetaMax);
  rMin = std::min(rMin, o.rMin), rMax = std::max(rMax, o.rMax);
}

void SphericalOf(const double p[3], double* phi, double* theta, double* r) {
  *r = std::sqrt(Dot(p, p));
  double a = std::atan2(p[1], p[0]);
  // atan2 returns negative angles for y below 0; the shift gives 0 to 2 pi, so (0, -1, 0) has
  // azimuth 3 pi / 2.
  if (a < 0) a += 2 * kPi;
  *phi = a;
  *theta = *r > 0 ? std::acos(std::clamp(p[2] / *r, -1.0, 1.0)) : 0;
}

namespace {

// Sets a field of a box that may still be empty: an empty box takes the
// value but stays empty until its first point overwrites it.
void SetField(SphereBox* b, double SphereBox::*field, double v) { b->*field = v; }

void AddPoint(SphereBox* box, const double p[3]) {
  double phi, theta, r;
  SphericalOf(p, &phi, &theta, &r);
  box->Add(phi, theta, r);
}

// Leaves azimuth alone, as the caller sets it for crossings of y = 0. An empty half must stay
// empty, because it has no point of its own.
void WidenRTheta(SphereBox* b, double theta, double r) {
  if (b->Empty()) return;
  b->thetaMin = std::min(b->thetaMin, theta), b->thetaMax = std::max(b->thetaMax, theta);
  b->rMin = std::min(b->rMin, r), b->rMax = std::max(b->rMax, r);
}

}  // namespace

// Walks the closed outline edge by edge. Splitting at y = 0 keeps azimuth within 0 to pi in A and
// pi to 2 pi in B, so neither range wraps round.
void MakeSphereBox(SphereBox* A, SphereBox* B, const double (*c)[3], std::int32_t n) {
  A->Clear();
  B->Clear();
  auto half = [&](const double* p) { return p[1] < 0 ? B : A; };
  for (std::int32_t k = 0; k < n; ++k) {
    const double* a = c[k];
    const double* b = c[(k + 1) % n];
    if (k == 0) AddPoint(half(a), a);
    // The closing edge adds no end point, as its far corner was added when k was 0.
    if (k + 1 < n) AddPoint(half(b), b);
    // The edge crosses x = 0.
    if ((a[0] < 0) != (b[0] < 0)) {
      const bool up = a[2] >= 0 && b[2] >= 0, down = a[2] < 0 && b[2] < 0;
      // Such an edge may pass around the z axis, where the polar angle reaches its extreme inside
      // the facet rather than on its outline. Both halves are therefore opened to the pole, or to
      // both poles when the ends differ in the sign of z.
      if (!down) SetField(A, &SphereBox::thetaMin, 0), SetField(B, &SphereBox::thetaMin, 0);
      if (!up) SetField(A, &SphereBox::thetaMax, kPi), SetField(B, &SphereBox::thetaMax, kPi);
      if ((a[1] < 0) == (b[1] < 0) && std::abs(b[0] - a[0]) > 1e-10) {
        const double t = -a[0] / (b[0] - a[0]);
        const double q[3] = {0, a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])};
        AddPoint(half(a), q);
      }
    }
    // The edge crosses y = 0.
    if ((a[1] < 0) != (b[1] < 0)) {
      const bool right = a[0] >= 0 && b[0] >= 0, left = a[0] < 0 && b[0] < 0;
      // At positive x the border between the halves is azimuth 0 for A and 2 pi for B; at negative
      // x it is pi for both. An edge from (2, -1, 0) to (2, 1, 0) sets only the first pair.
      if (!left) SetField(A, &SphereBox::phiMin, 0), SetField(B, &SphereBox::phiMax, 2 * kPi);
      if (!right) SetField(B, &SphereBox::phiMin, kPi), SetField(A, &SphereBox::phiMax, kPi);
      if (std::abs(b[1] - a[1]) > 1e-10) {
        const double t = -a[1] / (b[1] - a[1]);
        const double q[3] = {a[0] + t * (b[0] - a[0]), 0, a[2] + t * (b[2] - a[2])};
        double phi, theta, r;
        SphericalOf(q, &phi, &theta, &r);
        // The crossing lies on the border of the two halves, so it widens both.
        WidenRTheta(A, theta, r);
        WidenRTheta(B, theta, r);
      }
    }
    // The edge passes nearer the z axis than its ends.
    const double ab[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    const double C = Dot(a, ab), D = Dot(b, ab);
    if (C * D < 0) {
      double q[3];
      for (int i = 0; i < 3; ++i) q[i] = (a[i] * C - b[i] * D) / (C - D);
      const double l = std::sqrt(Dot(q, q));
      if (l > 0) {
        const double theta = std::acos(std::clamp(q[2] / l, -1.0, 1.0));
        for (SphereBox* h : {A, B})
          if (theta < h->thetaMin) h->thetaMin = theta;
      }
    }
  }
}
