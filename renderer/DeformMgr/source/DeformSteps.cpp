// The closed-formula deform steps: Scale, Shear, Twist, Taper, Bend, Bulge,
// the Linear and Circular Waves, and Stretch; the dispatch over every kind.
#include "renderer/DeformMgr/source/DeformSteps.h"

#include <algorithm>
#include <cmath>

#include "renderer/DeformMgr/source/DeformBones.h"
#include "renderer/DeformMgr/source/DeformGeometry.h"
#include "renderer/DeformMgr/source/DeformLattices.h"
#include "renderer/DeformMgr/source/DeformNoise.h"

namespace {

constexpr double kRadians = 0.017453292519943295;
constexpr double kPi = 3.141592653589793;

// The deformer's axis (any value but X and Y counts as Z) and its two
// others in the order the kinds take them.
int AxisOf(const DeformerSettings& s) { return s.axis == 0 ? 0 : s.axis == 1 ? 1 : 2; }
// The order fixes the sense of a turn: Y and Z for X, X and Z for Y, X and Y for Z.
void OtherAxes(int a, int& u, int& v) {
  u = a == 0 ? 1 : 0;
  v = a == 2 ? 1 : 2;
}

// Position along the axis through the box: t and whether the point is
// beyond the low end at all.
struct AxisSpan {
  double p, lo, hi, length;
};
AxisSpan SpanOf(const DeformCall& c, int a) {
  return {c.point[a], c.region->minimum[a], c.region->maximum[a], c.region->maximum[a] - c.region->minimum[a]};
}
// Capped at 1 above the box but not limited below, so callers deal with points under the low end
// first. In a box without length, a point above the low end is above the high end too, and the
// division is not reached.
double FractionAbove(const AxisSpan& s) { return s.p > s.hi ? 1.0 : (s.p - s.lo) / s.length; }

// Scales about the region space origin, not about the middle of the box.
void ScaleOthers(const DeformCall& c, int a, double factor) {
  for (int k = 0; k < 3; ++k)
    if (k != a && c.params->deformed[k]) c.point[k] *= factor;
}

}  // namespace

std::int32_t scale_deform(const DeformCall& c) {
  const double a = c.params->amount;
  if (std::fabs(a) < 1e-7) return 0;
  // The amount is a percentage: 100 doubles a coordinate, -100 brings it to 0.
  const double f = 1.0 + a / 100.0;
  for (int k = 0; k < 3; ++k)
    if (c.params->deformed[k]) c.point[k] *= f;
  return 0;
}

std::int32_t shear_deform(const DeformCall& c) {
  const double a = c.params->amount;
  const int axis = AxisOf(*c.params);
  const AxisSpan s = SpanOf(c, axis);
  if (std::fabs(a) < 1e-7 || s.length <= 0 || s.p <= s.lo) return 0;
  const double t = FractionAbove(s);
  const double sine = std::sin(a * kRadians), cosine = std::cos(a * kRadians);
  // The axis coordinate drops whatever the deformed switches say. For 30 degrees, length 10 and a
  // point halfway up, it drops by 0.67 and each enabled side shifts by 2.5. Points above the box
  // move as its top does.
  c.point[axis] -= (1.0 - cosine) * s.length * t;
  int u, v;
  OtherAxes(axis, u, v);
  for (int k : {u, v}) {
    if (!c.params->deformed[k]) continue;
    // Along Z the lean towards y runs against the one towards x.
    if (axis == 2 && k == 1)
      c.point[k] -= sine * s.length * t;
    else
      c.point[k] += sine * s.length * t;
  }
  return 0;
}

std::int32_t twist_deform(const DeformCall& c) {
  const int axis = AxisOf(*c.params);
  const AxisSpan s = SpanOf(c, axis);
  if (s.p <= s.lo) return 0;
  const double theta = c.params->amount * kRadians * FractionAbove(s);
  int u, v;
  OtherAxes(axis, u, v);
  // Both coordinates are read before either is written, since each formula needs the two old
  // values. A positive angle turns u towards v.
  const double pu = c.point[u], pv = c.point[v];
  const double sine = std::sin(theta), cosine = std::cos(theta);
  if (c.params->deformed[u]) c.point[u] = pu * cosine - pv * sine;
  if (c.params->deformed[v]) c.point[v] = pv * cosine + pu * sine;
  return 0;
}

