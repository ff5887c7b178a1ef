#pragma once
// The bound-constrained Polak-Ribiere conjugate-gradient minimiser of the CG
// IK solver, with a capped bracketing search and Brent's line minimisation
// using derivatives.  All of it single precision, allocated once per
// parameter count.
#include <cstdint>
#include <memory>

class CGMinimizer {
 public:
  using ValueFn = float (*)(void* user, const float* parameters);
  using GradientFn = void (*)(void* user, const float* parameters, float* gradient);

  // Bound flags.
  static constexpr std::uint8_t kHasLower = 1u << 0;
  static constexpr std::uint8_t kHasUpper = 1u << 1;
  static constexpr std::uint8_t kAtLower = 1u << 4;
  static constexpr std::uint8_t kAtUpper = 1u << 5;

  CGMinimizer(int n, void* user, ValueFn value, GradientFn gradient);

  int n() const { return n_; }
  // The owner fills these between construction and the first step.
  float* p() { return p_; }
  float* lower() { return lower_; }
  float* upper() { return upper_; }
  std::uint8_t* flags() { return flags_; }
  float value() const { return value_; }
  bool bounded() const { return bounded_; }

  // Marks the parameters sitting on a bound; clears the restart flag.
  void CheckBounds();
  // One conjugate-gradient iteration; 1 when converged.
  int step(float tolerance);

  // Moves p along xi by the line minimum no farther than d; true when the
  // minimum lies inside (before d).  Without a bracket the parameters move
  // to d when d is finite and stay where they are when it is not.
  bool LineStep(float d);
  // A bracket a < b < c of the line minimum with f(b) <= f(a), f(c); trial
  // points capped at d.
  bool Bracket(float d, float& a, float& b, float& c);
  // The line minimum inside the bracket; its abscissa in tMin.  0 (after a
  // message) past 100 iterations.
  float Brent(float a, float b, float c, float tolerance, float& tMin);
  float LineValue(float t);
  float LineSlope(float t);

 private:
  int n_;
  bool bounded_ = false;
  bool restart_ = false;
  float value_ = 0.0f;
  std::unique_ptr<float[]> storage_;
  std::unique_ptr<std::uint8_t[]> flagStorage_;
  float *p_, *xi_, *g_, *h_, *trial_, *trialGradient_, *lower_, *upper_;
  std::uint8_t* flags_;
  void* user_;
  ValueFn valueFn_;
  GradientFn gradientFn_;
};
