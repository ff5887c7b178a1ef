/*
 * Gives the element drags their access to the 3-D windows through one static object, which
 * ViewDrags_Install puts in the DragViews slot. Mouse points become world moves measured from the
 * drag's start, and results are written to the drag entry or the caller's array. After a step, a
 * window is redrawn either by its running redraw job or directly, and a step that moved something
 * also restarts the other jobs. Rotation drags get their frame from Drag_SetupRotation, which
 * needs only a view record and no window.
 */
#include "animator/views/view_drags.h"

#include <algorithm>
#include <cmath>

#include "animator/channels/transform_channels.h"
#include "animator/display/drawing/view_record.h"
#include "animator/display/manipulators/manipulators.h"
#include "animator/plugin_host/plugin_update_services.h"
#include "animator/scene/drag_frame.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_drag.h"
#include "animator/scene/selection.h"
#include "animator/scene/transform_access.h"
#include "animator/shell/drag_routines.h"
#include "animator/views/camera_image_frame.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_mouse_tracking.h"
#include "animator/views/view_redraw_job.h"
#include "animator/views/view_set.h"
#include "base/math/matrix.h"

namespace {

// Compared with the kind in a view record; a window's own kind is compared with kCameraView.
constexpr std::int32_t kCameraRecordKind = 7;

TWWindowView* gPicking = nullptr;

bool AimedRotation(const Element* e) {
  const std::uint32_t mode = TransformPart_Mode(Element_GetOptionBits(e), TransformRotation);
  return mode == 1 || mode == 2;
}

// Callback for Drag_ComputeMovePosition. The untyped pointer must be the TWWindowView that was
// passed along with it.
void SnapInView(double point[3], void* view) {
  static_cast<TWWindowView*>(view)->GetViewSet().SnapToGrid(point);
}

class ViewWindowDrags : public DragViewServices {
 public:
  std::int32_t DragView_Kind(TWWindowView* view) override { return view ? view->GetKind() : 0; }
  void DragView_Matrix(TWWindowView* view, Atlas::Matrix4* out) override {
    *out = view ? view->GetViewSet().Current().viewMatrix : Atlas::Matrix4();
  }
  FWPoint DragView_Local(TWWindowView* view, FWPoint global) override {
    if (view) view->GlobalToLocal(global);
    return global;
  }
  // The mouse's move in the plane through the anchor that faces the view,
  // carried into the element's parent frame from its start position.
  void Drag_FreeMove(TWWindowView* view, const DragEntry& entry, FWPoint point, const Atlas::Matrix4*,
                     const double*, double out[3]) override {
    // On this return and the one for a non-finite point, out keeps what the caller put there.
    if (!view) return;
    // Starts at the anchor, which fixes the plane that the mouse point is carried onto.
    double at[3] = {entry.anchor[0], entry.anchor[1], entry.anchor[2]};
    view->GetViewSet().ScreenPointToWorld(point, at);
    if (!std::isfinite(at[0]) || !std::isfinite(at[1]) || !std::isfinite(at[2])) return;
    // The whole move since the press, not since the last step. It is applied to startPosition, so
    // rounding does not build up during a long drag.
    const double w[3] = {at[0] - entry.anchor[0], at[1] - entry.anchor[1], at[2] - entry.anchor[2]};
    Atlas::Matrix4 parentDelta;
    Element_GetParentDeltaMatrix(entry.element, &parentDelta);
    Drag_ComputeMovePosition(entry.element, parentDelta, entry.startPosition, w, SnapInView, view, out);
  }
  // A camera or light moved with its aim point: the aim keeps its offset.
  void Drag_AimedMove(DragEntry& entry) override {
    double aim[3];
    std::copy(entry.startAim, entry.startAim + 3, aim);
    // With the start at (0, 0, 0), its aim at (0, 0, 10) and the position now (2, 0, 0), the aim
    // becomes (2, 0, 10). In other rotation modes it stays at startAim.
    if (AimedRotation(entry.element))
      for (int i = 0; i < 3; ++i) aim[i] += entry.position[i] - entry.startPosition[i];
    std::copy(aim, aim + 3, entry.aim);
    entry.roll = entry.startRoll;
    Element_RotateApply(entry.element, entry.position, aim, entry.startRoll);
  }
  void Drag_AimedApply(DragEntry& entry) override {
    // The element stays at its start position here; only the aim and roll held in the entry take
    // effect.
    Element_RotateApply(entry.element, entry.startPosition, entry.aim, entry.roll);
  }
  void DragFrame_SetupForView(DragFrame& frame, TWWindowView* view, std::int32_t code,
                              const Atlas::Matrix4& centreWorld, FWPoint start) override {
    if (!view) return;
    double centre[3];
    Atlas::MatrixTranslationPart(centreWorld, centre[0], centre[1], centre[2]);
    TransRotator* rotator = TransRotator::Instance();
    // Without a rotator the size is 2.25 * 6 * 8 = 108 pixels.
    const float trackball = rotator ? rotator->GetTrackballSize() : 2.25f * 6 * 8;
    Drag_SetupRotation(view->GetViewSet().Current(), view->GetViewArea(), trackball, centre, code, frame);
    frame.SetAnchorPoint(start);
  }
  Element* DragView_ManipulatedElement(TWWindowView* view) override {
    return view ? Selection_FirstMovable(view->GetKind()) : nullptr;
  }
  void Manipulator_SetScaleMode(std::int32_t mode) override {
    if (TransScalar* handle = TransScalar::Instance()) handle->SetActiveAxis(mode);
  }
  void Manipulator_StretchArm(double factor) override {
    if (TransScalar* handle = TransScalar::Instance()) handle->SetDragScale(factor);
  }
  void Manipulator_ResetArm() override {
    if (TransScalar* handle = TransScalar::Instance()) handle->ResetDragScale();
  }
  // Plug-ins are told of an element drag in a drag pass: each constraint
  // solve of its steps delivers what they changed.
  void PlugIn_BeginInteractive(TWWindowView* view) override {
    if (PlugInUpdateServices* plugIns = PlugInUpdates::Get(); plugIns && view)
      plugIns->PlugInBeginDragPass(view->GetKind());
  }
  void PlugIn_EndInteractive() override {
    if (PlugInUpdateServices* plugIns = PlugInUpdates::Get()) plugIns->PlugInEndPass();
  }
  // Plug-in delivery is requested before the list is applied, so that it covers the solve this
  // causes. The :: below selects the global function; without it the method would call itself.
  void Drag_ApplyToList(const DependencyList& list) override {
    if (PlugInUpdateServices* plugIns = PlugInUpdates::Get()) plugIns->PlugInDeliverDuringSolve();
    ::Drag_ApplyToList(list);
  }
  // The caller gets a plain pointer and must hand it to RedrawJob_Finish, which deletes the job.
  // The pointer is dead after that.
  ViewRedrawJob* DragView_StartRedraw(TWWindowView* view) override {
    if (!view) return nullptr;
    return StartRedrawJob(std::make_unique<ViewRedrawJob>(view->GetKind(), false));
  }
  void RedrawJob_Continue(ViewRedrawJob* job) override { RedrawJob_Step(job); }
  std::int32_t RedrawJob_Step(ViewRedrawJob* job) override { return job ? job->Continue() : kRedrawNothing; }
  // The job's picture is out of date: it draws the new one at once.
  std::int32_t RedrawJob_Restart(ViewRedrawJob* job) override {
    if (!job) return kRedrawNothing;
    // Must precede Continue, which would otherwise carry on with the picture of the old scene.
    if (TWWindowView* shown = job->GetView()) shown->GetShadeRec().Invalidate();
    return job->Continue();
  }
  void RedrawJob_Finish(ViewRedrawJob* job) override {
    if (job) job->Finish();
    delete job;
  }
  // A view with a redraw job draws through it.  A step that changed the
  // scene makes every job's picture out of date (the camera window's job
  // follows a drag in another window) and each job draws the new one at once.
  void DragView_Redraw(TWWindowView* view, bool moved) override {
    // With no jobs to spare, a moved step restarts every running job, including one that draws
    // this view.
    ViewRedrawJob* const none[2] = {nullptr, nullptr};
    DragView_RedrawBeside(view, moved, none);
  }
  void DragView_RedrawBeside(TWWindowView* view, bool moved, ViewRedrawJob* const own[2]) override {
    if (!view) return;
    // A window with a running job is not drawn directly as well. If nothing moved, the step just
    // waits a tick.
    if (!RunningRedrawJobFor(view))
      view->RedrawDuringDrag(moved);
    else if (!moved)
      WaitOneTick();
    if (!moved) return;
    // A local copy of the list, so the loop does not depend on the running list staying unchanged
    // while jobs draw.
    const std::vector<ViewRedrawJob*> jobs = RunningRedrawJobs();
    // Jobs named in own are left alone; a null slot there excludes nothing.
    for (ViewRedrawJob* job : jobs)
      if (job != own[0] && job != own[1]) RedrawJob_Restart(job);
  }
  bool DragView_WorldToWindow(TWWindowView* view, const double* world, FWPoint* out) override {
    if (!view) return false;
    double h = 0, v = 0;
    view->GetViewSet().Current().PointToWindow(&h, &v, world);
    // The limit keeps the rounded point within 16 bits. An h of 40000 returns false and leaves
    // *out untouched.
    if (!std::isfinite(h) || !std::isfinite(v) || std::abs(h) > 32000 || std::abs(v) > 32000) return false;
    out->Set(int(std::lround(h)), int(std::lround(v)));
    return true;
  }
  void DragView_RoundPoint(TWWindowView* view, double* point) override {
    if (view) view->GetViewSet().RoundToPixelPrecision(point);
  }
  FWRect DragView_Rect(TWWindowView* view) override { return view ? view->GetViewArea() : FWRect(); }
  void DragView_ScaleAndAspect(TWWindowView* view, double* scale, double* aspect) override {
    *scale = 1, *aspect = 1;
    if (!view) return;
    const ViewRecord& record = view->GetViewSet().Current();
    *scale = record.GetScale();
    *aspect = record.GetPixelAspect();
  }
  FWRect DragView_CameraFrame(TWWindowView* view) override {
    return view && view->GetKind() == kCameraView ? GetCameraImageFrame() : FWRect();
  }
  // The record's scale is the zoom times the frame's longer side, as the
  // camera window fits its image.
  void DragView_ShowCameraZoom(TWWindowView* view, double zoom) override {
    if (!view || view->GetKind() != kCameraView) return;
    const FWRect frame = GetCameraImageFrame();
    std::int32_t w = 1, h = 1;
    GetViewElementImageSize(&w, &h);
    const double width = w * GetViewPixelAspect();
    const double side = h <= width ? frame.Height() : frame.Width();
    ViewRecord record;
    // The current record is read, changed in one value and written back, so the rest of the camera
    // view survives. SetView alone is followed by InvalidateView to get the window redrawn.
    view->GetView(0, &record);
    record.SetScale(float(zoom * side));
    view->GetViewSet().SetView(0, record);
    view->InvalidateView();
  }
  bool DragView_CameraImageMapping(TWWindowView* view, std::int32_t* frame, double scale[2],
                                   double origin[2]) override {
    return CameraViewTrackMapping(view, frame, scale, origin);
  }
  void DragView_ShowPoint(TWWindowView* view, const double world[3]) override {
    if (view) view->ShowCoordinates(world);
  }
  void DragView_ShowCameraShift(TWWindowView* view, double horizontal, double vertical) override {
    if (!view || view->GetKind() != kCameraView) return;
    ViewRecord record;
    view->GetView(0, &record);
    record.SetCenterOffset(float(vertical), float(horizontal));
    view->GetViewSet().SetView(0, record);
    view->InvalidateView();
  }
};

ViewWindowDrags gDrags;

// View kinds 1-7 give the sphere modes 1, 3, 5, 2, 4, 6, 7.
constexpr std::int32_t kSphereModes[8] = {5, 1, 3, 5, 2, 4, 6, 7};

}  // namespace

