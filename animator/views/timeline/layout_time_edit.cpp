/*
 * Turns presses on the time bars, the ruler, the headers and the value sheets into key selections,
 * key drags and changes of the project's time. A click method first asks a hit test what lies
 * under the press, then selects, drags, opens a popup or opens the cell for editing. The methods
 * meet in shared state: gProjectTime holds the current time, frame and key number, and each grid
 * pane holds its selection. Where a method sets the current time itself, it clamps the time before
 * it syncs the current frame. Rows are then marked and numbered changes posted, so that the views
 * follow.
 */
#include "animator/views/timeline/layout_time_edit.h"

#include <algorithm>
#include <array>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/handoff/frame_rate_choice_services.h"
#include "animator/layout/layout_edit.h"
#include "animator/layout/layout_entry.h"
#include "animator/layout/layout_hits.h"
#include "animator/layout/layout_keys.h"
#include "animator/layout/layout_markers.h"
#include "animator/layout/layout_model.h"
#include "animator/layout/layout_ruler.h"
#include "animator/layout/layout_sheet_cells.h"
#include "animator/layout/layout_sheet_select.h"
#include "animator/layout/layout_sound_rows.h"
#include "animator/layout/layout_undo_step.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/project_time_ops.h"
#include "animator/scene/sound_element_services.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/element_editor_services.h"
#include "animator/views/timeline/layout_grid_clicks.h"
#include "animator/views/timeline/layout_tool_strip.h"
#include "animator/views/timeline/layout_window.h"
#include "animator/views/view_mouse_tracking.h"
#include "base/string_lists.h"
#include "framework/event.h"
#include "framework/window.h"

namespace {

// Sub-codes of a time bar cell. A cell with the first is asked for its own channel's keys before
// the row as a whole; one with the second goes straight to the row.
enum TimeSubtype : std::int32_t { kChannelKeys = 1, kElementKeys = 3 };

void PostModified() { Element_PostChange(39, nullptr, 0x7fffffff); }

// Rows count from 1, so this marks every row of the pane, also those scrolled out of view.
void MarkPane(LayoutModel* model, std::int32_t slot) { LayoutModel_MarkRows(model, slot, 1, model->grid.rowCount); }

// After a key press: moved keys refresh the rows and the curves; a press
// that changed nothing puts the current time back.
void AfterKeyPress(LayoutModel* model, std::int32_t slot, bool changed, double pressTime) {
  if (changed) {
    MarkPane(model, slot);
    Element_PostChange(36, nullptr, 0x4ffffff);
    Element_PostChange(32, nullptr, 0x4ffffff);
    Element_PostChange(50, nullptr, 0x7ffff000);
    Element_PostChange(35, nullptr, 0xfffff);
  } else {
    // The clamp and the sync take no arguments and work on the project's time, so the old time has
    // to be back in place before they run.
    gProjectTime.currentTime = pressTime;
    Time_ClampCurrent();
    Time_SyncCurrentFrame();
    Element_PostChange(35, nullptr, 0xfffff);
    Element_PostChange(50, nullptr, 0x7ffff000);
  }
  PostModified();
}

}  // namespace

// Translates what the press hit into the kind of drag that follows. Zero stands for every other
// result, and LayoutClick_TimeCell reads it as no key under the press.
std::int32_t LayoutKeys_DragTypeFor(std::int32_t pressResult) {
  switch (pressResult) {
    case kPressKey: return kDragMoveSelected;
    case kPressScaleKey: return kDragScaleSelected;
    case kPressKeyBar: return kDragShiftAll;
    default: return 0;
  }
}

