/*
 * Converts view positions to grid-snapped world points; a rectangle is handled as two opposite
 * corners, each sent through the point conversion.
 */
#include "animator/elements/tool_placement.h"

#include <algorithm>
#include <cmath>

#include "animator/scene/views_services.h"

void ToolPlacementPoint(TWWindowView* view, ViewsServices* views, const FWPoint& point, double out[3]) {
  const double origin[3] = {0, 0, 0};
  // Zeroed first so that a coordinate the conversion leaves unwritten is 0 when it is snapped.
  std::fill(out, out + 3, 0.0);
  views->ScreenToWorld(view, point, origin, out);
  views->SnapToGrid(view, out);
}

void ToolPlacementRect(TWWindowView* view, ViewsServices* views, const FWRect& rect, double centre[3], double* size) {
  double a[3], b[3];
  ToolPlacementPoint(view, views, FWPoint(std::int16_t(rect.top), std::int16_t(rect.left)), a);
  ToolPlacementPoint(view, views, FWPoint(std::int16_t(rect.bottom), std::int16_t(rect.right)), b);
  // The corners are snapped, not the centre, which can fall between grid points: 0 and 5 give 2.5.
  for (int k = 0; k < 3; ++k) centre[k] = (a[k] + b[k]) / 2;
  const auto extent = [&](int k) { return std::fabs(a[k] - b[k]); };
  // The third axis is ignored: corners (0, 0, 0) and (4, 5, -6) give 6 for kinds 1, 4, 2 and 5,
  // and 5 otherwise.
  switch (views->View_ProjectionKind(view)) {
    case 1: case 4: *size = std::max(extent(0), extent(2)); break;
    case 2: case 5: *size = std::max(extent(1), extent(2)); break;
    default: *size = std::max(extent(0), extent(1)); break;
  }
}
