/*
 * Minimises a caller-supplied function of n floats, each with optional bounds. A step takes the
 * gradient at p_, turns it into a search direction in xi_, finds how far that direction runs
 * before a bound is met, and lets LineStep bracket and refine the minimum along it. The owner
 * fills parameters, bounds and flags, then calls CheckBounds, which alone sets bounded_; without
 * it the bounds are ignored. The callbacks run at trial points, so state they keep may not match
 * p_ after a step.
 */
#include "animator/rigging/ik_minimiser.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "animator/rigging/ik_chain.h"

namespace {

constexpr float kGold = 1.618034f;
constexpr float kGrowthLimit = 100.0f;
constexpr float kTiny = 1e-20f;
constexpr float kUnbounded = std::numeric_limits<float>::infinity();

float Sign(float a, float b) { return b >= 0.0f ? std::fabs(a) : -std::fabs(a); }

}  // namespace

CGMinimizer::CGMinimizer(int n, void* user, ValueFn value, GradientFn gradient)
    : n_(std::max(n, 0)),
      storage_(new float[std::size_t(std::max(n, 1)) * 8]()),
      flagStorage_(new std::uint8_t[std::size_t(std::max(n, 1))]()),
      user_(user),
      valueFn_(value),
      gradientFn_(gradient) {
  float* arrays[8];
  // Eight arrays share one zeroed block: with n = 5 the third starts at index 10. A count of 0
  // still gets room for one element.
  for (int a = 0; a < 8; ++a) arrays[a] = storage_.get() + std::size_t(a) * std::size_t(std::max(n_, 1));
  p_ = arrays[0], xi_ = arrays[1], g_ = arrays[2], h_ = arrays[3];
  trial_ = arrays[4], trialGradient_ = arrays[5], lower_ = arrays[6], upper_ = arrays[7];
  flags_ = flagStorage_.get();
}

void CGMinimizer::CheckBounds() {
  bounded_ = false;
  for (int i = 0; i < n_; ++i) {
    if ((flags_[i] & kHasLower) && lower_[i] >= p_[i]) flags_[i] |= kAtLower;
    if ((flags_[i] & kHasUpper) && upper_[i] <= p_[i]) flags_[i] |= kAtUpper;
    if (flags_[i] & (kHasLower | kHasUpper)) bounded_ = true;
  }
  // False means that g_ and h_ hold no usable history, so the next step goes straight down the
  // gradient.
  restart_ = false;
}

float CGMinimizer::LineValue(float t) {
  for (int i = 0; i < n_; ++i) trial_[i] = p_[i] + t * xi_[i];
  return valueFn_(user_, trial_);
}

float CGMinimizer::LineSlope(float t) {
  for (int i = 0; i < n_; ++i) trial_[i] = p_[i] + t * xi_[i];
  gradientFn_(user_, trial_, trialGradient_);
  float slope = 0.0f;
  for (int i = 0; i < n_; ++i) slope += trialGradient_[i] * xi_[i];
  return slope;
}

bool CGMinimizer::Bracket(float d, float& ax, float& bx, float& cx) {
  if (d <= kTiny) return false;
  if (bx > d) bx = d / 2;
  float fa = LineValue(ax), fb = LineValue(bx);
  // The first trial went uphill, so it is halved toward ax until the value is no higher than at
  // the start, or until floats can no longer separate the two.
  while (fb > fa) {
    bx = ax + (bx - ax) / 2;
    if (bx <= ax) return false;
    fb = LineValue(bx);
  }
  cx = std::min(bx + kGold * (bx - ax), d);
  float fc = LineValue(cx);
  while (fb > fc) {
    // The value is still falling at the cap, so the minimum is not inside the allowed range.
    if (cx >= d) return false;
    const float r = (bx - ax) * (fb - fc);
    const float q = (bx - cx) * (fb - fa);
    // The abscissa of the parabola through the three points. The kTiny floor keeps the divisor
    // from being zero while Sign keeps its sign.
    float u = bx - ((bx - cx) * q - (bx - ax) * r) / (2.0f * Sign(std::max(std::fabs(q - r), kTiny), q - r));
    const float ulim = std::min(bx + kGrowthLimit * (cx - bx), d);
    float fu;
    if ((bx - u) * (u - cx) > 0.0f) {
      fu = LineValue(u);
      if (fu < fc) {
        ax = bx, bx = u;
        return true;
      }
      if (fu > fb) {
        cx = u;
        return true;
      }
      u = std::min(cx + kGold * (cx - bx), d);
      fu = LineValue(u);
    } else if ((cx - u) * (u - ulim) > 0.0f) {
      fu = LineValue(u);
      if (fu < fc) {
        bx = cx, cx = u, u = cx + kGold * (cx - bx);
        fb = fc, fc = fu, fu = LineValue(u);
      }
    } else if ((u - ulim) * (ulim - cx) >= 0.0f) {
      u = ulim;
      fu = LineValue(u);
    } else {
      u = std::min(cx + kGold * (cx - bx), d);
      fu = LineValue(u);
    }
    ax = bx, bx = cx, cx = u;
    fa = fb, fb = fc, fc = fu;
  }
  return true;
}

