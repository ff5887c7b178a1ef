#pragma once
// A map of the screens scaled into the view, on which the user clicks one
// screen.  The value is the chosen screen's 1-based number, 0 for the main
// screen.
#include <cstdint>
#include <vector>

#include "base/fw_rect.h"
#include "framework/view.h"

class FWDrawContext;
class FWWindow;

// Where the screens go inside a picker's frame.
struct MonitorPickerLayout {
  FWRect area;                  // the union of the screens, centred on the frame
  std::vector<FWRect> screens;  // each screen's rectangle, in list order
  std::int32_t mainScreen = 1;  // the number of the screen with the menu bar
};

// False (nothing to draw or hit) without screens, or when the frame leaves
// no room inside its 5-unit margin or the screens have no extent.
bool LayoutMonitorPicker(const FWRect& frame, const FWScreen* screens, MonitorPickerLayout* out);
// The number of the first screen whose rectangle strictly holds the point,
// 0 for none.
std::int32_t MonitorPickerScreenAt(const MonitorPickerLayout& layout, FWPoint point);

class FWMonitorPicker : public FWView {
 public:
  FWMonitorPicker(FWWindow* window, const FWRect& frame);
  ~FWMonitorPicker() override;
  bool DoMouseDown(FWEvent* event) override;
  void Draw(FWDrawContext* context) override;

  std::int32_t GetSelected() const { return selected_; }
  void SetSelected(std::int32_t value) { selected_ = value; }

 private:
  std::int32_t selected_ = 0;
};

// The value of the picker with the item id, 0 when there is none; the set
// stores it without drawing and does nothing without one.
std::int32_t FWGetMonitorPickerValue(FWWindow* window, std::int32_t itemId);
void FWSetMonitorPickerValue(FWWindow* window, std::int32_t itemId, std::int32_t value);
// Built on the placeholder's frame as its last sub-view; null without it.
FWMonitorPicker* MakeMonitorPicker(FWWindow* window, std::int32_t placeholderId, std::int32_t itemId);
