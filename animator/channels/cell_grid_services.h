#pragma once
// The channel editor's functions on the cell grid (cell_grid.h): walking the
// cells of rows, the sub-item selection, the header controls' layout, the
// scroll ranges, the row count and the edit modes.
#include <cstdint>

#include "animator/channels/cell_grid.h"

using CellVisitor = void (*)(CellGridColumn* column, GridCell* cell);

// For each existing row of first .. first + count - 1 (1-based) every cell
// in order; nothing when first lies past the list or the visitor is null.
void CellRowList_ForEachCell(CellGridColumn* column, CellRowList& list, std::int32_t first, std::int32_t count,
                             CellVisitor visit);
// which 0: the body rows first .. last (brought into the rows), every type-9
// cell's sub-items first .. last position get the selected state; which 1:
// the first header cell's.  The pairs are ordered first.
void CellGridColumn_SelectRange(CellGridColumn* column, std::int32_t which, std::int32_t firstRow,
                                std::int32_t lastRow, std::int32_t firstPosition, std::int32_t lastPosition,
                                std::int32_t state);
// The vertical bar at the right of the rows area; each control column's
// scroll bar under its frame and its icon button (4002, 3002) at the strip's end.
void CellGrid_LayoutControls(CellGrid* grid, FWDrawContext* context);
void CellGrid_UpdateScrollRanges(CellGrid* grid);
void CellGrid_ReadScrollPositions(CellGrid* grid);
void CellGrid_AddRowCount(CellGrid* grid, std::int32_t n);
void CellGrid_SetEditModes(CellGrid* grid, std::int16_t mode, std::int16_t second);
void CellGridColumn_SetAnchor(CellGridColumn* column, std::int32_t row, std::int32_t cell, std::int32_t position);
void CellGridColumn_SetEnd(CellGridColumn* column, std::int32_t row, std::int32_t cell, std::int32_t position);
// The position of the first column with the number; 1 when none.
std::int32_t CellGrid_FindColumn(const CellGrid* grid, std::int16_t number);

// A sub-item set in a column's cell pool: its count and selected bits.
struct GridSubItems {
  std::int32_t count = 0;
  std::uint32_t selected = 0;  // bit k-1: sub-item k
};
inline constexpr std::int32_t kGridSubItemsMax = 32;
