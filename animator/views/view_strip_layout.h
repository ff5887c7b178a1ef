#pragma once
// Where the controls of a 3-D view window's strip go: 15 x 15 cells from
// the strip's left end, the readouts 80 x 13 with their frames, the zoom
// control left of the grow box, and the camera window's jog control over
// the rest of the strip.
#include <cstdint>
#include <vector>

#include "base/fw_rect.h"

struct StripPlace {
  std::int32_t id;
  FWRect rect;
};

enum ViewControlId : std::int32_t {
  kZoomControl = 1,
  kPreviewControl = 2,
  kShadingControl = 3,
  kSnapshotControl = 4,
  kRotoscopeControl = 5,
  kProjectionControl = 6,
  kFieldChartControl = 7,
  kCameraModeControl = 8,
  kCameraEffectorControl = 9,
  kViewSizeControl = 10,
  kJogControl = 11,
  kReadoutX = 12,
  kReadoutY = 13,
  kReadoutZ = 14,
};

// The control ids of a window kind in creation order.
std::vector<std::int32_t> ViewControlIds(std::int32_t windowKind);
// The places in layout order for a content rectangle.
std::vector<StripPlace> LayoutViewStrip(std::int32_t windowKind, const FWRect& content);
// The frame drawn around a readout: 3 left of it to 77 right of it.
FWRect ReadoutFrame(const FWRect& readout);