// The slot receives the address of a static object, so nothing is allocated or freed when it is
// switched on or off.
void ViewDrags_Install(bool on) { DragViews::Install(on ? &gDrags : nullptr); }

void Drag_SetupRotation(const ViewRecord& view, const FWRect& viewRect, float trackballSize,
                        const double centre[3], std::int32_t code, DragFrame& frame) {
  frame.SetViewRect(viewRect);
  // Keeps the scale above zero whatever size is passed in.
  frame.scale = trackballSize > 0 ? trackballSize : 1;
  // A kind outside 1-7 is treated as 3, which gives sphere mode 5. Index 0 of the table is
  // therefore not reached.
  const std::int32_t kind = view.kind >= 1 && view.kind <= 7 ? view.kind : 3;
  frame.sphereMode = kSphereModes[kind];
  if (kind == kCameraRecordKind) {
    Atlas::Matrix4 rotation, flipped;
    Atlas::MatrixRotationPart(view.GetInverseMatrix(), rotation);
    // Negating column 1 and then transposing gives a matrix whose row 1 is negated. For a pure
    // rotation the transpose is also the inverse, so this undoes the rotation taken from the
    // view's inverse matrix, with the second axis flipped. For other kinds frame.viewMatrix keeps
    // the value it came with.
    for (int row = 0; row < 3; ++row) rotation.m[row][1] = -rotation.m[row][1];
    Atlas::MatrixTranspose(rotation, flipped);
    frame.viewMatrix = flipped;
  }
  // Cleared first, so a free drag (code 27) on a reused frame does not inherit an earlier
  // constraint.
  frame.constraintMode = 0;
  frame.constraintAxisSource = Atlas::Vector3();
  if (code >= 28 && code <= 30) {
    // Code 28 gives mode 1 and axis (1, 0, 0); code 30 gives mode 3 and axis (0, 0, 1).
    frame.constraintMode = std::int16_t(code - 27);
    double axis[3] = {0, 0, 0};
    axis[code - 28] = 1;
    frame.constraintAxisSource = Atlas::Vector3(axis[0], axis[1], axis[2]);
  } else if (code == 31) {
    // The axis follows the view kind: x for 2 and 5, z for 3 and 6, the viewing direction for a
    // camera. As unknown kinds have become 3, only 1 and 4 reach the last branch and get y.
    frame.constraintMode = 4;
    if (kind == 2 || kind == 5) {
      frame.constraintAxisSource = Atlas::Vector3(1, 0, 0);
    } else if (kind == 3 || kind == 6) {
      frame.constraintAxisSource = Atlas::Vector3(0, 0, 1);
    } else if (kind == kCameraRecordKind) {
      float eye[3], direction[3], up[3];
      view.GetAxes(eye, direction, up);
      frame.constraintAxisSource = Atlas::Vector3(direction[0], direction[1], direction[2]);
    } else {
      frame.constraintAxisSource = Atlas::Vector3(0, 1, 0);
    }
  }
  double h = 0, v = 0;
  view.PointToWindow(&h, &v, centre);
  FWPoint point;
  // Clamped before the cast, since converting a double that does not fit in 16 bits is undefined.
  // The cast drops the fraction: 12.9 becomes 12. If the projection is not finite, the centre
  // already in the frame is used.
  if (std::isfinite(h) && std::isfinite(v)) point.Set(std::int16_t(std::clamp(h, -32000.0, 32000.0)),
                                                      std::int16_t(std::clamp(v, -32000.0, 32000.0)));
  else
    point = frame.centre;
  frame.SetSphereCentre(point);
}

TWWindowView* View_PickingWindow() { return gPicking; }

// Each scope saves the window it replaces, so scopes can nest as long as they end in reverse
// order, as local objects do.
PickingWindowScope::PickingWindowScope(TWWindowView* window) : saved_(gPicking) { gPicking = window; }
PickingWindowScope::~PickingWindowScope() { gPicking = saved_; }
