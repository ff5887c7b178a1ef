/*
 * Builds, narrows and measures the eight-radius footprint around a point. InitOctagon casts two
 * view rays, shifted on the screen, onto the point's tangent plane and passes the offsets to
 * SetFromFootprint, which turns them into axes and radii. AdjustOct2Hit then takes a neighbour's
 * direction and distance, shrinks the whole octagon if the neighbour is raised, and hands the
 * flattened offset to Adjust2Vec, which cuts the outline and ends in AdjustRatio. RelRadius only
 * reads the result. Once built, radii can grow only through Scale, and the point's own radius is
 * updated along with them.
 */
#include "renderer/Source/GI/Octagon.h"

#include <algorithm>
#include <cmath>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GI/PointGI.h"
#include "renderer/Source/Projection.h"
#include "renderer/Source/RenderScene.h"

namespace {

constexpr double SQ05 = 0.7071067811865476;
// Cosine and sine of k times 45 degrees, so vertex k lies at radii[k] * (octU[k], octV[k]) in the
// U, V plane.
constexpr double octU[8] = {1, SQ05, 0, -SQ05, -1, -SQ05, 0, SQ05};
constexpr double octV[8] = {0, SQ05, 1, SQ05, 0, -SQ05, -1, -SQ05};
constexpr float kRatioLimit = 2.5f;

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void Cross(const float a[3], const float b[3], float out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}
// Radius at 45 degrees of the ellipse with semi-axes a and b. Equal axes give that same length
// back; 3 and 4 give 12 / 5 / 0.7071 = 3.39. Two zero axes give 0 instead of a division by zero.
double Diagonal(double a, double b) {
  const double s = std::sqrt(a * a + b * b);
  return s > 0 ? a * b / s / SQ05 : 0;
}
// The larger of |x| and 1e-6, keeping the sign (0 counts as positive).
double AwayFromZero(double x) { return x < 0 ? std::min(x, -1e-6) : std::max(x, 1e-6); }

// Radius of direction k along the line through Q with direction T.
double RadiusAlong(std::int32_t k, const double Q[2], const double T[2]) {
  // Wraps the index, so callers can pass s + 2 or s + 7 (the direction before s) without a check.
  k &= 7;
  double factor;
  switch (k) {
    case 1: case 5: factor = AwayFromZero(T[0] - T[1]); break;
    case 3: case 7: factor = AwayFromZero(T[0] + T[1]); break;
    case 2: case 6: factor = AwayFromZero(T[0]); break;
    default: factor = AwayFromZero(T[1]); break;
  }
  // sin(k45) Tu - cos(k45) Tv with the T factor kept away from zero.
  double scale;
  switch (k) {
    case 0: scale = -1; break;                   // -Tv
    case 1: scale = SQ05; break;                 // SQ05 (Tu - Tv)
    case 2: scale = 1; break;                    // Tu
    case 3: scale = SQ05; break;                 // SQ05 (Tu + Tv)
    case 4: scale = 1; break;                    // Tv
    case 5: scale = -SQ05; break;                // -SQ05 (Tu - Tv)
    case 6: scale = -1; break;                   // -Tu
    default: scale = -SQ05; break;               // -SQ05 (Tu + Tv)
  }
  // Crossing r * (cos, sin) = Q + m T with T removes m and leaves this quotient. Q = (1, 0) with T
  // = (0, 1) gives 1 for k = 0 and 1.41 for k = 1. A negative result means the line meets the
  // ray's backward extension; a nearly parallel line gives a huge value. Callers must reject both.
  return (Q[1] * T[0] - Q[0] * T[1]) / (scale * factor);
}

}  // namespace

