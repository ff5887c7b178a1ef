/*
 * Steps through a list box's rows with a traversal the cursor owns, keeping the row it stands on
 * beside it; the text search goes over the item list itself.
 */
#include "animator/groups/list_box_cursor.h"

#include "framework/window.h"

ListBoxItem* ListBoxFirstItem(ListBox* list, ListTraversal<ListBoxItem>* walk) {
  if (!list || !walk) return nullptr;
  *walk = ListTraversal<ListBoxItem>(&list->Items());
  return walk->First();
}

ListBoxItem* ListBoxNextItem(ListTraversal<ListBoxItem>* walk) { return walk ? walk->Next() : nullptr; }

ListBoxItemCursor::ListBoxItemCursor(FWWindow* window, std::int32_t itemId) {
  FWView* view = window ? window->ViewMngr().FindViewById(itemId) : nullptr;
  Start(dynamic_cast<ListBox*>(view));
}

ListBoxItemCursor::ListBoxItemCursor(ListBox* list) { Start(list); }

void ListBoxItemCursor::Start(ListBox* list) {
  list_ = list;
  current_ = ListBoxFirstItem(list, &walk_);
}

bool ListBoxItemCursor::Advance() {
  // Once a walk has run out, the traversal is not asked again.
  if (!current_) return false;
  current_ = ListBoxNextItem(&walk_);
  return current_ != nullptr;
}

ListBoxItem* ListBoxItemCursor::Last() {
  if (!list_) return nullptr;
  ListNode<ListBoxItem>* tail = list_->Items().Tail();
  // The traversal moves too, so a later Advance goes on from the tail.
  walk_.SetCursor(tail);
  current_ = tail ? tail->item : nullptr;
  return current_;
}

std::int32_t ListBoxFindText(ListBoxItemCursor* cursor, const FWString& text) {
  if (!cursor || !cursor->List()) return -1;
  std::int32_t index = 0;
  // Walks the nodes directly, which leaves the cursor where it was.
  for (ListNode<ListBoxItem>* n = cursor->List()->Items().Head(); n; n = n->next, ++index)
    if (n->item->GetText() == text) return index;
  return -1;
}
