// The project time record and its conversions between times and frames.
#include "animator/channels/curves/project_time.h"

#include <algorithm>
#include <cstdint>

#include "base/math/scalar.h"

// Holds the program's single time record and converts between seconds and 1-based frame numbers.
// Conversions read the record at call time, so a changed rate or start affects the next call.
// Frame 1 lies at startTime, hence the + 1 and - 1 in the formulas.
ProjectTime gProjectTime;

namespace {

// Frames are spaced by the rate; without a positive rate (a rate of 0 is
// accepted by the rate setting) they have no spacing and all lie at the start.
bool FramesSpaced() { return gProjectTime.framesPerSecond > 0; }

}  // namespace

void Time_ResetDefaults() {
  ProjectTime& p = gProjectTime;
  p = ProjectTime();
  // With the defaults, 9.9666666666 * 30 + 1 is just under 300 and rounds to 300.
  p.frameCount = Atlas::RoundToInt((p.endTime - p.startTime) * p.framesPerSecond + 1);
  p.rangeLast = p.frameCount;
}

std::int32_t Time_TimeToFrame(double t) {
  const ProjectTime& p = gProjectTime;
  return Atlas::RoundToInt((t - p.startTime) * p.framesPerSecond + 1);
}

// Rounds down where Time_TimeToFrame rounds to nearest: at 30 per second from 0, t = 0.06 gives
// 2.8, so frame 2 here and 3 there.
std::int32_t Time_FrameContaining(double t) {
  const ProjectTime& p = gProjectTime;
  return Atlas::FloorToInt((t - p.startTime) * p.framesPerSecond + 1);
}

double Time_FrameToTime(std::int32_t frame) {
  const ProjectTime& p = gProjectTime;
  // Uses the stored frameCount, not Time_FrameCount().
  if (p.frameCount < 2 || !FramesSpaced()) return p.startTime;
  return p.startTime + (double(frame) - 1) / p.framesPerSecond;
}

double Time_SnapToFrame(double t) {
  const ProjectTime& p = gProjectTime;
  if (!FramesSpaced()) return p.startTime;
  return p.startTime + Atlas::RoundToInt((t - p.startTime) * p.framesPerSecond) / p.framesPerSecond;
}

std::int32_t Time_FrameCount() {
  const ProjectTime& p = gProjectTime;
  return Atlas::RoundToInt((p.endTime - p.startTime) * p.framesPerSecond + 1);
}

double Time_FrameDuration() { return FramesSpaced() ? 1 / gProjectTime.framesPerSecond : 0; }

std::int32_t Time_FrameIndex(std::int32_t frame) {
  // Both fields of a frame share an index: 5 and 6 give 2.
  const std::int64_t index = gProjectTime.fields ? (std::int64_t(frame) - 1) / 2 : std::int64_t(frame) - 1;
  return std::int32_t(std::max<std::int64_t>(index, INT32_MIN));
}

// Sample 3 with skip 1 is frame 5.
std::int32_t Time_FrameOfSample(std::int32_t sample, std::int32_t skip) { return (sample - 1) * (skip + 1) + 1; }

void Time_ForMode(int mode, std::int32_t* frame, double* time) {
  const ProjectTime& p = gProjectTime;
  std::int32_t f;
  double t;
  switch (mode) {
    case 1:
      f = p.currentKeyNumber;
      t = 0;
      break;
    case 2:
      f = p.currentFrame;
      // The stored time may lie between frames, unlike modes 3 and 4, which derive it from the
      // frame.
      t = p.currentTime;
      break;
    case 3:
    case 4:
      f = p.currentFrame;
      t = Time_FrameToTime(p.currentFrame);
      break;
    default:
      return;
  }
  if (frame) *frame = f;
  if (time) *time = t;
}
