#include "framework/controls/scroll_range.h"

#include <algorithm>
#include <cmath>

#include "framework/draw_context.h"
#include "framework/window.h"

namespace {
// The single-precision limits of a scale, as doubles.
const double kMinScale = double(1e-25f);
const double kMaxScale = double(1e25f);
}  // namespace

void ScrollRange::Init(FWWindow* window, std::int32_t kind, std::int32_t axis, std::int32_t itemId) {
  bar_.SetWindow(window);
  bar_.SetItemId(itemId);
  kind_ = kind;
  axis_ = axis;
  mode_ = 1;
  view_ = content_ = FWRect();
  if (kind == kReal) start_ = extent_ = scale_ = position_ = visible_ = scrollValue_ = offset_ = scrollMaximum_ = 0;
  if (kind == kInteger) itemCount_ = firstItem_ = itemSize_ = 0, scrollValue_ = scrollMaximum_ = 0;
}

double ScrollRange::ViewLength() const { return axis_ == kVertical ? view_.Height() : view_.Width(); }

void ScrollRange::Fill(double out[2], double v) const {
  out[0] = out[1] = 0;
  out[axis_ == kVertical ? 1 : 0] = v;
}

void ScrollRange::SetRects(const FWRect& view, const FWRect& content) {
  view_ = view;
  content_ = content;
  if (kind_ == kReal) visible_ = ViewLength() / scale_;
}

void ScrollRange::SetContentBounds(float xMin, float yMin, float xMax, float yMax) {
  if (kind_ != kReal) return;
  if (axis_ == kVertical) start_ = yMin, extent_ = double(yMax) - double(yMin);
  else start_ = xMin, extent_ = double(xMax) - double(xMin);
}

void ScrollRange::FitContent() {
  if (kind_ != kReal || !(extent_ > 0)) return;
  const bool vertical = axis_ == kVertical;
  const double length = vertical ? content_.Height() : content_.Width();
  scale_ = std::clamp(length / extent_, kMinScale, kMaxScale);
  const double lead = vertical ? double(view_.bottom - content_.bottom) : double(content_.left - view_.left);
  position_ = start_ + extent_ / 2 - (lead + length / 2) / scale_;
  visible_ = ViewLength() / scale_;
}

void ScrollRange::ZoomBy(const double centre[2], double factor) {
  if (kind_ != kReal || !(extent_ > 0)) return;
  const double scale = scale_ / factor;
  if (!(scale <= kMaxScale && scale >= kMinScale)) return;
  scale_ = scale;
  position_ = Entry(centre, axis_) - factor * visible_ / 2;
  visible_ = ViewLength() / scale_;
}

void ScrollRange::SetScaleAbout(const double centre[2], double scale) {
  if (kind_ != kReal || !(extent_ > 0)) return;
  if (!(scale <= kMaxScale && scale >= kMinScale)) return;
  scale_ = scale;
  visible_ = ViewLength() / scale_;
  position_ = Entry(centre, axis_) - visible_ / 2;
}

void ScrollRange::SetScaleAndPosition(const double position[2], double scale) {
  // Project files bring this scale: 0 would make the visible length infinite.
  if (kind_ != kReal || !(scale > 0) || !std::isfinite(scale)) return;
  scale_ = scale;
  position_ = Entry(position, axis_);
  visible_ = ViewLength() / scale_;
}

void ScrollRange::GetCentre(double out[2]) const {
  if (kind_ == kReal) Fill(out, position_ + visible_ / 2);
}

void ScrollRange::GetPosition(double out[2]) const {
  if (kind_ == kReal) Fill(out, position_);
  else if (kind_ == kInteger) Fill(out, firstItem_);
}

void ScrollRange::GetExtent(double out[2]) const {
  if (kind_ == kReal) Fill(out, extent_);
  else if (kind_ == kInteger) Fill(out, itemCount_);
}

void ScrollRange::GetVisibleLength(double out[2]) const {
  if (kind_ == kReal) Fill(out, visible_);
}

bool ScrollRange::IsScrollable() const {
  if (kind_ == kReal) return true;
  return kind_ == kInteger && mode_ == 2 && visibleItems_ < itemCount_;
}

bool ScrollRange::Update(bool redraw) {
  bool changed = false;
  if (kind_ == kInteger) {
    visibleItems_ = itemSize_ > 0 ? std::int32_t(ViewLength()) / itemSize_ : 0;
    if (mode_ == 2) {
      if (visibleItems_ > itemCount_) {
        if (firstItem_ > 0) firstItem_ = 0, changed = true;
      } else if (firstItem_ > itemCount_ - visibleItems_) {
        firstItem_ = itemCount_ - visibleItems_;
        changed = true;
      }
    }
  } else if (kind_ == kReal) {
    if (mode_ == 1) {
      if (position_ > start_ + extent_) position_ = start_ + extent_, changed = true;
      else if (position_ < start_ - visible_) position_ = start_ - visible_, changed = true;
    } else if (mode_ == 2 && extent_ > 0) {
      // The limit the scroll bar of this mode maps its maximum to.
      const double top = start_ + extent_ - visible_;
      if (position_ > top) position_ = top, changed = true;
    }
  }
  FWWindow* window = bar_.GetWindow();
  const bool live = window && FWIsLiveWindow(window);
  if (redraw) {
    scrollValue_ = scrollMaximum_ = 0;
    if (kind_ == kInteger && itemCount_ > 0) {
      if (mode_ == 1) scrollValue_ = firstItem_, scrollMaximum_ = double(itemCount_) + visibleItems_;
      else if (mode_ == 2 && visibleItems_ < itemCount_)
        scrollValue_ = firstItem_, scrollMaximum_ = double(itemCount_) - visibleItems_;
    } else if (kind_ == kReal && extent_ > 0) {
      if (mode_ == 1) {
        scrollValue_ = (position_ - start_ + visible_) / visible_ * 20;
        scrollMaximum_ = (extent_ + visible_) / visible_ * 20;
      } else if (mode_ == 2 && extent_ > visible_) {
        scrollValue_ = (position_ - start_) / visible_ * 20;
        scrollMaximum_ = (extent_ - visible_) / visible_ * 20;
      }
    }
    bar_.SetValueNoDraw(float(scrollValue_));
    if (live) {
      FWDrawContext context(&bar_);
      bar_.SetMaximum(float(scrollMaximum_), &context);
    } else {
      bar_.SetMaximum(float(scrollMaximum_), nullptr);
    }
  }
  if (changed && live) window->InvalidateRect(&view_);
  return changed;
}