void COctagon::SetFromFootprint(const float normal[3], float* radius) {
  const float a = std::sqrt(Dot(U, U)), b = std::sqrt(Dot(V, V));
  // A zero, grazing or endless footprint has no shape: it covers nothing.
  if (!(a > 1e-20f) || !(b > 1e-20f) || !std::isfinite(a) || !std::isfinite(b)) {
    std::fill(radii, radii + 8, 0.0f);
    std::fill(U, U + 3, 0.0f);
    std::fill(V, V + 3, 0.0f);
    aspect = 1;
    *radius = 0;
    return;
  }
  for (int k = 0; k < 3; ++k) {
    U[k] /= a;
    V[k] /= b;
  }
  // The longer vector keeps its direction and the other axis is rebuilt from it and the normal,
  // since the two projected vectors need not be perpendicular. Either branch gives the same
  // handedness. The radii below still use both measured lengths.
  if (a > b) {
    Cross(normal, U, V);
  } else {
    Cross(V, normal, U);
  }
  const float d = float(Diagonal(a, b));
  radii[0] = radii[4] = a;
  radii[2] = radii[6] = b;
  radii[1] = radii[3] = radii[5] = radii[7] = d;
  // Kept as built while the radii shrink later, so AdjustRatio can tell narrowing from a footprint
  // that was long from the start.
  aspect = a / b;
  *radius = std::max(a, b);
}

void COctagon::ClampRadii(double limit) {
  for (float& r : radii) r = float(std::min(double(r), limit));
}

void COctagon::Scale(float factor) {
  for (float& r : radii) r *= factor;
}

bool COctagon::GetAB(std::int32_t k, double* A, double* B) const {
  if (k < 0 || k > 7) return true;
  static constexpr int axis[8] = {0, 2, 2, 4, 4, 6, 6, 0};
  static constexpr int diagonal[8] = {1, 1, 3, 3, 5, 5, 7, 7};
  const double a = radii[axis[k]], d = radii[diagonal[k]];
  // The diagonal vertex has squared coordinate c on both axes, so c / a^2 + c / other^2 = 1 gives
  // the other semi-axis. With a = d = 2, c is 2 and other is 2, a circle. If c reaches a^2, no
  // ellipse passes through both vertices.
  const double c = d * d * 0.5;
  if (c > a * a || !(a * a - c > 0)) return false;
  const double other = std::sqrt(c * a * a / (a * a - c));
  // These four octants touch the U axis, so their known semi-axis is the one along U.
  const bool alongU = k == 0 || k == 3 || k == 4 || k == 7;
  *A = alongU ? a : other;
  *B = alongU ? other : a;
  return true;
}

double COctagon::RelRadius(const double centre[3], const float n[3], float s, const double query[3], double k) const {
  double d[3] = {query[0] - centre[0], query[1] - centre[1], query[2] - centre[2]};
  const float m = float(d[0] * n[0] + d[1] * n[1] + d[2] * n[2]);
  // Removes the part of the offset along the normal, so the distance is measured within the plane;
  // a height up to 0.001 is left in.
  if (std::abs(m) > 0.001f)
    for (int i = 0; i < 3; ++i) d[i] -= m * n[i];
  const double o = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  if (o > double(s) * k * double(s) * k) return 100;
  if (o < 1e-12) return 0;
  const double t = d[0] * U[0] + d[1] * U[1] + d[2] * U[2];
  const double u = d[0] * V[0] + d[1] * V[1] + d[2] * V[2];
  auto ratio = [&](double r) { return r > 0 ? std::sqrt(o) / r : 100.0; };
  // Offsets on an axis are answered from that single radius, before the slope u / t below could
  // divide by zero.
  if (std::abs(t) < 1e-6) return ratio(u >= 0 ? radii[2] : radii[6]);
  if (std::abs(u) < 1e-6) return ratio(t >= 0 ? radii[0] : radii[4]);
  std::int32_t oct;
  if (t > 0 && u > 0) oct = t > u ? 0 : 1;
  else if (t < 0 && u > 0) oct = u < -t ? 3 : 2;
  else if (t < 0 && u < 0) oct = -u < -t ? 4 : 5;
  else oct = -u < t ? 7 : 6;
  const std::int32_t j = (oct + 1) & 7;
  const double w = radii[oct], v = radii[j];
  // No boundary point of this octant lies farther out than its larger radius, so distant queries
  // end here before the outline is computed.
  if (o > k * std::max(w, v) * k * std::max(w, v)) return 100;
  const double q = u / t;
  double A = 0, B = 0, x;
  // x is the U coordinate where the line of slope q through the centre meets the outline: on the
  // ellipse if one fits, otherwise on the straight chord between vertices oct and j. Its sign does
  // not matter, as only squares are used.
  if (GetAB(oct, &A, &B)) {
    x = A * B / std::sqrt(B * B + q * q * A * A);
  } else {
    const double eu = octU[j] * v - octU[oct] * w, ev = octV[j] * v - octV[oct] * w;
    x = (octV[oct] * w * eu - octU[oct] * w * ev) / (eu * q - ev);
  }
  const double J = x * x + (q * x) * (q * x);
  if (!(J > 0) || o > k * J) return 100;
  return std::sqrt(o / J);
}