// Handles a press in a time bar in three stages: find the key under the mouse, fall back to a band
// or a plain pick when there is none, and otherwise drag the key. With Shift the press only
// changes the selection and no drag follows.
void LayoutClick_TimeCell(TWWindowLayoutView* view, FWEvent* event, const LayoutCellAddress& at) {
  LayoutModel* model = view->Model();
  LayoutCell* cell = LayoutGrid_Cell(&model->grid, at.slot, at.row, at.cell);
  if (!cell) return;
  const bool shift = event->IsShiftDown();
  const std::int32_t op = shift ? kPickToggle : kPickHitTest;
  // Taken before any drag, because AfterKeyPress puts this time back when the drag reports no
  // change.
  const double pressTime = gProjectTime.currentTime;
  const FWPoint p = event->where;
  const std::int16_t snap = view->State().snapMode;
  FWWindow* window = view->GetWindow();
  double keyTime = 0;
  std::int32_t keyNumber = 0, keyChannel = 0;
  std::int32_t result = kPressNothing;
  bool channelRow = false;
  // A channel cell asks its own channel first. The channel's id is the cell value with its last
  // digit cleared, so 1234 gives 1230.
  if (cell->SubCode() == kChannelKeys) {
    result = TimeBar_PressChannel(model, at.slot, at.row, at.cell, p, op, &keyTime, &keyNumber);
    channelRow = result != kPressNothing;
    keyChannel = cell->value / 10 * 10;
  }
  // A channel cell whose own channel was not hit gets a second try through the row press, which
  // fills in keyChannel itself. The flag channelRow stays false then, so the drag below moves row
  // keys and not a single channel's key.
  if (!channelRow && (cell->SubCode() == kChannelKeys || cell->SubCode() == kElementKeys))
    result = TimeBar_PressRow(model, at.slot, at.row, at.cell, p, op, &keyTime, &keyNumber, &keyChannel);
  const std::int32_t dragType = LayoutKeys_DragTypeFor(result);
  if (dragType == 0) {
    // No key under the press: a band over the keys, else the keys are
    // picked by the click.
    if (!LayoutKeys_RubberBand(view, event, at.slot) && !shift) {
      // Reached only without Shift and when the band reported no change. Alt picks with the
      // narrower deselect, a plain click with the one for all keys.
      const std::int32_t pick = event->IsAltDown() ? kPickDeselect : kPickDeselectAll;
      if (cell->SubCode() == kChannelKeys)
        TimeBar_PressChannel(model, at.slot, at.row, at.cell, p, pick, &keyTime, &keyNumber);
      else
        TimeBar_PressRow(model, at.slot, at.row, at.cell, p, pick, &keyTime, &keyNumber, &keyChannel);
    }
    MarkPane(model, at.slot);
    return;
  }
  // The press above already ran with kPickToggle, so the key's selection is settled and the rows
  // only need drawing again.
  if (shift) {
    MarkPane(model, at.slot);
    return;
  }
  bool changed = false;
  if (channelRow) {
    LayoutUndoStep step;
    changed = TimeBar_DragKey(model, nullptr, window, dragType, snap, at.slot, at.row, at.cell, cell->object,
                              keyChannel, keyNumber, p, &keyTime);
  } else {
    LayoutUndoStep step;
    const bool twice = LayoutGrid_SelectCell(model, at.slot, at.row, at.cell, std::uint32_t(event->when),
                                             std::int16_t(event->modifiers));
    // The second press of a double-click opens the cell and leaves before the drag, so
    // AfterKeyPress neither posts nor restores a time.
    if (twice) {
      LayoutEdit_OpenCell(model, event->modifiers);
      return;
    }
    changed = TimeBar_DragKeys(model, nullptr, window, dragType, snap, at.slot, at.row, at.cell, cell->object,
                               keyChannel, keyNumber, p, &keyTime);
  }
  AfterKeyPress(model, at.slot, changed, pressTime);
}

