// The mouse gestures of a dialog preview, the drag protocol the dialogs'
// own drags follow, the rotate drag set-up and the previews' manipulators.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "animator/display/drawing/region.h"
#include "animator/display/manipulators/manipulators.h"
#include "animator/display/preview/dialog_preview_interaction.h"
#include "animator/display/preview/orbit_constraint.h"
#include "animator/scene/drag_frame.h"
#include "animator/views/view_mouse_tracking.h"
#include "base/math/matrix.h"
#include "framework/platform_utilities.h"
#include "framework/window.h"

namespace {

// Kinds outside 1 to 7 have no zoomable picture, so ZoomButtonClick ignores them.
bool HasPicture(const DialogDrawView* view) { return view->viewKind >= 1 && view->viewKind <= 7; }

// Gives the point in the dialog's coordinates, the same ones as the start points and the view's
// frame.
FWPoint Mouse(DialogDrawView* view) {
  FWPoint p;
  view->dialog->GetMouse(p);
  return p;
}

// The middle half of the frame: each side in by a quarter.
FWRect MiddleHalf(const FWRect& frame) {
  // Integer division rounds the inset down: a frame 101 wide is cut by 25 on both sides, which
  // leaves 51.
  const int dv = frame.Height() / 4, dh = frame.Width() / 4;
  return FWRect(frame.left + dh, frame.top + dv, frame.right - dh, frame.bottom - dv);
}

}  // namespace

// Declared ahead because TrackDrag calls it before its definition. It has external linkage, so the
// declaration has to stand outside the unnamed namespace.
bool DrawDuringDrag(DialogDrawView* view, DialogDrawView::Action* action, std::uint32_t mask);

namespace {

// The loop of a gesture: while the button is held, `moved(last, now)`
// answers whether the point changed the view (which then restarts its
// drawing and takes it as the last point); every pass draws.
template <class Moved>
void TrackDrag(DialogDrawView* view, FWPoint start, DialogDrawView::Action* action, std::uint32_t mask,
               Moved moved) {
  // This advances only when the callback reports a change, so movement it turned down is still
  // part of the next difference.
  FWPoint last = start;
  while (FWIsMouseButtonDown()) {
    const FWPoint p = Mouse(view);
    if (moved(last, p)) {
      view->RestartDrawing();
      last = p;
    }
    DrawDuringDrag(view, action, mask);
    // Paces the loop, which would otherwise poll the mouse without a pause while the button is
    // held.
    WaitOneTick();
  }
}

}  // namespace

// --- The drag protocol.

void BeginDrag(DialogDrawView* view) {
  // Pairs with EndDrag. In mode 2 the saved style is also what allows Draw to step the style down,
  // so with style 0 there is nothing to save or lower.
  view->dragging = true;
  if (view->interactionMode == 2) view->savedDrawStyle = view->drawStyle;
}

void EndDrag(DialogDrawView* view) {
  view->dragging = false;
  if (view->interactionMode == 1) {
    // In mode 1 the drag's last frame may be unfinished, so the view is drawn afresh once dragging
    // is off.
    view->RestartDrawing();
    view->Redraw();
  } else if (view->interactionMode == 2) {
    // The style is restored and the saved one zeroed before the redraw, so that the final frame
    // has full quality and Draw does not lower it again.
    view->drawStyle = view->savedDrawStyle;
    view->savedDrawStyle = 0;
    view->RestartDrawing();
    view->Redraw();
  }
}

// Draws one frame and uses the time it took to see whether the mouse is resting. False means the
// view had nothing left to draw, so an idle drag costs no repeated frames.
bool DrawDuringDrag(DialogDrawView* view, DialogDrawView::Action* action, std::uint32_t mask) {
  if (view->IsDrawingComplete()) return false;
  const auto frame = [&] {
    // The restart makes both calls of this lambda draw a whole new frame instead of resuming the
    // last. The action draws after the view and before EndScene, so its marks belong to the same
    // scene.
    view->RestartDrawing();
    view->Draw(mask);
    if (action) action->Draw(view);
    view->EndScene();
  };
  FWPoint before;
  FWGetGlobalMouse(before);
  frame();
  FWPoint after;
  FWGetGlobalMouse(after);
  if (!(after == before)) return true;
  // The mouse rests: one frame in full quality, then the drag's settings.
  const std::int32_t mode = view->interactionMode, style = view->drawStyle;
  if (mode == 1 || mode == 2) {
    // Mode 0 keeps Draw from lowering the style during the full-quality frame.
    view->interactionMode = 0;
    if (mode == 2) view->drawStyle = view->savedDrawStyle;
    frame();
    view->interactionMode = mode;
    view->drawStyle = style;
  }
  return true;
}

// --- Gestures.