void ScrollRange::SetScrollValue(double x) {
  // Not a number would pass every limit below and become the first item.
  if (std::isnan(x)) return;
  scrollValue_ = x;
  if (scrollValue_ < 0) scrollValue_ = 0;
  if (scrollValue_ > scrollMaximum_) scrollValue_ = scrollMaximum_;
  if (kind_ == kInteger) {
    if (itemCount_ > 0 && (mode_ == 1 || (mode_ == 2 && visibleItems_ < itemCount_)))
      firstItem_ = std::int32_t(std::floor(scrollValue_));
  } else if (kind_ == kReal && extent_ > 0) {
    if (mode_ == 1) position_ = scrollValue_ * visible_ / 20 + start_ - visible_ + offset_;
    else if (mode_ == 2 && extent_ > visible_) position_ = scrollValue_ * visible_ / 20 + start_ + offset_;
  }
  bar_.SetValueNoDraw(float(scrollValue_));
  FWWindow* window = bar_.GetWindow();
  if (window && FWIsLiveWindow(window)) {
    FWDrawContext context(&bar_);
    bar_.SetMaximum(float(scrollMaximum_), &context);
  } else {
    bar_.SetMaximum(float(scrollMaximum_), nullptr);
  }
}

std::int32_t ScrollRange::PartStep(std::int32_t part, bool& canScroll) const {
  const double v = scrollValue_, m = scrollMaximum_;
  switch (part) {
    case 20: canScroll = v > 0; return -1;
    case 21: canScroll = m > v; return 1;
    case 22: canScroll = v > 0; return kind_ == kReal ? -20 : -visibleItems_;
    case 23: canScroll = m > v; return kind_ == kReal ? 20 : visibleItems_;
    default: canScroll = false; return 0;
  }
}

void ScrollRangeInit(ScrollRange* r, FWWindow* w, std::int32_t kind, std::int32_t axis, std::int32_t id) {
  if (r) r->Init(w, kind, axis, id);
}
void ScrollRangeSetMode(ScrollRange* r, std::int32_t mode) {
  if (r && r->Mode() != mode) r->SetMode(mode);
}
void ScrollRangeSetRects(ScrollRange* r, const FWRect& view, const FWRect& content) {
  if (r) r->SetRects(view, content);
}
void ScrollRangeSetContentBounds(ScrollRange* r, float x0, float y0, float x1, float y1) {
  if (r) r->SetContentBounds(x0, y0, x1, y1);
}
void ScrollRangeSetItemCount(ScrollRange* r, std::int32_t n) { if (r) r->SetItemCount(n); }
void ScrollRangeSetFirstItem(ScrollRange* r, std::int32_t n) { if (r) r->SetFirstItem(n); }
void ScrollRangeSetItemSize(ScrollRange* r, std::int32_t n) { if (r) r->SetItemSize(n); }
void ScrollRangeFitContent(ScrollRange* r) { if (r) r->FitContent(); }
void ScrollRangeZoomBy(ScrollRange* r, const double c[2], double f) { if (r) r->ZoomBy(c, f); }
void ScrollRangeSetScaleAbout(ScrollRange* r, const double c[2], double s) { if (r) r->SetScaleAbout(c, s); }
void ScrollRangeSetScaleAndPosition(ScrollRange* r, const double p[2], double s) {
  if (r) r->SetScaleAndPosition(p, s);
}
void ScrollRangeGetCentre(const ScrollRange* r, double out[2]) { if (r) r->GetCentre(out); }
void ScrollRangeGetPosition(const ScrollRange* r, double out[2]) { if (r) r->GetPosition(out); }
void ScrollRangeGetExtent(const ScrollRange* r, double out[2]) { if (r) r->GetExtent(out); }
void ScrollRangeGetVisibleLength(const ScrollRange* r, double out[2]) { if (r) r->GetVisibleLength(out); }
void ScrollRangeGetScale(const ScrollRange* r, double& out) { if (r) out = r->GetScale(); }
bool ScrollRangeIsScrollable(const ScrollRange* r) { return r && r->IsScrollable(); }
bool ScrollRangeUpdate(ScrollRange* r, bool redraw) { return r && r->Update(redraw); }
void ScrollRangeSetScrollValue(ScrollRange* r, double v) { if (r) r->SetScrollValue(v); }
