#include "animator/views/preview_playback.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

PreviewPace PreviewPace_After(std::uint32_t elapsed, double fps, bool realTime, bool rigidBodyRunning) {
  PreviewPace pace;
  if (!realTime || !(fps > 0) || !std::isfinite(fps)) return pace;
  const double period = 60.0 / fps;
  if (elapsed < period) {
    // A damaged rate far below one frame a second gives a period no tick
    // count holds: the longest wait there is.
    pace.waitTicks = std::uint32_t(std::min(period - elapsed, double(UINT32_MAX)));
    return pace;
  }
  if (elapsed == period || rigidBodyRunning) return pace;
  const double steps = std::floor(elapsed / period + 0.5);
  if (steps > 0) pace.frames = steps > 1e6 ? 1000000 : std::int32_t(steps);
  return pace;
}

bool PreviewSound_Part(double soundStart, double duration, std::int64_t sampleCount, double first, double last,
                       PreviewSoundPart* out) {
  // A damaged sound's start or length of no finite value places no samples.
  if (!out || !(duration > 0) || sampleCount <= 0 || !std::isfinite(soundStart) || !std::isfinite(duration))
    return false;
  const double soundEnd = soundStart + duration;
  if (soundStart > last || soundEnd < first) return false;
  const double perSecond = double(sampleCount) / duration;
  PreviewSoundPart part;
  if (soundStart < first) {
    part.firstSample = std::int64_t((first - soundStart) * perSecond);
    part.movieTime = 0;
  } else {
    part.movieTime = soundStart - first;
  }
  part.endSample = soundEnd > last ? std::int64_t((last - soundStart) * perSecond) : sampleCount;
  if (part.endSample > sampleCount) part.endSample = sampleCount;
  if (part.endSample <= part.firstSample) return false;
  *out = part;
  return true;
}
