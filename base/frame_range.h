#pragma once
// Time arithmetic of the animation code: which frame of an image sequence or
// movie used as a texture belongs to a scene frame (loop, ping-pong or hold
// after the used frames), and the repeat modes of curves before their first
// and after their last key.
#include <cstdint>

namespace Atlas {

// The frames of a sequence a texture uses.  mode (low 16 bits): 0 loop,
// 1 ping-pong, 2 hold the last frame; other values loop.
struct FrameRange {
  std::int32_t first = 1;   // first frame used, 1-based
  std::int32_t length = 0;  // frames used; 0: all from first to the end
  std::int32_t total = 0;   // frames in the sequence
  double rate = 1.0;        // sequence frames per scene frame
  std::int32_t mode = 0;
};

void FrameRange_Init(FrameRange& range);
// total = length = n.
void FrameRange_SetTotal(FrameRange& range, std::int32_t n);
// Read or write the fields whose pointers are given (null ones are skipped).
void FrameRange_Get(const FrameRange& range, std::int32_t* first, std::int32_t* length, std::int32_t* mode,
                    double* rate);
void FrameRange_Set(FrameRange& range, const std::int32_t* first, const std::int32_t* length, const std::int32_t* mode,
                    const double* rate);
// The 0-based sequence frame for scene frame n; 0 when total <= 1.
std::int32_t FrameRange_FrameAt(const FrameRange& range, std::int32_t n);

// The sequence frame for scene frame n with offset o and count c of used
// frames; a count below 1 is taken as 1.
std::int32_t FrameMap(std::int32_t n, std::int32_t o, std::int32_t c, double rate, std::int32_t mode);

// Curve repeat modes: 0 cycle, 1 oscillate, 2 hold the end value; other
// values repeat nothing.
// Time t mapped into [s, s + l]; t itself for l <= 0.
double CurveRepeatTime(double t, double s, double l, std::int32_t before, std::int32_t after);
// For a window [a, a + w] outside the curve [s, s + l]: the number of curve
// copies it touches, the window's ends mapped into the curve, and the kind of
// copy (0 cycle before, 2 or 6 oscillate before, 1 cycle after, 3 or 7
// oscillate after; 6 and 7 for a mirrored copy).  0, writing nothing, when
// the window touches the curve itself or nothing repeats there.
std::int32_t CurveRepeatSpan(double a, double w, double s, double l, std::int32_t before, std::int32_t after,
                             double& firstTime, double& lastTime, std::int32_t& kind);

}  // namespace Atlas
