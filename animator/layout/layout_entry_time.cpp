// The entry points that follow the current time and the project's time
// range, and the grid's point queries for cells and sheet columns.
#include <algorithm>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/dialogs/value_sheet_services.h"
#include "animator/layout/layout_entry.h"
#include "animator/layout/layout_markers.h"
#include "animator/layout/layout_rows.h"
#include "animator/scene/element_removal.h"
#include "base/fw_string.h"
#include "base/string_lists.h"
#include "framework/draw/font_spec.h"
#include "framework/draw/fonts.h"
#include "framework/draw_context.h"
#include "framework/window.h"

namespace {

// The result is the address of an array slot, so it is never null and the callers do not test it.
// The model itself must not be null.
LayoutPane* PaneWithId(LayoutModel* model, std::int32_t id) {
  return &model->grid.panes[LayoutGrid_PaneIndexOf(&model->grid, id)];
}

}  // namespace

// Brings the time bar and the three sheets to the current time. The sheets get their wanted column
// first, then the panes are packed and the scrollers recomputed, and only then do the sheets take
// that column as their first one.
void Layout_ScrollToCurrent() {
  LayoutModel* model = Layout_Model();
  if (!model) return;
  const ProjectTime& time = gProjectTime;
  // The time bar moves only when the current time is out of its view.
  LayoutPane* bar = PaneWithId(model, kPaneTimeBar);
  LayoutScrollState& s = bar->scroller;
  // Pixels divided by scale give the span of time in view: 200 pixels at scale 50 show 4 units.
  // With no usable scale the span is 0, so the test below counts every time as out of view.
  const double shown = s.scale > 0 ? bar->rect.Width() / s.scale : 0;
  // The end of the view is exclusive. With first 2 and a span of 4, time 5.9 leaves the bar alone,
  // while time 6 makes 6 the new left edge.
  if (time.currentTime < s.first || time.currentTime >= s.first + shown) s.first = time.currentTime;
  for (std::int32_t id : {kPaneSheetA, kPaneSheetB, kPaneSheetC}) {
    LayoutPane* sheet = PaneWithId(model, id);
    // Sheet B has a column per key, so it follows the key number; the other two follow the frame.
    // Both numbers count from 1 and the scroller value from 0: frame 12 gives 11, and frame 0 or 1
    // gives 0.
    const std::int32_t column = id == kPaneSheetB ? time.currentKeyNumber : time.currentFrame;
    sheet->scroller.value = std::max(column - 1, 0);
  }
  Layout_PackPanes();
  Layout_RecomputeScrollers();
  // Copied only after the recompute, so that first matches the scroller value as it stands then.
  for (LayoutPane* sheet : {PaneWithId(model, kPaneSheetA), PaneWithId(model, kPaneSheetB), PaneWithId(model, kPaneSheetC)})
    sheet->scroller.first = sheet->scroller.value;
}

void Layout_FollowCurrentTime() {
  if (!Layout_Model()) return;
  const ProjectTime& time = gProjectTime;
  // Mode 1 counts its columns in keys, modes 3 and 4 in frames. In other modes the selection stays
  // where it is.
  if (time.timeMode == 1)
    Layout_MoveSelectionToColumn(3, time.currentKeyNumber);
  else if (time.timeMode == 3 || time.timeMode == 4)
    Layout_MoveSelectionToColumn(3, time.currentFrame);
}

void Layout_UpdateTimeRange() {
  LayoutModel* model = Layout_Model();
  if (!model) return;
  double first = gProjectTime.startTime, last = gProjectTime.endTime;
  Element_TimeRangeAll(&first, &last);
  const std::int32_t slot = LayoutGrid_PaneIndexOf(&model->grid, kPaneTimeBar);
  LayoutScrollState& s = model->grid.panes[slot].scroller;
  // The project's own range is always covered, and elements can only widen it. A project from 0 to
  // 10 with elements from 2 to 14 gives 0 to 14.
  s.timeStart = std::min(first, gProjectTime.startTime);
  s.timeEnd = std::max(last, gProjectTime.endTime);
  // The bar is marked as shown only while its slot lies among the visible panes, which come first
  // in the array.
  if (slot <= model->grid.visiblePaneCount) s.shown = true;
}

