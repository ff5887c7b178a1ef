// The 3-D window's navigation: panning and zoom drags, zooming about a
// point or the centre, zoom rectangles, fitting and centring on boxes, and
// the limit boxes of the orthographic records.
#include "animator/views/view_navigation.h"

#include <cmath>

#include "animator/files/grid_display_services.h"
#include "animator/scene/change_queue.h"
#include "animator/views/TriD/trid_engine.h"
#include "animator/views/cursor_idlers.h"
#include "animator/views/hidden_cursor_tracker.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_mouse_tracking.h"
#include "framework/platform_utilities.h"
#include "framework/window.h"
#include "framework/window_system.h"

namespace {

void PostRedrawOf(std::int32_t kind) {
  // Goes through the change queue, unlike the drags, which invalidate their own window directly.
  Element_PostChange(kChangeRedrawView, ChangeNumber(kind), kChangeRedrawMask);
}

double GridSpacing(int axis) {
  GridDisplayServices* grid = GridDisplay::Get();
  const double s = grid ? grid->GetGridDisplaySettings().scale[axis] : 1.0;
  // The result must be positive, because FrameBoxInViewPlane uses it to give a flat side some
  // size. A missing service, or a zero, negative or non-finite scale, reads as 1.
  return std::isfinite(s) && s > 0 ? s : 1.0;
}

}  // namespace

bool FrameBoxInViewPlane(std::int32_t kind, const double min[3], const double max[3], float box[4]) {
  if (kind < 1 || kind > 6) return false;
  // Axes are 0 for x, 1 for y and 2 for z. Kinds 1 and 4 show x across and z up, 2 and 5 show z
  // across and y up, 3 and 6 show x across and y up. A box from 0, 0, 0 to 10, 5, 20 gives 0, 0,
  // 20, 5 for kind 2.
  const int h = kind == 2 || kind == 5 ? 2 : 0;
  const int v = kind == 1 || kind == 4 ? 2 : 1;
  double lo[2] = {min[h], min[v]}, hi[2] = {max[h], max[v]};
  const int axes[2] = {h, v};
  for (int i = 0; i < 2; ++i)
    if (lo[i] == hi[i]) {
      // A flat box at 3 with a spacing of 1 becomes 2 to 4, so that fitting does not divide by a
      // zero size.
      lo[i] -= GridSpacing(axes[i]);
      hi[i] += GridSpacing(axes[i]);
    }
  // The box is filled before it is checked, so its contents mean nothing to a caller that gets
  // false.
  box[0] = float(lo[0]), box[1] = float(lo[1]), box[2] = float(hi[0]), box[3] = float(hi[1]);
  // A box beyond the float range (damaged scene values) would give a scale
  // of 0 or infinity: no box then.
  for (int i = 0; i < 4; ++i)
    if (!std::isfinite(box[i])) return false;
  return true;
}

void SetViewLimitsInAllViewWindows(const double min[3], const double max[3]) {
  // Kinds with no open window are skipped.
  for (std::int32_t kind : {kTopView, kFrontView, kSideView})
    if (TWWindowView* w = FindTWWindowViewByKind(kind)) w->SetViewLimits(min, max);
}

void RefitAllViewWindows() {
  for (std::int32_t kind : {kTopView, kFrontView, kSideView, kCameraView})
    if (TWWindowView* w = FindTWWindowViewByKind(kind)) w->FitViews(kind == kCameraView ? 0 : -1);
}

// --- Drags.

void TWWindowView::DragRedrawStep(bool moved) {
  // The cast is unchecked: a TWWindowDragInterrupt must be installed on the shading record before
  // this runs, as DoPan and DoZoomDrag do with their scope.
  auto* interrupt = static_cast<TWWindowDragInterrupt*>(shadeRec_->GetInterrupt());
  Engine3D::TriD_Engine* engine = shadeRec_->GetEngine();
  const bool stored = engine && engine->HasBackingStore();
  if (moved) FWGetGlobalMouse(interrupt->mousePoint);
  // With a backing store a drawing step is made even when the mouse rests, so the picture goes on
  // being completed. Without one, a move only restarts the interrupt, and a rest waits a tick so
  // that the loop does not spin.
  if (stored) {
    interrupt->RestartWithLimit(20);
    shadeRec_->DrawStepStored(*viewSet_, nullptr, GetKind(), viewOptions_);
  } else if (moved) {
    interrupt->Restart();
  } else {
    WaitOneTick();
  }
}

void TWWindowView::ViewChangedByDrag() {
  NotifyViewChanged();
  UpdateRulers();
  InvalidateView();
}

void TWWindowView::AfterDrag() {
  Engine3D::TriD_Engine* engine = shadeRec_->GetEngine();
  // With a backing store the steps of the drag have drawn into it; without one, a record that is
  // out of date still needs a full redraw.
  if (!shadeRec_->IsUpToDate(*viewSet_, nullptr) && !(engine && engine->HasBackingStore())) InvalidateView();
  CursorIdlers_Redraw(this);
}

