/*
 * Runs the Window menu: it updates the items' text, check marks and enabling, carries out the
 * chosen item and rebuilds the list of display windows at the menu's end. Update and command both
 * sort an item by its number, trying palettes, switches and program windows through lookups that
 * answer 0 or null for a number not theirs. The items' state is read from the windows, settings
 * and project at each update, so nothing is stored here.
 */
#include "animator/views/window_menu.h"

#include "animator/files/project_state.h"
#include "animator/palettes/palette_menu.h"
#include "animator/palettes/timing_palette.h"
#include "animator/palettes/tools_palette_commands.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/tw_dialog.h"
#include "animator/views/display_settings.h"
#include "animator/views/display_window_list_services.h"
#include "animator/views/tw_window.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_element.h"
#include "animator/views/window_commands.h"
#include "base/fw_string.h"
#include "framework/application.h"
#include "framework/event.h"
#include "framework/event_dispatcher.h"
#include "framework/menu_manager.h"
#include "framework/op_menu.h"
#include "framework/platform_utilities.h"

namespace {

constexpr std::int16_t kCloseWindowItem = 12;
constexpr std::int16_t kStandardLayoutItem = 13;
// The three switch items must stay consecutive from here, because UpdateSwitch works out their
// text numbers from the distance to this one.
constexpr std::int16_t kDisplayBoxesItem = 15;
constexpr std::int16_t kGridItem = 16;
constexpr std::int16_t kBackFacesItem = 17;
constexpr std::int16_t kLastFixedItem = 17;
constexpr std::int16_t kDisplaySeparator = 18;
constexpr std::int16_t kFirstDisplayItem = 20;
constexpr std::int16_t kWindowMenuEntry = 13;
constexpr std::int32_t kViewNames = 25104;
constexpr std::int32_t kCameraViewName = 7, kViewThroughName = 8;
constexpr std::uint32_t kRedrawViewsMask = 0x7fffff00;

// The item number is the low 16 bits of the command number.
std::int16_t ItemOf(const FWUserOp* item) { return std::int16_t(item->command & 0xFFFF); }
bool ProjectOpen() { return Project_State().open; }
bool AltDown() { return FWIsKeyDown(FWKey::kAlt) != 0; }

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

void SetText(FWUserOp* item, const FWString& text) {
  item->SetText(text);
  // The flag goes with each new text, so change item texts through here.
  item->flags |= kOpTextChanged;
}

// A view item's plain text: the view's own name; the camera window's the
// element it looks through unless that is the first camera.
FWDynamicString ViewText(const TWWindowView* view, std::int32_t kind) {
  FWDynamicString text;
  if (kind != kCameraView) {
    text.SetFromStringList(kViewNames, view->GetCurrentViewIndex());
    return text;
  }
  Element* through = GetViewElement();
  // Looking through nothing counts the same as looking through the first camera: both show the
  // plain camera name.
  if (!through || through == Element_FirstOfKind(kKindCamera)) {
    text.SetFromStringList(kViewNames, kCameraViewName);
    return text;
  }
  FWDynamicString name;
  Element_GetName(through, name);
  text.SetFromStringList(kViewNames, kViewThroughName);
  text.SubstituteParam(name, 0);
  return text;
}

// The switches: the text tells what choosing the item does.
struct Switch {
  std::int16_t item;
  bool (*on)();
  void (*flip)();
};

void FlipDisplayBoxes() {
  DisplaySettings& s = GetDisplaySettings();
  s.displayFlagBit0 = !s.displayFlagBit0;
  // The views draw the boxes: without a redraw the switch would show nothing.
  Element_PostChange(kChangeRedrawViews, nullptr, kRedrawViewsMask);
  Element_PostChange(kChangeModified, nullptr, kChangeModifiedMask);
}

void FlipBackFaces() {
  DisplaySettings& s = GetDisplaySettings();
  s.displayFlagBit1 = !s.displayFlagBit1;
  Element_PostChange(kChangeRedrawViews, nullptr, kRedrawViewsMask);
}

// The lambdas capture nothing, which lets them convert to the plain function pointers of Switch.
constexpr Switch kSwitches[] = {
    {kDisplayBoxesItem, [] { return GetDisplaySettings().displayFlagBit0; }, FlipDisplayBoxes},
    {kGridItem, ToolsPaletteGridVisible, ToolsPaletteToggleGrid},
    {kBackFacesItem, [] { return GetDisplaySettings().displayFlagBit1; }, FlipBackFaces},
};

const Switch* SwitchOf(std::int16_t item) {
  for (const Switch& s : kSwitches)
    if (s.item == item) return &s;
  return nullptr;
}

void UpdateSwitch(FWUserOp* item, const Switch& s) {
  App_EnableMenuItem(item, ProjectOpen());
  if (!ProjectOpen()) return;
  // Texts 1/2, 3/4, 5/6 of the Window menu's list: the first while on.
  FWDynamicString text;
  // With the grid on, item 16 takes text 2 * 1 + 1 = 3; with it off, text 4.
  text.SetFromStringList(kWindowMenuTexts, 2 * (s.item - kDisplayBoxesItem) + (s.on() ? 1 : 2));
  if (text.Length()) SetText(item, text);
}

// Item 13: every dialog, view and program window back in its standard
// place and state.
void RestoreStandardLayout() {
  TWDialog_RestoreAllBounds();
  for (std::int32_t kind : {kTopView, kFrontView, kSideView, kCameraView})
    if (auto* view = dynamic_cast<TWWindowView*>(FindTWWindowByKind(kind)); view && view->IsShown()) {
      // Only shown views have their content reset, while the placement reset after the loop is not
      // limited to them.
      view->ResetContent();
      view->InvalidateView();
    }
  TWWindows_ResetPlacement(0);
  if (TWWindow* camera = FindTWWindowByKind(kCameraView)) camera->NotifyViewChanged();
  Element_PostChange(kChangeRedrawViews, ChangeNumber(kCameraView), kRedrawViewsMask);
  Element_PostChange(kChangeModified, nullptr, kChangeModifiedMask);
}

// The timing palette's reset puts the shown views back with it.
void ToggleTimingPalette(bool resetKey) {
  PaletteMenu_Run(kTimingPaletteKind, resetKey);
  // Without the reset key only the palette command runs and the views stay where they are.
  if (!resetKey) return;
  for (std::int32_t kind : {kTopView, kFrontView, kSideView, kCameraView})
    if (TWWindow* view = FindTWWindowByKind(kind); view && view->IsShown()) view->ResetPlacement(1);
}

void RebuildWindowMenu() { WindowMenu_RegisterList(App_MenuUpdate, App_MenuCommand); }

}  // namespace