// Returns whether the selection of keys was changed, not whether a band was drawn.
// LayoutClick_TimeCell relies on this: after false, and without Shift, it picks by the click
// instead.
bool LayoutKeys_RubberBand(TWWindowLayoutView* view, FWEvent* event, std::int32_t slot) {
  LayoutModel* model = view->Model();
  if (!model || slot < 1 || slot > model->grid.paneCount) return false;
  LayoutPane& pane = model->grid.panes[slot];
  FWRect bounds = pane.rect;
  // One pixel in on each side, so that the band is bounded within the pane's border.
  bounds.Inflate(-1);
  FWRect band;
  const bool drawn = TrackRubberBandInWindow(view->GetWindow(), event->where, bounds, band);
  const bool shift = event->IsShiftDown();
  // Clearing every key's selection goes through any key row of the pane.
  auto clearAll = [&] {
    for (std::int32_t r = 1; r <= model->grid.rowCount; ++r) {
      LayoutCell* c = LayoutGrid_Cell(&model->grid, slot, r, 1);
      if (!c || c->Type() != kCellTimeBar) continue;
      double t = 0;
      std::int32_t n = 0, id = 0;
      return TimeBar_PressRow(model, slot, r, 1, FWPoint(), kPickDeselectAll, &t, &n, &id) != kPressNothing;
    }
    // No row of the pane begins with a time bar, so there was nothing to clear.
    return false;
  };
  if (!drawn) {
    // With Shift a press that drew no band leaves the selected keys alone.
    if (shift) return false;
    const bool cleared = clearAll();
    Element_PostChange(51, nullptr, 0x7fffff00);
    return cleared;
  }
  // Without Shift the old selection goes first and the band builds a new one; with Shift the band
  // works on top of what is selected.
  bool changed = shift ? false : clearAll();
  const std::int32_t last = LayoutGrid_LastVisibleRow(&model->grid);
  // Only rows from the top row to the last visible one are tried, so keys in rows scrolled out of
  // view are not reached by the band.
  for (std::int32_t r = std::max(model->grid.topRow, 1); r <= last; ++r) {
    LayoutRow* row = LayoutGrid_Row(&model->grid, slot, r);
    for (std::int32_t n = 1; row && n <= row->CellCount(); ++n) {
      const LayoutCell& cell = row->cells[std::size_t(n - 1)];
      if (cell.Type() != kCellTimeBar) continue;
      // Only the cells whose extent meets the band (rows are placed by the
      // drawing at their vertical position).
      const int top = row->words[0] + cell.rect.top, bottom = row->words[0] + cell.rect.bottom;
      // Extents that only touch do not meet. A row at 100 with a cell from 0 to 16 covers 100 to
      // 116, so a band whose top is 116 passes it by.
      if (bottom <= band.top || top >= band.bottom) continue;
      // The call stands before "|| changed" on purpose: the other way round, the first cell that
      // changed would stop all later cells from being selected.
      if (cell.SubCode() == kChannelKeys) changed = TimeBar_SelectRectChannel(model, slot, r, n, band) || changed;
      else if (cell.SubCode() >= 3 && cell.SubCode() <= 5) changed = TimeBar_SelectRectRow(model, slot, r, n, band) || changed;
    }
  }
  return changed;
}

