/*
 * Builds a menu from the global set list and hands it to the popup, then selects the chosen set's
 * entry.
 */
#include "animator/scene/selection_set_popup.h"

#include <memory>
#include <new>

#include "animator/scene/selection_set.h"
#include "base/object_list.h"
#include "base/string_lists.h"
#include "framework/controls/popup.h"
#include "framework/op_menu.h"

namespace {

constexpr int kNoneTexts = 25206;
constexpr int kNoneItem = 3;  // "No objects"

}  // namespace

void SelectionSetPopup_AppendSets(FWOpMenu* menu, std::int32_t firstCommand) {
  // Numbers follow list order: from 2, three sets get 2, 3 and 4.
  std::int32_t command = firstCommand;
  for (SelectionSet* s = SelectionSet_ListHead(); s; s = static_cast<SelectionSet*>(Atlas::ObjectNodeNext(s))) {
    FWDynamicString name;
    NamedEntry_GetName(s, name);
    menu->AppendItem(new FWOpItem(name, command++, 0));
  }
}

void SelectionSetPopupFill(Popup* popup, const SelectionSet* chosen) {
  if (!popup) return;
  try {
    // The menu is finished before the popup receives it, so a failed allocation frees the partial
    // menu and leaves the popup's own alone.
    auto menu = std::make_unique<FWOpMenu>("", 0, kOpSubMenu);
    FWDynamicString none;
    GetIndStringToFWString(none, kNoneTexts, kNoneItem);
    menu->AppendItem(new FWOpItem(none, 1, 0));
    SelectionSetPopup_AppendSets(menu.get(), 2);
    popup->SetMenu(menu.release(), true);
  } catch (const std::bad_alloc&) {
  }
  popup->SelectItem(Atlas::ObjectNodeIndexOf(SelectionSet_ListHead(), chosen));
}