// Items 5 to 8 give the view kinds 1 to 4 and item 10 the layout window; 0 means the item belongs
// to no program window.
std::int32_t WindowMenu_KindOfItem(std::int16_t item) {
  if (item >= 5 && item <= 8) return item - 4;
  return item == 10 ? kLayoutWindow : 0;
}

void ViewMenu_Update(FWUserOp* item, std::int32_t kind) {
  item->flags |= kOpToggle;
  // Without a project the items keep the check mark they had.
  if (!ProjectOpen()) {
    App_EnableMenuItem(item, false);
    return;
  }
  TWWindow* window = FindTWWindowByKind(kind);
  App_EnableMenuItem(item, window != nullptr);
  if (!window) return;
  // The layout window is judged by IsVisible, the others by IsShown, so the check mark can follow
  // a different test from the one the toggle command uses.
  const bool shown = kind == kLayoutWindow ? window->IsVisible() : window->IsShown();
  item->flags = shown ? item->flags | kOpChecked : item->flags & ~kOpChecked;
  auto* view = dynamic_cast<TWWindowView*>(window);
  // A window that is not a 3-D view has no view name, so its text is set elsewhere and the view
  // texts below are skipped.
  if (!view) {
    WindowMenu_ShowItemText(item, AltDown());
    return;
  }
  FWDynamicString text = ViewText(view, kind);
  // With Alt held the text becomes list text 7 around the view's name. The camera window then goes
  // by its plain camera name, even while it looks through another element.
  if (AltDown()) {
    FWDynamicString name;
    if (kind == kCameraView)
      name.SetFromStringList(kViewNames, kCameraViewName);
    else
      name = text;
    text.SetFromStringList(kWindowMenuTexts, 7);
    text.SubstituteParam(name, 0);
  }
  if (text.Length()) SetText(item, text);
}

void ViewMenu_Toggle(std::int32_t kind) {
  // The window may be null here, since the command returns at once for one.
  TWWindow_RunWindowCommand(FindTWWindowByKind(kind), AltDown(), FWIsKeyDown(FWKey::kShift) != 0);
}