std::int32_t taper_deform(const DeformCall& c) {
  const int axis = AxisOf(*c.params);
  const AxisSpan s = SpanOf(c, axis);
  if (s.length <= 0 || s.p <= s.lo) return 0;
  const double f = FractionAbove(s);
  double g = c.params->amount / 100.0;
  const TaperParameters& o = c.params->taper;
  // All four profiles reach the full amount at the high end and differ on the way. Halfway up with
  // amount 100, both options together give 0.5, smooth alone 0.29, sine alone 0.71 and neither
  // 0.5, so smooth alone scales by 1.29.
  if (o.smooth && o.sine)
    g *= (std::sin((f * 180.0 - 90.0) * kRadians) + 1.0) * 0.5;
  else if (o.smooth)
    g *= std::sin((f * 90.0 - 90.0) * kRadians) + 1.0;
  else if (o.sine)
    g *= std::sin(f * 90.0 * kRadians);
  else
    g *= std::fabs(f);
  ScaleOthers(c, axis, 1.0 + g);
  return 0;
}

std::int32_t bend_deform(const DeformCall& c) {
  const DeformerSettings& d = *c.params;
  const double a = d.amount;
  if (std::fabs(a) < 1e-7) return 0;
  const int axis = AxisOf(d);
  const AxisSpan s = SpanOf(c, axis);
  const double v = s.p;
  if (!d.centred && v <= s.lo) return 0;
  // The radius makes the box's length the arc length: length 10 bent by 90 degrees gives about
  // 6.37. The centred form has the same radius, but t runs from -1 to 1 over half the angle each
  // way, from -45 to 45 degrees.
  double radius, origin, half, t;
  if (d.centred) {
    radius = (s.length * 90.0) / ((a * 0.5) * kPi);
    origin = (s.hi + s.lo) * 0.5;
    half = a * 0.5;
    t = v > s.hi ? 1.0 : v <= s.lo ? -1.0 : (v - s.lo) * 2.0 / s.length - 1.0;
  } else {
    radius = (s.length * 180.0) / (a * kPi);
    origin = s.lo;
    half = a;
    t = v > s.hi ? 1.0 : (v - s.lo) / s.length;
  }
  const double theta = t * half * kRadians;
  const double sine = std::sin(theta), cosine = std::cos(theta);
  const int order[3][2] = {{2, 1}, {0, 2}, {0, 1}};
  for (int b : order[axis]) {
    if (!d.deformed[b]) continue;
    // The centre of the bend lies at radius along b, level with origin on the axis. With radius
    // 6.37 and theta 90 degrees, a point at b = 0 lands at b = 6.37 and origin + 6.37 on the axis.
    const double r = radius - c.point[b];
    c.point[b] = radius - r * cosine;
    c.point[axis] = origin + r * sine;
  }
  // Points past an end go on in a straight line along the tangent there. After a bend of 90
  // degrees, a point 2 above the box moves 2 further along b and none along the axis. The low side
  // is reached only when centred, since the other form has returned by then.
  double beyond;
  if (v > s.hi)
    beyond = v - s.hi;
  else if (v < s.lo)
    beyond = v - s.lo;
  else
    return 0;
  for (int b : order[axis])
    if (d.deformed[b]) c.point[b] += beyond * sine;
  c.point[axis] += beyond * cosine;
  return 0;
}

std::int32_t bulge_deform(const DeformCall& c) {
  const double a = c.params->amount;
  const int axis = AxisOf(*c.params);
  const AxisSpan s = SpanOf(c, axis);
  if (std::fabs(a) < 1e-7 || s.length <= 0 || s.p < s.lo || s.p > s.hi) return 0;
  // Both profiles are 0 at the ends of the box, so the points left alone outside meet the bulge
  // without a step. For amount 50 the factor is 1.5 in the middle either way; a quarter of the way
  // up it is 1.35, or 1.25 squared.
  const double angle = kPi * (s.p - s.lo) / s.length;
  const double g = c.params->squared ? 1.0 + (a / 100.0) * (1.0 - std::cos(2.0 * angle)) / 2.0
                                     : 1.0 + (a / 100.0) * std::sin(angle);
  ScaleOthers(c, axis, g);
  return 0;
}

