#pragma once
// The tracker display's arithmetic: the frames of the sequence it shows,
// its zoom and title, and where the image lands in the image area.
#include <cstdint>

#include "base/fw_rect.h"

class FWString;

// The sequence frame shown as display frame n (1-based): first + n, held
// within first + count and the sequence's frames; n <= 0 shows first + 1.
std::int32_t TrackerSequenceFrame(std::int32_t n, std::int32_t first, std::int32_t count, std::int32_t sequenceFrames);
std::int32_t TrackerTrackableFrames(std::int32_t first, std::int32_t count, std::int32_t sequenceFrames);

// The frame a key steps to from frame `current` of `trackable`: Home and
// "[" the first, left, down, "q" and "Q" the one before, right, up, "w" and
// "W" the next, "]" the last.  0 for a key that is not a frame key or a
// step past either end (nothing to do).
std::int32_t TrackerKeyFrame(std::uint16_t keyCode, std::uint8_t character, std::int32_t current,
                             std::int32_t trackable);
// The track list's starting height for this many tracks.
std::int32_t TrackerListHeight(std::int32_t tracks);

// Level + 1 at 0 and above, 1 / (1 - level) below.
float TrackerMagnification(float level);
// The name, then the zoom as "1:n" (level n - 1 >= 0) or "n:1", cut to 30.
void TrackerTitle(const FWString& name, float level, FWString& out);
// The image area for an image of these bounds: at least 170 each way.
FWRect TrackerImageArea(const FWRect& imageBounds);

// One axis of the image in the area (inset by 1 each side) at
// magnification m: the part of the image shown and where it is drawn.  A
// magnified image wider than the area is panned, the pan held within its
// limit; a smaller one is centred with no pan.
struct TrackerAxis {
  float sourceStart = 0, sourceSpan = 0;
  std::int32_t destinationStart = 0, destinationSpan = 0;
  std::int32_t panLimit = 0;
};
TrackerAxis TrackerAxisGeometry(std::int32_t imageSpan, std::int32_t areaStart, std::int32_t areaSpan, float m,
                                std::int32_t& pan);
