// What the air around lights adds along a ray segment, and the depth fog
// curve.  Volume shapes are closed forms; only shadows and smoke inside a
// volume are sampled along the segment.
#include <algorithm>
#include <cmath>

#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadowBuffers.h"
#include "renderer/Source/ShadowState.h"
#include "renderer/Source/lights/LightFunctions.h"
#include "renderer/Source/lights/LightSmoke.h"
#include "renderer/services/math/ValueHelpers.h"
#include "renderer/services/math/VectorHelpers.h"

namespace {

constexpr double kOpenEnd = 1e100;     // depth at which a camera ray ends
constexpr double kSpotReach = 8;       // how far past its end point a camera ray is followed into a spot
constexpr std::uint32_t kSmokeFlatAtLight = kSmokeMinusOne;

using Vec = double[3];

double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double Length(const double* a) { return std::sqrt(Dot(a, a)); }
void At(const double* P, const double* V, double s, double* out) {
  for (int k = 0; k < 3; ++k) out[k] = P[k] + s * V[k];
}
std::uint32_t NextLCG(std::uint32_t x) { return x * 1103515245u + 12345u; }

// One evaluation: the light, its volume and the segment P + s V.
struct Volume {
  LightRec* light;
  const GlowRec* g;
  std::uint32_t flags;
  bool closed;
  const double* start;
  const double* end;
  Vec P, V;
  std::uint32_t* seed;

  double Outer() const { return g->radius[0]; }
  double Inner() const { return g->radius[1]; }
  double Intensity() const { return g->falloffB; }
  const LightShadowState* Shadow() const {
    if (!(flags & kGlowShadow) || !light->shadow) return nullptr;
    const LightShadowState* st = light->shadow->state;
    return st && st->pageRecords && st->tilesPerRow > 0 ? st : nullptr;
  }
  bool Inverted() const { return (light->flags & kLightInvertedVolumeShadows) != 0; }
  std::int32_t Samples() const { return std::max(1, g->shadowFile); }
};

// The range factor of a distance, with the volume's exponent when asked.
double RangeFactor(const Volume& v, double d, bool exponent) {
  const double span = v.Outer() - v.Inner();
  double t = span > 0 ? (v.Outer() - d) / span : 1;
  if (exponent && (v.flags & kGlowAInverted)) {
    const double e = v.g->falloffA;
    t = (v.flags & kGlowAPower) ? std::pow(t, e) : 1 - std::pow(1 - t, e);
  }
  return t;
}

// The colour between the far (t = 0) and the near (t = 1) colour.
void RangeColour(const Volume& v, double t, float c[3]) {
  const GlowRec* g = v.g;
  if (v.flags & kGlowRGB) {
    for (int k = 0; k < 3; ++k) c[k] = static_cast<float>(g->colour1[k] + (g->colour2[k] - g->colour1[k]) * t);
    return;
  }
  for (int k = 0; k < 3; ++k) c[k] = static_cast<float>(g->hsv1[k] + (g->hsv2[k] - g->hsv1[k]) * t);
  HSVToRGBR(&c[0], &c[1], &c[2]);
}

// The volume's smoke pattern, as its noise settings describe it.
SmokeRecord Smoke(const GlowRec* g) {
  SmokeRecord s{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) s.transform[r][c] = g->noiseMatrix.m[r][c];
  s.flags = static_cast<std::uint32_t>(g->noiseWords[0]);
  s.gain = g->noiseReals[0];
  s.lowThreshold = g->noiseReals[1];
  s.exponent = g->noiseReals[2];
  s.floor = g->noiseReals[3];
  s.marbleTurbulence = g->noiseReals[4];
  s.amplitude = g->noiseReals[5];
  s.frequency = g->noiseReals[6];
  s.samplesPerUnit = g->noiseWords[1];
  s.octaves = g->noiseWords[2];
  s.lastOctave = g->noiseWords[3];
  s.maxSamples = g->noiseWords[4];
  SetupSmoke(&s);
  return s;
}

// A point in the shadow map: horizontal, vertical and the depth compared
// with the stored one; false when it is not finite.
struct MapPoint {
  double h, v, d;
};
void MapSpace(const LightShadowState* st, const double p[3], double* h, double* v, double* w) {
  const double* m = st->matrix;
  *h = p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12];
  *v = p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13];
  *w = p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14];
}
bool Project(const LightShadowState* st, const double p[3], MapPoint* out) {
  double h, v, w;
  MapSpace(st, p, &h, &v, &w);
  if (st->perspective) {
    h = h / w + st->centre[0];
    v = v / w + st->centre[1];
    w = -1 / w;
  }
  *out = {h, v, w};
  return std::isfinite(h) && std::isfinite(v) && std::isfinite(w);
}

