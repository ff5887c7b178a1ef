#pragma once
// Times and values in the layout grid: presses on the time pane's key rows
// (pick, drag, put the time back), the pop-ups of header cells and the
// time ruler, and the arrow keys over the time pane's cell selection.
#include <cstdint>

class TWWindowLayoutView;
struct FWEvent;
struct LayoutCell;
struct LayoutCellAddress;
struct LayoutModel;

// The drag a press result leads to: a key hit moves the selected keys, a
// key hit with Control and a time selection scales them, a hit on the key
// bar shifts the row's keys; 0 for none.
std::int32_t LayoutKeys_DragTypeFor(std::int32_t pressResult);

void LayoutClick_TimeCell(TWWindowLayoutView* view, FWEvent* event, const LayoutCellAddress& at);
// A band over the keys of the pane: a drawn band selects the keys inside
// it (the others first cleared without Shift); a plain click without Shift
// clears every key selection.  True when a selection changed.
bool LayoutKeys_RubberBand(TWWindowLayoutView* view, FWEvent* event, std::int32_t slot);
// A header cell of a pane; false when its type has no handler.
bool LayoutHeader_Click(TWWindowLayoutView* view, FWEvent* event, std::int32_t slot, const LayoutCell& cell);
// The time ruler of a pane (header type 7, subtype 2).
void LayoutHeader_TimeClick(TWWindowLayoutView* view, FWEvent* event, std::int32_t slot);
// The display-option pop-up (code 524): a new option is stored and applied.
void LayoutHeader_ChooseDisplayOption(TWWindowLayoutView* view, std::int32_t choice);

// The time pane's cell selection moved, or its far corner moved, by whole
// cells; false (not handled) without a selection.
bool LayoutKeys_MoveSelection(LayoutModel* model, std::int32_t dx, std::int32_t dy);
bool LayoutKeys_ExtendSelection(LayoutModel* model, std::int32_t dx, std::int32_t dy);
