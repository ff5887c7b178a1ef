#pragma once
// The passes of the in-frame motion blur (ProcessMotionBlur runs them in
// order over the frame's W x H pixels), and the blur buffer's accumulation
// record.
#include <cstdint>

// 28 bytes: the streaks' coverage and alpha-weighted intensity sums, the
// pixel's own colour, and its motion; once a moving record is drawn, motion
// x holds its alpha floor (an i32) and motion y its background estimate (a
// pixel, 0 when none was found).
struct BlurAccumSample {
  float coverage;
  float red, green, blue;
  std::uint32_t colour;
  float motionX;
  std::uint32_t motionY;
};
static_assert(sizeof(BlurAccumSample) == 28);

// Each record's vector becomes the 3 x 3 mean of the moving vectors at and
// after it, in output pixels; a vector that is not finite counts as none.
void AverageBlurBuffer(std::int32_t W, std::int32_t H);
// Rows 0 to H become accumulation rows; false after the memory report.
bool ExpandBlurBuffer(std::int32_t W, std::int32_t H);
void DrawMotionBlur(std::int32_t W, std::int32_t H);
// Rows 0 to H - 1 become packed pixels at their starts.
void ConvertBlurBuffer(std::int32_t W, std::int32_t H);