// Returns true when the header cell took the click, even if the popup it opened was dismissed;
// false leaves the click to the caller.
bool LayoutHeader_Click(TWWindowLayoutView* view, FWEvent* event, std::int32_t slot, const LayoutCell& cell) {
  switch (cell.Type()) {
    case kCellTimeBar:
      if (cell.SubCode() != 2) return false;
      LayoutHeader_TimeClick(view, event, slot);
      return true;
    case kCellSheetValues: {
      // The low 16 bits tell the two clickable sheet headers apart, and LayoutHeader_ChooseFrame
      // gets the same code to choose between a frame and a key number.
      const std::int32_t code = cell.SubCode() & 0xFFFF;
      if (code != 4096 && code != 4352) return false;
      LayoutHeader_ChooseFrame(view, code, ValueSheet_ColumnAt(view->Model(), slot, event->where.h));
      return true;
    }
    case kCellNameHeader:
    case kCellIconHeader:
      if ((cell.value & 0xffff) == 233) {
        std::int32_t n = 0;
        LayoutModel* model = view->Model();
        LayoutRow* header = model->grid.panes[slot].header.empty() ? nullptr : model->grid.panes[slot].header[0].get();
        // The cell's number is found by comparing addresses, so the caller must pass the cell that
        // stands in the pane's first header row. A copy would match nothing and leave n at 0.
        for (std::int32_t i = 1; header && i <= header->CellCount(); ++i)
          if (&header->cells[std::size_t(i - 1)] == &cell) n = i;
        LayoutHeader_ChooseFrameRate(Layout_HeaderPopup(model, view->GetWindow(), event->where, slot, n, 0) & 0xFFFF);
        return true;
      }
      if ((cell.value & 0xffff) == 524) {
        FWPoint at = event->where;
        if (FWWindow* w = view->GetWindow()) w->LocalToGlobal(at);
        LayoutHeader_ChooseDisplayOption(view, LayoutPopup_Show(524, view->State().thirdColumnMode, at));
        return true;
      }
      return false;
    default: return false;
  }
}

void LayoutHeader_ChooseDisplayOption(TWWindowLayoutView* view, std::int32_t choice) {
  LayoutViewState& state = view->State();
  // Zero or less is no choice, and choosing the mode already shown costs no redraw.
  if (choice <= 0 || choice == state.thirdColumnMode) return;
  // Stored before Layout_SetViewMode, which takes no argument and so cannot be told the choice
  // directly.
  state.thirdColumnMode = std::int16_t(choice);
  // The chosen pane comes into the third column, drawn anew with the name
  // header that names it.
  Layout_SetViewMode();
  view->Invalidate();
  Element_PostChange(36, nullptr, 0x4ffffff);
  Element_PostChange(19, nullptr, 0x4fffff0);
  for (intptr_t object : {2, 3}) Element_PostChange(27, ChangeNumber(object), 0x4fffff0);
  Element_PostChange(50, nullptr, 0x7ffff000);
  PostModified();
}

// A context click opens a menu and never reaches the drag. Otherwise a first press drags the item
// it hit, or the current time flag when it hit none, and a second press on the start or end handle
// jumps to that time.
void LayoutHeader_TimeClick(TWWindowLayoutView* view, FWEvent* event, std::int32_t slot) {
  LayoutModel* model = view->Model();
  const FWPoint p = event->where;
  std::int32_t hit = kRulerNone, marker = -1;
  const bool onItem = Ruler_HitTest(model, slot, p, &hit, &marker);
  if (event->IsContextClick()) {
    FWPoint at = p;
    if (FWWindow* w = view->GetWindow()) w->LocalToGlobal(at);
    bool changed = false;
    if (onItem && hit == kRulerMarker) changed = TimeMarker_PopupMenu(marker, &at);
    else if (onItem && hit == kRulerCurrent) {
      changed = Layout_MarkerMenu(at);
      Element_PostChange(19, nullptr, 0xfffff);
    }
    // The two posts follow only a menu that reports a change, so dismissing it without one leaves
    // the rest of the views undisturbed.
    if (changed) {
      Element_PostChange(13, ChangeNumber(421), 0x7ffff0ff);
      Element_PostChange(34, ChangeNumber(3), 0x4fffff0);
    }
    return;
  }
  // A second press on the same ruler item within the double-click time: on
  // the start or end handle that time becomes current.
  const std::int32_t item = onItem ? hit * 1000 + std::max(marker, 0) : 0;
  // The item is recorded under row 0 as hit code times 1000 plus marker number, so two markers
  // never pass for one item: with hit code 2, marker 3 gives 2003 and no marker gives 2000. A
  // press beside the items is 0.
  const bool twice = LayoutGrid_SelectCell(model, slot, 0, item, std::uint32_t(event->when), std::int16_t(event->modifiers));
  const double before = gProjectTime.currentTime;
  if (twice) {
    // The double-click is used up here, so the flag must not stay set for whoever looks at the
    // grid's clicks next.
    model->grid.clicks.doubleClick = false;
    if (onItem && (hit == kRulerStart || hit == kRulerEnd)) {
      LayoutUndoStep step;
      // Recorded before the assignment, while the project still holds the old current time.
      Undo_RecordTime();
      gProjectTime.currentTime = hit == kRulerStart ? gProjectTime.startTime : gProjectTime.endTime;
    }
  } else {
    if (!onItem) {
      // A click beside the items sets the time there, then drags the flag.
      Ruler_Click(model, nullptr, view->State().snapMode, slot, p, kRulerCurrent, -1);
      hit = kRulerCurrent;
    }
    Ruler_Drag(model, nullptr, view->GetWindow(), view->State().snapMode, slot, p, hit, marker, true);
  }
  // What follows serves a changed current time only; a press that ends on the same time posts
  // nothing from here.
  if (gProjectTime.currentTime == before) return;
  Time_ClampCurrent();
  Time_SyncCurrentFrame();
  PostModified();
  Element_PostChange(50, nullptr, 0x7ffff000);
  Layout_MarkHeader(slot);
}

