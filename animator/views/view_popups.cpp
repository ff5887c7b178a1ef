#include "animator/views/view_popups.h"

#include "animator/palettes/camera_control_popup.h"
#include "animator/palettes/field_chart_popup.h"
#include "animator/palettes/view_popup_services.h"
#include "animator/views/view_set.h"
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
  void ShadeModePopup(TWWindowView*, FWPoint, std::int32_t, bool) override {}
  void TakeSnapshotPopup(std::int32_t, FWPoint) override {}
  bool RotoscopePopup(FWPoint) override { return false; }
  bool RotoscopePopupB(FWPoint) override { return false; }
  std::int32_t CameraViewPopup(FWPoint at) override { return CameraControlPopup(&at); }
  void CameraViewEffectorPopup(FWPoint) override {}
  bool FieldChartPopup(FWPoint at) override { return ::FieldChartPopup(&at); }
  void CameraViewEffectorPopupAtMouse(std::int32_t) override {}
  std::int32_t ViewIndexPopup(const ViewSet& viewSet, FWPoint at) override { return DirectionMenu(viewSet, &at); }
  std::int32_t ViewIndexPopupAtMouse(const ViewSet& viewSet) override { return DirectionMenu(viewSet, nullptr); }
};

}  // namespace

void ViewPopups_Install(bool install) {
  static ViewPopupMenus menus;
  ViewPopups::Install(install ? &menus : nullptr);
}
