/*
 * Copies the open layout window's grid into a flat state record and writes such a record back into
 * the grid. Both directions look the model up anew through Layout_ViewState, so with no window
 * open gathering returns a default record and applying does nothing. They share the byte positions
 * of the column block, so a change on one side needs the same change on the other. Applying checks
 * the ranges of the numbers it takes, then lays the panes out again and redraws.
 */
#include "animator/layout/layout_window_state.h"

#include <algorithm>
#include <cmath>

#include "animator/files/layout_state_chunks.h"
#include "animator/layout/layout_entry.h"
#include "animator/layout/layout_model.h"
#include "animator/layout/layout_old_row_switches.h"
#include "animator/layout/layout_order.h"
#include "animator/layout/layout_resize.h"

namespace {

constexpr std::int16_t kTimeBarPane = kPaneTimeBar;
// The column block: six sheet column widths (32-bit), then six horizontal
// scroll offsets (16-bit), big-endian.
constexpr std::size_t kOffsetsAt = 4 * kLayoutPaneCount;

// Writes the most significant byte first: 300 is 0x12C and becomes 00 00 01 2C. Shifting the
// unsigned form keeps the bit pattern of a negative value.
void Put32(std::uint8_t* at, std::int32_t v) {
  for (int k = 0; k < 4; ++k) at[k] = std::uint8_t(std::uint32_t(v) >> (24 - 8 * k));
}
// Undoes Put32. The bytes are widened to unsigned before the shift, so a first byte of 0x80 or
// more does not run into the sign bit of an int.
std::int32_t Get32(const std::uint8_t* at) {
  return std::int32_t(std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 | at[3]);
}

bool Finite(double v) { return std::isfinite(v); }

LayoutModel* OpenModel() {
  LayoutViewState* view = Layout_ViewState();
  return view ? view->model : nullptr;
}

class WindowRecordState : public LayoutStateServices {
 public:
  bool LayoutWindowOpen() override { return OpenModel() != nullptr; }

  LayoutStateRecord GatherLayoutState() override {
    LayoutStateRecord s;
    LayoutModel* model = OpenModel();
    if (!model) return s;
    const LayoutGrid& g = model->grid;
    s.subViews = {std::int16_t(g.visiblePaneCount), std::int16_t(g.topRow), std::int16_t(g.rowHeight),
                  g.headerHeight};
    s.columnValue = g.panes[kPaneSheetA].sheetColumnWidth;
    // Slots count from 1 but the block counts from 0. Slot 3 has its width at bytes 8 to 11 and
    // its offset at bytes 28 and 29.
    for (std::int32_t slot = 1; slot <= kLayoutPaneCount; ++slot) {
      const LayoutPane& pane = g.panes[slot];
      Put32(&s.columnBytes[std::size_t(4 * (slot - 1))], pane.sheetColumnWidth);
      // The unsigned cast keeps the two's complement bits: an offset of -20 is 0xFFEC and is
      // stored as FF EC.
      const auto offset = std::uint16_t(pane.offsets[1]);
      s.columnBytes[kOffsetsAt + std::size_t(2 * (slot - 1))] = std::uint8_t(offset >> 8);
      s.columnBytes[kOffsetsAt + std::size_t(2 * (slot - 1)) + 1] = std::uint8_t(offset);
      LayoutStateRow row;
      row.id = std::int16_t(pane.id);
      row.flag = pane.shown != 0;
      row.rect = pane.rect;
      const LayoutScrollState& sc = pane.scroller;
      // The time range goes out as start and length, and applying adds them up again: 10 to 25 is
      // stored as 10 and 15.
      if (pane.id == kTimeBarPane) {
        row.model = LayoutPanelModel{true, sc.first, sc.scale, sc.timeStart, sc.timeEnd - sc.timeStart};
      } else {
        row.model.real = false;
        row.model.intA = sc.value, row.model.intB = sc.maximum, row.model.intWorld = sc.unit;
      }
      s.rows.push_back(row);
    }
    // Needs no null check, since OpenModel found its model through this same view state.
    s.version = Layout_ViewState()->version;
    return s;
  }

  // Each value is taken only where the window can hold it; the others stay.
  void ApplyLayoutState(const LayoutStateRecord& s) override {
    LayoutModel* model = OpenModel();
    if (!model) return;
    LayoutGrid& g = model->grid;
    if (s.subViews[0] >= 1 && s.subViews[0] <= g.paneCount) g.visiblePaneCount = s.subViews[0];
    // The lower bound of 1 on the limit lets top row 1 pass when the grid has no rows.
    if (s.subViews[1] >= 1 && s.subViews[1] <= std::max(1, g.rowCount)) g.topRow = s.subViews[1];
    const std::int32_t frameWidth = g.frame.Width();
    for (std::int32_t slot = 1; slot <= kLayoutPaneCount; ++slot) {
      LayoutPane& pane = g.panes[slot];
      const std::int32_t column = Get32(&s.columnBytes[std::size_t(4 * (slot - 1))]);
      if (column >= 1 && column <= kLayoutMaxCellSize) pane.sheetColumnWidth = column;
      const std::size_t at = kOffsetsAt + std::size_t(2 * (slot - 1));
      const auto offset = std::int16_t(std::uint16_t(s.columnBytes[at]) << 8 | s.columnBytes[at + 1]);
      // Scroll offsets are zero or negative here, so a positive one is refused and the pane keeps
      // its own.
      if (offset <= 0) pane.offsets[1] = offset;
    }
    // Rows are matched by pane id, not by position, so their order in the record does not matter.
    // An id that no pane has is skipped.
    for (const LayoutStateRow& row : s.rows) {
      LayoutPane* pane = nullptr;
      for (std::int32_t slot = 1; slot <= kLayoutPaneCount; ++slot)
        if (g.panes[slot].id == row.id) pane = &g.panes[slot];
      if (!pane) continue;
      pane->shown = row.flag ? 1 : 0;
      // Only the width of the stored rectangle counts: 120 for a pane whose left edge is 50 puts
      // its right edge at 170. The neighbours are not moved here, that is left to Layout_Resize
      // below.
      const std::int32_t width = row.rect.Width();
      // A width the window has no room for keeps the pane's own.
      if (width > 0 && (frameWidth <= 0 || width <= frameWidth))
        pane->rect.right = std::int16_t(pane->rect.left + width);
      if (row.id == kTimeBarPane && row.model.real) {
        const LayoutPanelModel& m = row.model;
        LayoutScrollState& sc = pane->scroller;
        if (Finite(m.a)) sc.first = m.a;
        if (Finite(m.b) && m.b > 0) sc.scale = m.b;
        // Start and end change together or not at all, and a negative length is refused, so the
        // end is not put before the start.
        if (Finite(m.origin) && Finite(m.extent) && m.extent >= 0) sc.timeStart = m.origin, sc.timeEnd = m.origin + m.extent;
      }
    }
    if (s.oldRowSwitches) LayoutFilter_TakeOldRowSwitches(*s.oldRowSwitches, Layout_ViewState()->filter);
    // Laid out again in the window's present rectangle, widths kept.
    const FWRect view(g.frame.left, g.frame.top, g.frame.right + kLayoutScrollBarWidth,
                      g.frame.bottom + kLayoutScrollBarWidth);
    if (view.Width() > 0) Layout_Resize(model, view);
    Layout_RedrawAll();
  }
};

}  // namespace

// The static object lives until the program exits, so the installed pointer outlasts every window.
// Calling this again installs the same object.
void LayoutWindowState_Install() {
  static WindowRecordState state;
  LayoutStateOwner::Install(&state);
}
