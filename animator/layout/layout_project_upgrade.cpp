// Repairs of the name pane of layout data written by older versions.
#include "animator/channels/channel.h"
#include "animator/layout/layout_entry.h"
#include "animator/layout/layout_project.h"
#include "animator/layout/layout_rows.h"
#include "animator/scene/element_access.h"

void LayoutPane_UpgradeNames(LayoutPane* pane, std::int32_t version) {
  if (!pane || (version != 0 && version != 200)) return;
  for (auto& row : pane->rows)
    for (LayoutCell& cell : row->cells) {
      if (cell.Type() != kCellChannelName) continue;
      std::int32_t sub = cell.SubCode();
      if (version == 0) {
        // These versions kept a stale word in the state of list names.
        if (sub <= 103) cell.state = 0;
      } else if (cell.state == 1) {
        // The state said the sub-code follows the channel's own name.
        const Channel* channel =
            cell.object ? Channel_FindById(Element_GetChannels(cell.object), cell.value - cell.value % 10) : nullptr;
        sub = channel ? channel->nameIndex : 0;
      } else if (cell.state != 0) {
        sub = 0;
      }
      cell.code = RowCode_Make(kCellChannelName, sub);
    }
}

void LayoutPane_RemeasureNames(LayoutPane* pane) {
  if (!pane) return;
  for (auto& row : pane->rows)
    for (std::int32_t n = 1; n <= row->CellCount(); ++n) {
      const LayoutCell& cell = row->cells[std::size_t(n - 1)];
      if (cell.Type() == kCellElementName && cell.SubCode() == 1 && cell.object)
        LayoutRow_SetCellWidth(row.get(), n, Layout_MeasureElementName(cell.object) + 3);
    }
}

void Layout_UpgradeReadGrid() {
  LayoutViewState* view = Layout_ViewState();
  if (!view || !view->model || !view->flag || view->version >= 201) return;
  LayoutPane* names = &view->model->grid.panes[LayoutGrid_PaneIndexOf(&view->model->grid, kPaneNames)];
  LayoutPane_UpgradeNames(names, view->version);
  LayoutPane_RemeasureNames(names);
  view->version = 201;
}
