/*
 * Builds a fresh menu for the pop-up, hands it over and reads back the resulting value; a missing
 * control or an exception on the way gives 0.
 */
#include "animator/shell/selection_set_popup.h"

#include <memory>

#include "animator/scene/selection_set.h"
#include "base/string_lists.h"
#include "framework/controls/control_access.h"
#include "framework/controls/popup.h"
#include "framework/op_menu.h"
#include "framework/window.h"

namespace {
constexpr std::int16_t kTexts = 25206;
}

std::int32_t SelectionSetPopupFill(FWWindow* window, std::int32_t item, const SelectionSet* current) {
  auto* popup = window ? FWFindControl<Popup>(window, item) : nullptr;
  if (!popup) return 0;
  try {
    auto menu = std::make_unique<FWOpMenu>("", 0, kOpSubMenu);
    FWDynamicString none;
    GetIndStringToFWString(none, kTexts, 3);
    menu->AppendItem(new FWOpItem(none, 1, 0));
    // Counted from 0 with "none" at 0, while item numbers start at 1: the third set is item 4 but
    // selected becomes 3.
    std::int32_t selected = 0;
    const std::int32_t count = SelectionSet_ListCount();
    for (std::int32_t n = 1; n <= count; ++n) {
      SelectionSet* set = SelectionSet_AtIndex(n);
      FWDynamicString name;
      if (set) NamedEntry_GetName(set, name);
      // A null set still gets an item, with an empty name, so later positions keep matching the
      // list.
      menu->AppendItem(new FWOpItem(name, n + 1, 0));
      if (set && set == current) selected = n;
    }
    popup->SetMenu(menu.release(), true);
    FWSetPopupValue(window, item, selected, nullptr);
    popup->Invalidate();
    return FWGetPopupValue(window, item);
  } catch (...) {
    return 0;
  }
}
