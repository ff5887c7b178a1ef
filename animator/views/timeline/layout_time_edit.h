#pragma once
// Times and values in the layout grid: presses on the time pane's key rows
// (pick, drag, put the time back), the pop-ups of header cells and the
// time ruler, and the arrow keys over the time pane's cell selection.
#include <cstdint>

#include "base/fw_rect.h"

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

struct Channel;
struct Element;

// The end of a time range under the press (time cells of subtypes 4 and
// 5, range cells of type 13) dragged; a moved end updates the element's
// rows.
void LayoutClick_RangeEnd(TWWindowLayoutView* view, FWEvent* event, const LayoutCellAddress& at);
// A channel value cell: the current cell; a double-click edits it.
void LayoutClick_ValueCell(TWWindowLayoutView* view, FWEvent* event, const LayoutCellAddress& at);
// A value row of a sheet: the curve-kind cell pops up the curve kinds,
// other cells select their value; without Shift a frame row's value
// becomes the current frame, a key row's the current key and its time.
void LayoutClick_RangeCell(TWWindowLayoutView* view, FWEvent* event, const LayoutCellAddress& at);
// The curve-kind pop-up of a channel at a global point: menu 502 through
// 'TABL' 1010 for scalar and colour channels, 503 through 1011 for
// three-component ones.  Another kind is set in its own undo step; true
// then.
bool LayoutClick_CurveKind(Element* element, Channel* channel, FWPoint at);
// The frame (code 4352) or key (4096) header's choice; only 19 is posted
// when it is already the current one.
void LayoutHeader_ChooseFrame(TWWindowLayoutView* view, std::int32_t code, std::int32_t number);
// The frame-rate pop-up's item handed to the rate chooser; a changed rate
// moves the current time onto a frame and redraws what shows times.
void LayoutHeader_ChooseFrameRate(std::int32_t item);
