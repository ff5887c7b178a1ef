/*
 * Builds list boxes in code over a layout's placeholder view, adds rows to them and reads back
 * which are selected. A dialog calls MakeDialogList once its window exists, gives each row an id
 * of its own choosing, and gets those ids back from SelectedRowIds.
 */
#include "animator/translators/dialogs/dialog_lists.h"

#include "animator/translators/model_road.h"
#include "framework/controls/list_box.h"
#include "framework/controls/list_box_item.h"
#include "framework/view_manager.h"
#include "framework/window.h"

namespace {

constexpr std::uint32_t kCommonFlags =
    FWOutlineView::kCompact | FWOutlineView::kNoTreeLines | FWOutlineView::kNoExpanders |
    FWOutlineView::kNoRadioColumn | FWOutlineView::kNoMarkColumn | FWOutlineView::kNoRowNumbers |
    FWOutlineView::kNoRowDrag | FWOutlineView::kNoEditing | FWOutlineView::kNoHScroller | FWOutlineView::kNoHelpKey;

}  // namespace

ListBox* MakeDialogList(FWWindow* window, std::int32_t placeholderId, std::int32_t listId, DialogListKind kind) {
  // The placeholder lends the list its frame and its parent; if either view is missing, nothing is
  // allocated.
  FWView* placeholder = window->ViewMngr().FindViewById(placeholderId);
  if (!placeholder || !placeholder->GetParent()) return nullptr;
  auto* list = new ListBox;
  list->Init(window, placeholder->GetFrame());
  list->SetFlags(kCommonFlags | (kind == DialogListKind::kPlain ? FWOutlineView::kNoCheckColumn : 0));
  list->SetItemId(listId);
  // The window gets the list's commands, so a dialog's DoControl can recognise the list by listId.
  list->SetCommandTarget(window);
  placeholder->GetParent()->AddLastChild(list);
  return list;
}

std::vector<std::int32_t> SelectedRowIds(ListBox& list) {
  std::vector<std::int32_t> ids;
  for (ListNode<ListBoxItem>* n = list.Items().Head(); n; n = n->next)
    if (n->item->IsSelected()) ids.push_back(n->item->GetId());
  return ids;
}

void AddRow(ListBox& list, const std::string& text, std::int32_t id, bool checked) {
  ListBoxItem* item = list.AddItem(FWDynamicString(text.c_str()), id, nullptr);
  item->SetChecked(checked);
}

FWDynamicString DialogTitleFor(const char* title, int fileCount) {
  // The name comes from the shared import settings, which must be filled before a dialog for one
  // file is built.
  const std::string what =
      fileCount == 1 ? BabelLib::ImportSettingsGet().importSourceName : std::to_string(fileCount) + " files";
  return FWDynamicString((std::string(title) + " (" + what + ")").c_str());
}
