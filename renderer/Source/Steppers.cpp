// Steppers: per-facet interpolants of values given at the facet's vertices.
#include <cmath>

#include "renderer/Source/FacetParams.h"
#include "renderer/Source/ShadeContext.h"

// Returns 1 only if the vertex values differ; 0 means a constant stepper, or that the store is
// missing or full and nothing was appended. A constant one leaves b, c and d unwritten, so
// EvalStepper must test the flag first.
std::int32_t AddStepper(ShadeContext* ctx, std::int32_t vertices, float q0, float q1, float q2, float q3) {
  if (!ctx->steppers || ctx->stepperCount >= ctx->stepperLimit) return 0;
  Stepper& s = ctx->steppers[ctx->stepperCount++];
  s.a = q0;
  bool varies;
  switch (vertices) {
    case 1:
      varies = false;
      break;
    case 2:
      // A line's value is taken as constant even where its ends differ: a
      // two-vertex stepper has no form of its own.
      varies = false;
      break;
    case 3:
      varies = !(q0 == q1 && q1 == q2);
      if (varies) {
        s.b = q1 - q0;
        s.c = q2 - q0;
      }
      break;
    default:
      varies = !(q0 == q1 && q1 == q2 && q2 == q3);
      if (varies) {
        s.b = q1 - q0;
        s.d = q3 - q0;
        // The cross term makes the bilinear form reach q2 at u = v = 1: corners 0, 1, 3, 1 give b
        // = d = c = 1, and 0 + 1 + (1 + 1) * 1 = 3.
        s.c = q2 - q1 - s.d;
      }
      break;
  }
  s.flag = varies ? 1 : 0;
  if (varies) ctx->stepperVaries = 1;
  return varies ? 1 : 0;
}

float EvalStepper(const Stepper& s, bool triangle, float u, float v) {
  if (!s.flag) return s.a;
  return triangle ? s.a + s.b * u + s.c * v : s.a + s.b * u + (s.c * u + s.d) * v;
}

void EvalStepperVector(const ShadeContext* ctx, std::int32_t first, float u, float v, float out[3]) {
  const bool triangle = (ctx->facetParam.flags & kUVAffine) != 0;
  for (int k = 0; k < 3; ++k) out[k] = EvalStepper(ctx->steppers[first + k], triangle, u, v);
}

void NormalizeStepped(float n[3]) {
  const float x = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
  // The negated test also sends a NaN length to the fallback.
  if (!(x > 0)) {
    n[0] = n[1] = 0;
    n[2] = 1;
    return;
  }
  float r = 1.0f / std::sqrt(x);
  // One Newton step, equal to r * (3 - x * r * r) / 2, refines the reciprocal root.
  r = r * (x * r * r - 3.0f) * -0.5f;
  for (int k = 0; k < 3; ++k) n[k] *= r;
}