bool TWWindowView::DoPan(FWPoint start) {
  FWPoint moved;
  // Returns before anything is changed when the button comes up without a move, so the caller can
  // treat the press as a click.
  if (!FWWaitMouseMoved(this, start, &moved)) return false;
  TWWindowDragInterrupt interrupt;
  // Declared after the interrupt, so the scope ends first and the record is not left with a
  // pointer to a dead object.
  ShadeRecInterruptScope scope(*shadeRec_, &interrupt);
  // The first offset runs from the press to the point where the drag was noticed, so that stretch
  // is not lost.
  FWPoint previous = start, p = moved;
  bool fresh = true;  // the point the drag began at is a move
  for (;;) {
    if (fresh || FWPointsDiffer(this, p, previous)) {
      // FWPoint takes the vertical part first. The offset is old minus new, so the scene follows
      // the mouse: a move from h 100 to h 110 scrolls by -10.
      FWPoint offset(std::int16_t(previous.v - p.v), std::int16_t(previous.h - p.h));
      // Holding X keeps the pan horizontal and Y keeps it vertical; holding both stops it. The
      // keys are read on each move, so they can change during the drag.
      if (FWIsKeyDown('X')) offset.v = 0;
      if (FWIsKeyDown('Y')) offset.h = 0;
      ViewRecord r;
      viewSet_->GetView(0, &r);
      r.ScrollByPixels(offset);
      viewSet_->SetView(0, r);
      ViewChangedByDrag();
      DragRedrawStep(true);
      previous = p;
    } else {
      DragRedrawStep(false);
    }
    fresh = false;
    // Tested after the step, so the move that began the drag is applied even if the button is
    // already up.
    if (!FWIsMouseButtonDown()) break;
    GetMouse(p);
  }
  AfterDrag();
  return true;
}

bool TWWindowView::DoZoomDrag(FWPoint) {
  HiddenCursorTracker tracker;
  TWWindowDragInterrupt interrupt;
  ShadeRecInterruptScope scope(*shadeRec_, &interrupt);
  ViewRecord start;
  viewSet_->GetView(0, &start);
  // Scale and centre are taken once, at the start. Each step scales from them and not from the
  // previous step, so rounding does not build up and moving back restores the view.
  const double s0 = start.GetScale();
  float cx = 0, cy = 0;
  start.GetCenter(&cx, &cy);
  while (FWIsMouseButtonDown()) {
    if (!tracker.Poll()) {
      DragRedrawStep(false);
      continue;
    }
    // Forty units of travel add one to the factor: 40 to the right doubles the scale, 80 triples
    // it, and 40 to the left halves it.
    const double f = std::abs(tracker.DeltaH()) / 40.0 + 1.0;
    ViewRecord r;
    viewSet_->GetView(0, &r);
    r.SetScaleAbout(cx, cy, tracker.DeltaH() >= 0 ? s0 * f : s0 / f);
    viewSet_->SetView(0, r);
    ViewChangedByDrag();
    DragRedrawStep(true);
  }
  AfterDrag();
  return true;
}

// --- Zooming.

FWRect TWWindowView::InnerZoomRect() const {
  FWRect inner = GetViewArea();
  // A quarter is cut from each side, leaving the middle half: an area of 400 by 300 loses 100 and
  // 75 per side.
  const int dh = inner.Width() / 4, dv = inner.Height() / 4;
  return FWRect(inner.left + dh, inner.top + dv, inner.right - dh, inner.bottom - dv);
}

void TWWindowView::ZoomAtPoint(const double point[3], double factor) {
  ViewRecord r;
  viewSet_->GetView(0, &r);
  double beforeH = 0, beforeV = 0, afterH = 0, afterV = 0;
  // The point is projected before and after the scaling, and the view is scrolled by the
  // difference, so the point stays under the same pixel to within rounding. If it moves from h 250
  // to h 300, the scroll is 50.
  r.PointToWindow(&beforeH, &beforeV, point);
  float cx = 0, cy = 0;
  r.GetCenter(&cx, &cy);
  r.SetScaleAbout(cx, cy, r.GetScale() * factor);
  r.PointToWindow(&afterH, &afterV, point);
  r.ScrollByPixels(FWPoint(std::int16_t(std::lround(afterV - beforeV)), std::int16_t(std::lround(afterH - beforeH))));
  viewSet_->SetView(0, r);
}

bool TWWindowView::ZoomRectAt(FWPoint point, bool out) {
  double world[3] = {0, 0, 0};
  // Must be read before the zoom, while the window point still matches the view on screen.
  viewSet_->ScreenPointToWorld(point, world);
  const FWRect area = GetViewArea();
  // Quarters on both sides of the point give a rectangle half the size of the area, which matches
  // the factors 0.5 and 2.
  const int hw = area.Width() / 4, hh = area.Height() / 4;
  const FWRect small(point.h - hw, point.v - hh, point.h + hw, point.v + hh);
  // Shift zooms out: the view shrinks into the small rectangle.
  if (out) {
    AnimateZoomRect(this, area, small);
    ZoomAtPoint(world, 0.5);
  } else {
    AnimateZoomRect(this, small, area);
    ZoomAtPoint(world, 2.0);
  }
  NotifyViewChanged();
  PostRedrawOf(GetKind());
  return true;
}

