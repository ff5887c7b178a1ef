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
  if (axes & kCurveAxisTime) {
    // x = left + offset + t * scale stays put for the time under the point.
    const double x = point.h - view.curveRect.left;
    view.timeOffset = x - (x - view.timeOffset) * factor;
    view.timeScale *= factor;
  }
  if (axes & kCurveAxisValue) {
    const double y = view.curveRect.bottom - point.v;
    view.valueOffset = y - (y - view.valueOffset) * factor;
    view.valueScale *= factor;
  }
}
