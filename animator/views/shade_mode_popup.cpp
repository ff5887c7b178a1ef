/*
 * Fills, shows and carries out the shading menu of a 3-D window. ShadeModePopup opens the menu
 * resource with a preparer that lets ShadeModePopupPrepare mark the current settings, then hands
 * the answer to ShadeModePopupChoose. An answer carries the menu's id in its upper 16 bits and a
 * command counted from 1 in the lower 16, while menu entries are indexed from 0. Lighting sets are
 * numbered in list order when the menu is filled and found again by the same numbers when one is
 * chosen.
 */
#include "animator/views/shade_mode_popup.h"

#include "animator/scene/change_queue.h"
#include "animator/scene/selection_set.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_set.h"
#include "base/fw_string.h"
#include "framework/op_menu.h"
#include "framework/popup_menu.h"
#include "framework/resource_popup_menus.h"

namespace {

constexpr std::int32_t kOrthographicMenu = 242, kCameraMenu = 243, kEngineMenu = 245, kLightingMenu = 249;
constexpr std::int32_t kShadeModes = 10;
// 0-based entries of the main menus.
constexpr std::int32_t kEngineEntry = 11, kLightingEntry = 12, kFirstSwitchEntry = 14;
// Commands of the main menus and of the lighting menu.
constexpr std::int32_t kFirstSwitch = 15, kApplyToAll = 17, kFirstSet = 4;
constexpr std::int32_t kEngineOpenGL = 2;

FWOpMenu* SubMenu(FWOpMenu* menu, std::int32_t index) {
  return index < menu->CountItems() ? dynamic_cast<FWOpMenu*>(menu->GetItem(index)) : nullptr;
}

void PostRedrawOf(const TWWindowView& view) {
  Element_PostChange(kChangeRedrawView, ChangeNumber(view.GetKind()), kChangeRedrawMask);
}

// The window's shading, engine, switches and lighting on another window.
void CopySettings(const TWWindowView& from, TWWindowView* to) {
  // Mode, engine and switches go through the window's setters, but the lighting is written
  // straight into its view set, so the caller posts a redraw afterwards.
  const ViewSet& set = from.GetViewSet();
  to->SetShadingMode(set.GetShadeMode());
  to->SetEngineKind(set.GetEngineKind());
  for (int bit = 0; bit < 2; ++bit) to->SetViewOption(bit, set.TestDisplayFlag(bit));
  to->GetViewSet().SetMode(set.GetMode());
  to->GetViewSet().SetLightSet(set.GetLightSet());
}

// Command 1 gives light mode 0 and command 2 gives mode 1. From 4 on the commands are sets, so 5
// picks the second set of the list. Command 3, or a number with no set behind it, changes nothing.
bool ChooseLighting(TWWindowView* view, std::int32_t n) {
  ViewSet& set = view->GetViewSet();
  if (n == 1 || n == 2) {
    set.SetMode(n - 1);
  } else if (SelectionSet* lights = n >= kFirstSet ? SelectionSet_AtIndex(n - kFirstSet + 1) : nullptr) {
    set.SetMode(2);
    set.SetLightSet(lights);
  } else {
    return false;
  }
  PostRedrawOf(*view);
  return true;
}

class ShadeModePopupModify final : public FWMenuPopupPrep {
 public:
  explicit ShadeModePopupModify(const TWWindowView& view) : view_(view) {}
  void Prepare(FWPopupMenu* popup) override { ShadeModePopupPrepare(popup, view_); }

 private:
  // Held by reference, so the view must outlive the pop-up call.
  const TWWindowView& view_;
};

}  // namespace