std::int32_t wave_deform(const DeformCall& c) {
  const double a = c.params->amount;
  const int axis = AxisOf(*c.params);
  const AxisSpan s = SpanOf(c, axis);
  if (std::fabs(a) < 1e-7 || s.length <= 0 || s.p < s.lo || s.p > s.hi) return 0;
  const LinearWaveParameters& w = c.params->linearWave;
  // One wave is half a turn of theta, a single hump. Without a phase, a whole number of waves
  // leaves both ends of the box unmoved. The squared form keeps every shift on the amount's side,
  // while the plain sine swings both ways.
  double theta = w.waves * kPi * (s.p - s.lo) / s.length;
  if (w.phase != 0) theta += w.phase * kRadians;
  const double d = w.squared ? a * (1.0 - std::cos(2.0 * theta)) / 2.0 : a * std::sin(theta);
  for (int k = 0; k < 3; ++k)
    if (k != axis && c.params->deformed[k]) c.point[k] += d;
  return 0;
}

std::int32_t circular_wave_deform(const DeformCall& c) {
  const DeformerSettings& d = *c.params;
  if (d.circularWaves <= 0 || !(d.amount > 0)) return 0;
  const int axis = AxisOf(d);
  int u, v;
  OtherAxes(axis, u, v);
  const DeformRegionBox& box = *c.region;
  const double ring = 0.5 * std::max(std::fabs(box.maximum[u] - box.minimum[u]),
                                     std::fabs(box.maximum[v] - box.minimum[v]));
  if (ring <= 0) return 0;
  // The amount is a percentage of the ring, which is both half the larger side and the width of
  // the moving band. At 100 the band covers everything from the middle out to that half side.
  const double outer = d.amount * 0.01 * ring;
  const double du = c.point[u] - (box.minimum[u] + box.maximum[u]) / 2.0;
  const double dv = c.point[v] - (box.minimum[v] + box.maximum[v]) / 2.0;
  const double rho = std::sqrt(du * du + dv * dv);
  if (!(outer - ring < rho && rho < outer)) return 0;
  // Theta starts at pi and ends a whole number of turns later, so the sine is 0 at both edges of
  // the band. With one wave, a point a quarter of the way out from the inner edge goes down by the
  // full height.
  const double theta = (rho - (outer - ring)) * (2.0 * kPi) / ring * d.circularWaves + kPi;
  const double height = std::max(std::fabs(box.minimum[axis]), std::fabs(box.maximum[axis]));
  c.point[axis] += height * std::sin(theta);
  return 0;
}

std::int32_t stretch_deform(const DeformCall& c) {
  const DeformerSettings& d = *c.params;
  const StretchParameters& st = d.stretch;
  if (!st.captured || d.amount == 0.0) return 0;
  double* p = c.point;
  // From here to the last transform p is in object space, so a return in between would hand the
  // point back in the wrong space.
  MatrixTransformPoint(c.region->toObject, p);
  // A captured box without thickness on an axis is widened about its middle.
  DeformPoint lo = st.boxMinimum, hi = st.boxMaximum;
  for (int k = 0; k < 3; ++k) {
    // Keeps the half width and the box size, both divisors below, away from zero.
    if (std::fabs(hi[k] - lo[k]) < 1e-5) {
      const double m = (lo[k] + hi[k]) / 2.0;
      lo[k] = m - 1e-5, hi[k] = m + 1e-5;
    }
  }
  double q[3] = {p[0], p[1], p[2]};
  MatrixTransformPoint(st.capturedInverse, q);
  bool inside = true;
  for (int k = 0; k < 3; ++k) inside = inside && lo[k] <= q[k] && q[k] <= hi[k];
  double weight = 1.0;
  bool moves = inside;
  if (!inside && st.fade > 0.0) {
    moves = true;
    const double reach = 1.0 + st.fade;
    for (int k = 0; k < 3 && moves; ++k) {
      const double m = (lo[k] + hi[k]) / 2.0, h = hi[k] - m;
      moves = m - reach * h <= q[k] && q[k] <= m + reach * h;
      // The weight falls linearly to 0 across the fade band, and the axis with the smallest weight
      // decides. For a captured box from 0 to 10 and a fade of 0.5, the band is 2.5 wide and a
      // point at 11 gets 0.6.
      if (q[k] <= lo[k]) weight = std::min(weight, 1.0 - (lo[k] - q[k]) / (st.fade * h));
      if (q[k] >= hi[k]) weight = std::min(weight, 1.0 - (q[k] - hi[k]) / (st.fade * h));
    }
  }
  // The point's fraction within the captured box is carried over to the region's box: 5 in a box
  // from 0 to 10 becomes 10 in one from 0 to 20. Points in the fade band extrapolate.
  if (moves) {
    for (int k = 0; k < 3; ++k)
      q[k] = c.region->minimum[k] + (q[k] - lo[k]) / (hi[k] - lo[k]) * (c.region->maximum[k] - c.region->minimum[k]);
    MatrixTransformPoint(c.region->toObject, q);
    // Amount 100 at weight 1 reaches the target and 50 goes halfway. The deformed switches apply
    // to object axes here, because p and q are both in object space.
    const double f = d.amount / 100.0 * weight;
    for (int k = 0; k < 3; ++k)
      if (d.deformed[k]) p[k] += (q[k] - p[k]) * f;
  }
  MatrixTransformPoint(c.region->fromObject, p);
  return 0;
}

