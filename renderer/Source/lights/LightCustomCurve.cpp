#include "renderer/Source/lights/LightCustomCurve.h"

#include <algorithm>
#include <cmath>
#include <new>

void ClampCustomCurvePoints(double p[4]) {
  // A value that is no number passes std::clamp and would index the table
  // by no number: it takes its range's low end, as minus infinity does.
  for (int k = 0; k < 4; ++k)
    if (std::isnan(p[k])) p[k] = -1;
  p[0] = std::clamp(p[0], 0.0001, 0.9998);
  p[1] = std::clamp(p[1], 0.0, 1.0);
  p[2] = std::clamp(p[2], 0.0002, 0.9999);
  if (p[2] - p[0] < 0.0001) p[2] = p[0] + 0.0001;
  p[3] = std::clamp(p[3], 0.0, 1.0);
}

namespace {

// The segment leaves (x1, y1) along the line from the origin and reaches
// (x2, y2) along the line to (1, 1).
void HermitePoint(long double x1, long double y1, long double x2, long double y2, long double t, long double* x,
                  long double* y) {
  const long double t2 = t * t, t3 = t2 * t;
  const long double h00 = 1 - 3 * t2 + 2 * t3, h10 = t3 - 2 * t2 + t, h01 = 3 * t2 - 2 * t3, h11 = t3 - t2;
  *x = (h00 + h10) * x1 + h01 * x2 + h11 * (1 - x2);
  *y = (h00 + h10) * y1 + h01 * y2 + h11 * (1 - y2);
}

}  // namespace

void InitCustomCurve(LightCustomCurve* c, const double p[4]) {
  c->x1 = static_cast<float>(p[0]);
  c->y1 = static_cast<float>(p[1]);
  c->x2 = static_cast<float>(p[2]);
  c->y2 = static_cast<float>(p[3]);
  const long double x1 = c->x1, y1 = c->y1, x2 = c->x2, y2 = c->y2;
  const long double step = (x2 - x1) / 400;
  c->table[0] = c->y1;
  c->table[400] = c->y2;
  long double xc = x1, yc = y1, xp = x1, yp = y1, t = 0, y = 0;
  for (int k = 1; k < 400; ++k) {
    const long double X = x1 + k * step;
    if (xc < X) {
      yp = yc;
      // The segment reaches x2 at t = 1, past every X of the table; the bound
      // only keeps a rounding slip from running on.
      do {
        xp = xc;
        t += step;
        HermitePoint(x1, y1, x2, y2, t, &xc, &y);
      } while (xc < X && t < 2);
      yc = y;
    }
    const long double span = xc - xp;
    c->table[k] = static_cast<float>(span < 1e-8L ? (yp + yc) * 0.5L : ((xc - X) * yp + (X - xp) * yc) / span);
  }
}

float ModulateCustomCurve(const LightCustomCurve& c, float v) {
  // NaN passes unchanged too: it has no place in the table.
  if (!(v < 1.0f)) return v;
  if (v <= c.x1) return c.y1 * v / c.x1;
  if (v >= c.x2) return (v - c.x2 + (1.0f - v) * c.y2) / (1.0f - c.x2);
  const float b = (v - c.x1) / (c.x2 - c.x1) * 400.0f;
  const int k = std::min(static_cast<int>(b), 399);
  const float f = b - static_cast<float>(k);
  return (1.0f - f) * c.table[k] + f * c.table[k + 1];
}

float CustomCurveGain(const LightCustomCurve& c, float v) { return ModulateCustomCurve(c, v) / std::max(v, 1e-5f); }

void CustomizeDirectColour(const LightCustomCurve& c, const float* scale, float* r, float* g, float* b) {
  const bool scaled = scale && *scale != 1.0f;
  if (scaled) {
    *r /= *scale;
    *g /= *scale;
    *b /= *scale;
  }
  const bool greenAsRed = *g == *r, blueAsRed = *b == *r;
  *r = ModulateCustomCurve(c, *r);
  *g = greenAsRed ? *r : ModulateCustomCurve(c, *g);
  *b = blueAsRed ? *r : ModulateCustomCurve(c, *b);
  if (scaled) {
    *r *= *scale;
    *g *= *scale;
    *b *= *scale;
  }
}

namespace {
LightCustomCurve* gCustomCurves = nullptr;
}  // namespace

LightCustomCurve* FindOrMakeCustomCurve(const double p[4]) {
  const float want[4] = {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]),
                         static_cast<float>(p[3])};
  for (LightCustomCurve* c = gCustomCurves; c; c = c->next)
    if (c->x1 == want[0] && c->y1 == want[1] && c->x2 == want[2] && c->y2 == want[3]) return c;
  auto* c = new (std::nothrow) LightCustomCurve;
  if (!c) return nullptr;
  InitCustomCurve(c, p);
  c->next = gCustomCurves;
  gCustomCurves = c;
  return c;
}

void ReleaseCustomCurves() {
  while (LightCustomCurve* c = gCustomCurves) {
    gCustomCurves = c->next;
    delete c;
  }
}
