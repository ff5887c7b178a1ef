#pragma once
// The windows of the render loop that the GI's slabs move: the window the
// next pass renders (samples) and the band of frame rows of the slab
// (pixels), with the frame's own.
#include <cstdint>
#include <functional>

#include "renderer/services/math/ValueHelpers.h"

struct GISlabWindows {
  LRect* window;  // moved only through setLineWindow, except where a slab starts
  LRect* band;
  LRect frame;    // pixels
  LRect image;    // samples
  std::int32_t oversampling;
  bool extraLines;  // the window keeps a pixel row beyond the band (antialiasing)
  std::function<void(const LRect&)> setLineWindow;
};

// Grid lines the slab shifts have dropped, over the whole job.
extern std::int64_t gLineShift;
