#include "animator/channels/fcurve_view.h"

#include <cmath>

void FCurveView_Zoom(FCurveView& view, std::int32_t kind, double factor, FWPoint point, std::int32_t axes) {
  if (kind != 0) {
    if (FCurveViewServices* curves = FCurveViews::Get()) {
      if (kind == 1) curves->FCurveView_DragZoom(view, point, factor);
      else curves->FCurveView_Fit(view, kind);
    }
    return;
  }
  if (!(factor > 0) || !std::isfinite(factor)) return;
  // An axis whose scale or offset would stop being a usable number keeps
  // its zoom: infinite, zero or subnormal scales cannot be zoomed back.
  auto zoom = [factor](double at, double& offset, double& scale) {
    const double nextOffset = at - (at - offset) * factor, nextScale = scale * factor;
    if (!std::isnormal(nextScale) || !std::isfinite(nextOffset)) return;
    offset = nextOffset;
    scale = nextScale;
  };
  // x = left + offset + t * scale stays put for the time under the point.
  if (axes & kCurveAxisTime) zoom(point.h - view.curveRect.left, view.timeOffset, view.timeScale);
  if (axes & kCurveAxisValue) zoom(view.curveRect.bottom - point.v, view.valueOffset, view.valueScale);
}
