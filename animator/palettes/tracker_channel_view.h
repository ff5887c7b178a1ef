#pragma once
// The channel view of the tracker display, which tracking sees too: the
// frame laid over a background by its alpha, then reduced to one channel
// (as grey, or alone in its place), every alpha made opaque.  The
// correlator reads green only, so a channel shown alone but not as grey
// leaves it nothing to find unless that channel is green.
#include <cstdint>

class ImageBuffer;

enum TrackerChannelMode : std::int32_t {
  kTrackerColour = 1,
  kTrackerLuminance = 2,
  kTrackerRed = 3,
  kTrackerGreen = 4,
  kTrackerBlue = 5,
  kTrackerAlpha = 6,
};

struct TrackerChannelView {
  std::int32_t mode = kTrackerColour;
  bool grey = true;            // a single channel shown as grey
  bool hasBackground = false;  // laid over the background first
  std::uint8_t background[4] = {0, 0, 0, 255};  // blue, green, red, alpha
};

// 32-bit images only; others are left.
void TrackerApplyChannelView(ImageBuffer& image, const TrackerChannelView& view);