double Right(const LightShadowState* st) { return st->bounds[3] - 1.0; }
double Bottom(const LightShadowState* st) { return st->bounds[2] - 1.0; }

bool Lit(const LightShadowState* st, const MapPoint& q, bool inverted) {
  const bool lit = q.d < ReadShadowTexel(st, RoundToInt(q.h), RoundToInt(q.v));
  return lit != inverted;
}

// 1 when the point is lit inside the volume, else 0.
double ShadowPoint(const Volume& v, const LightShadowState* st, const double p[3], MapPoint* q) {
  if (!Project(st, p, q)) return 0;
  if (q->h < st->bounds[1] || q->h > Right(st) || q->v < st->bounds[0] || q->v > Bottom(st)) return 0;
  const bool inverted = v.Inverted();
  if (q->d >= st->depthMax) return inverted ? 1 : 0;
  if (q->d < st->depthMin) return inverted ? 0 : 1;
  return Lit(st, *q, inverted) ? 1 : 0;
}

// Cuts the segment a..b to the part where w(p) >= 1; false when none is left.
bool CutToDepth(const LightShadowState* st, double a[3], double b[3]) {
  double h, v, wa, wb;
  MapSpace(st, a, &h, &v, &wa);
  MapSpace(st, b, &h, &v, &wb);
  if (wa < 1 && wb < 1) return false;
  if (wa < 1 || wb < 1) {
    const double t = (1 - wa) / (wb - wa);
    double* moved = wa < 1 ? a : b;
    for (int k = 0; k < 3; ++k) moved[k] = a[k] + (b[k] - a[k]) * t;
  }
  return true;
}

enum class Sampler { kSpot, kSphere };