void TWWindowView::ZoomViews(bool all, double factor) {
  // Written as a negation so that a NaN is refused along with zero and negative factors.
  if (!(factor > 0)) return;
  // Record 0 is the view in use, records 1 to 6 the stored ones; either the one or the six are
  // changed, not all seven.
  for (std::int32_t n = all ? 1 : 0; n <= (all ? 6 : 0); ++n) {
    ViewRecord r;
    viewSet_->GetView(n, &r);
    float cx = 0, cy = 0;
    r.GetCenter(&cx, &cy);
    // ZoomAbout is given the inverse of the factor: 2 is passed on as 0.5.
    r.ZoomAbout(cx, cy, 1.0 / factor);
    viewSet_->SetView(n, r);
  }
}

void TWWindowView::ZoomCentre(FWEvent* event, std::int32_t direction) {
  const FWRect area = GetViewArea(), inner = InnerZoomRect();
  if (direction < 0) {
    AnimateZoomRect(this, inner, area);
    ZoomViews(false, 0.5);
  } else if (direction > 0) {
    AnimateZoomRect(this, area, inner);
    ZoomViews(false, 2.0);
  } else {
    AnimateZoomRect(this, inner, area);
    // Direction 0 fits instead of scaling. With no box given, each record is fitted to its own
    // limits; Shift does it for records 1 to 6.
    FrameBox(event && event->IsShiftDown() ? -1 : 0, nullptr, nullptr);
  }
  NotifyViewChanged();
  PostRedrawOf(GetKind());
}

bool TWWindowView::ZoomToDraggedRect(FWPoint start) {
  FWRect rect;
  // A band that is too small leaves the view untouched and posts no redraw.
  if (!TrackRubberBandInWindow(this, start, GetViewArea(), rect)) return false;
  ZoomToRect(false, rect);
  NotifyViewChanged();
  PostRedrawOf(GetKind());
  return true;
}

void TWWindowView::ZoomToRect(bool all, const FWRect& rect) {
  if (!IsOrthographic() || rect.IsEmpty()) return;
  for (std::int32_t n = all ? 1 : 0; n <= (all ? 6 : 0); ++n) {
    ViewRecord r;
    viewSet_->GetView(n, &r);
    r.ZoomToRect(rect);
    viewSet_->SetView(n, r);
  }
  FWRect to = GetViewArea();
  // Drawn one pixel inside the area, so the last frames are not on its very edge.
  to.Inflate(-1);
  AnimateZoomRect(this, rect, to);
}

// --- Fitting.

void TWWindowView::FrameBox(std::int32_t index, const double* min, const double* max) {
  // The camera window ignores both the index and the box.
  if (GetKind() == kCameraView) {
    FitCameraImage();
    return;
  }
  if (index < -1 || index > 6) return;
  // Index -1 stands for records 1 to 6; 0 to 6 name a single record.
  const std::int32_t first = index == -1 ? 1 : index, last = index == -1 ? 6 : index;
  for (std::int32_t n = first; n <= last; ++n) {
    ViewRecord r;
    viewSet_->GetView(n, &r);
    float box[4];
    if (!min || !max)
      r.FitExtent(nullptr);
    else if (FrameBoxInViewPlane(r.kind, min, max, box))
      r.FitExtent(box);
    viewSet_->SetView(n, r);
  }
}

void TWWindowView::CentreOnBox(const double* min, const double* max) {
  if (!IsOrthographic()) return;
  ViewRecord r;
  // Only the view in use is moved. A box that cannot be laid in its plane leaves it as it was.
  viewSet_->GetView(0, &r);
  float box[4];
  if (!min || !max)
    r.CenterExtent(nullptr);
  else if (FrameBoxInViewPlane(r.kind, min, max, box))
    r.CenterExtent(box);
  viewSet_->SetView(0, r);
}

void TWWindowView::SetViewLimits(const double min[3], const double max[3]) {
  for (std::int32_t n = 1; n <= 6; ++n) {
    ViewRecord r;
    viewSet_->GetView(n, &r);
    float box[4];
    // Each record projects the box by its own kind, so one 3-D box gives six plane boxes. A box
    // that is refused keeps the record's former limits.
    if (FrameBoxInViewPlane(r.kind, min, max, box)) r.SetExtent(box);
    viewSet_->SetView(n, r);
  }
  NotifyViewChanged();
}

void TWWindowView::FitBoxAnimated(FWEvent* event, const double* min, const double* max) {
  // The animation finishes before the view changes, so its frames are drawn and erased over the
  // old picture.
  AnimateZoomRect(this, InnerZoomRect(), GetViewArea());
  FrameBox(event && event->IsShiftDown() ? -1 : 0, min, max);
  NotifyViewChanged();
  PostRedrawOf(GetKind());
}

void TWWindowView::CentreOnBoxAnimated(const double* min, const double* max) {
  AnimateZoomRect(this, InnerZoomRect(), GetViewArea());
  CentreOnBox(min, max);
  NotifyViewChanged();
  PostRedrawOf(GetKind());
}