float CGMinimizer::Brent(float ax, float bx, float cx, float tolerance, float& tMin) {
  constexpr int kIterations = 100;
  constexpr float kZeps = 1e-10f;
  float a = std::min(ax, cx), b = std::max(ax, cx);
  float x = bx, w = bx, v = bx;
  float fx = LineValue(x);
  float dx = LineSlope(x);
  float fw = fx, fv = fx, dw = dx, dv = dx;
  float d = 0.0f, e = 0.0f;
  for (int iter = 0; iter < kIterations; ++iter) {
    const float xm = 0.5f * (a + b);
    const float tol1 = tolerance * std::fabs(x) + kZeps, tol2 = 2.0f * tol1;
    if (std::fabs(x - xm) <= tol2 - 0.5f * (b - a)) {
      tMin = x;
      return fx;
    }
    bool bisect = true;
    if (std::fabs(e) > tol1) {
      // The defaults lie outside the bracket on purpose: when two slopes are equal no secant step
      // exists, and the range test below rejects the default.
      float d1 = 2.0f * (b - a), d2 = d1;
      if (dw != dx) d1 = (w - x) * dx / (dx - dw);
      if (dv != dx) d2 = (v - x) * dx / (dx - dv);
      const float u1 = x + d1, u2 = x + d2;
      const bool ok1 = (a - u1) * (u1 - b) > 0.0f && dx * d1 <= 0.0f;
      const bool ok2 = (a - u2) * (u2 - b) > 0.0f && dx * d2 <= 0.0f;
      const float olde = e;
      e = d;
      if (ok1 || ok2) {
        d = ok1 && ok2 ? (std::fabs(d1) < std::fabs(d2) ? d1 : d2) : (ok1 ? d1 : d2);
        // A secant step must be at most half the step before last; otherwise the bracket is
        // bisected, which keeps the search from creeping.
        if (std::fabs(d) <= std::fabs(0.5f * olde)) {
          const float u = x + d;
          if (u - a < tol2 || b - u < tol2) d = Sign(tol1, xm - x);
          bisect = false;
        }
      }
    }
    if (bisect) {
      // The slope at x tells which side holds the minimum: rising means toward a, falling toward
      // b.
      e = dx >= 0.0f ? a - x : b - x;
      d = 0.5f * e;
    }
    float u, fu;
    if (std::fabs(d) >= tol1) {
      u = x + d;
      fu = LineValue(u);
    } else {
      u = x + Sign(tol1, d);
      fu = LineValue(u);
      // Even the smallest useful step goes uphill, so x is the minimum within tolerance.
      if (fu > fx) {
        tMin = x;
        return fx;
      }
    }
    const float du = LineSlope(u);
    if (fu <= fx) {
      (u >= x ? a : b) = x;
      v = w, fv = fw, dv = dw;
      w = x, fw = fx, dw = dx;
      x = u, fx = fu, dx = du;
    } else {
      (u < x ? a : b) = u;
      if (fu <= fw || w == x) {
        v = w, fv = fw, dv = dw;
        w = u, fw = fu, dw = du;
      } else if (fu < fv || v == x || v == w) {
        v = u, fv = fu, dv = du;
      }
    }
  }
  IKSolverMessage(13, "Too many iterations in routine dbrent\r");
  tMin = x;
  return 0.0f;
}

bool CGMinimizer::LineStep(float d) {
  float largest = 0.0f;
  for (int i = 0; i < n_; ++i) largest = std::max(largest, std::fabs(xi_[i]));
  // The first trial moves the fastest parameter by 0.01: with a largest component of 0.5, b is
  // 0.02. Directions of 0.01 or less start at 1.
  float a = 0.0f, b = largest > 0.01f ? 0.01f / largest : 1.0f, c = 0.0f;
  if (Bracket(d, a, b, c)) {
    float tMin = 0.0f;
    value_ = Brent(a, b, c, 0.0002f, tMin);
    for (int i = 0; i < n_; ++i) p_[i] += tMin * xi_[i];
    return tMin < d;
  }
  // Without a bracket an unbounded direction is not followed at all.
  if (d < kUnbounded)
    for (int i = 0; i < n_; ++i) p_[i] += d * xi_[i];
  return false;
}

