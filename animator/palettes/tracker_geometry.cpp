/*
 * Turns frame numbers, keys, zoom levels and spans into the values the tracker display works with.
 * The functions keep no state; apart from the title's output, the one argument written back is the
 * pan, which TrackerAxisGeometry brings into range. That function divides by its magnification,
 * which must be above 0, as the results of TrackerMagnification are.
 */
#include "animator/palettes/tracker_geometry.h"

#include <algorithm>
#include <cmath>

#include "base/fw_string.h"
#include "framework/window_system.h"

std::int32_t TrackerSequenceFrame(std::int32_t n, std::int32_t first, std::int32_t count,
                                  std::int32_t sequenceFrames) {
  if (n <= 0) return first + 1;
  // The sums are 64-bit so that a large first cannot overflow. With first 10, count 5 and 100
  // sequence frames, n = 3 gives 13 and n = 9 stops at 15.
  const std::int64_t shown = std::min<std::int64_t>({sequenceFrames, std::int64_t(first) + count, std::int64_t(first) + n});
  return std::int32_t(shown);
}

std::int32_t TrackerTrackableFrames(std::int32_t first, std::int32_t count, std::int32_t sequenceFrames) {
  // First 10, count 5 and 12 sequence frames leave 2; a first past the end leaves 0.
  return std::max(0, std::min(count, sequenceFrames - first));
}

std::int32_t TrackerKeyFrame(std::uint16_t keyCode, std::uint8_t character, std::int32_t current,
                             std::int32_t trackable) {
  std::int32_t target;
  if (keyCode == FWKey::kHome || character == '[') target = 1;
  else if (character == ']') target = trackable;
  else if (keyCode == FWKey::kLeft || keyCode == FWKey::kDown || character == 'q' || character == 'Q')
    target = current - 1;
  else if (keyCode == FWKey::kRight || keyCode == FWKey::kUp || character == 'w' || character == 'W')
    target = current + 1;
  else return 0;
  // With no trackable frames each target fails here, so Home gives 0 too.
  return target >= 1 && target <= trackable && target != current ? target : 0;
}

std::int32_t TrackerListHeight(std::int32_t tracks) {
  if (tracks <= 0) return 40;
  if (tracks <= 2) return 56;
  // Three tracks give 72 and five give 104, the height longer lists keep.
  if (tracks <= 5) return 24 + 16 * tracks;
  return 104;
}

float TrackerMagnification(float level) { return level >= 0 ? level + 1 : 1 / (1 - level); }

void TrackerTitle(const FWString& name, float level, FWString& out) {
  // The cast drops a fraction, so level 1.5 gives 2. Level 2 is titled 1:3 and level -1 is titled
  // 2:1.
  const auto n = std::int32_t(level >= 0 ? level + 1 : 1 - level);
  FWDynamicString title;
  title = name;
  title.AppendCString(" (");
  FWDynamicString number;
  number.SetFloat(double(n), 0, 0, false);
  if (level >= 0) title.AppendCString("1:");
  title.Append(number);
  if (level < 0) title.AppendCString(":1");
  title.AppendCString(")");
  // The cut takes name and zoom together, so a long name costs the zoom its end first.
  if (title.Length() > 30) title.SetLength(30);
  out = title;
}

FWRect TrackerImageArea(const FWRect& imageBounds) {
  return FWRect(0, 0, std::max(170, imageBounds.Width()), std::max(170, imageBounds.Height()));
}

TrackerAxis TrackerAxisGeometry(std::int32_t imageSpan, std::int32_t areaStart, std::int32_t areaSpan, float m,
                                std::int32_t& pan) {
  TrackerAxis axis;
  const std::int32_t inner = std::max(0, areaSpan - 2);
  // An image of 200 at m = 2 in an area of 102 has 100 pixels to fill: 50 image pixels are shown,
  // the pan limit is 75, and a pan of 75 starts at 150 and ends at the image's edge.
  if (float(imageSpan) * m > float(inner)) {
    axis.sourceSpan = float(inner) / m;
    axis.panLimit = std::int32_t((float(imageSpan) - axis.sourceSpan) / 2);
    pan = std::clamp(pan, -axis.panLimit, axis.panLimit);
    axis.sourceStart = float(imageSpan) / 2 + float(pan) - axis.sourceSpan / 2;
    axis.destinationStart = areaStart + 1;
    axis.destinationSpan = inner;
  } else {
    pan = 0;
    axis.sourceSpan = float(imageSpan);
    axis.destinationSpan = std::int32_t(std::lround(float(imageSpan) * m));
    // An image of 40 at m = 2 takes 80 of 100 pixels, leaving 10 on each side.
    axis.destinationStart = areaStart + 1 + (inner - axis.destinationSpan) / 2;
  }
  return axis;
}
