/*
 * Converts between ticks and seconds or frames, with each mode's rate taken from one switch that
 * both frame conversions share. The arithmetic is done in double and brought back to 64 bits
 * through FbxSaturate.
 */
#include "base/fbx/fbx_time.h"

#include <cmath>

#include "base/fbx/fbx_node.h"

namespace Atlas {

double FbxFrameRate(int mode, double customRate) {
  switch (mode) {
    case kFbxTime120: return 120;
    case kFbxTime100: return 100;
    case kFbxTime60: return 60;
    case kFbxTime50: return 50;
    case kFbxTime48: return 48;
    case kFbxTimeNtscDrop:
    case kFbxTimeNtscFull: return 30000.0 / 1001.0;
    case kFbxTimePal: return 25;
    case kFbxTimeCinema: return 24;
    case kFbxTime1000: return 1000;
    case kFbxTimeFilmFull: return 24000.0 / 1001.0;
    case kFbxTimeCustom: return customRate > 0 ? customRate : 30.0;
    case kFbxTime96: return 96;
    case kFbxTime72: return 72;
    case kFbxTime5994: return 60000.0 / 1001.0;
    default: return 30;
  }
}

FbxTime FbxTime::FromSeconds(double s) {
  return {FbxSaturate<std::int64_t>(std::round(s * static_cast<double>(kFbxTicksPerSecond)))};
}

FbxTime FbxTime::FromFrame(int hours, int minutes, int seconds, int frame, int field, int mode, double customRate) {
  const double rate = FbxFrameRate(mode, customRate);
  const double whole = (hours * 60.0 + minutes) * 60.0 + seconds;
  const double frames = frame + field / 2.0;
  // Whole seconds never pass through the rate, so only the frame part is rounded: frame 1 at
  // 30000/1001 is 1541078138.6 ticks, stored as 1541078139.
  return FbxTime{FbxSaturate<std::int64_t>(whole * static_cast<double>(kFbxTicksPerSecond))} +
         FbxTime{FbxSaturate<std::int64_t>(std::round(frames * static_cast<double>(kFbxTicksPerSecond) / rate))};
}

std::int64_t FbxTime::Frames(int mode, double customRate) const {
  const double perFrame = static_cast<double>(kFbxTicksPerSecond) / FbxFrameRate(mode, customRate);
  // Frame times of rates whose frames are no whole number of ticks are
  // rounded to the nearest tick: half a tick short still makes the frame.
  const double f = static_cast<double>(ticks) / perFrame;
  // Frame 2 at 30000/1001 is 3082156277.2 ticks, stored as 3082156277, and truncating alone would
  // give 1; the distance to frame 2 is 0.2 ticks, so 2 is returned.
  const double r = std::round(f);
  return FbxSaturate<std::int64_t>(std::fabs(r * perFrame - static_cast<double>(ticks)) <= 0.5 ? r : std::trunc(f));
}

}  // namespace Atlas
