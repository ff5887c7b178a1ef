#include "animator/program/display_window_menu.h"

#include "animator/palettes/display_cursor_services.h"
#include "animator/palettes/tw_display.h"
#include "animator/palettes/tw_display_analyze.h"
#include "animator/palettes/tw_display_tracker.h"
#include "animator/views/cursor_choice.h"
#include "animator/views/display_window_list_services.h"
#include "base/fw_string.h"

namespace {

class DisplayWindowMenu final : public DisplayWindowListServices {
 public:
  std::int32_t DisplayWindowCount() override { return ::DisplayWindowCount(); }
  bool DisplayWindowTitle(std::int32_t i, FWString& title) override {
    TWDisplay* display = FindDisplayWindow(DisplayWindowIdAt(std::int16_t(i)));
    if (!display) return false;
    display->GetFileName(title);
    return true;
  }
  void DisplayWindowSelect(std::int32_t i) override { DisplayWindowSelectAt(i); }
};

class DisplayCursorChoice final : public DisplayCursorServices {
 public:
  void UpdateCursorUnderMouse() override { ::UpdateCursorUnderMouse(); }
};

}  // namespace

void DisplayWindowMenu_Install() {
  static DisplayWindowMenu menu;
  static DisplayCursorChoice cursor;
  DisplayWindowList::Install(&menu);
  DisplayCursor::Install(&cursor);
  DisplayWindows_Install();
  AnalysisDisplay_Install();
  TrackerDisplay_Install();
}