std::int32_t circular_wave2_deform(const DeformCall& c) {
  const DeformerSettings& d = *c.params;
  const CircularWave2Parameters& w = d.circularWave2;
  if (d.amount == 0.0 || w.wavelength < 1e-7) return 0;
  // An axis other than Y and Z counts as X here, unlike in AxisOf, where it counts as Z.
  const int b = d.axis == 1 ? 1 : d.axis == 2 ? 2 : 0;
  int u, v;
  OtherAxes(b, u, v);
  const DeformRegionBox& box = *c.region;
  double extent[3];
  for (int k = 0; k < 3; ++k) extent[k] = box.maximum[k] - box.minimum[k];
  const double h = w.height != 0.0 ? w.height : std::fabs(extent[b]);
  if (h == 0.0) return 0;
  // Half the side of a square with the same area as the box across the axis. The radii, the
  // wavelength and the gap are measured in this unit, the amount and the distance in region units.
  const double g = 0.5 * std::sqrt(std::fabs(extent[u] * extent[v]));
  if (g < 1e-7) return 0;
  const double inner = std::min(w.radius1, w.radius2), outer = std::max(w.radius1, w.radius2);
  double r[3];
  for (int k = 0; k < 3; ++k) r[k] = k == b ? 0.0 : c.point[k] - (box.minimum[k] + box.maximum[k]) / 2.0;
  const double distance = VectorLength(r);
  const double rho = distance / g;
  if (!(rho < outer - 1e-7)) return 0;
  // How far the front, a circle of radius amount, has run past the point. A point it has not
  // reached stays still.
  double behind = (d.amount - distance) / g;
  if (!(behind > 0)) return 0;
  const double period = w.gap + w.wavelength;
  // Folds the trains behind the front onto the first one. With wavelength 2 and gap 1, 7 becomes 1
  // and then 0.5 of the train; a result of 1 or more lies in the gap.
  if (behind >= period) behind -= period * std::trunc(behind / period);
  behind /= w.wavelength;
  if (behind >= 1) return 0;
  const double n = double(w.waves);
  double s = std::sin(2.0 * kPi * n * behind);
  if (rho > inner) {
    const double o = (rho - inner) / (outer - inner + 1e-7);
    s *= 1.0 - o * o * (3.0 - 2.0 * o);
  }
  // Eases the train in and out so that it has no kink at its ends. With 4 waves, 0.1 from the
  // front gives e = 0.8 and a factor of 0.90, while 0.1 from the back gives 0.4 and 0.35.
  double e = n * std::min(behind, 1.0 - behind);
  if (behind < 0.5 || w.waves < 2) e *= 2.0;
  if (e < 1) s *= e * e * (3.0 - 2.0 * e);
  c.point[b] += h * s;
  return 0;
}