namespace {

// Gives the time pane only when there is a selection to work on. Without a model, a time pane or
// an active selection it returns null, which both selection methods pass on as false.
LayoutPane* TimePaneWithSelection(LayoutModel* model) {
  // While a cell is edited the keys are the editor's.
  if (!model || LayoutEdit_AcceptsKeys(model)) return nullptr;
  const std::int32_t slot = LayoutGrid_PaneIndexOf(&model->grid, kPaneTimeBar);
  if (slot < 1 || slot > model->grid.paneCount) return nullptr;
  LayoutPane& pane = model->grid.panes[slot];
  return pane.selection.Active() ? &pane : nullptr;
}

// The time pane's columns are the project's frames.
std::int32_t ColumnCount(const LayoutPane&, std::int32_t) {
  // From 0 to 2 at 24 frames per second is 48 frames and 49 columns, as both ends count. Lengths
  // under one frame, of 1e7 frames or more, or not a number give 1, so the conversion to an
  // integer cannot overflow.
  const double frames = (gProjectTime.endTime - gProjectTime.startTime) * gProjectTime.framesPerSecond;
  return frames >= 1 && frames < 1e7 ? std::int32_t(frames) + 1 : 1;
}

// A selection read from a project may lie anywhere: its ends are put on the
// grid's rows and columns before any arithmetic on them.
void KeepInsideGrid(LayoutSelection& s, std::int32_t rows, std::int32_t columns) {
  for (std::int32_t* r : {&s.anchorRow, &s.endRow}) *r = std::clamp(*r, 1, rows);
  for (std::int32_t* c : {&s.anchorColumn, &s.endColumn}) *c = std::clamp(*c, 1, columns);
}

}  // namespace

