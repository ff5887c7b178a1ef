#pragma once
// A camera's match-move record: the footage it is matched to, its display
// settings, and the tracking targets followed through that footage.  The
// names follow the project file's chunks.
#include <array>
#include <cstdint>
#include <vector>

#include "animator/media/vid_file_locator.h"
#include "base/fw_rect.h"
#include "base/fw_string.h"

struct Element;

struct TrackingPoint {
  float values[4] = {};
  std::uint32_t word = 0;
};

struct TrackingTarget {
  static constexpr std::int32_t kFree = 1;
  static constexpr std::int32_t kAttached = 2;  // follows `attached`
  std::int32_t kind = kFree;
  FWStr<255> name;
  std::int32_t values[2] = {};
  // An attached target's element, and its kind code and 1-based place
  // within that kind as read, until the read's references are resolved.
  Element* attached = nullptr;
  std::int32_t attachedKind = 0;
  std::int32_t attachedIndex = 0;
  double colour[4] = {};  // red, green, blue, alpha
  std::vector<TrackingPoint> points;
  // Selected in the tracking page's list and lit in the camera window; the
  // session's own, not saved.
  bool selected = false;
};

struct MatchMoveRecord {
  VideoImage::Vid_FileLocator file;
  bool booleans[2] = {};  // 'mmbl' bits 0 and 1
  std::int32_t size = 0;  // 'mmsz'
  std::array<std::uint8_t, 4> colour = {};
  std::int32_t tl = 0;  // 'mmtl'
  FWRect rect;
  float pixelAspect = 1.0f;
  std::int32_t frames[2] = {};  // 'mmfs'
  bool filterOn = false;
  bool twoPointMode = false;  // the pan solve's, not saved
  std::int32_t filterValues[2] = {};
  std::vector<TrackingTarget> targets;
};

// The first target whose entry at the sample index lies within the radius
// (window pixels, a square) of the window point, window = image x scale +
// origin; -1 for none.  `window` receives that entry's window place.
std::int32_t MatchMove_TargetAt(const MatchMoveRecord& record, std::int32_t index, const double scale[2],
                                const double origin[2], double radius, FWPoint point, double window[2]);
// The target becomes the only selected one (-1 selects none); false when
// nothing changed.
bool MatchMove_SelectOnly(MatchMoveRecord& record, std::int32_t target);