void WindowMenu_UpdateWindowItem(FWUserOp* item) {
  if (!item) return;
  const std::int16_t n = ItemOf(item);
  if (const std::int32_t palette = PaletteMenu_KindOfItem(n)) {
    PaletteMenu_UpdateItem(item, palette);
  } else if (n == kStandardLayoutItem) {
    App_EnableMenuItem(item, ProjectOpen());
  } else if (n == kCloseWindowItem) {
    App_EnableMenuItem(item, FrontWindow() != nullptr);
  } else if (const Switch* s = SwitchOf(n)) {
    UpdateSwitch(item, *s);
  } else if (const std::int32_t kind = WindowMenu_KindOfItem(n)) {
    ViewMenu_Update(item, kind);
  }
}

void WindowMenu_Command(std::int16_t, std::int16_t item) {
  if (item == kCloseWindowItem) {
    CloseFrontWindow();
  } else if (item == kStandardLayoutItem) {
    if (ProjectOpen()) RestoreStandardLayout();
  } else if (item == 3) {
    ToggleTimingPalette(AltDown());
  } else if (const std::int32_t palette = PaletteMenu_KindOfItem(item)) {
    PaletteMenu_Run(palette, AltDown());
  } else if (const Switch* s = SwitchOf(item)) {
    // The project is checked again here and not left to the item's enabling alone.
    if (ProjectOpen()) s->flip();
  } else if (const std::int32_t kind = WindowMenu_KindOfItem(item)) {
    ViewMenu_Toggle(kind);
  } else {
    // Whatever is left may be a display window; numbers below 20, such as the separator's 18, are
    // ignored there.
    WindowMenu_SelectDisplayWindow(item);
  }
}

// Cuts the menu back to its fixed items and appends a separator and one item per display window.
// It can be run repeatedly without entries piling up, and does nothing if the Window menu cannot
// be found.
void WindowMenu_BuildDisplayList(WindowMenuCallback update, WindowMenuCallback command) {
  FWOpMenu* root = FWGetMenuRoot();
  FWUserOp* entry = root ? root->FindByCommand(MenuCommandNumber(kMenuBar, kWindowMenuEntry), nullptr) : nullptr;
  auto* menu = dynamic_cast<FWOpMenu*>(entry);
  if (!menu) return;
  while (menu->CountItems() > kLastFixedItem) menu->DeleteItem(kLastFixedItem);
  DisplayWindowListServices* list = DisplayWindowList::Get();
  // An empty service slot counts as no windows, so the old entries still go and no separator is
  // added.
  const std::int32_t count = list ? list->DisplayWindowCount() : 0;
  if (count > 0) {
    menu->AppendItem(
        new FWOpItem("-", MenuCommandNumber(kMenuWindow, kDisplaySeparator), kOpSeparator, 0, 0, update, command));
    for (std::int32_t i = 1; i <= count; ++i) {
      FWDynamicString title, text;
      // A window without a title is skipped but keeps its number: if the second of three is left
      // out, the items are 20 and 22, and 22 still selects window 3.
      if (!list->DisplayWindowTitle(i, title)) continue;
      text.SetFromStringList(kWindowMenuTexts, 8);
      text.SubstituteParam(title, 0);
      // The number must stay in step with WindowMenu_SelectDisplayWindow, which turns it back into
      // the 1-based position.
      menu->AppendItem(
          new FWOpItem(text, MenuCommandNumber(kMenuWindow, i + kFirstDisplayItem - 1), 0, 0, 0, update, command));
    }
  }
  // Done for an empty list too, since entries may have been removed.
  FWGetMenuMgr()->BuildMenuBar();
}

bool WindowMenu_RegisterList(WindowMenuCallback update, WindowMenuCallback command) {
  WindowMenu_BuildDisplayList(update, command);
  return true;
}

void WindowMenu_SelectDisplayWindow(std::int16_t item) {
  if (item < kFirstDisplayItem) return;
  DisplayWindowListServices* list = DisplayWindowList::Get();
  // The count is asked again because the list may have shrunk since the menu was built. With two
  // windows, item 21 selects the second and item 22 does nothing.
  if (list && item - kFirstDisplayItem + 1 <= list->DisplayWindowCount())
    list->DisplayWindowSelect(item - kFirstDisplayItem + 1);
}

void WindowMenu_Install() {
  // The rules cover updating and choosing items; the builder registered next renews the display
  // window list.
  App_SetMenuRules(kMenuWindow, WindowMenu_UpdateWindowItem, WindowMenu_Command);
  App_SetDynamicMenuBuilder(kMenuWindow, RebuildWindowMenu);
}
