#pragma once
// The arithmetic of preview playback: how far a real-time preview steps
// after a frame took some ticks, and which part of a sound a preview movie
// carries.
#include <cstdint>

// The frames to step after a frame drawn in `elapsed` ticks, and the ticks to
// wait first (only when the frame was quicker than its period).  Without
// real time, during a rigid-body run, or at a rate that gives no period, one.
struct PreviewPace {
  std::int32_t frames = 1;
  std::uint32_t waitTicks = 0;
};
PreviewPace PreviewPace_After(std::uint32_t elapsed, double framesPerSecond, bool realTime, bool rigidBodyRunning);

// The part of a sound (starting at soundStart, lasting duration seconds over
// sampleCount samples) inside a preview from first to last time: the sample
// range and where it starts in the movie.  False when the sound lies outside
// or has no length or no samples.
struct PreviewSoundPart {
  std::int64_t firstSample = 0;
  std::int64_t endSample = 0;  // one past the last
  double movieTime = 0;
};
bool PreviewSound_Part(double soundStart, double duration, std::int64_t sampleCount, double first, double last,
                       PreviewSoundPart* out);
