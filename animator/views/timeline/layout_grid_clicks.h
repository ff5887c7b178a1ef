#pragma once
// What the layout view does with presses in its grid: which cell kind goes
// to which handler, the element toggles of the icon column with their
// modifiers, confirmations and undo steps, and selecting by name cells.
#include <cstdint>
#include <vector>

#include "base/fw_rect.h"

class FWDrawContext;
struct Element;
struct FWEvent;
struct LayoutModel;

// A cell of the grid: pane slot, row and cell index.
struct LayoutCellAddress {
  std::int32_t slot = 0, row = 0, cell = 0;
};

// The icon column: visibility (1), lock (2), the link handle (3), a
// channel's animation (4) and a channel's lock or the element's flag bit 2
// (5).
void LayoutClick_IconCell(LayoutModel* model, FWEvent* event, const LayoutCellAddress& at, std::int16_t orderMode);
// A name cell becomes the current cell; a double-click opens the editor,
// any other press selects the element.
void LayoutClick_NameCell(LayoutModel* model, FWEvent* event, const LayoutCellAddress& at, std::int16_t orderMode);
// Selects the element of a press (Shift flips its membership); from the
// link handle or the name in list or hierarchy order, a drag onto an element
// of another parent links the selection to it, one among the element's
// siblings moves the selection before it (after it with Shift) in one undo
// step.
void LayoutDrag_Element(LayoutModel* model, FWEvent* event, Element* element, std::int16_t orderMode, bool handle);
// A band over the rows of the names pane: the elements whose name cells it
// meets join the selection (kept with Shift, else cleared first).
void LayoutRows_RubberBand(LayoutModel* model, FWEvent* event, std::int32_t slot);
// The elements a toggle of `clicked` reaches: with Alt it and every element
// after it in the row order of the mode (with Control narrowed: mode 1 the
// clicked kind, mode 4 its label, mode 2 its subtree); without Alt the
// selection when the clicked element is selected; else only it.
void LayoutToggle_Targets(Element* clicked, bool alt, bool control, std::int16_t orderMode,
                          std::vector<Element*>& out);