// The shadow inside the volume along camera-space a..b, sampled in the map.
// Spot form: clipped fraction x lit share; sphere form: the lit share
// alone.  With smoke, n + 1 samples are taken and each lit one adds the
// smoke's density at its place along the segment.
double SegmentShadow(const Volume& v, const LightShadowState* st, Sampler form, const SmokeRecord* smoke,
                     const double a0[3], const double b0[3]) {
  double a[3] = {a0[0], a0[1], a0[2]}, b[3] = {b0[0], b0[1], b0[2]};
  if (form == Sampler::kSphere && st->perspective && !CutToDepth(st, a, b)) return 0;
  const double* pa = smoke ? a0 : a;
  const double* pb = smoke ? b0 : b;
  MapPoint qa, qb;
  if (!Project(st, pa, &qa) || !Project(st, pb, &qb)) return 0;
  const bool inverted = v.Inverted();
  auto smokeAlong = [&] {
    return smoke ? CalcSmoke3D(smoke, a[0], a[1], a[2], b[0], b[1], b[2]) : 1.0f;
  };

  // Clip against the pixel rectangle, side by side.
  const double lo[2] = {double(st->bounds[1]), double(st->bounds[0])};
  const double hi[2] = {Right(st), Bottom(st)};
  const double p0[3] = {qa.h, qa.v, qa.d}, p1[3] = {qb.h, qb.v, qb.d};
  const double delta[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  double t0 = 0, t1 = 1;
  for (int axis = 0; axis < 2; ++axis) {
    for (int side = 0; side < 2; ++side) {
      const double limit = side == 0 ? lo[axis] : hi[axis];
      const bool out0 = side == 0 ? p0[axis] < limit : p0[axis] > limit;
      const bool out1 = side == 0 ? p1[axis] < limit : p1[axis] > limit;
      if (out0 && out1) return 0;
      if (!out0 && !out1) continue;
      const double t = (limit - p0[axis]) / delta[axis];
      if (out0) t0 = std::max(t0, t); else t1 = std::min(t1, t);
    }
  }
  if (t1 < t0) return 0;
  const double fraction = std::fabs(delta[0]) >= std::fabs(delta[1])
                              ? (delta[0] != 0 ? t1 - t0 : 1)
                              : (delta[1] != 0 ? t1 - t0 : 1);
  double s[3], e[3];
  for (int k = 0; k < 3; ++k) {
    s[k] = p0[k] + delta[k] * t0;
    e[k] = p0[k] + delta[k] * t1;
  }
  const double scale = form == Sampler::kSpot ? fraction : (fraction > 0 ? 1 : 0);
  if (s[2] >= st->depthMax && e[2] >= st->depthMax) return inverted ? scale * smokeAlong() : 0;
  if (s[2] < st->depthMin && e[2] < st->depthMin) return inverted ? 0 : scale * smokeAlong();

  const std::int32_t n = v.Samples();
  const std::uint32_t r1 = NextLCG(*v.seed), r2 = NextLCG(r1);
  *v.seed = r2;
  const double j1 = r1 * 0x1p-32 / n, j2 = r2 * 0x1p-32 / n;
  double first[3], step[3];
  for (int k = 0; k < 3; ++k) {
    const double span = e[k] - s[k];
    first[k] = s[k] + span * j1;
    step[k] = (e[k] - span * j2 - first[k]) / n;
  }
  auto sample = [&](std::int64_t i) {
    const double t = double(i);
    const MapPoint q{first[0] + t * step[0], first[1] + t * step[1], first[2] + t * step[2]};
    return Lit(st, q, inverted);
  };
  double share;
  if (smoke) {
    // n + 1 samples: counted in 64 bits, n may be the largest 32-bit count.
    SmokeMarch march(smoke, a, b, n);
    double sum = 0, density;
    for (std::int64_t i = 0; i <= n; ++i)
      if (march.At(i, &density) && sample(i)) sum += density;
    share = std::min(1.0, sum / (double(n) + 1));
  } else {
    std::int32_t lit = 0;
    for (std::int32_t i = 0; i < n; ++i) lit += sample(i) ? 1 : 0;
    share = double(lit) / n;
  }
  return form == Sampler::kSpot ? fraction * share : share;
}

// Spot and sphere step 8: the smoke and shadow factor of the sub-segment;
// false when nothing is left.
bool SmokeAndShadow(const Volume& v, Sampler form, const double a[3], const double b[3], double* g) {
  const LightShadowState* st = v.Shadow();
  double m;
  if (v.flags & kGlowNoise) {
    const SmokeRecord smoke = Smoke(v.g);
    if (smoke.flags & kSmokeSampled) {
      m = st ? SegmentShadow(v, st, form, &smoke, a, b) : CalcSmoke3D(&smoke, a[0], a[1], a[2], b[0], b[1], b[2]);
    } else {
      if ((smoke.flags & kSmokeFlatAtLight) && v.V[2] != 0) {
        const double k = v.light->position[2] / v.V[2];
        m = CalcSmoke2D(&smoke, v.V[0] * k, v.V[1] * k, v.V[2] * k);
      } else {
        m = CalcSmoke2D(&smoke, b[0], b[1], b[2]);
      }
      if (m == 0) return false;
      if (st) m *= SegmentShadow(v, st, form, nullptr, a, b);
    }
  } else if (st) {
    m = SegmentShadow(v, st, form, nullptr, a, b);
  } else {
    return true;
  }
  if (!(m > 0)) return false;
  if (v.flags & kGlowShadowValue) m = std::pow(m, v.g->shadowValue);
  *g *= m;
  return true;
}

// The light texture's colour over the sub-segment, or white.
void TextureColour(const Volume& v, const double a[3], const double b[3], float c[3]) {
  c[0] = c[1] = c[2] = 1;
  if (!v.light->maps) return;
  const float fa[3] = {float(a[0]), float(a[1]), float(a[2])}, fb[3] = {float(b[0]), float(b[1]), float(b[2])};
  CalcLightSegmentRadial(v.light, static_cast<std::uint32_t>(v.Samples()), fa, fb, &c[0], &c[1], &c[2], v.seed);
}

// The parameter window of the segment: [0, 1], or for a camera ray from its
// start to depth 1e100 (to its end point when it stops there).
void Window(const Volume& v, double* s0, double* s1) {
  if (v.closed) {
    *s0 = 0;
    *s1 = 1;
    return;
  }
  const double Pz = v.P[2], Vz = v.V[2];
  *s0 = Pz == 0 || Vz == 0 ? 0 : -Pz / Vz;
  *s1 = Vz != 0 ? (kOpenEnd - Pz) / Vz : kOpenEnd;
  if (v.flags & kGlowBFlipped) *s1 = 1;
}

// Clips [s0, s1] to the sphere of the outer radius around the light.
bool ClipToSphere(const Volume& v, double* s0, double* s1) {
  const double* L = v.light->position;
  const Vec D = {v.P[0] - L[0], v.P[1] - L[1], v.P[2] - L[2]};
  const double a = Dot(v.V, v.V), b = Dot(v.V, D), c = Dot(D, D) - v.Outer() * v.Outer();
  if (a == 0) return c < 0 && *s0 <= *s1;
  const double disc = b * b - a * c;
  if (disc < 0) return false;
  const double root = std::sqrt(disc);
  *s0 = std::max(*s0, (-b - root) / a);
  *s1 = std::min(*s1, (-b + root) / a);
  return *s0 <= *s1;
}

// The closest distance from the light to the piece [a, b] of the line.
double ClosestDistance(const Volume& v, double a, double b) {
  const double* L = v.light->position;
  const Vec D = {v.P[0] - L[0], v.P[1] - L[1], v.P[2] - L[2]};
  const double vv = Dot(v.V, v.V);
  const double s = vv > 0 ? std::clamp(-Dot(D, v.V) / vv, a, b) : a;
  Vec p;
  At(D, v.V, s, p);
  return Length(p);
}

// The spot's shining axis and the cosine of the angle from it at s.
struct Cone {
  const Volume& v;
  Vec axis;
  double cosOuter;

  explicit Cone(const Volume& vol) : v(vol), cosOuter(vol.light->cone) {
    for (int k = 0; k < 3; ++k) axis[k] = -vol.light->direction[k];
  }
  void Offset(double s, double d[3]) const {
    for (int k = 0; k < 3; ++k) d[k] = v.P[k] + s * v.V[k] - v.light->position[k];
  }
  double Cosine(double s) const {
    Vec d;
    Offset(s, d);
    const double n = Length(d);
    return n > 0 ? Dot(axis, d) / n : 1;
  }
  bool Inside(double s) const {
    Vec d;
    Offset(s, d);
    const double n = Length(d);
    return n > 0 && Dot(axis, d) > cosOuter * n;
  }
  // The hull of the cone's part of [s0, s1]; false when it misses.
  bool Intersect(double s0, double s1, double* lo, double* hi) const {
    if (!(s0 <= s1)) return false;
    Vec D;
    Offset(0, D);
    // (A.d)^2 - c^2 |d|^2 along d = D + s V: q2 s^2 + 2 q1 s + q0.
    const double c2 = cosOuter * cosOuter;
    const double aV = Dot(axis, v.V), aD = Dot(axis, D);
    const double q2 = aV * aV - c2 * Dot(v.V, v.V);
    const double q1 = aV * aD - c2 * Dot(v.V, D);
    const double q0 = aD * aD - c2 * Dot(D, D);
    double cuts[4] = {s0, s1, 0, 0};
    int count = 2;
    auto add = [&](double r) {
      if (r > s0 && r < s1) cuts[count++] = r;
    };
    if (q2 == 0) {
      if (q1 != 0) add(-q0 / (2 * q1));
    } else {
      const double disc = q1 * q1 - q2 * q0;
      if (disc >= -1e-9 * q1 * q1) {
        const double root = std::sqrt(std::max(disc, 0.0));
        add((-q1 - root) / q2);
        add((-q1 + root) / q2);
      }
    }
    std::sort(cuts, cuts + count);
    bool found = false;
    for (int i = 0; i + 1 < count; ++i) {
      const double a = cuts[i], b = cuts[i + 1];
      const bool inside = b > a ? Inside(0.5 * (a + b)) : Inside(a);
      if (!inside) continue;
      if (!found) *lo = a;
      *hi = b;
      found = true;
    }
    return found;
  }
  // The largest cosine over [a, b]: the ends and the one turning point.
  double Largest(double a, double b) const {
    double c = std::max(Cosine(a), Cosine(b));
    Vec D;
    Offset(0, D);
    const double alpha = Dot(axis, D), beta = Dot(axis, v.V);
    const double dv = Dot(D, v.V), dd = Dot(D, D), vv = Dot(v.V, v.V);
    const double den = beta * dv - alpha * vv;
    if (den != 0) {
      const double s = (alpha * dv - beta * dd) / den;
      if (s > a && s < b) c = std::max(c, Cosine(s));
    }
    // The segment passes through the light.
    if (ClosestDistance(v, a, b) <= std::fabs(v.light->position[2]) * 1e-9) c = 1;
    return c;
  }
};

bool RingVolume(const Volume& v, float* intensity, float c[3]) {
  Vec d = {v.end[0] - v.light->position[0], v.end[1] - v.light->position[1], v.end[2] - v.light->position[2]};
  const double r = Length(d);
  if (r <= v.Inner() || r >= v.Outer()) return false;
  double t = RangeFactor(v, r, false);
  // A shell brightest a tenth of the way in from the outer radius.
  t = t < 0.1 ? std::sqrt(10 * t) : 1 - (t - 0.1) / 0.9;
  *intensity = static_cast<float>(v.Intensity() * t);
  RangeColour(v, t, c);
  return true;
}

bool RangeVolume(const Volume& v, float* intensity, float c[3]) {
  Vec d = {v.end[0] - v.light->position[0], v.end[1] - v.light->position[1], v.end[2] - v.light->position[2]};
  const double r = Length(d);
  if (r <= v.Inner() || r >= v.Outer()) return false;
  double m = 1;
  const LightShadowState* st = v.Shadow();
  MapPoint q;
  if (v.flags & kGlowNoise) {
    const SmokeRecord smoke = Smoke(v.g);
    if (st) {
      m = ShadowPoint(v, st, v.end, &q);
      if (m > 0) m *= CalcSmoke2D(&smoke, q.h, q.v, q.d);
    } else {
      m = CalcSmoke2D(&smoke, v.end[0], v.end[1], v.end[2]);
    }
    if (!(m > 0)) return false;
  } else if (st) {
    m = ShadowPoint(v, st, v.end, &q);
    if (m == 0) return false;
  }
  c[0] = c[1] = c[2] = 1;
  if (v.light->maps) {
    const float p[3] = {float(v.end[0]), float(v.end[1]), float(v.end[2])};
    CalcLightPointRadial(v.light, p, &c[0], &c[1], &c[2], v.seed);
  }
  const double t = RangeFactor(v, r, true);
  float range[3];
  RangeColour(v, t, range);
  for (int k = 0; k < 3; ++k) c[k] *= range[k];
  *intensity = static_cast<float>(v.Intensity() * m * t);
  return true;
}

bool TubeVolume(const Volume& v, float* intensity, float c[3]) {
  Vec U = {v.V[0], v.V[1], v.V[2]};
  const double g = Length(U);
  if (g > 0) {
    for (double& x : U) x /= g;
  } else {
    U[0] = U[1] = 0;
    U[2] = 1;
  }
  const double d = LineDistance(v.start, U, g, v.light->position, v.light->tubeAxis, v.light->tubeLength);
  if (!(d < v.Outer())) return false;
  if (d <= v.Inner()) {
    std::copy(v.g->colour2, v.g->colour2 + 3, c);
    *intensity = static_cast<float>(v.Intensity());
    return true;
  }
  const double t = RangeFactor(v, d, true);
  RangeColour(v, t, c);
  *intensity = static_cast<float>(v.Intensity() * t);
  return true;
}

// Steps 9 and 10 of both open shapes: texture and range colour at the
// closest distance h.
void SegmentColour(const Volume& v, const double a[3], const double b[3], double h, double* g, float c[3]) {
  TextureColour(v, a, b, c);
  if (h > v.Inner()) {
    const double t = RangeFactor(v, h, true);
    float range[3];
    RangeColour(v, t, range);
    for (int k = 0; k < 3; ++k) c[k] *= range[k];
    *g *= t;
  } else {
    for (int k = 0; k < 3; ++k) c[k] *= v.g->colour2[k];
  }
}

bool SpotVolume(const Volume& v, float* intensity, float c[3]) {
  const LightRec* l = v.light;
  const double eps = std::fabs(l->position[2]) * 1e-9;
  if (std::fabs(v.P[0] - l->position[0]) <= eps && std::fabs(v.P[1] - l->position[1]) <= eps &&
      std::fabs(v.P[2] - l->position[2]) <= eps) {
    std::copy(v.g->colour2, v.g->colour2 + 3, c);
    *intensity = static_cast<float>(v.Intensity());
    return true;
  }
  double s0, s1;
  Window(v, &s0, &s1);
  if (!ClipToSphere(v, &s0, &s1)) return false;
  const Cone cone(v);
  double a, b, h;
  if (s1 > 1) {
    double lo, hi;
    if (!cone.Intersect(s0, 1, &lo, &hi)) return false;
    h = ClosestDistance(v, lo, hi);
    if (h >= v.Outer()) return false;
    if (!cone.Intersect(s0, std::min(s1, kSpotReach), &a, &b)) return false;
  } else {
    if (!cone.Intersect(s0, s1, &a, &b)) return false;
    h = ClosestDistance(v, a, b);
    if (h >= v.Outer()) return false;
  }
  const double cosine = cone.Largest(a, b);
  if (cosine <= cone.cosOuter) return false;
  const double M = std::min(1.0, b), N = std::max(0.0, a);
  double g = 1;
  if (b - a > 0) {
    if (N >= M) return false;
    g = (M - N) / (b - a);
  }
  if (v.flags & kGlowFade) {
    const double L2 = (M - N) * (M - N) * Dot(v.V, v.V);
    if (L2 < v.g->fadeSquared) g *= std::sqrt(L2) * v.g->fadeInverse;
  }
  Vec pa, pb;
  At(v.P, v.V, N, pa);
  At(v.P, v.V, M, pb);
  if (!SmokeAndShadow(v, Sampler::kSpot, pa, pb, &g)) return false;
  SegmentColour(v, pa, pb, h, &g, c);
  if (cosine < l->edge) {
    double u = (cosine - l->cone) / (double(l->edge) - l->cone);
    if (l->internalFlags & kLightSpotExponent) {
      const double e = l->spotExponent;
      u = (l->internalFlags & kLightExponentAbove1) ? std::pow(u, e) : 1 - std::pow(1 - u, e);
    }
    g *= u;
  }
  *intensity = static_cast<float>(g * v.Intensity());
  return true;
}

bool SphereVolume(const Volume& v, float* intensity, float c[3]) {
  if (std::fabs(v.V[2]) < 1e-8) return false;
  double a, b;
  Window(v, &a, &b);
  if (!ClipToSphere(v, &a, &b)) return false;
  double g = b - a > 0 ? (std::min(1.0, b) - std::max(0.0, a)) / (b - a) : 1;
  if (!(g > 0)) return false;
  const double N = std::max(0.0, a), M = std::min(1.0, b);
  Vec pa, pb;
  At(v.P, v.V, N, pa);
  At(v.P, v.V, M, pb);
  if (!SmokeAndShadow(v, Sampler::kSphere, pa, pb, &g)) return false;
  SegmentColour(v, pa, pb, ClosestDistance(v, N, M), &g, c);
  *intensity = static_cast<float>(g * v.Intensity());
  return true;
}

}  // namespace