// Looks for the channel's row among the visible rows only, measures its name again and marks that
// one row for drawing. The search ends at the first match; a row scrolled out of view is left as
// it is.
void Layout_RedrawElement(Channel* channel) {
  LayoutModel* model = Layout_Model();
  if (!model || !channel) return;
  const std::int32_t last = LayoutGrid_LastVisibleRow(&model->grid);
  // Rows count from 1, so a top row of 0 must not be looked up.
  for (std::int32_t r = std::max(model->grid.topRow, 1); r <= last; ++r) {
    LayoutCell* head = LayoutModel_RowHead(model, r);
    if (!head || head->object != channel->element || head->value != channel->id) continue;
    LayoutRow* row = LayoutGrid_Row(&model->grid, 2, r);
    for (std::int32_t n = 1; n <= row->CellCount(); ++n) {
      if (row->cells[std::size_t(n - 1)].Type() != kCellElementName) continue;
      FWStr<255> text;
      ChannelNameTable().Get(channel->nameIndex, text);
      // The cell is the width of the text plus 2 pixels. The scrollers are recomputed afterwards
      // because they may depend on this width.
      LayoutRow_SetCellWidth(row, n, FWGetTextWidth(Layout_Font(false), text.Data(), std::int32_t(text.Length())) + 2);
    }
    Layout_RecomputeScrollers();
    LayoutModel_MarkRows(model, 2, r, r);
    return;
  }
}

FWView* Layout_GetEditor() {
  LayoutModel* model = Layout_Model();
  return model ? model->editor : nullptr;
}

void Layout_ResetOptions() {
  Layout_ModuleState().nameStyle = 0;
  ValueSheet_Options() = ValueSheetOptions{};
}

void Layout_ResetForNewProject() {
  // The closed project's rows name its elements, which go next: anything
  // that walks the rows before the next project's are built (an import New
  // offers, a redraw while a project is read) would meet freed elements.
  Layout_DeleteAllRows();
  TimeMarkers_Clear();
  LayoutModuleState& module = Layout_ModuleState();
  module.selectionFirst = module.selectionLast = 0;
  module.trackingTime = 0;
  module.trackingShown = false;
  module.markersShown = false;
  module.selectedMarker = -1;
  module.rangeSwapped = false;
  Layout_ResetOptions();
}

// Answers the cell's number counted from 1, or 0 when no cell holds the point; out is cleared
// first, so it is null on each failing path.
std::int32_t LayoutRow_CellAt(LayoutRow* row, FWPoint point, LayoutCell** out) {
  if (out) *out = nullptr;
  if (!row) return 0;
  // Runs from the last cell to the first, so where cells overlap the later one wins.
  for (std::int32_t n = row->CellCount(); n >= 1; --n) {
    FWRect r = row->cells[std::size_t(n - 1)].rect;
    // Cell rectangles are relative to the row: words[1] is its horizontal place and words[0] its
    // vertical one. The offset is applied to a copy.
    r.Offset(row->words[1], row->words[0]);
    if (!r.Contains(point)) continue;
    if (out) *out = &row->cells[std::size_t(n - 1)];
    return n;
  }
  return 0;
}

bool ValueSheet_ColumnRect(LayoutModel* model, std::int32_t slot, std::int32_t row, std::int32_t cell, FWPoint point,
                           FWRect* out) {
  LayoutPane* pane = model ? model->grid.Pane(slot) : nullptr;
  LayoutRow* placed = pane ? LayoutGrid_Row(&model->grid, slot, row) : nullptr;
  LayoutCell* c = placed ? LayoutGrid_Cell(&model->grid, slot, row, cell) : nullptr;
  // The cell is found only when the pane was, so testing it also covers the pane. The width test
  // keeps the divisions below from dividing by zero.
  if (!c || pane->style != 2 || pane->sheetColumnWidth <= 0) return false;
  const std::int32_t width = pane->sheetColumnWidth;
  const std::int32_t firstColumn = pane->scroller.value;
  const std::int32_t dx = point.h - pane->rect.left;
  // Rounds down on both sides of the pane's left edge. With width 40, dx 85 gives 2 columns on and
  // dx -1 gives 1 column back, where plain division would give 0 and merge the two columns at the
  // edge.
  const std::int32_t column = firstColumn + (dx >= 0 ? dx / width : -((-dx + width - 1) / width));
  const std::int32_t left = pane->rect.left + (column - firstColumn) * width;
  const std::int32_t top = placed->words[0] + c->rect.top;
  if (out) *out = FWRect(left, top, left + width, placed->words[0] + c->rect.bottom);
  return true;
}

bool ValueSheet_PopupPoint(LayoutModel* model, FWDrawContext& context, std::int32_t slot, std::int32_t row,
                           std::int32_t cell, FWPoint point, FWPoint* out) {
  FWRect column;
  if (!ValueSheet_ColumnRect(model, slot, row, cell, point, &column)) return false;
  // The vertical coordinate comes first: 5 pixels below the column's top and 4 right of its left
  // edge. Without a window the point stays in local coordinates.
  FWPoint at(std::int16_t(column.top + 5), std::int16_t(column.left + 4));
  if (FWWindow* window = context.GetWindow()) window->LocalToGlobal(at);
  if (out) *out = at;
  return true;
}
