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

// The channel menu's command (1 composite, 2 grey, 4 colour, 5 luminance,
// 7 to 10 red, green, blue, alpha) applied to the view; false for any
// other command (nothing changed, nothing to reload).
bool TrackerChannelChoice(std::int32_t command, TrackerChannelView& view);
// Whether the menu's entry (0-based; separators at 2 and 5) is checked.
bool TrackerChannelMarked(const TrackerChannelView& view, std::int32_t entry);
