#pragma once
// Moving or extending the selection along the hierarchy: roots, parents,
// ancestors, children, descendants and siblings.  Each command marks the
// elements to select with flag bit 16 and then makes them the selection, in
// global order.  Shift, read as each element is tested, keeps the elements
// that were selected.
#include <cstdint>

struct Element;

// Menu 142 items.
void SelectRoot(bool chain);
void SelectParent(bool chain);
void SelectChildren(bool chain);
void SelectAllRoots();
void SelectAncestors();
void SelectDescendants();
void SelectPreviousSibling();
void SelectNextSibling();
void SelectFirstChild();

// Menu 142 item (1-6); chain is the Alt form.  Without it, Alt is read
// from the keyboard.
void HierarchySelection_Menu(int32_t item, bool chain);
void HierarchySelection_Menu(int32_t item);
// The Alt+arrow keys (28 left, 29 right, 30 up, 31 down); true when the key
// is one of them.
bool HierarchySelection_Key(int32_t keyCode);
// Replaces the selection by the elements marked with flag bit 16.
void Selection_SelectMarked();
// What a select command posts once the selection is made: the views, the
// layout window's selection and the editors' element (the first selected).
void Selection_PostCommandChanges();
