#include "animator/channels/fcurve_view.h"

#include <algorithm>
#include <cmath>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/project_time.h"
#include "framework/draw/image_buffer.h"

void FCurveView_Reset(FCurveView& view) {
  FCurveView fresh;
  fresh.rect = view.rect, fresh.listRect = view.listRect, fresh.curveRect = view.curveRect;
  fresh.splitter = view.splitter, fresh.focus = view.focus;
  view = std::move(fresh);
}

void FCurveView_SetBounds(FCurveView& view, const FWRect& bounds) {
  view.curveRect = bounds;
  view.background.reset();
  view.image.reset();
  const FWRect at(0, 0, bounds.Width(), bounds.Height());
  if (at.IsEmpty()) return;
  // Curves are drawn mostly down the columns.
  auto background = std::make_shared<ImageBuffer>(at, 32, 0, FWRowLayout::kSpread);
  auto image = std::make_shared<ImageBuffer>(at, 32, 0, FWRowLayout::kSpread);
  // An image whose pixels could not be had is no image.
  if (background->HasPixels()) view.background = std::move(background);
  if (image->HasPixels()) view.image = std::move(image);
}

double FCurveView_PointToTime(const FCurveView& view, FWPoint point) {
  return (point.h - view.curveRect.left - view.timeOffset) / view.timeScale;
}

double FCurveView_PointToValue(const FCurveView& view, FWPoint point) {
  return (view.curveRect.bottom - point.v - view.valueOffset) / (view.valueScale * view.channelScale);
}

double FCurveView_GridSpacing(double step, double scale, double minPixels) {
  double s = std::fabs(step * scale);
  if (!std::isfinite(s)) return 0;
  // A zero or tiny step would draw a line per pixel, or loop for ever.
  s = std::max(s, 1.0);
  if (minPixels >= 2 && minPixels > s) s *= std::floor(minPixels / s);
  return s;
}

double FCurveView_GridOrigin(double origin, double spacing) {
  // Past 2^52 spacings a double holds no fractions and soon no steps of one.
  if (std::fabs(origin / spacing) < 0x1p52) return origin;
  return std::fmod(origin, spacing);
}

CurveBlock* Channel_EditCurve(Channel* channel) {
  if (!channel) return nullptr;
  if (Channel_HasSpeedCurve(channel))
    if (CurveBlock* speed = Channel_GetSpeedCurve(channel)) return speed;
  return Channel_GetMainCurve(channel);
}

namespace {

// The largest value and the smallest, of the curve at every image column's
// frame; nothing is changed without columns.
void FrameExtent(const FCurveView& view, CurveBlock* curve, double scale, double* minimum, double* maximum) {
  *minimum = *maximum = 0;
  if (!curve) return;
  const int width = std::max(view.curveRect.Width(), 1);
  const double duration = Time_FrameDuration();
  bool first = true;
  for (int i = 0; i < width; ++i) {
    const double t = (i - view.timeOffset) / view.timeScale;
    if (!std::isfinite(t)) continue;
    const std::int32_t n = Time_FrameContaining(t);
    const double tn = Time_FrameToTime(n);
    const double fraction = duration > 0 ? (t - tn) / duration : 0;
    const double v = Curve_ValueAtFrame(curve, n, tn, t, fraction) * scale;
    if (!std::isfinite(v)) continue;
    if (first || v < *minimum) *minimum = v;
    if (first || v > *maximum) *maximum = v;
    first = false;
  }
}

}  // namespace

void FCurveView_FrameValueExtent(const FCurveView& view, CurveBlock* curve, double* minimum, double* maximum) {
  FrameExtent(view, curve, 1.0, minimum, maximum);
}

void FCurveView_CurrentValueExtent(const FCurveView& view, double* minimum, double* maximum) {
  FrameExtent(view, view.active ? Channel_EditCurve(view.active) : nullptr, view.channelScale, minimum, maximum);
}

