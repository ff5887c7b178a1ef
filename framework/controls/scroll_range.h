#pragma once
// One axis of a scrollable view with its scroll bar.  A real range maps
// content coordinates onto the view rectangle with a scale (pixels per
// unit) and a position and can be fitted and zoomed; an integer range
// scrolls a list of items of equal size.  Scroll values are twentieths of
// the visible length (real) or items (integer).
#include <cstdint>

#include "framework/controls/list_scroll.h"

class ScrollRange {
 public:
  enum Kind : std::int32_t { kReal = 1, kInteger = 2 };
  enum Axis : std::int32_t { kHorizontal = 1, kVertical = 2 };

  void Init(FWWindow* window, std::int32_t kind, std::int32_t axis, std::int32_t itemId);
  void SetMode(std::int32_t mode) { mode_ = mode; }
  void SetRects(const FWRect& view, const FWRect& content);
  void SetContentBounds(float xMin, float yMin, float xMax, float yMax);
  void SetItemCount(std::int32_t n) { if (kind_ == kInteger) itemCount_ = n; }
  void SetFirstItem(std::int32_t n) { if (kind_ == kInteger) firstItem_ = n; }
  void SetItemSize(std::int32_t n) { if (kind_ == kInteger) itemSize_ = n; }
  void FitContent();
  void ZoomBy(const double centre[2], double factor);
  void SetScaleAbout(const double centre[2], double scale);
  // A scale that is not a positive finite number changes nothing.
  void SetScaleAndPosition(const double position[2], double scale);
  void GetCentre(double out[2]) const;
  void GetPosition(double out[2]) const;
  void GetExtent(double out[2]) const;
  void GetVisibleLength(double out[2]) const;
  double GetScale() const { return kind_ == kReal ? scale_ : 1; }
  bool IsScrollable() const;
  // Keeps the position within its limits; with redraw, brings the scroll
  // bar up to date.  True when the position had to change.
  bool Update(bool redraw);
  void SetScrollValue(double x);
  double GetScrollValue() const { return kind_ == kReal || kind_ == kInteger ? scrollValue_ : 0; }
  double GetScrollMaximum() const { return scrollMaximum_; }
  // The step for a part code (20, 21 arrows, 22, 23 pages); 0 and no
  // scrolling for others.
  std::int32_t PartStep(std::int32_t part, bool& canScroll) const;
  const FWRect& GetViewRect() const { return view_; }
  void SetScrollBarFrame(const FWRect& frame) { bar_.SetFrame(frame); }
  FWListScroll& GetScrollBar() { return bar_; }

  double Scale() const { return scale_; }
  double Position() const { return position_; }
  double Start() const { return start_; }
  double Extent() const { return extent_; }
  double VisibleLength() const { return visible_; }
  void SetOffset(double offset) { offset_ = offset; }
  std::int32_t FirstItem() const { return firstItem_; }
  std::int32_t ItemSize() const { return itemSize_; }
  std::int32_t ItemCount() const { return itemCount_; }
  std::int32_t VisibleItems() const { return visibleItems_; }
  std::int32_t Mode() const { return mode_; }

 private:
  double ViewLength() const;
  static double Entry(const double pair[2], std::int32_t axis) { return pair[axis == kVertical ? 1 : 0]; }
  void Fill(double out[2], double v) const;

  std::int32_t kind_ = 0;
  std::int32_t mode_ = 1;
  FWRect view_;
  FWRect content_;
  std::int32_t axis_ = kHorizontal;
  FWListScroll bar_;
  // Real.
  double start_ = 0, extent_ = 0, scale_ = 0, position_ = 0, visible_ = 0, offset_ = 0;
  // Integer.
  std::int32_t itemCount_ = 0, visibleItems_ = 0, firstItem_ = 0, itemSize_ = 0;
  // Both.
  double scrollValue_ = 0, scrollMaximum_ = 0;
};

// The same for callers that may hold no range: nothing happens for null.
void ScrollRangeInit(ScrollRange* range, FWWindow* window, std::int32_t kind, std::int32_t axis, std::int32_t itemId);
void ScrollRangeSetMode(ScrollRange* range, std::int32_t mode);
void ScrollRangeSetRects(ScrollRange* range, const FWRect& view, const FWRect& content);
void ScrollRangeSetContentBounds(ScrollRange* range, float xMin, float yMin, float xMax, float yMax);
void ScrollRangeSetItemCount(ScrollRange* range, std::int32_t n);
void ScrollRangeSetFirstItem(ScrollRange* range, std::int32_t n);
void ScrollRangeSetItemSize(ScrollRange* range, std::int32_t n);
void ScrollRangeFitContent(ScrollRange* range);
void ScrollRangeZoomBy(ScrollRange* range, const double centre[2], double factor);
void ScrollRangeSetScaleAbout(ScrollRange* range, const double centre[2], double scale);
void ScrollRangeSetScaleAndPosition(ScrollRange* range, const double position[2], double scale);
void ScrollRangeGetCentre(const ScrollRange* range, double out[2]);
void ScrollRangeGetPosition(const ScrollRange* range, double out[2]);
void ScrollRangeGetExtent(const ScrollRange* range, double out[2]);
void ScrollRangeGetVisibleLength(const ScrollRange* range, double out[2]);
void ScrollRangeGetScale(const ScrollRange* range, double& out);
bool ScrollRangeIsScrollable(const ScrollRange* range);
bool ScrollRangeUpdate(ScrollRange* range, bool redraw);
void ScrollRangeSetScrollValue(ScrollRange* range, double value);
