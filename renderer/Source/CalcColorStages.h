#pragma once
// The two halves of CalcColor and what they share: the sample's place and
// map walk (CalcColor.cpp), its lighting and packed words (CalcColorOutput.cpp).
#include <cstdint>

struct ShadeContext;

// Reads a facet's steppers in their order (StepperOrder.h).
class StepperCursor {
 public:
  explicit StepperCursor(const ShadeContext* ctx, std::int32_t first = 0) : ctx_(ctx), next_(first) {}
  // The next n steppers (n <= 9) at (u, v).
  void Read(std::int32_t n, float u, float v, float* out);
  void Skip(std::int32_t n) { next_ += n; }
  std::int32_t Next() const { return next_; }

 private:
  const ShadeContext* ctx_;
  std::int32_t next_;
};

// The clip test of a subpixel of a depth layer: the sample placed as
// CalcColor places it, then the group's shaders' clip decisions in list
// order; true when one clips the subpixel away.
bool ClipSample(ShadeContext* ctx, std::int32_t x, std::int32_t y);

// The second half of CalcColor for the sample the first half placed:
// lighting (unless a map consumed it: stillLit false), fog, glow,
// transparency, EFX, the packed words, the motion vector and the layers.
// (u, v) are the facet parameters of the block origin.
void FinishSample(ShadeContext* ctx, std::int32_t x, std::int32_t y, bool stillLit, float u, float v);