bool ZoomDrag(DialogDrawView* view, FWPoint start, DialogDrawView::Action* action, std::uint32_t mask) {
  BeginDrag(view);
  if (ViewRecord* record = view->GetViewRecord()) {
    float cx, cy;
    // Centre and scale are taken once at the start. The scale is always worked out from k0 and the
    // start point, so moving back to the start gives back the original scale without drift.
    record->GetCenter(&cx, &cy);
    const double k0 = record->GetScale();
    // Horizontal motion alone zooms: 40 pixels double or halve the scale.
    TrackDrag(view, start, action, mask, [&](FWPoint last, FWPoint p) {
      if (p.h == last.h) return false;
      const int d = p.h - start.h;
      // A move of 20 pixels to the right gives f = 1.5 and 40 gives 2; 80 gives 3, not 4, as the
      // factor grows linearly. To the left the scale is divided by f, so it never reaches zero.
      const double f = std::abs(d) / 40.0 + 1;
      record->SetScaleAbout(cx, cy, d >= 0 ? k0 * f : k0 / f);
      return true;
    });
  }
  EndDrag(view);
  return true;
}

bool FitView(DialogDrawView* view) {
  ViewRecord* record = view->GetViewRecord();
  if (!record) return true;
  record->SetExtentFromRegion(view->bounds);
  record->FitExtent(nullptr);
  float cx, cy;
  record->GetCenter(&cx, &cy);
  // A factor above 1 zooms out, as in ZoomAtPoint, so this leaves a margin around the fitted
  // bounds. The centre is read after FitExtent because fitting may move it.
  record->ZoomAbout(cx, cy, 1.8);
  AnimateZoomRect(view->dialog, MiddleHalf(view->frame), view->frame);
  view->RestartDrawing();
  view->Redraw();
  return true;
}

bool ZoomButtonClick(DialogDrawView* view, FWPoint globalPoint, std::uint32_t modifiers,
                     DialogDrawView::Action* action, std::uint32_t mask) {
  FWPoint local = globalPoint;
  view->dialog->GlobalToLocal(local);
  if (!HasPicture(view)) return true;
  // Bit 0 of the modifiers asks for the fit. Otherwise the zoom starts only once the mouse has
  // moved, so a plain click does nothing.
  if (modifiers & 1u)
    FitView(view);
  else if (FWWaitMouseMoved(view->dialog, local))
    ZoomDrag(view, local, action, mask);
  return true;
}

bool ZoomToRect(DialogDrawView* view, FWPoint start) {
  ViewRecord* record = view->GetViewRecord();
  FWRect band;
  // A view without a record, or a rubber band that was not completed, leaves the view unchanged
  // and returns false.
  if (!record || !TrackRubberBandInWindow(view->dialog, start, view->frame, band)) return false;
  AnimateZoomRect(view->dialog, band, view->frame);
  // The animation needs window coordinates and the record needs them relative to the frame, so the
  // shift comes between the two. With the frame at left 100, a band starting at 130 becomes 30.
  band.Offset(-view->frame.left, -view->frame.top);
  record->ZoomToRect(band);
  view->RestartDrawing();
  view->Redraw();
  return true;
}

bool PanDrag(DialogDrawView* view, FWPoint start, DialogDrawView::Action* action, std::uint32_t mask) {
  BeginDrag(view);
  // The result tells a click from a pan. EndDrag is reached in both cases, so the drag state set
  // above never stays on.
  const bool moved = FWWaitMouseMoved(view->dialog, start);
  ViewRecord* record = view->GetViewRecord();
  if (moved && record)
    TrackDrag(view, start, action, mask, [&](FWPoint last, FWPoint p) {
      if (p == last) return false;
      // FWPoint takes the vertical part first. The step is measured from the last point, not from
      // the start.
      FWPoint delta(std::int16_t(p.v - last.v), std::int16_t(p.h - last.h));
      // X keeps the pan horizontal, Y vertical.
      if (FWIsKeyDown('X')) delta.v = 0;
      if (FWIsKeyDown('Y')) delta.h = 0;
      record->ScrollByPixels(delta);
      return true;
    });
  EndDrag(view);
  return moved;
}

bool ZoomAtPoint(DialogDrawView* view, FWPoint point, std::uint32_t modifiers) {
  ViewRecord* record = view->GetViewRecord();
  if (!record) return true;
  const FWRect& f = view->frame;
  const int dv = f.Height() / 4, dh = f.Width() / 4;
  // The target is cut to the frame: in a frame 200 wide with its left edge at 10, a click at 30
  // gives 10 to 80 and not -20 to 80.
  FWRect target(std::max<int>(point.h - dh, f.left), std::max<int>(point.v - dv, f.top),
                std::min<int>(point.h + dh, f.right), std::min<int>(point.v + dv, f.bottom));
  double p[3] = {0, 0, 0};
  PreviewWindowToWorld(view, point, p);
  // The two coordinates must be those that PreviewWindowToWorld fills for the view kind: x and z
  // by default, z and y for kinds 2 and 5, x and y for 3 and 6.
  double cx = p[0], cy = p[2];
  if (record->kind == 2 || record->kind == 5) cx = p[2], cy = p[1];
  if (record->kind == 3 || record->kind == 6) cx = p[0], cy = p[1];
  // Bit 3 of the modifiers zooms out. The animated rectangle then shrinks from the frame to the
  // target instead of growing.
  const bool out = modifiers & (1u << 3);
  record->ZoomAbout(cx, cy, out ? 2.0 : 0.5);
  if (out)
    AnimateZoomRect(view->dialog, f, target);
  else
    AnimateZoomRect(view->dialog, target, f);
  view->RestartDrawing();
  view->Redraw();
  return true;
}

