/*
 * Answers questions about the view windows and passes requests on to them through two objects that
 * hold no data of their own, one per slot. Calls that name a window kind look the window up afresh
 * each time, so an absent window gives false, 0 or no action. Calls that take a view pointer use
 * it directly and need a live view. The install function at the end fills or empties both slots
 * together with the redraw job, scrub, preview and camera sync hooks.
 */
#include "animator/views/views_slots.h"

#include <cmath>

#include "animator/palettes/modifier_key_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/views_services.h"
#include "animator/shell/menu_state_services.h"
#include "animator/shell/view_change_services.h"
#include "animator/views/camera_view_sync.h"
#include "animator/views/display_settings.h"
#include "animator/views/motion_path_pick.h"
#include "animator/views/shade_rec.h"
#include "animator/views/time_scrub.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_element.h"
#include "animator/views/view_preview.h"
#include "animator/views/view_redraw_job.h"
#include "animator/views/view_set.h"
#include "animator/views/window_commands.h"
#include "framework/application.h"
#include "framework/platform_utilities.h"
#include "framework/window_system.h"

namespace {

constexpr std::int32_t kCameraRecordKind = 7;

// Depth along a camera record's viewing axis (row vectors).
double CameraDepth(const ViewRecord& record, const double p[3]) {
  // The point is multiplied by the matrix's third column and the translation added: with no
  // rotation and m[3][2] = 5, a point at z = 2 has depth 7.
  const auto& m = record.cameraPlacement.m;
  return p[0] * m[0][2] + p[1] * m[1][2] + p[2] * m[2][2] + m[3][2];
}

class ViewWindowViewsImpl : public ViewsServices {
 public:
  Element* GetViewElement() override { return ::GetViewElement(); }
  double DisplayBrightness() override { return GetDisplaySettings().brightness; }
  std::int32_t View_ProjectionKind(TWWindowView* view) override { return view->GetCurrentViewKind(); }
  // The reference is copied into out first because ScreenPointToWorld works on that point in
  // place, which is how the coordinate along the viewing axis survives.
  void ScreenToWorld(TWWindowView* view, const FWPoint& point, const double reference[3], double out[3]) override {
    for (int axis = 0; axis < 3; ++axis) out[axis] = reference[axis];
    view->GetViewSet().ScreenPointToWorld(point, out);
  }
  bool View_ProjectToPlane(TWWindowView* view, const FWPoint& point, const double planePoint[3],
                           double out[3]) override {
    // Only the camera kind has an eye to be behind, so the orthographic kinds skip the depth test.
    // Written as !(depth > 0), it also rejects a depth of exactly 0 and a NaN.
    const ViewRecord& record = view->GetViewSet().Current();
    // Behind the eye the viewing ray never meets a plane facing the view.
    if (record.kind == kCameraRecordKind && !(CameraDepth(record, planePoint) > 0)) return false;
    // The result is built in a local point, so out keeps its old value when the answer is false.
    double p[3];
    ScreenToWorld(view, point, planePoint, p);
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) return false;
    for (int axis = 0; axis < 3; ++axis) out[axis] = p[axis];
    return true;
  }
  void SnapToGrid(TWWindowView* view, double point[3]) override { view->GetViewSet().SnapToGrid(point); }
  std::uint32_t PickKeysHeld() override {
    // The bits add up for keys held together: Alt with Shift gives 1 + 4 = 5.
    std::uint32_t keys = 0;
    if (FWIsKeyDown(FWKey::kAlt)) keys |= 1u;
    if (FWIsKeyDown(FWKey::kF1)) keys |= 2u;
    if (FWIsKeyDown(FWKey::kShift)) keys |= 4u;
    if (FWIsKeyDown('V')) keys |= 8u;
    return keys;
  }
  std::int16_t MotionPath_KeyPartCode(Element* element, std::int16_t code) override {
    MenuStateServices* menu = MenuState::Get();
    ModifierKeyServices* keys = ModifierKeys::Get();
    // An effector of subtype 4 is passed on as a bone; the part code depends on this as well as on
    // the node kind.
    const bool bone = Atlas::ObjectNodeKind(element) == kKindEffector && Element_GetSubtype(element) == 4;
    // While the menu or modifier key slot is empty, its value is passed as 0.
    return MotionPathPick_PartCode(Atlas::ObjectNodeKind(element), bone, code,
                                   menu ? menu->Manipulator_CurrentTool() : 0, keys ? keys->GetModifierKeyState() : 0);
  }
  bool Window_IsVisible(std::int32_t windowKind) override {
    const TWWindow* window = FindTWWindowByKind(windowKind);
    return window && window->IsShown();
  }
  void LightSetChanged() override { RaiseLightGeneration(); }
};

class ViewWindowChangesImpl : public ViewChangeServices {
 public:
  void Views_UpdateAll() override { UpdateRulersInAllViews(); }
  void Views_InvalidateAllFull() override { InvalidateAllViews(); }
  void Views_InvalidateAllOverlay() override { InvalidateAllViewsB(); }
  // The rulers are brought up to date for either kind of redraw; full only chooses which of the
  // two invalidations follows.
  void View_Redraw(std::int32_t windowKind, bool full) override {
    TWWindowView* view = FindTWWindowViewByKind(windowKind);
    if (!view) return;
    view->UpdateRulers();
    if (full)
      view->InvalidateView();
    else
      view->InvalidateViewB();
  }
  void Windows_UpdateTitles(std::int32_t windowKind) override {
    const FWDynamicString name = ViewWindowDocumentName();
    // Kind 0 stands for every program window; another kind renames just its own window, if there
    // is one.
    if (windowKind == 0) return TWWindows_SetDocumentTitle(name);
    if (TWWindow* window = FindTWWindowByKind(windowKind)) window->SetDocumentTitle(name);
  }
  std::int32_t Windows_FrontKind() override {
    // The cast fails for a front window that is not a program window, which then reports 0 just as
    // no window does.
    const auto* front = dynamic_cast<const TWWindow*>(FWFindWindowByLayer(0));
    return front ? front->GetKind() : 0;
  }
  // 0 when the window does not exist, 1 when it exists but is hidden, 2 when it is shown.
  std::int32_t Windows_State(std::int32_t windowKind) override {
    const TWWindow* window = FindTWWindowByKind(windowKind);
    return window ? (window->IsShown() ? 2 : 1) : 0;
  }
  void Windows_RunCommand(std::int32_t windowKind, bool alt, bool shift) override {
    TWWindow_RunWindowCommand(FindTWWindowByKind(windowKind), alt, shift);
  }
};

// The slots keep plain pointers to these two, so they must last as long as the slots are filled.
ViewWindowViewsImpl gViews;
ViewWindowChangesImpl gChanges;

}  // namespace

ViewsServices& ViewWindowViews() { return gViews; }
ViewChangeServices& ViewWindowChanges() { return gChanges; }

void ViewsSlots_Install(bool on) {
  Views::Install(on ? &gViews : nullptr);
  ViewChanges::Install(on ? &gChanges : nullptr);
  ViewRedrawJobs_Install(on);
  TimeScrub_Install(on);
  ViewPreview_Install(on);
  CameraViewSync_Install(on);
}