void COctagon::AdjustRatio() {
  const float r = aspect > 0 ? aspect : 1;
  const float before[8] = {radii[0], radii[1], radii[2], radii[3], radii[4], radii[5], radii[6], radii[7]};
  // Holds each pair of neighbouring axis radii within 2.5 times the built aspect. With aspect 1,
  // radii 1 along U and 4 along V become 1 and 2.5.
  for (auto [iu, iv] : {std::pair{0, 2}, std::pair{0, 6}, std::pair{4, 2}, std::pair{4, 6}}) {
    radii[iu] = std::min(radii[iu], kRatioLimit * r * radii[iv]);
    radii[iv] = std::min(radii[iv], kRatioLimit * radii[iu] / r);
  }
  for (int d = 1; d < 8; d += 2) {
    const int a = d - 1, b = (d + 1) & 7;
    // An exact comparison works because an untouched radius is still the same float. Diagonals
    // between two unchanged axes are skipped; the others are lowered to the ellipse value, 1.31
    // for axes 1 and 2.5, and never raised.
    if (radii[a] == before[a] && radii[b] == before[b]) continue;
    radii[d] = std::min(radii[d], float(Diagonal(radii[a], radii[b])));
  }
}

bool COctagon::Adjust2Vec(const float d[3], float* r) {
  if (Dot(d, d) > *r * *r) return false;
  const double du = Dot(U, d), dv = Dot(V, d), e = std::sqrt(double(Dot(d, d)));
  std::int32_t s;
  // s becomes the direction at or just before d, counting in 45 degree steps, so d lies between
  // vertices s and s + 1. On an axis, s is that axis itself.
  if (std::abs(du) < 1e-6) s = dv < 0 ? 6 : 2;
  else if (std::abs(dv) < 1e-6) s = du < 0 ? 4 : 0;
  else if (du > 0 && dv > 0) s = dv >= du ? 1 : 0;
  else if (du > 0) s = -dv < du ? 7 : 6;
  else if (dv > 0) s = dv < -du ? 3 : 2;
  else s = -dv < -du ? 4 : 5;
  const std::int32_t s1 = (s + 1) & 7;
  if (e > std::max(radii[s], radii[s1])) return false;
  double Bp[2], b;
  const bool onV = std::abs(du) < 1e-6, onU = !onV && std::abs(dv) < 1e-6;
  if (onV) {
    Bp[0] = 0;
    Bp[1] = dv >= 0 ? radii[2] : -radii[6];
    b = std::abs(Bp[1]);
  } else if (onU) {
    Bp[0] = du >= 0 ? radii[0] : -radii[4];
    Bp[1] = 0;
    b = std::abs(Bp[0]);
  } else {
    // Bp is where the ray through d leaves the octagon, taken on the straight chord between the
    // two vertices; RelRadius prefers the ellipse.
    const double w = radii[s], v = radii[s1], q = dv / du;
    const double eu = octU[s1] * v - octU[s] * w, ev = octV[s1] * v - octV[s] * w;
    const double x = (octV[s] * w * eu - octU[s] * w * ev) / (eu * q - ev);
    Bp[0] = x;
    Bp[1] = q * x;
    b = std::sqrt(Bp[0] * Bp[0] + Bp[1] * Bp[1]);
  }
  if (!(b > 0)) return false;
  // Q, the point the new outline passes through, sits slightly beyond d, by 0.005 of the boundary
  // distance. With e = 1 and b = 2, D is 0.505 and Q lies at 1.01. If D exceeds 1, d is already
  // practically on the boundary and nothing is cut.
  const double D = e / b + 0.005;
  if (D > 1) return false;
  const double Q[2] = {D * Bp[0], D * Bp[1]};
  double T[2];
  const bool onAxis = Q[0] == 0 || Q[1] == 0;
  if (onAxis) {
    T[0] = -Q[1];
    T[1] = Q[0];
  } else {
    const double Ru = (s <= 1 || s >= 6) ? radii[0] : radii[4];
    const double Rv = s < 4 ? radii[2] : radii[6];
    const double o = Ru > 0 ? Rv / Ru : 1;
    T[0] = 1;
    // Slope of the tangent at Q to an ellipse with the proportions of this quadrant's two axis
    // radii, so the cut follows the footprint's shape.
    T[1] = -o * o * Q[0] / Q[1];
  }
  // The tests and pivot vertices below must see the outline as it was, while radii is being
  // overwritten.
  const float old[8] = {radii[0], radii[1], radii[2], radii[3], radii[4], radii[5], radii[6], radii[7]};
  auto narrows = [&](std::int32_t k, double x) { return x > 0 && x < old[k & 7]; };
  auto lower = [&](std::int32_t k, double x) {
    if (x > 0 && x < radii[k & 7]) radii[k & 7] = float(x);
  };
  // The direction from Q to vertex k of the octagon as it was.
  auto toVertex = [&](std::int32_t k, double L[2]) {
    L[0] = old[k & 7] * octU[k & 7] - Q[0];
    L[1] = old[k & 7] * octV[k & 7] - Q[1];
  };
  const double E = onAxis ? e : RadiusAlong(s, Q, T);
  const double J = RadiusAlong(s1, Q, T);
  // The tangent would pass outside vertex s, so that vertex stays and the cut turns about it: the
  // line from Q through the old vertex sets the radii on the far side.
  if (!narrows(s, E)) {
    double L[2];
    toVertex(s, L);
    const double t1 = RadiusAlong(s1, Q, L);
    if (narrows(s1, t1)) radii[s1] = float(t1);
    lower(s + 2, RadiusAlong(s + 2, Q, L));
  } else if (narrows(s1, J)) {
    radii[s] = float(E);
    radii[s1] = float(J);
    lower(s + 2, RadiusAlong(s + 2, Q, T));
    lower(s + 7, RadiusAlong(s + 7, Q, T));
  } else if (onAxis) {
    radii[s] = float(E);
  } else {
    // Mirror of the first case: vertex s + 1 stays as the pivot and the cut runs back over s and
    // the direction before it.
    double L[2];
    toVertex(s1, L);
    const double t0 = RadiusAlong(s, Q, L);
    if (narrows(s, t0)) radii[s] = float(t0);
    lower(s + 7, RadiusAlong(s + 7, Q, L));
  }
  AdjustRatio();
  *r = *std::max_element(radii, radii + 8);
  return true;
}

