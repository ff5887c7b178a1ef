#pragma once
// The data model behind a multi-column list of rows of typed cells: a grid
// of up to ten columns, each holding one row block for every row, with the
// grid's creation and release, a column's row lists, the deletion of a row
// across the columns (cancelling an in-place edit of it), the exchange of
// two columns and the staging of new row blocks.  Layout, scrolling and the
// selection of sub-items are the channel editor's (cell_grid_services.h).
#include <cstdint>
#include <vector>

#include "base/fw_rect.h"
#include "framework/controls/scroll_range.h"

class EditText;
class FWDrawContext;
class FWIconPushButton;
class FWWindow;
namespace Atlas {
struct RecordPool;
}

// A row block: this header, then `cellCount` GridCell records.
struct CellRow {
  std::int32_t cellCount = 0;
  std::int32_t word = 0;
  std::int32_t value16 = 0;
  std::int32_t value = 0;
  FWRect rect;
  std::int16_t spare[2] = {0, 0};
  std::int32_t last = 0;
};
static_assert(sizeof(CellRow) == 32);

struct GridCell {
  std::int16_t type = 0;  // 9: a cell with selectable sub-items
  std::int16_t subCode = 0;
  std::int32_t object = 0;
  std::int32_t derived = 0;
  std::int32_t value = 0;
  std::int32_t subItems = 0;  // type 9: the handle of its set in the column's cell pool
  FWRect rect;
};
static_assert(sizeof(GridCell) == 28);

inline constexpr int kGridCellSubItems = 9;
inline constexpr int kCellGridMaxColumns = 10;

// The cells of a row block.
inline GridCell* CellRowCells(CellRow* row) { return reinterpret_cast<GridCell*>(row + 1); }
// The size of a block of n cells.
inline std::size_t CellRowBytes(std::int32_t n) { return sizeof(CellRow) + std::size_t(n) * sizeof(GridCell); }

// Pointers to row blocks; a list owns the blocks it points to.
using CellRowList = std::vector<CellRow*>;

struct GridPoint {
  std::int32_t row = 0;  // 0: no selection
  std::int32_t cell = 0;
  std::int32_t position = 0;
};

struct CellGridColumn;
using CellReleaseProc = void (*)(CellGridColumn* column, GridCell* cell);
using CellLayoutProc = void (*)(CellGridColumn* column, void* grid);

struct CellGridColumn {
  CellRowList rows;
  CellRowList headerRows;
  Atlas::RecordPool* cellPool = nullptr;
  std::int32_t number = 0;
  std::int32_t hasScrollBar = 0;
  std::int32_t hasButton = 0;
  std::int32_t thirdFlag = 0;
  FWPoint scrollOffset;
  std::int32_t controlsVisible = 1;
  FWRect frame;
  FWRect widthLimits{0, 0, -1, -1};  // left: minimum width, right: maximum (unsigned)
  std::int32_t kind = 0;
  ScrollRange scrollBar;
  FWIconPushButton* button = nullptr;
  std::int32_t layoutValue = 0;
  GridPoint anchor, end, caret;
  std::int32_t trailing[2] = {0, 0};
};

struct CellGrid {
  FWRect outerFrame;
  FWRect bounds;
  std::int32_t headerHeight = 0;
  FWRect rowsArea;
  std::int32_t controlColumns = 0;
  std::int32_t columnCount = 0;
  std::int32_t rowCount = 0;
  std::int32_t firstVisibleRow = 0;
  std::int32_t editMode = 0;  // 0 none, 1 in place with a redraw when cancelled
  std::int32_t editSetting = 0;
  std::int32_t editWord = 0;
  std::int32_t editIndex[4] = {-1, -1, -1, -1};  // [1] is the row being edited
  std::int32_t editing = 0;
  std::int32_t editWords[3] = {0, 0, 0};
  std::uint32_t lastClickTime = 0;
  EditText* editField = nullptr;
  bool multiLine = false;
  std::int32_t layoutWords[8] = {};
  ScrollRange verticalScroll;
  CellReleaseProc cellRelease = nullptr;
  CellLayoutProc layoutCallback = nullptr;
  CellGridColumn columns[kCellGridMaxColumns];
  void* userData = nullptr;

  std::int32_t& EditRow() { return editIndex[1]; }
  // Column c, 1-based.
  CellGridColumn& Column(std::int32_t c) { return columns[c - 1]; }
};

// Null when the grid cannot be allocated.
CellGrid* CellGrid_Create(FWWindow* window, std::int32_t columnCount, std::int32_t controlColumns, const FWRect* bounds,
                          bool multiLine, std::int16_t headerHeight, CellReleaseProc cellRelease,
                          CellLayoutProc layoutCallback);
// Null.
CellGrid* CellGrid_Free(CellGrid* grid);
void CellGrid_DeleteRow(CellGrid* grid, std::int32_t row);
void CellGrid_SwapColumns(CellGrid* grid, std::int32_t i, std::int32_t j, FWDrawContext* context);

void CellGridColumn_Init(CellGridColumn* column, std::int16_t number, std::int16_t kind, std::uint8_t hasScrollBar,
                         std::uint8_t hasButton, std::uint8_t thirdFlag);
void CellGridColumn_Release(CellGridColumn* column, CellReleaseProc cellRelease);
void CellGridColumn_DeleteRow(CellGridColumn* column, std::int32_t row, CellReleaseProc cellRelease);
// Moves the staging list's rows in before row p (-1: before the first).
void CellGridColumn_InsertRows(CellGridColumn* column, CellRowList& staging, std::int32_t p);
void CellGridColumn_SetHeaderRow(CellGridColumn* column, CellRow* row);

void CellRowList_Clear(CellRowList& list);
// Frees rows first .. first + count - 1 (1-based) and closes the gap.
void CellRowList_Erase(CellRowList& list, std::int32_t first, std::int32_t count);
// A block of the size, not cleared, appended to the list; Atlas::AllocException
// when memory runs out.
void* AllocTracked(CellRowList& list, std::size_t size);