int CGMinimizer::step(float tolerance) {
  const float fp = valueFn_(user_, p_);
  value_ = fp;
  gradientFn_(user_, p_, xi_);
  if (bounded_) {
    for (int i = 0; i < n_; ++i) {
      // xi_ still holds the gradient here, and descent goes against it. At a lower bound a
      // gradient of -2 would raise the parameter, so it is released; +2 would push it through the
      // bound, so its component is zeroed and it stays put. The upper bound mirrors this.
      if (flags_[i] & kAtLower) {
        if (xi_[i] < 0.0f) {
          restart_ = false;
          if (p_[i] >= lower_[i]) flags_[i] &= std::uint8_t(~kAtLower);
        } else {
          xi_[i] = 0.0f;
        }
      }
      if (flags_[i] & kAtUpper) {
        if (xi_[i] > 0.0f) {
          restart_ = false;
          if (upper_[i] >= p_[i]) flags_[i] &= std::uint8_t(~kAtUpper);
        } else {
          xi_[i] = 0.0f;
        }
      }
    }
  }
  bool converged = std::all_of(xi_, xi_ + n_, [](float v) { return v == 0.0f; });
  if (!converged) {
    if (!restart_) {
      for (int i = 0; i < n_; ++i) g_[i] = -xi_[i], h_[i] = g_[i], xi_[i] = h_[i];
      restart_ = true;
    } else {
      float gg = 0.0f, dgg = 0.0f;
      // Polak-Ribiere: g_ holds the negated old gradient, so the sum is (new - old) · new. An
      // unchanged gradient gives gamma 0, plain steepest descent.
      for (int i = 0; i < n_; ++i) gg += g_[i] * g_[i], dgg += (xi_[i] + g_[i]) * xi_[i];
      if (gg == 0.0f) {
        converged = true;
      } else {
        const float gamma = dgg / gg;
        for (int i = 0; i < n_; ++i) g_[i] = -xi_[i], h_[i] = g_[i] + gamma * h_[i], xi_[i] = h_[i];
      }
    }
  }
  if (!converged) {
    float d = kUnbounded;
    int limiting = -1;
    if (bounded_) {
      // The nearest bound caps the step: a parameter at 0.2 with upper bound 0.5 and direction 0.1
      // allows t = 3. Parameters already held at that bound do not limit it.
      for (int i = 0; i < n_; ++i) {
        float t = kUnbounded;
        if (xi_[i] > 0.0f && (flags_[i] & kHasUpper) && !(flags_[i] & kAtUpper)) t = (upper_[i] - p_[i]) / xi_[i];
        if (xi_[i] < 0.0f && (flags_[i] & kHasLower) && !(flags_[i] & kAtLower)) t = (lower_[i] - p_[i]) / xi_[i];
        if (t > 0.0f && t < d) d = t, limiting = i;
      }
    }
    bool moved = false;
    if (d >= 1e-5f) moved = LineStep(d);
    if (!moved) {
      // The step ran to the bound, or was too short to search. The limiting parameter is set
      // exactly on its bound, free of rounding, and the history is dropped because the set of free
      // parameters changed.
      if (limiting >= 0) {
        const bool up = xi_[limiting] >= 0.0f;
        flags_[limiting] |= up ? kAtUpper : kAtLower;
        p_[limiting] = up ? upper_[limiting] : lower_[limiting];
        restart_ = false;
      } else {
        IKSolverMessage(12, "CGMinimizer::step(): no limitParam.\r");
      }
    }
    if (bounded_) {
      for (int i = 0; i < n_; ++i) {
        if ((flags_[i] & kHasLower) && p_[i] < lower_[i]) p_[i] = lower_[i], flags_[i] |= kAtLower;
        if ((flags_[i] & kHasUpper) && p_[i] > upper_[i]) p_[i] = upper_[i], flags_[i] |= kAtUpper;
      }
    }
    const float v = value_;
    // Only a step that ended inside the range can converge. With values near 2 and tolerance 1e-6,
    // a change of about 2e-6 or less counts.
    if (!(moved && 2.0f * std::fabs(v - fp) <= tolerance * (std::fabs(v) + std::fabs(fp) + 1e-10f))) return 0;
  }
  if (std::fabs(value_) <= 1e-10f) return 1;
  restart_ = false;
  return 1;
}
