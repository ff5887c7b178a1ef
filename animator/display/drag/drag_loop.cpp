/*
 * Carries the mouse, drawing, solving and conversion work that the drag handlers share. A Redraws
 * object is built before polling starts, takes one Continue per poll and finishes its jobs when it
 * goes out of scope. Solve runs after a step has stored new values, and ShowWorldPosition after
 * Solve. PathEdit records the start values once in its constructor, then takes one Step per
 * accepted change. Without the view services, WorldAt and WindowAt answer false and Redraws does
 * nothing.
 */
#include "animator/display/drag/drag_loop.h"

#include <cmath>

#include "animator/palettes/locator_services.h"
#include "animator/scene/constraint_driver.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_pick.h"
#include "base/math/matrix.h"
#include "animator/scene/world_placement.h"
#include "animator/shell/drag_routines.h"
#include "animator/scene/view_redraw_job_services.h"
#include "animator/scene/views_services.h"

namespace drag_kinds {

FWPoint Mouse(TWWindowView* view) {
  FWPoint global;
  FWGetGlobalMouse(global);
  // Without the view service the point stays in global coordinates.
  DragViewServices* views = DragViews::Get();
  return views ? views->DragView_Local(view, global) : global;
}

ViewRedrawJob* Drag_NewCameraViewJobFor(Element* e) {
  ViewsServices* views = Views::Get();
  if (!e || !views || !CameraView_FollowsDrag(views->GetViewElement() == e)) return nullptr;
  ViewRedrawJobServices* jobs = ViewRedrawJobs::Get();
  return jobs ? jobs->ViewRedrawJob_StartFor(kCameraViewKind, e) : nullptr;
}

Redraws::Redraws(TWWindowView* view, RedrawSubject subject)
    : views_(DragViews::Get()), view_(view), cursor_(subject.cursor) {
  if (!views_) return;
  job_ = views_->DragView_StartRedraw(view);
  // In the camera view the view's own job already draws it, so cameraJob_ stays null there.
  if (views_->DragView_Kind(view) == kCameraViewKind) return;
  // A camera-view job that fails to start must not leave the view's job
  // holding its window: no destructor runs for a half-made object.
  try {
    if (subject.element) {
      cameraJob_ = Drag_NewCameraViewJobFor(subject.element);
      cameraYields_ = false;
    } else if (subject.list) {
      cameraJob_ = ViewRedraw_StartForDrag(*subject.list);
    }
  } catch (...) {
    if (job_) views_->RedrawJob_Finish(job_);
    throw;
  }
}

Redraws::~Redraws() {
  if (!views_) return;
  if (cameraJob_) views_->RedrawJob_Finish(cameraJob_);
  if (job_) views_->RedrawJob_Finish(job_);
}

std::int32_t Redraws::Step(ViewRedrawJob* job, bool moved) {
  return moved ? views_->RedrawJob_Restart(job) : views_->RedrawJob_Step(job);
}

void Redraws::Continue(bool moved) {
  if (!views_) return;
  // Without a job this is 0, which neither holds back the camera job nor moves the cursor below.
  const std::int32_t drawn = job_ ? Step(job_, moved) : 0;
  // The dragging view's unfinished pass comes first.
  if (cameraJob_ && !(cameraYields_ && drawn == 2)) Step(cameraJob_, moved);
  // The cursor is placed only on an idle poll whose step answered 1 or 2. Its point is read
  // afresh, because solving may have moved the element since the last poll.
  if (cursor_ && !moved && (drawn == 1 || drawn == 2)) {
    double p[3];
    Element_ReferencePoint(cursor_, &p[0], &p[1], &p[2], 2);
    views_->DragView_ShowCursorAt(view_, p);
  }
  // Either entry may be null.
  ViewRedrawJob* const own[2] = {job_, cameraJob_};
  views_->DragView_RedrawBeside(view_, moved, own);
}

void Solve(const DependencyList& list) {
  // Constraints are solved first, so that the values applied to the list are this step's and not
  // the last one's.
  Constraints_SolveList(list);
  if (DragViewServices* views = DragViews::Get()) views->Drag_ApplyToList(list);
}

void Show(Element* e, std::int32_t valueKind, const double value[3]) { Drag_ApplyElementStep(e, valueKind, value); }

void Show(Element* e, std::int32_t valueKind, double value) {
  // A single value travels in the first slot: 5 goes out as {5, 0, 0}.
  const double v[3] = {value, 0, 0};
  Drag_ApplyElementStep(e, valueKind, v);
}

void ShowWorldPosition(TWWindowView* view, Element* e) {
  double p[3];
  Element_ReferencePoint(e, &p[0], &p[1], &p[2], 2);
  if (LocatorServices* locator = Locator::Get()) locator->LocatorShowPosition(p);
  if (DragViewServices* views = DragViews::Get()) views->DragView_ShowPoint(view, p);
}

bool WorldAt(TWWindowView* view, FWPoint point, double out[3], const double* through) {
  ViewsServices* views = Views::Get();
  if (!views) return false;
  const double origin[3] = {0, 0, 0};
  // `through` sets the depth of the answer. `out` is written even when the result is false, so
  // callers must test the result before using it.
  views->ScreenToWorld(view, point, through ? through : origin, out);
  return std::isfinite(out[0]) && std::isfinite(out[1]) && std::isfinite(out[2]);
}

bool WindowAt(TWWindowView* view, const double world[3], FWPoint* out) {
  DragViewServices* views = DragViews::Get();
  return views && views->DragView_WorldToWindow(view, world, out);
}

bool Drag_PointsApartOnScreen(TWWindowView* view, const Element* e, const double a[3], const double b[3]) {
  Atlas::Matrix4 parent;
  Element_GetCachedMatrix4(e, &parent);
  double wa[3] = {a[0], a[1], a[2]}, wb[3] = {b[0], b[1], b[2]};
  Atlas::TransformPointInPlace(wa[0], wa[1], wa[2], parent);
  Atlas::TransformPointInPlace(wb[0], wb[1], wb[2], parent);
  FWPoint pa, pb;
  // One differing coordinate is enough: (100, 50) and (101, 50) count as apart.
  return WindowAt(view, wa, &pa) && WindowAt(view, wb, &pb) && !Same(pa, pb);
}

PathEdit::PathEdit(Element* e, Point points, const double* startPosition, const double* startAim)
    : path_(e), points_(points), shifted_(FWIsKeyDown(kKeyControl) != 0) {
  // A point whose binding answers false is left out here and in every Step, so callers may pass
  // both points regardless.
  if (points & kPosition) position_ = path_.BindPosition();
  if (points & kAim) aim_ = path_.BindRotation();
  const double* p = position_ ? startPosition : nullptr;
  const double* a = aim_ ? startAim : nullptr;
  if (!p && !a) return;
  // Ctrl was read once at construction; pressing or releasing it during the drag does not switch
  // between the two ways of editing.
  if (shifted_)
    path_.ApplyKeysWithUndo(p, a);
  else
    path_.ApplyWithUndo(p, a);
}

void PathEdit::Step(const double* position, const double* previousPosition, const double* aim,
                    const double* previousAim) {
  const double* p = position_ ? position : nullptr;
  const double* a = aim_ ? aim : nullptr;
  if (!p && !a) return;
  if (!shifted_) return path_.Apply(p, a);
  // ApplyKeys takes changes where Apply takes the new values: from 4 to 6 it gets 2. The previous
  // values must therefore be those of the last Step, or part of the movement would be added twice
  // or lost.
  double dp[3] = {0, 0, 0}, da[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    if (p) dp[i] = position[i] - previousPosition[i];
    if (a) da[i] = aim[i] - previousAim[i];
  }
  path_.ApplyKeys(p ? dp : nullptr, a ? da : nullptr);
}

void SnapWhileCapsLock(double q[3], void* context) {
  if (!FWIsKeyToggled(kKeyCapsLock)) return;
  // `context` must be the view the drag runs in, since it is cast without a check.
  if (ViewsServices* views = Views::Get()) views->SnapToGrid(static_cast<TWWindowView*>(context), q);
}

}  // namespace drag_kinds