std::int32_t run_wave_deform(const DeformCall& c) {
  const DeformerSettings& d = *c.params;
  if (d.amount == 0.0) return 0;
  const RunWaveParameters& w = d.runWave;
  const int b = d.axis == 1 ? 1 : d.axis == 2 ? 2 : 0;
  const DeformRegionBox& box = *c.region;
  double across = 1.0;
  for (int k = 0; k < 3; ++k)
    if (k != b) across *= box.maximum[k] - box.minimum[k];
  const double size = std::sqrt(std::fabs(across));
  double q[3] = {c.point[0], c.point[1], c.point[2]};
  // The noise sees only the position across the axis, so points above one another are lifted
  // alike.
  q[b] = 0;
  double f[3];
  for (int k = 0; k < 3; ++k) {
    double scale = w.size[k];
    // Keeps the divisor off zero while a tiny size keeps its sign; exactly 0 takes the negative
    // value.
    if (scale >= -1e-7 && scale <= 1e-7) scale = scale > 0 ? 1e-7 : -1e-7;
    f[k] = (w.scale / size) / scale;
  }
  const std::uint32_t octaves = std::min<std::uint32_t>(w.octaves, kRunWaveMostOctaves);
  double sum = 0, a = 0.5;
  for (std::uint32_t i = 0; i < octaves; ++i) {
    const float n = RunWaveNoise(static_cast<float>((q[0] - w.offset[0]) * f[0] + 7),
                                 static_cast<float>((q[1] - w.offset[1]) * f[1] + 11),
                                 static_cast<float>((q[2] - w.offset[2]) * f[2] + 13));
    // Each octave has half the height of the last at twice the frequency. Taking 0.52 off lets the
    // sum go both ways: the first octave adds between -0.26 and 0.24.
    sum += (n - 0.52) * a;
    for (double& x : q) x *= 2;
    a *= 0.5;
  }
  // The power is taken of the magnitude and the sign put back, since a negative base with a
  // fractional exponent gives NaN.
  if (w.exponent != 1.0) sum = (sum < 0 ? -1.0 : 1.0) * std::pow(std::fabs(sum), w.exponent);
  c.point[b] += sum * d.amount;
  return 0;
}

bool DeformKindHasStep(std::int32_t kind) { return kind >= 0 && kind <= 13; }

bool DeformParametersUsable(const DeformerSettings& d) {
  if (d.kind == 10) return Bezier2SegmentCount(d) != 0;
  return d.kind != 13 || d.runWave.octaves <= kRunWaveMostOctaves;
}

std::int32_t DMDeformDeform(std::int32_t kind, const DeformCall& call) {
  switch (kind) {
    case 0: return scale_deform(call);
    case 1: return shear_deform(call);
    case 2: return twist_deform(call);
    case 3: return taper_deform(call);
    case 4: return bend_deform(call);
    case 5: return bulge_deform(call);
    case 6: return wave_deform(call);
    case 7: return circular_wave_deform(call);
    case 8: return stretch_deform(call);
    case 9: return bezier_deform(call);
    case 10: return bezier2_deform(call);
    case 11: return knochen_deform(std::int32_t(sizeof call), &call);
    case 12: return circular_wave2_deform(call);
    case 13: return run_wave_deform(call);
    default: return 1;
  }
}

void DMDeformVector(const DeformCall& call, const double base[3], const double deformed[3], double normal[3],
                    double gap) {
  // Kept so that the new normal gets the old one's length, whatever the deformation does.
  const double length = VectorLength(normal);
  if (length == 0.0 || gap == 0.0) return;
  double t1[3], t2[3];
  PerpendicularVector(normal, gap, t1);
  CrossProduct(normal, t1, t2);
  VectorSetLength(t2, gap);
  double q1[3], q2[3];
  for (int k = 0; k < 3; ++k) q1[k] = base[k] + t1[k], q2[k] = base[k] + t2[k];
  // A copy of the call, so the caller's point is not redirected to the two neighbours.
  DeformCall step = call;
  step.point = q1;
  DMDeformDeform(call.params->kind, step);
  step.point = q2;
  DMDeformDeform(call.params->kind, step);
  // Needs deformed to be what this same call made of base; otherwise these differences are not
  // tangents of the deformed surface.
  double a[3], b[3], n[3];
  for (int k = 0; k < 3; ++k) a[k] = q1[k] - deformed[k], b[k] = q2[k] - deformed[k];
  // The order of the factors keeps the side the normal points to. For a normal along Z with t1
  // along X, t2 lies along Y, and X cross Y gives Z again when nothing is deformed.
  CrossProduct(a, b, n);
  // Tangents that collapse onto one line say nothing about the normal.
  if (VectorLength(n) == 0.0) return;
  VectorSetLength(n, length);
  for (int k = 0; k < 3; ++k) normal[k] = n[k];
}