bool CalcLightVolume(LightRec* light, GlowRec* volume, std::int32_t mode, float* opacity, float* red, float* green,
                     float* blue, const double start[3], const double end[3], std::uint32_t* seed) {
  Volume v{light, volume, volume->flags, mode != 0, start, end, {}, {}, seed};
  for (int k = 0; k < 3; ++k) {
    v.P[k] = start[k];
    v.V[k] = end[k] - start[k];
  }
  float c[3] = {0, 0, 0};
  float intensity = 0;
  bool contributes;
  if (v.flags & kGlowAZero) {
    contributes = RingVolume(v, &intensity, c);
  } else if (v.flags & kGlowAFlipped) {
    contributes = RangeVolume(v, &intensity, c);
  } else if (light->flags & kLightTube) {
    contributes = TubeVolume(v, &intensity, c);
  } else if (light->flags & kLightSpot) {
    contributes = SpotVolume(v, &intensity, c);
  } else {
    contributes = SphereVolume(v, &intensity, c);
  }
  if (!contributes) return false;
  *opacity = intensity;
  *red = c[0];
  *green = c[1];
  *blue = c[2];
  return true;
}

float CalcFogFactor(float depth) {
  const BackgroundRec& b = gRenderScene.background;
  float a = depth - b.fogStart;
  if (!(a > 0)) return b.fogStartAmount;
  // Start and end at one depth: the far amount from there on.
  a = b.fogStep ? 1.0f : a * b.fogInverseRange;
  switch (b.fogKind) {
    case 1: a = std::min(a, 1.0f); break;
    case 2: a = 1 - std::exp(-a); break;
    case 3: a = a >= 1 ? 1 : std::pow(a, 1 - a); break;
    case 4: a = a >= 1 ? 1 : std::sqrt(1 - (1 - a) * (1 - a)); break;
    default: break;
  }
  return b.fogStartAmount + a * b.fogAmountRange;
}
