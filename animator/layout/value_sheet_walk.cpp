/*
 * Reads sheet rows and the selection back from a pane, and writes curve marks and speed keys. Rows
 * count from 1 here while the pane's vector starts at 0. The row reader fills its output only on
 * success; the rectangle reader may have written its output before it answers false.
 */
#include "animator/layout/value_sheet_walk.h"

#include <algorithm>
#include <cmath>

#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/channels/frame_marks.h"
#include "animator/layout/layout_draw_grid.h"
#include "animator/layout/layout_sheet_cells.h"
#include "animator/scene/element_registry.h"

void Curves_SetMark(std::uint16_t mark, bool on) {
  for (Element* e = Element_FirstAnimated(); e; e = Element_NextAnimated(e))
    Sheet_ForElementChannels(e, [&](Channel* c) {
      CurveBlock* curves[5];
      // The speed curve too, whether it is on or not.
      int n = Channel_AllCurves(c, curves);
      if (!Channel_HasSpeedCurve(c) && Channel_GetSpeedCurve(c)) curves[n++] = Channel_GetSpeedCurve(c);
      for (int i = 0; i < n; ++i) curves[i]->flags = on ? (curves[i]->flags | mark) : (curves[i]->flags & ~mark);
    });
}

void SheetKey_SetSpeedParameter(CurveBlock* speed, std::int32_t n, int which, double v) {
  CurveKey* key = Curve_KeyAt(speed, n);
  if (!key) return;
  // Only the speed loses its sign: -3 is stored as 3, while parameter 2 keeps its own.
  if (which == 1) {
    key->flags |= KeySpeedSetBit;
    v = std::fabs(v);
  }
  Curve_SetKeySpeedParam(speed, n, which, float(v));
}

bool SheetRow_Read(LayoutPane* pane, std::int32_t r, SheetRow* out) {
  if (!pane || r < 1 || r > std::int32_t(pane->rows.size())) return false;
  LayoutRow* row = pane->rows[std::size_t(r - 1)].get();
  if (!row || row->cells.empty() || row->cells[0].Type() != kCellSheetValues) return false;
  SheetRow s;
  s.cell = &row->cells[0];
  Layout_SplitRowCode(s.cell->SubCode() & 0xFFFF, &s.high, &s.kind);
  s.high >>= 8;
  s.element = s.cell->object;
  s.id = Layout_RowPartId(*row);
  // Integer division drops the last digit, so part id 1234 looks up channel 1230.
  s.group = s.element ? Channel_FindById(Element_GetChannels(s.element), s.id / 10 * 10) : nullptr;
  s.length = s.cell->state > 0 ? FrameMarks_Count(pane->frameMarks, s.cell) : 0;
  *out = s;
  return true;
}

bool Sheet_SelectedRectangle(LayoutPane* pane, SheetRectangle* out) {
  if (!pane || pane->rows.empty() || !pane->selection.Active()) return false;
  const LayoutSelection& s = pane->selection;
  out->r1 = std::max(1, std::min(s.anchorRow, s.endRow));
  out->r2 = std::min(std::int32_t(pane->rows.size()), std::max(s.anchorRow, s.endRow));
  out->c1 = std::max(1, std::min(s.anchorColumn, s.endColumn));
  // The last column is not cut, since rows may differ in length; a command compares it with the
  // row's own length.
  out->c2 = std::max(s.anchorColumn, s.endColumn);
  // A selection of rows 8 to 9 in a pane of 5 gives r1 = 8 and r2 = 5, hence false.
  return out->r1 <= out->r2;
}
