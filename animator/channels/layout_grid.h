#pragma once
// The record layer of the layout (time-line) window: typed cells inside rows,
// rows in side-by-side panes, and the geometry, mark and selection operations
// the window runs on.  Every pane holds the same number of rows; row n of
// every pane shows the same element or channel.  Row, cell and item numbers
// are 1-based; row 0 is a pane's header row.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "animator/channels/frame_marks.h"
#include "base/fw_rect.h"

struct Element;

enum LayoutCellType : std::int32_t {
  kCellSpacer = 0,
  kCellIcon = 1,
  kCellChannelName = 2,
  kCellElementName = 3,
  kCellRules = 5,
  kCellEditSlot = 6,
  kCellTimeBar = 7,
  kCellIndent = 8,
  kCellSheetValues = 9,
  kCellNameHeader = 10,
  kCellIconHeader = 11,
  kCellTriangle = 12,
  kCellSoundRange = 13,
  kCellNoEditSlot = 15,
  kCellRowHead = 1000,
};

// Bits of a row's flag word.
constexpr std::uint32_t kRowGrey = 1u << 0;
constexpr std::uint32_t kRowSoundFirst = 1u << 1;
constexpr std::uint32_t kRowSoundRest = 1u << 2;
constexpr std::uint32_t kRowDirty = 1u << 14;

// What a sound cell's strip was last drawn with.
struct SoundStripCache {
  FWRect strip;
  double firstTime = 0;
  double scale = 0;
  double startTime = 0;
  std::int32_t channelValue = 0;
};

struct LayoutCell {
  std::int32_t code = 0;  // type in the low 16 bits, sub-code in the high 16
  Element* object = nullptr;
  std::int32_t objectKind = 0;
  std::int32_t value = 0;
  std::int32_t state = 0;  // type 9: the frame-mark handle
  FWRect rect;             // relative to the row
  std::optional<SoundStripCache> strip;  // sound time-bar cells, made when first drawn

  std::int32_t Type() const { return code & 0xFFFF; }
  std::int32_t SubCode() const { return std::int16_t(std::uint32_t(code) >> 16); }
};

struct LayoutRow {
  std::int32_t spare = 0;
  std::uint32_t flags = kRowDirty;
  std::int32_t depth = 0;
  FWRect rect;
  std::int16_t words[2] = {0, 0};
  std::int32_t value = 0;
  std::vector<LayoutCell> cells;

  std::int32_t CellCount() const { return std::int32_t(cells.size()); }
};

using LayoutRowPtr = std::unique_ptr<LayoutRow>;
using LayoutRowVector = std::vector<LayoutRowPtr>;

// A pane's range selection: anchor, end and current points.  Nothing is
// selected while the anchor row is 0 or -1.
struct LayoutSelection {
  std::int32_t anchorRow = 0, anchorCell = 0, anchorColumn = 0;
  std::int32_t endRow = 0, endCell = 0, endColumn = 0;
  std::int32_t currentRow = 0, currentCell = 0, currentColumn = 0;
  bool Active() const { return anchorRow > 0; }
};

// The double-click memory of a grid.
struct LayoutClickMemory {
  std::int32_t target[4] = {0, 0, 0, 0};
  std::uint32_t ticks = 0;
  bool doubleClick = false;
  std::int16_t modifiers = 0;
};

// A scroll range with its value, as the window's scrollers show it.
struct LayoutScrollState {
  std::int32_t value = 0;
  std::int32_t maximum = 0;
  std::int32_t unit = 1;
  bool shown = true;
  // What the drawing reads: the first visible time (seconds) or column, the
  // time of one column and the pixels per second.
  double first = 0;
  double step = 1.0 / 30;
  double scale = 100;
  // A time bar's scroll range, seconds.
  double timeStart = 0, timeEnd = 0;
};

struct LayoutPane {
  LayoutPane();
  ~LayoutPane();
  LayoutPane(const LayoutPane&) = delete;
  LayoutPane& operator=(const LayoutPane&) = delete;

  LayoutRowVector rows;
  LayoutRowVector header;  // one row
  FrameMarkPool* frameMarks = nullptr;  // owned
  std::int32_t id = 0;
  std::int32_t hasScroller = 0;
  std::int32_t hasButton = 0;
  std::int32_t thirdFlag = 0;
  std::int16_t offsets[2] = {0, 0};  // [1]: the horizontal scroll offset, 0 or negative
  std::int32_t shown = 1;
  FWRect rect;
  FWRect sizeLimits;
  std::int32_t style = 0;  // 0 icons and time bar, 1 names, 2 sheets
  std::int32_t mode = 1;   // 1 scrolled by pixels, 2 by items
  LayoutScrollState scroller;
  std::int32_t stepWidth = 0;
  std::int32_t sheetColumnWidth = 62;
  LayoutSelection selection;
};

// Asked first for every cell placed by LayoutGrid_SetRowHeight; true when it
// placed the cell itself.
using LayoutCellPlacer = bool (*)(LayoutRow* row, LayoutCell* cell, std::int32_t rowHeight);

struct LayoutGrid {
  static constexpr int kPaneSlots = 10;
  LayoutPane panes[kPaneSlots + 1];  // slot 0 unused; slots 1..paneCount
  std::int32_t paneCount = 6;
  std::int32_t visiblePaneCount = 3;
  std::int32_t rowCount = 0;
  std::int32_t topRow = 1;
  std::int32_t rowHeight = 18;
  std::int16_t headerHeight = 18;
  FWRect frame;
  FWRect panesArea;
  LayoutScrollState vertical;
  LayoutClickMemory clicks;
  LayoutCellPlacer placer = nullptr;

