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
// A picking tool in force takes the element instead.  Otherwise selects
// the element (Shift flips its membership); from the link handle or the
// name in list or hierarchy order the press then drags: onto an element of
// another parent it links the selection to it, among the element's
// siblings it moves the selection before it (after it with Shift) in one
// undo step; released where it was pressed it edits the name.
void LayoutDrag_Element(LayoutModel* model, FWEvent* event, Element* element, std::int16_t orderMode, bool handle);
// A band over the rows of the names pane while the button is held: the
// elements whose name cells it meets join the selection (kept with Shift,
// else cleared first); beyond the pane the rows scroll and the band keeps
// what scrolled out.
void LayoutRows_RubberBand(LayoutModel* model, FWEvent* event, std::int32_t slot);
// The elements a toggle of `clicked` reaches: with Alt it and every element
// after it in the row order of the mode (with Control narrowed: mode 1 the
// clicked kind, mode 4 its label, mode 2 its subtree); without Alt the
// selection when the clicked element is selected; else only it.
void LayoutToggle_Targets(Element* clicked, bool alt, bool control, std::int16_t orderMode,
                          std::vector<Element*>& out);

// A double-click's edit of the grid's current cell: a channel value opens
// the element's dialog at the channel, a name or the element's key row its
// editor, a sheet's value row the editor its channel asks for.  Clears the
// double-click flag.
void LayoutEdit_OpenCell(LayoutModel* model, std::uint32_t request);

// The heights of the rows from `from` up to `to` (not included), borders
// shared.
std::int32_t LayoutRows_HeightBetween(LayoutModel* model, std::int32_t slot, std::int32_t from, std::int32_t to);
// Ticks to the next scroll step with the mouse `beyond` units past a pane's
// edge: the farther, the sooner; one tick at most once well past it.
std::int32_t LayoutRows_ScrollDelay(std::int32_t beyond);
// Scrolls the rows while a drag holds the mouse above or below a pane: one
// row each time the deadline passes.
class LayoutRowScroller {
 public:
  LayoutRowScroller();
  // The rows scrolled by this poll (-1 up, 1 down), 0 for none.
  std::int32_t Poll(LayoutModel* model, const FWRect& pane, FWPoint mouse);

 private:
  std::uint32_t deadline_;
};
// The band between two points, kept from one unit above to one unit below
// the pane.
FWRect LayoutRows_BandRect(FWPoint a, FWPoint b, const FWRect& pane);

// Where a dragged element would go: between rows, among the target's
// siblings, or onto the target, a child of it.
enum LayoutDropKind : std::int32_t { kDropNone = 0, kDropBetween = 4, kDropOnto = 5 };
struct LayoutDropMarker {
  std::int32_t kind = kDropNone;
  std::int32_t row = 0;  // the target's row
  std::int32_t v = 0;    // the marker's line, window coordinates
  bool operator==(const LayoutDropMarker&) const = default;
};
// The marker for a drag of `dragged` over a row of the names pane: a
// sibling takes it at its top edge (its bottom with Shift), an element of
// another parent at its bottom edge; none over the dragged element itself
// or a channel row.
LayoutDropMarker LayoutDrag_MarkerFor(LayoutModel* model, std::int32_t slot, Element* dragged, std::int32_t row,
                                      bool shift);
// The insertion arrow, in the context's pen (XOR: drawn twice, gone).
void LayoutDrag_DrawMarker(FWDrawContext& context, const FWRect& pane, const LayoutDropMarker& marker);
