/*
 * Tests a region box seen through a view by growing a window rectangle round its eight projected
 * corners, and measures a box's volume after a matrix move. Only bounds are compared, so mode 0
 * can answer true where a slanted box itself misses the rectangle.
 */
#include "animator/elements/region_window_bounds.h"

#include <algorithm>
#include <cmath>

#include "animator/channels/view_projection_services.h"
#include "animator/display/drawing/region.h"
#include "base/math/matrix.h"

bool RegionInWindowRect(ViewRecord* view, const Atlas::Matrix4& world, const RegionBox& region, const FWRect& rect,
                        std::int32_t mode) {
  ViewProjectionServices* projection = ViewProjection::Get();
  if (!projection) return false;
  double box[6];
  RegionGetBoxDoubles(region, box);
  FWRect window;
  for (int corner = 0; corner < 8; ++corner) {
    // The bits of `corner` choose between the low and high sides: corner 5 takes box[3], box[1]
    // and box[5].
    double x = box[(corner & 1) ? 3 : 0], y = box[(corner & 2) ? 4 : 1], z = box[(corner & 4) ? 5 : 2];
    Atlas::TransformPointInPlace(x, y, z, world);
    const double p[3] = {x, y, z};
    double h = 0, v = 0;
    // One corner that cannot be projected fails the whole test.
    if (!projection->View_ProjectPoint(view, p, &h, &v)) return false;
    const FWPoint q(std::int16_t(std::floor(v)), std::int16_t(std::floor(h)));
    // The first corner seeds the bounds; otherwise the default rectangle would be counted in.
    if (corner == 0) window = FWRect(q.h, q.v, q.h, q.v);
    window = FWRect(std::min<int>(window.left, q.h), std::min<int>(window.top, q.v), std::max<int>(window.right, q.h),
                    std::max<int>(window.bottom, q.v));
  }
  if (mode == 0) return rect.Intersects(window);
  if (mode == 1) return rect.ContainsRect(window);
  return false;
}

double RegionVolumeUnder(const RegionBox& region, const Atlas::Matrix4& matrix) {
  RegionBox moved;
  RegionTransformCopy(region, &moved, matrix);
  double extent[3];
  RegionGetExtentVector(moved, extent);
  return extent[0] * extent[1] * extent[2];
}