bool AdjustOct2Hit(CRPoint* p, const float wIn[3], float a, float minimumCosine) {
  if (!p->octagon || a > p->radius) return false;
  float f[3] = {p->normal[0], p->normal[1], p->normal[2]};
  if (p->facet) {
    for (int k = 0; k < 3; ++k) f[k] = float(p->facet->plane[k]);
    // The facet's plane may face either way, so it is turned to the side of the point's normal
    // before the cosine test.
    if (Dot(f, p->normal) < 0)
      for (float& x : f) x = -x;
  }
  if (minimumCosine > Dot(f, wIn)) return false;
  float w[3] = {wIn[0], wIn[1], wIn[2]};
  const float t = Dot(p->normal, w);
  bool changed = false;
  if (std::abs(t) > 0.001f) {
    if (t > 0) {
      // The steeper the neighbour stands above the tangent plane, the closer the limit comes to
      // its distance: radius 2, a = 1 and t = 0.5 give 1.5. As a is at most the radius, the limit
      // never falls below a.
      const float u = a * t + (1 - t) * p->radius;
      if (u < p->radius) {
        p->radius = u;
        p->octagon->ClampRadii(u);
      }
      changed = t > 0.001f;
    }
    for (int k = 0; k < 3; ++k) w[k] -= t * p->normal[k];
    const float l = std::sqrt(Dot(w, w));
    if (!(l > 0)) return changed;
    for (float& x : w) x /= l;
  }
  // The flattened direction is a unit vector again, so the offset keeps the full distance a and is
  // not foreshortened.
  const float d[3] = {a * w[0], a * w[1], a * w[2]};
  // Adjust2Vec must stand first: with changed in front, the short circuit would skip the
  // narrowing.
  return p->octagon->Adjust2Vec(d, &p->radius) || changed;
}

