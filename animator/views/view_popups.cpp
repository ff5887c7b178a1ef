#include "animator/views/view_popups.h"

#include "animator/palettes/camera_control_popup.h"
#include "animator/palettes/field_chart_popup.h"
#include "animator/palettes/snapshot_indicator_services.h"
#include "animator/palettes/view_popup_services.h"
#include "animator/views/tw_window.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/rotoscope_popups.h"
#include "animator/views/shade_mode_popup.h"
#include "animator/views/snapshot_popup.h"
#include "animator/views/view_element_popup.h"
#include "animator/views/view_set.h"
#include "animator/views/view_strip_layout.h"
#include "framework/controls/icon_buttons.h"
#include "framework/draw_context.h"
#include "framework/resource_popup_menus.h"

namespace {

constexpr std::int32_t kDirectionMenu = 240;

// The current direction is placed at the point and checked; the answer is
// the chosen one (0 for none, or a record past the menu's six).
std::int32_t DirectionMenu(const ViewSet& viewSet, const FWPoint* at) {
  const std::int32_t current = viewSet.GetCurrentIndex();
  const std::int32_t shown = current >= 1 && current <= 6 ? current : 1;
  const std::int32_t answer = FWPopUpMenuResource(kDirectionMenu, shown, current == shown ? shown : 0, at, nullptr);
  return (answer >> 16) == kDirectionMenu ? (answer & 0xffff) : 0;
}

// The menus not made yet answer that nothing was chosen, as without the slot.
class ViewPopupMenus final : public ViewPopupServices {
 public:
  void ShadeModePopup(TWWindowView* view, FWPoint at, std::int32_t, bool shift) override {
    ::ShadeModePopup(view, &at, shift);
  }
  void TakeSnapshotPopup(std::int32_t windowKind, FWPoint at) override { ::TakeSnapshotPopup(windowKind, &at); }
  bool RotoscopePopup(FWPoint at) override { return ::RotoscopePopup(&at); }
  bool RotoscopePopupB(FWPoint at) override { return ::RotoscopePopupB(&at); }
  std::int32_t CameraViewPopup(FWPoint at) override { return CameraControlPopup(&at); }
  void CameraViewEffectorPopup(FWPoint at) override { ViewElementPopup(&at); }
  bool FieldChartPopup(FWPoint at) override { return ::FieldChartPopup(&at); }
  // Only the camera window looks through a view element.
  void CameraViewEffectorPopupAtMouse(std::int32_t windowKind) override {
    if (windowKind == kCameraView) ViewElementPopup(nullptr);
  }
  std::int32_t ViewIndexPopup(const ViewSet& viewSet, FWPoint at) override { return DirectionMenu(viewSet, &at); }
  std::int32_t ViewIndexPopupAtMouse(const ViewSet& viewSet) override { return DirectionMenu(viewSet, nullptr); }
};

// The strip's snapshot control is the indicator: on while it blinks.
class SnapshotControlIndicators final : public SnapshotIndicatorServices {
 public:
  void SnapshotViewIndicator(std::int32_t windowKind, std::int32_t state) override {
    TWWindowView* view = FindTWWindowViewByKind(windowKind);
    auto* button = view ? dynamic_cast<FWIconPushButton*>(view->FindControl(kSnapshotControl)) : nullptr;
    if (!button || (state != 1 && state != 2)) return;
    FWDrawContext pen(button);
    button->SetOnAndDraw(state == 1 && !button->IsOn(), &pen);
  }
};

}  // namespace

void ViewPopups_Install(bool install) {
  static ViewPopupMenus menus;
  static SnapshotControlIndicators indicators;
  ViewPopups::Install(install ? &menus : nullptr);
  SnapshotIndicators::Install(install ? &indicators : nullptr);
}
