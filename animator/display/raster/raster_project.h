#pragma once
// Between eye space and window space.
#include <algorithm>
#include <cmath>

#include "animator/display/raster/raster_pixels.h"

namespace zraster {

// Projects a vertex to window coordinates and depth; false when they are not
// finite.  Window coordinates are held within the band around the clip
// rectangle.
inline bool ProjectVertex(const TriD_ZRaster& c, TriD_ZVertex& v) {
  float x, y, depth;
  if (c.perspective) {
    const float r = 1.0f / v.eye[2];
    const float k = c.focalScale * r;
    depth = -r;
    x = c.centreX + c.xScale * v.eye[0] * k;
    y = c.centreY + k * (v.eye[1] * c.yScale);
  } else {
    x = c.centreX + v.eye[0] * (c.scale * c.xScale);
    y = c.centreY + v.eye[1] * (c.scale * c.yScale);
    depth = v.eye[2];
  }
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(depth)) return false;
  v.windowX = std::clamp(double(x), c.clip.left - kCoordinateBand, c.clip.right + kCoordinateBand);
  v.windowY = std::clamp(double(y), c.clip.top - kCoordinateBand, c.clip.bottom + kCoordinateBand);
  v.depth = depth;
  return true;
}

// The eye position of window point (x, y) at a depth.
inline void EyePosition(const TriD_ZRaster& c, float x, float y, float depth, float out[3]) {
  if (c.perspective) {
    const float z = -1.0f / depth;
    const float k = z * c.focalScaleReciprocal;
    out[0] = (x - c.centreX) * k * c.xScaleReciprocal;
    out[1] = (y - c.centreY) * k * c.yScaleReciprocal;
    out[2] = z;
  } else {
    out[0] = (x - c.centreX) * c.xScaleReciprocal;
    out[1] = (y - c.centreY) * c.yScaleReciprocal;
    out[2] = depth;
  }
}

}  // namespace zraster