namespace {

// The unit view direction through the screen position of P moved by (dx, dy)
// units, at P's depth.
void OffsetViewDirection(const CRPoint* p, double dx, double dy, double d[3]) {
  double x = p->position[0], y = p->position[1], z = p->position[2];
  PointPerspective(&x, &y, &z);
  x += dx;
  y += dy;
  PointUnperspective(&x, &y, &z);
  const double l = std::sqrt(x * x + y * y + z * z);
  d[0] = x / l;
  d[1] = y / l;
  d[2] = z / l;
}

// At least 1, so a zero subsample count cannot collapse the screen step to nothing.
std::int32_t CellUnits() { return std::max(1, gRenderScene.SubsampleCount); }

}  // namespace

void InitOctagon(CRPoint* p, COctagon* o, float cells) {
  const double step = double(cells) * CellUnits();
  // Distance of the tangent plane from the eye at the origin, along the normal. A unit ray d meets
  // the plane at h / dn: with h = 6 and dn = 0.5, 12 units out.
  const float h = float(p->position[0] * p->normal[0] + p->position[1] * p->normal[1] + p->position[2] * p->normal[2]);
  float* out[2] = {o->U, o->V};
  for (int axis = 0; axis < 2; ++axis) {
    double d[3];
    OffsetViewDirection(p, axis == 0 ? -step : 0, axis == 1 ? -step : 0, d);
    const double dn = d[0] * p->normal[0] + d[1] * p->normal[1] + d[2] * p->normal[2];
    // A view ray along the plane gives no footprint: the octagon is empty.
    const double t = double(h) / dn;
    for (int k = 0; k < 3; ++k) out[axis][k] = float(d[k] * t - p->position[k]);
  }
  o->SetFromFootprint(p->normal, &p->radius);
}

double CellWorldSize(const CRPoint* p) {
  const double u = CellUnits();
  double d[3];
  // The step goes one cell in x and one in y, so the result is the length of a cell's diagonal on
  // the surface.
  OffsetViewDirection(p, u, u, d);
  // The plane's sign and scale cancel in fp / fd, so the facet's plane needs no turning toward the
  // normal here.
  double f[3] = {p->normal[0], p->normal[1], p->normal[2]};
  if (p->facet)
    for (int k = 0; k < 3; ++k) f[k] = p->facet->plane[k];
  const double fp = f[0] * p->position[0] + f[1] * p->position[1] + f[2] * p->position[2];
  const double fd = f[0] * d[0] + f[1] * d[1] + f[2] * d[2];
  const double t = std::fabs(fp / fd);
  double s = 0;
  for (int k = 0; k < 3; ++k) s += (d[k] * t - p->position[k]) * (d[k] * t - p->position[k]);
  return std::sqrt(s);
}