// Moves the selection by whole columns and rows without changing its size. At the grid's edge the
// block stops; it is not cut off.
bool LayoutKeys_MoveSelection(LayoutModel* model, std::int32_t dx, std::int32_t dy) {
  LayoutPane* pane = TimePaneWithSelection(model);
  if (!pane) return false;
  LayoutSelection& s = pane->selection;
  const std::int32_t rows = std::max<std::int32_t>(1, model->grid.rowCount);
  KeepInsideGrid(s, rows, ColumnCount(*pane, s.anchorRow));
  // Both spans are signed, and are taken after the ends were put inside the grid, so that they
  // always fit it.
  const std::int32_t height = s.endRow - s.anchorRow, width = s.endColumn - s.anchorColumn;
  // The end may lie before the anchor (a selection extended up or left):
  // the whole block stays inside the grid.
  auto place = [](std::int32_t from, std::int32_t d, std::int32_t span, std::int32_t count) {
    // With 10 rows, a span of -3 allows anchors 4 to 10, so moving from 5 by -4 stops at 4 and the
    // end lands on 1. A span of 3 allows 1 to 7. The inner max keeps the upper bound from falling
    // below the lower, which std::clamp requires.
    const std::int32_t lowest = 1 - std::min(0, span), highest = std::max(lowest, count - std::max(0, span));
    return std::clamp(from + d, lowest, highest);
  };
  const std::int32_t top = place(s.anchorRow, dy, height, rows);
  const std::int32_t left = place(s.anchorColumn, dx, width, ColumnCount(*pane, top));
  // Covers both the rows the block leaves and those it enters, so it must run before the
  // selection's fields are overwritten.
  LayoutModel_MarkRows(model, LayoutGrid_PaneIndexOf(&model->grid, kPaneTimeBar),
                       std::min({s.anchorRow, s.endRow, top, top + height}),
                       std::max({s.anchorRow, s.endRow, top, top + height}));
  s.anchorRow = s.currentRow = top;
  s.anchorColumn = s.currentColumn = left;
  s.endRow = top + height;
  s.endColumn = left + width;
  return true;
}

bool LayoutKeys_ExtendSelection(LayoutModel* model, std::int32_t dx, std::int32_t dy) {
  LayoutPane* pane = TimePaneWithSelection(model);
  if (!pane) return false;
  LayoutSelection& s = pane->selection;
  const std::int32_t rows = std::max<std::int32_t>(1, model->grid.rowCount);
  KeepInsideGrid(s, rows, ColumnCount(*pane, s.anchorRow));
  // Kept so that rows dropped by a shrinking selection are marked too. The anchor does not move;
  // only the end does.
  const std::int32_t oldEnd = s.endRow;
  s.endRow = std::clamp(s.endRow + dy, 1, rows);
  s.endColumn = std::clamp(s.endColumn + dx, 1, ColumnCount(*pane, s.endRow));
  LayoutModel_MarkRows(model, LayoutGrid_PaneIndexOf(&model->grid, kPaneTimeBar), std::min({s.anchorRow, oldEnd, s.endRow}),
                       std::max({s.anchorRow, oldEnd, s.endRow}));
  return true;
}

namespace {

// Sheet columns count frames (sheets A and C) or keys (sheet B) from 1.
bool InFrames(std::int32_t n) { return n >= 1 && n <= std::max(Time_FrameCount(), 1); }
// A column past the last key column names no key.
bool InKeys(LayoutModel* model, std::int32_t n) { return model && n >= 1 && n <= model->keyColumnCount; }

void MarkFrameColumns(LayoutModel* model) {
  if (!model) return;
  // Style 2 panes get their rows and header marked, because both show which column is current.
  for (std::int32_t slot = 1; slot <= model->grid.paneCount; ++slot) {
    if (model->grid.panes[slot].style != 2) continue;
    LayoutModel_MarkRows(model, slot, 1, model->grid.rowCount);
    LayoutModel_MarkHeader(model, slot);
  }
}

// A frame outside the project is ignored altogether. The frame is stored first, since
// Time_GoToCurrentFrame takes no argument, and the time pane's current column is then set to
// match.
void SetCurrentFrame(LayoutModel* model, std::int32_t frame) {
  if (!InFrames(frame)) return;
  gProjectTime.currentFrame = frame;
  Time_GoToCurrentFrame();
  if (LayoutPane* pane = model ? model->grid.Pane(LayoutGrid_PaneIndexOf(&model->grid, kPaneTimeBar)) : nullptr)
    pane->selection.currentColumn = frame;
  MarkFrameColumns(model);
  PostModified();
}

}  // namespace

