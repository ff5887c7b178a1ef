#pragma once
// A walk over the rows of a dialog's list box: found by item id in a
// window, it starts at the first row and moves on (round again when the
// item list wraps).
#include <cstdint>

#include "framework/controls/list_box.h"

class FWWindow;

// The first row, null for an empty list box (or none).
ListBoxItem* ListBoxFirstItem(ListBox* list, ListTraversal<ListBoxItem>* walk);
// The next row; past the last the first again when the item list wraps,
// else null.
ListBoxItem* ListBoxNextItem(ListTraversal<ListBoxItem>* walk);

class ListBoxItemCursor {
 public:
  // The list box of that item id in the window; both null when the view is
  // missing or not a list box.
  ListBoxItemCursor(FWWindow* window, std::int32_t itemId);
  explicit ListBoxItemCursor(ListBox* list);

  ListBox* List() const { return list_; }
  ListBoxItem* Current() const { return current_; }
  // Moves on; false when there is no row there (at once when none is
  // current).
  bool Advance();
  // The last row, made current; null for an empty list box.
  ListBoxItem* Last();

 private:
  void Start(ListBox* list);
  ListBox* list_ = nullptr;
  ListBoxItem* current_ = nullptr;
  ListTraversal<ListBoxItem> walk_{nullptr};
};

// The index of the first row whose text equals the text, -1 when none.
std::int32_t ListBoxFindText(ListBoxItemCursor* cursor, const FWString& text);