void FCurveView_ChannelValueExtent(const FCurveView& view, Channel* channel, double scale, double* minimum,
                                   double* maximum) {
  FrameExtent(view, Channel_EditCurve(channel), scale, minimum, maximum);
}

namespace {

// The fits: the curves' time span and value extent over the usable area,
// 48 pixels in from each edge (64 from the left and top with the rulers).
void Fit(FCurveView& view, std::int32_t kind, std::int32_t axes) {
  if (view.curveSet.entries.empty()) return;
  const bool rulers = view.displayFlags & kCurveRulers;
  const double margin = rulers ? 16 : 0;
  const double width = std::max(view.curveRect.Width() - 96 - margin, 1.0);
  const double height = std::max(view.curveRect.Height() - 96 - margin, 1.0);
  if (axes & kCurveAxisTime) {
    double first = 0, last = 0;
    bool any = false;
    if (kind == 2) {
      for (const auto& [key, entry] : view.curveSet.entries) {
        if (!entry.channel) continue;
        double a = 0, b = 0;
        Channel_TimeRange(entry.channel, &a, &b);
        first = any ? std::min(first, a) : a;
        last = any ? std::max(last, b) : b;
        any = true;
      }
    } else if (view.active) {
      Channel_TimeRange(view.active, &first, &last);
      any = true;
    }
    if (any && std::isfinite(first) && std::isfinite(last)) {
      const double span = last - first;
      view.timeScale = span > 1e-6 ? width / span : width;
      // Offsets count from the left edge, as the origin did.
      view.timeOffset = 48 + margin - view.timeScale * first;
    }
  }
  if (axes & kCurveAxisValue) {
    double low = 0, high = 0;
    bool any = false;
    if (kind == 2) {
      for (const auto& [key, entry] : view.curveSet.entries) {
        if (!entry.channel) continue;
        double a = 0, b = 0;
        FCurveView_ChannelValueExtent(view, entry.channel, entry.scale, &a, &b);
        low = any ? std::min(low, a) : a;
        high = any ? std::max(high, b) : b;
        any = true;
      }
    } else if (view.active) {
      FCurveView_CurrentValueExtent(view, &low, &high);
      any = true;
    }
    if (any) {
      // Far values are clamped for the fit only; the curves keep theirs.
      high = std::min(high, 1e6), low = std::max(low, -1e6);
      const double span = high - low;
      // Values grow upward from the bottom edge: the smallest displayed
      // value sits 48 pixels above it.
      view.valueScale = span > 1e-6 ? height / span : height;
      view.valueOffset = 48 - view.valueScale * low;
    }
  }
}

}  // namespace

void FCurveView_Zoom(FCurveView& view, std::int32_t kind, double factor, FWPoint point, std::int32_t axes) {
  if (kind == 2 || kind == 3) {
    Fit(view, kind, axes);
    return;
  }
  if (kind != 0) return;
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

void FCurveView_DragZoomStep(FCurveView& view, double pressTimeScale, double pressValueScale, int dx, int dy,
                             std::int32_t axes) {
  auto factor = [](int d) {
    const double f = std::abs(d) / 40.0 + 1;
    return d < 0 ? 1 / f : f;
  };
  const double cx = view.curveRect.Width() / 2.0, cy = view.curveRect.Height() / 2.0;
  // Keeps the time or value at the centre there under the new scale.
  auto rescale = [](double centre, double& offset, double& scale, double next) {
    if (!std::isnormal(next)) return;
    const double at = (centre - offset) / scale;
    scale = next;
    offset = centre - at * scale;
  };
  if (axes == kCurveAxesBoth) {
    rescale(cx, view.timeOffset, view.timeScale, pressTimeScale * factor(dx));
    rescale(cy, view.valueOffset, view.valueScale, pressValueScale * factor(dy));
  } else if (axes == kCurveAxisValue) {
    rescale(cy, view.valueOffset, view.valueScale, pressValueScale * factor(dx));
  } else if (axes == kCurveAxisTime) {
    rescale(cx, view.timeOffset, view.timeScale, pressTimeScale * factor(dx));
  }
}