void LayoutHeader_ChooseFrame(TWWindowLayoutView* view, std::int32_t code, std::int32_t number) {
  LayoutModel* model = view ? view->Model() : nullptr;
  if (code == 4352 && number != gProjectTime.currentFrame && InFrames(number)) {
    SetCurrentFrame(model, number);
  } else if (code == 4096 && number != gProjectTime.currentKeyNumber && InKeys(model, number)) {
    gProjectTime.currentKeyNumber = number;
    Element_PostChange(36, nullptr, 0x4ffffff);
    MarkFrameColumns(model);
    PostModified();
  }
  // Posted even when the column was out of range or already current.
  Element_PostChange(19, nullptr, 0x4fffff0);
}

void LayoutHeader_ChooseFrameRate(std::int32_t item) {
  FrameRateChoiceServices* rates = FrameRateChoices::Get();
  // Nothing happens when the popup was dismissed, no service is installed or the service declines
  // the rate.
  if (item <= 0 || !rates || !rates->Time_ChooseFrameRate(item)) return;
  // The old current time may lie between frames of the new rate, so it is snapped before it is
  // clamped and turned into a frame number.
  gProjectTime.currentTime = Time_SnapToKey(gProjectTime.currentTime, gProjectTime.timeTolerance);
  Time_ClampCurrent();
  Time_SyncCurrentFrame();
  Element_PostChange(40, nullptr, 0x7fffff00);
  Element_PostChange(30, nullptr, 0x4ffffff);
  Element_PostChange(19, nullptr, 0x4fffff0);
  Element_PostChange(50, nullptr, 0x7ffff000);
  Element_PostChange(27, ChangeNumber(1), 0x4fffff0);
  PostModified();
  Element_PostChange(50, nullptr, 0x7ffff000);
}

// Shows the popup of curve kinds for a channel and applies the choice; true means the kind
// changed. The point must be in global coordinates. Folder channels have no kind to choose.
bool LayoutClick_CurveKind(Element* element, Channel* channel, FWPoint at) {
  if (!element || !channel || channel->valueKind == ChannelFolder) return false;
  const bool three = channel->valueKind == ChannelThree;
  const std::int32_t menu = three ? 503 : 502, table = three ? 1011 : 1010;
  const std::int32_t kind = Channel_GetInterpolation(channel);
  // The popup speaks in item positions and the channel in kinds. The table turns the present kind
  // into the marked item here, and the chosen item back into a kind below.
  const std::int32_t marked = TableResourceIndex(kind, table);
  const std::int32_t choice = LayoutPopup_Show(menu, marked, at);
  if (choice <= 0 || choice == marked) return false;
  const std::int32_t chosen = TableResourceValue(choice, table);
  if (chosen == kind) return false;
  {
    LayoutUndoStep step;
    // The whole channel: a record of its values alone would not bring the
    // kind back.
    if (UndoServices* undo = Undo::Get()) undo->Undo_RecordWholeChannel(element, channel->id);
  }
  // Comes after the undo record, which has to see the channel with its old kind.
  Channel_SetInterpolation(channel, chosen);
  Layout_UpdateRowRange(element, channel->id, kind, chosen, 0);
  Layout_UpdateElement(channel, false);
  DirtyChannels_Add(channel, 0);
  Element_PostChange(1, nullptr, 0x7fffff00);
  PostModified();
  return true;
}

void LayoutClick_RangeEnd(TWWindowLayoutView* view, FWEvent* event, const LayoutCellAddress& at) {
  LayoutModel* model = view->Model();
  LayoutCell* cell = LayoutGrid_Cell(&model->grid, at.slot, at.row, at.cell);
  if (!cell || !cell->object) return;
  double pressTime = 0;
  const std::int16_t snap = view->State().snapMode;
  const std::int32_t press = SoundRow_Press(model, at.slot, at.row, at.cell, snap, event->where, &pressTime);
  if (press == kSoundPressNothing) return;
  // The drag answers the press, moved or not: compare what it can move.
  SoundElementServices* sounds = SoundElements::Get();
  auto state = [&] {
    // Stays all zero without the sound service, so the states before and after are then equal and
    // no change is posted.
    std::array<double, 3> s{0, 0, 0};
    if (sounds) {
      s[0] = sounds->SoundElementStartTime(cell->object);
      sounds->SoundElement_GetSelection(cell->object, s[1], s[2]);
    }
    return s;
  };
  Element* element = cell->object;
  const std::array<double, 3> before = state();
  SoundRow_Drag(model, nullptr, view->GetWindow(), snap, at.slot, at.row, at.cell, event->where, press, pressTime);
  // Fetched again because the grid may have changed during the drag. The lambda reads cell by
  // reference, so the null check in the next line must come before state() is called.
  cell = LayoutGrid_Cell(&model->grid, at.slot, at.row, at.cell);
  if (!cell || cell->object != element || state() == before) return;
  Layout_MarkObjectRows(element);
  PostModified();
}