void ShadeModePopupPrepare(FWPopupMenu* popup, const TWWindowView& view) {
  FWOpMenu* menu = popup ? popup->GetMenu() : nullptr;
  if (!menu) return;
  const ViewSet& set = view.GetViewSet();
  for (std::int32_t i = 0; i < kShadeModes && i < menu->CountItems(); ++i)
    menu->SetItemChecked(i, set.GetShadeMode() == i);
  if (FWOpMenu* engine = SubMenu(menu, kEngineEntry); engine && engine->CountItems() >= 2) {
    // Every engine kind other than 2 is shown as the first entry.
    engine->SetItemChecked(0, set.GetEngineKind() != kEngineOpenGL);
    engine->SetItemChecked(1, set.GetEngineKind() == kEngineOpenGL);
  }
  if (FWOpMenu* lighting = SubMenu(menu, kLightingEntry); lighting && lighting->CountItems() >= 2) {
    lighting->SetItemChecked(0, set.GetMode() == 0);
    lighting->SetItemChecked(1, set.GetMode() == 1);
    // Numbers follow the list: the third set gets command 6, which ChooseLighting turns back into
    // position 3. Entries are appended without clearing, so preparing one menu twice would list
    // the sets twice.
    std::int32_t command = kFirstSet;
    for (SelectionSet* s = SelectionSet_ListHead(); s; s = static_cast<SelectionSet*>(s->next), ++command) {
      FWDynamicString name;
      NamedEntry_GetName(s, name);
      auto* entry = new FWOpItem(name, (kLightingMenu << 16) | command, 0);
      if (set.GetMode() == 2 && set.GetLightSet() == s) entry->flags |= kOpChecked;
      lighting->AppendItem(entry);
    }
  }
  for (std::int32_t bit = 0; bit < 2 && kFirstSwitchEntry + bit < menu->CountItems(); ++bit)
    menu->SetItemChecked(kFirstSwitchEntry + bit, set.TestDisplayFlag(bit));
}

bool ShadeModePopupChoose(TWWindowView* view, std::int32_t answer, bool allWindows) {
  if (!view) return false;
  const std::int32_t menu = answer >> 16, n = answer & 0xffff;
  if (menu == kEngineMenu) {
    if (n != 1 && n != 2) return false;
    view->SetEngineKind(n);
    return true;
  }
  if (menu == kLightingMenu) return ChooseLighting(view, n);
  if (menu != kOrthographicMenu && menu != kCameraMenu) return false;
  if (n >= 1 && n <= kShadeModes) {
    if (!allWindows) {
      view->SetShadingMode(n - 1);
      return true;
    }
    for (std::int32_t kind = 1; kind <= 4; ++kind)
      if (TWWindowView* other = FindTWWindowViewByKind(kind)) other->SetShadingMode(n - 1);
    return true;
  }
  if (n == kFirstSwitch || n == kFirstSwitch + 1) {
    const int bit = n - kFirstSwitch;
    // Flips the switch of this window alone; allWindows matters only for the shading modes.
    view->SetViewOption(bit, !view->GetViewSet().TestDisplayFlag(bit));
    return true;
  }
  if (n != kApplyToAll) return false;
  for (std::int32_t kind = 1; kind <= 4; ++kind) {
    TWWindowView* other = FindTWWindowViewByKind(kind);
    if (!other || other == view) continue;
    CopySettings(*view, other);
    PostRedrawOf(*other);
  }
  return true;
}

void ShadeModePopup(TWWindowView* view, const FWPoint* at, bool allWindows) {
  if (!view) return;
  ShadeModePopupModify prep(*view);
  const std::int32_t menu = view->GetKind() == kCameraView ? kCameraMenu : kOrthographicMenu;
  // The item passed counts from 1, the shading mode from 0. An answer of 0 means that nothing was
  // chosen.
  const std::int32_t answer = FWPopUpMenuResource(menu, view->GetViewSet().GetShadeMode() + 1, 0, at, &prep);
  // The windows' settings are the project's: a change is one to save.
  if (answer && ShadeModePopupChoose(view, answer, allWindows))
    Element_PostChange(kChangeModified, nullptr, kChangeModifiedMask);
}