bool OrbitDrag(DialogDrawView* view, FWPoint start, bool reset, DialogDrawView::Action* action,
               std::uint32_t mask) {
  if (view->viewKind != 7) return false;
  if (reset) {
    view->angles[0] = view->angles[1] = view->angles[2] = 0;
    view->RestartDrawing();
    view->Redraw();
    // False says that no drag was tracked, although a reset has changed the angles and redrawn the
    // view.
    return false;
  }
  DragConstraintOrbit orbit(view->GetViewRecord());
  orbit.SetArea(view->frame, 1);
  BeginDrag(view);
  TrackDrag(view, start, action, mask, [&](FWPoint last, FWPoint p) {
    if (p == last) return false;
    // The angles are both input and output, so the turns add up from step to step.
    orbit.Track(last, p, view->angles, view->angles);
    return true;
  });
  EndDrag(view);
  return true;
}

// --- Rotate drags.

void SetDragFrameFromMatrix(const Atlas::Matrix4& matrix, const double angles[3], std::int16_t order,
                            DragFrame* dragFrame) {
  dragFrame->SetMatrix(matrix);
  dragFrame->SetAngles(angles[0], angles[1], angles[2], order);
}

// Fills the drag frame with view, axis, constraint and centre. Part 1 turns freely, 2 to 4 turn
// about x, y and z, and 5 about the line of sight; other codes leave the axis and constraint as
// they were.
void SetupRotateDrag(DialogDrawView* view, const double centre[3], std::int32_t partCode, DragFrame* dragFrame) {
  dragFrame->SetViewRect(view->frame);
  TransRotator* rotator = TransRotator::Instance();
  dragFrame->scale = rotator && rotator->GetTrackballSize() > 0 ? rotator->GetTrackballSize() : 1;
  // Other kinds are treated as 3, which also keeps the kind - 1 index into kViewAxes within its
  // seven rows.
  const std::int32_t kind = view->viewKind >= 1 && view->viewKind <= 7 ? view->viewKind : 3;
  dragFrame->sphereMode = kind;
  Atlas::Matrix4 inverseOrbit;
  if (kind == 7) {
    Atlas::Matrix4 rotation;
    BuildRotation(view, rotation);
    // BuildRotation gives a pure rotation, whose transpose is its inverse. A matrix with a
    // translation in it could not be inverted this way.
    Atlas::MatrixTranspose(rotation, inverseOrbit);
    dragFrame->viewMatrix = inverseOrbit;
  }
  static constexpr double kViewAxes[7][3] = {{0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0},
                                             {0, 0, 1}, {0, 0, -1}, {0, 0, 1}};
  switch (partCode) {
    case 1: dragFrame->constraintMode = 0; break;
    case 2: dragFrame->SetAxis(1, 0, 0), dragFrame->constraintMode = 1; break;
    case 3: dragFrame->SetAxis(0, 1, 0), dragFrame->constraintMode = 2; break;
    case 4: dragFrame->SetAxis(0, 0, 1), dragFrame->constraintMode = 3; break;
    case 5: {
      const double* a = kViewAxes[kind - 1];
      double axis[3] = {a[0], a[1], a[2]};
      if (kind == 7) {
        // The view axis turned back by the orbit.
        for (int c = 0; c < 3; ++c) axis[c] = inverseOrbit.m[2][c];
      }
      dragFrame->SetAxis(axis[0], axis[1], axis[2]);
      dragFrame->constraintMode = 4;
      break;
    }
    default: break;
  }
  double at[3] = {centre[0], centre[1], centre[2]};
  if (kind == 7) {
    Atlas::Matrix4 pivot;
    BuildPivotRotation(view, pivot);
    // The coordinates are copied first because the loop overwrites at[] while it still needs all
    // three. The centre gets the same pivot turn as the drawn subject, so the handle lies where
    // the subject appears.
    const double x = at[0], y = at[1], z = at[2];
    for (int c = 0; c < 3; ++c) at[c] = x * pivot.m[0][c] + y * pivot.m[1][c] + z * pivot.m[2][c] + pivot.m[3][c];
  }
  dragFrame->centre = PreviewWorldToWindow(view, at);
}

// --- The previews' own manipulators.

Translator* GetDialogTranslator() {
  // Built on the first call and owned by the static. Catching the exception makes a failure final:
  // the static then holds null and later calls return null without trying again, so callers must
  // test the result.
  static std::unique_ptr<Translator> translator = [] {
    try {
      return std::make_unique<Translator>();
    } catch (...) {
      return std::unique_ptr<Translator>();
    }
  }();
  return translator.get();
}

// Works like GetDialogTranslator, null result included, but with a separate instance.
TransRotator* GetDialogRotator() {
  static std::unique_ptr<TransRotator> rotator = [] {
    try {
      return std::make_unique<TransRotator>();
    } catch (...) {
      return std::unique_ptr<TransRotator>();
    }
  }();
  return rotator.get();
}