// The first press selects the cell; the second press of a double-click opens it for editing.
void LayoutClick_ValueCell(TWWindowLayoutView* view, FWEvent* event, const LayoutCellAddress& at) {
  LayoutModel* model = view->Model();
  if (LayoutGrid_SelectCell(model, at.slot, at.row, at.cell, std::uint32_t(event->when), std::int16_t(event->modifiers)))
    LayoutEdit_OpenCell(model, event->modifiers);
}

// Handles a press in a value sheet: a curve kind cell opens its popup, other cells are selected
// and may be edited or dragged over. Without Shift the column pressed then becomes the current
// frame or key.
void LayoutClick_RangeCell(TWWindowLayoutView* view, FWEvent* event, const LayoutCellAddress& at) {
  LayoutModel* model = view->Model();
  LayoutCell* cell = LayoutGrid_Cell(&model->grid, at.slot, at.row, at.cell);
  if (!cell) return;
  std::int32_t high = 0, kind = 0;
  Layout_SplitRowCode(cell->SubCode() & 0xFFFF, &high, &kind);
  if (kind == 11) {
    FWPoint global = event->where;
    if (FWWindow* w = view->GetWindow()) w->LocalToGlobal(global);
    LayoutClick_CurveKind(cell->object, Channel_FindById(Element_GetChannels(cell->object), cell->value / 10 * 10),
                          global);
    return;
  }
  const bool shift = event->IsShiftDown();
  const bool plain = !shift && !event->IsControlDown();
  std::int32_t column = ValueSheet_ColumnAt(model, at.slot, event->where.h);
  // The sheet's click alone records it for the double-click, with its
  // column: a second record of the same press would never match the first.
  const bool selected =
      ValueSheet_Click(model, nullptr, event->where, std::uint32_t(event->when), at.slot, at.row, at.cell, &column);
  // Shift or Control on a second press keeps it a selection, so only a plain double-click opens
  // the editor.
  if (selected && plain && model->grid.clicks.doubleClick) {
    LayoutEdit_OpenCell(model, event->modifiers);
  } else if (selected) {
    view->DragSheetSelection(event, at.slot, at.row, at.cell, column);
  }
  // Extending a selection with Shift leaves the current frame and key where they are.
  if (shift) return;
  // These four sheet codes have frames as columns and 1024 has keys. An out-of-range frame is
  // turned away in SetCurrentFrame, a key number by InKeys.
  if (high == 256 || high == 512 || high == 1280 || high == 1536) {
    if (column != gProjectTime.currentFrame) SetCurrentFrame(model, column);
  } else if (high == 1024 && InKeys(model, column)) {
    Channel* channel = Channel_FindById(Element_GetChannels(cell->object), cell->value / 10 * 10);
    gProjectTime.currentKeyNumber = column;
    // Channels differ in their number of keys. In column 5 of a channel with 3 keys the current
    // key number becomes 5, but the time stays, as there is no fifth key to take it from.
    if (channel && column <= Channel_MainKeyCount(channel)) gProjectTime.currentTime = Channel_KeyTime(channel, column);
    Time_ClampCurrent();
    Time_SyncCurrentFrame();
    MarkFrameColumns(model);
    PostModified();
  }
}