  LayoutPane* Pane(std::int32_t slot) {
    return slot >= 1 && slot <= paneCount ? &panes[slot] : nullptr;
  }
};

// Packs a cell type and sub-code.
std::int32_t RowCode_Make(std::int32_t cellType, std::int32_t subCode);
// Fills a cell and answers its code.  The channels see elements only by
// pointer, so the caller passes the object's kind.
std::int32_t LayoutCell_Set(LayoutCell& cell, std::int32_t cellType, std::int32_t subCode, Element* object,
                            std::int32_t objectKind, std::int32_t value, std::int32_t state, const FWRect& rect);
// A row with room for the cells, or null when it cannot be allocated.
LayoutRowPtr LayoutRow_Create(std::int32_t cellCount, std::uint32_t flags, std::int32_t value,
                              const FWRect& rect, std::int32_t depth);
// Cell n (1-based) or null.
LayoutCell* LayoutRow_CellAt(LayoutRow* row, std::int32_t n);
LayoutCell* LayoutRow_FindCell(LayoutRow* row, std::int32_t cellType);
// Sets a cell's width and height; for types other than 4 and 6 the later
// cells move by the change of its right edge.
void LayoutRow_ResizeCell(LayoutRow* row, std::int32_t n, std::int32_t width, std::int32_t height);
// Grows or shrinks a cell's width keeping its height.
void LayoutRow_SetCellWidth(LayoutRow* row, std::int32_t n, std::int32_t width);

LayoutRow* LayoutGrid_Row(LayoutGrid* grid, std::int32_t slot, std::int32_t row);
LayoutCell* LayoutGrid_Cell(LayoutGrid* grid, std::int32_t slot, std::int32_t row, std::int32_t cell);
LayoutCell* LayoutGrid_FindHeaderCell(LayoutGrid* grid, std::int32_t slot, std::int32_t cellType);
// The slot of the pane with the id; 1 when none has it or the grid is null.
std::int32_t LayoutGrid_PaneIndexOf(const LayoutGrid* grid, std::int32_t id);
// Exchanges two pane slots' records (the third column shows another pane).
void LayoutGrid_SwapPanes(LayoutGrid* grid, std::int32_t slotA, std::int32_t slotB);

void LayoutPane_SetAnchor(LayoutPane* pane, std::int32_t row, std::int32_t cell, std::int32_t item);
void LayoutGrid_SetSelection(LayoutPane* pane, std::int32_t row, std::int32_t cell, std::int32_t item);
// Sets or clears every frame mark of the body rows (mode 0) or of the header
// row's first cell (mode 1).
void LayoutPane_SetAllMarks(LayoutPane* pane, int mode, bool on);
// Sets or clears the marks of the items of the range in every sheet-values
// cell of the rows (mode 0) or in the header's first cell (mode 1); the
// bounds may come in either order.
void LayoutPane_MarkRange(LayoutPane* pane, int mode, std::int32_t firstRow, std::int32_t lastRow,
                          std::int32_t firstItem, std::int32_t lastItem, bool on);
bool LayoutPane_AnyMarked(LayoutPane* pane);
// Moves the anchor, current and end points after rows or items changed.
void LayoutPane_ShiftSelection(LayoutPane* pane, std::int32_t itemDelta, std::int32_t rowDelta,
                               std::int32_t itemLimit, std::int32_t rowLimit);
// Gives a sheet-values cell a cleared set of the count.
void LayoutCell_AttachFrameMarks(FrameMarkPool* pool, LayoutCell& cell, std::int32_t itemCount);
// Frees the frame-mark sets of a row's cells.
void LayoutRow_ReleaseFrameMarks(FrameMarkPool* pool, LayoutRow* row);
std::int32_t LayoutRow_MaxItemCount(FrameMarkPool* pool, LayoutRow* row);

// Double-click test: the flag becomes whether the same target was clicked
// within the double-click time.
void LayoutGrid_TrackClick(LayoutGrid* grid, const std::int32_t target[4], std::uint32_t ticks,
                           std::int16_t modifiers, std::uint32_t doubleClickTicks);

// Lays out every body row of every pane at the new height: fixed-size cells
// are centred, stretched cells take the full height.  True when something
// changed.
bool LayoutGrid_SetRowHeight(LayoutGrid* grid, std::int32_t rowHeight, std::int32_t stepWidth);
// The last row shown from the top row in the first pane.
std::int32_t LayoutGrid_LastVisibleRow(const LayoutGrid* grid);
// Scroll ranges from the row count and the panes' rows; the top row and the
// panes' offsets follow the ranges.
void LayoutGrid_UpdateScrollers(LayoutGrid* grid);
void LayoutGrid_ReadScrollers(LayoutGrid* grid);

// The layout settings resource ('ALYT' 128): nine big-endian words.
struct LayoutSettings {
  std::int32_t words[9] = {};
};
bool Layout_ReadSettings(std::uint32_t type, std::int16_t id, LayoutSettings& out);
// A setting by index 1..9 from the resource, or its default when the
// resource cannot be read.
std::int32_t Layout_GetSettingsValue(std::int32_t index);
// Forgets the settings read, so the next query reads the resource again.
void Layout_ForgetSettings();
