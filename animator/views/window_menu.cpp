#include "animator/views/window_menu.h"

#include "animator/files/project_state.h"
#include "animator/palettes/palette_menu.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/views/tw_window.h"
#include "animator/views/window_commands.h"
#include "framework/application.h"
#include "framework/event.h"
#include "framework/event_dispatcher.h"
#include "framework/op_menu.h"
#include "framework/platform_utilities.h"

namespace {

constexpr std::int16_t kCloseWindowItem = 12;
constexpr std::int16_t kStandardLayoutItem = 13;
constexpr std::int32_t kLayoutWindowKind = 101;

std::int16_t ItemOf(const FWUserOp* item) { return std::int16_t(item->command & 0xFFFF); }

FWWindow* FrontWindow() {
  FWWindow* window = FWFindWindowByLayer(0);
  return window ? window : FWGetFrontWindow();
}

// As the window's close box: the window decides whether it closes or hides.
void CloseFrontWindow() {
  FWWindow* window = FrontWindow();
  if (!window) return;
  FWEvent close(kCloseEvent, window, 0);
  FWGetEventDispatcher()->DoClose(&close);
}

}  // namespace

std::int32_t WindowMenu_KindOfItem(std::int16_t item) {
  if (item >= 5 && item <= 8) return item - 4;
  return item == 10 ? kLayoutWindowKind : 0;
}

void WindowMenu_UpdateWindowItem(FWUserOp* item) {
  if (!item) return;
  const bool open = Project_State().open;
  const std::int16_t n = ItemOf(item);
  if (const std::int32_t palette = PaletteMenu_KindOfItem(n)) {
    PaletteMenu_UpdateItem(item, palette);
    return;
  }
  if (n == kStandardLayoutItem) {
    App_EnableMenuItem(item, open);
    return;
  }
  if (n == kCloseWindowItem) {
    App_EnableMenuItem(item, FrontWindow() != nullptr);
    return;
  }
  const std::int32_t kind = WindowMenu_KindOfItem(n);
  if (!kind) return;
  item->flags |= kOpToggle;
  // Without a project the items keep the check mark they had.
  if (!open) {
    App_EnableMenuItem(item, false);
    return;
  }
  TWWindow* window = FindTWWindowByKind(kind);
  App_EnableMenuItem(item, window != nullptr);
  if (!window) return;
  const bool shown = kind == kLayoutWindowKind ? window->IsVisible() : window->IsShown();
  item->flags = shown ? item->flags | kOpChecked : item->flags & ~kOpChecked;
}

void WindowMenu_RunWindowItem(std::int16_t, std::int16_t item) {
  if (item == kCloseWindowItem) {
    CloseFrontWindow();
    return;
  }
  if (const std::int32_t palette = PaletteMenu_KindOfItem(item)) {
    PaletteMenu_Run(palette, FWIsKeyDown(FWKey::kAlt) != 0);
    return;
  }
  const std::int32_t kind = WindowMenu_KindOfItem(item);
  if (!kind) return;
  TWWindow_RunWindowCommand(FindTWWindowByKind(kind), FWIsKeyDown(FWKey::kAlt) != 0,
                            FWIsKeyDown(FWKey::kShift) != 0);
}
