#pragma once
// The layout window's model: the grid of six panes, the in-place edit state
// and the deferral set of row removals, with the view state the layout view
// keeps beside it and the program-wide layout state.
#include <cstdint>
#include <string>
#include <vector>

#include "animator/channels/layout_grid.h"
#include "base/service_slot.h"

struct Element;
class FWView;

// Pane ids, created in this order into slots 1 to 6.
enum LayoutPaneId : std::int32_t {
  kPaneIcons = 1,
  kPaneNames = 2,
  kPaneTimeBar = 3,
  kPaneSheetA = 4,  // a column per frame
  kPaneSheetB = 5,  // a column per key
  kPaneSheetC = 6,  // a column per frame
};
constexpr std::int32_t kLayoutPaneCount = 6;

// Row kinds, the state of a name-pane row head.
enum LayoutRowKind : std::int32_t {
  kRowColour = 1,
  kRowScalarOrFolder = 2,
  kRowThree = 3,
  kRowComponent = 4,
  kRowInterpolationA = 6,
  kRowInterpolationB = 7,
  kRowInterpolationC = 8,
  kRowKeyParameterA = 9,
  kRowKeyParameterB = 10,
  kRowInterpolationHead = 11,
  kRowElement = 14,
  kRowCurve5A = 15,
  kRowCurve5B = 16,
};

// The in-place edit state; -1 where idle.
struct LayoutEditState {
  std::int32_t mode = 0;
  std::int32_t style = 0;
  std::int32_t slot = -1, row = -1, cell = -1, column = -1;
  bool active = false, placed = false, typed = false, armed = false;
  std::uint32_t ticks = 0;
};

struct LayoutModel {
  LayoutGrid grid;
  LayoutEditState edit;
  // The in-place editor, a view of the layout window's (not owned); null
  // until the window makes it.
  FWView* editor = nullptr;
  // Elements whose rows go at the next Layout_RemoveObjectRows(null), in the
  // order they were deferred; null until Layout_BeginDeferredRemoval.
  std::vector<Element*>* deferral = nullptr;
  // The column count of new sheet-B rows: the scene's key count at the last
  // reordering.
  std::int32_t keyColumnCount = 0;
  // The header selection of each sheet, by pane id: anchor and end column.
  struct HeaderRange {
    std::int32_t anchor = 0, end = 0;
  } headerRanges[kLayoutPaneCount + 1];
};

// A record of a 32-bit word and one 64-bit channel set per element kind, in
// the order of kLayoutFilterKinds; every bit starts set.
struct LayoutChannelFilter {
  std::int32_t word = 1000;
  std::uint64_t sets[11] = {~0ull, ~0ull, ~0ull, ~0ull, ~0ull, ~0ull, ~0ull, ~0ull, ~0ull, ~0ull, ~0ull};
};
inline constexpr std::int32_t kLayoutFilterKinds[11] = {1, 4, 5, 6, 10, 13, 3, 16, 21, 22, 30};

// The largest row height and sheet column width the grid takes (from the
// cell-size dialog or a project); larger ones overflow its drawing.
inline constexpr std::int32_t kLayoutMaxCellSize = 1000;

// What the layout view keeps beside the model.
struct LayoutViewState {
  LayoutModel* model = nullptr;  // owned by the view
  std::int32_t version = 201;    // of the layout data read with a project
  std::uint8_t flag = 0;         // set when a project brought layout data
  std::int16_t orderMode = 2;
  std::int16_t thirdColumnMode = 1;
  std::int16_t displayMode = 1;
  LayoutChannelFilter filter;
  std::int16_t snapMode = 2;
};

// The layout window's view state while the window exists: the grid reaches
// its model and settings through it (tests install their own).
using LayoutWindowState = ServiceSlot<LayoutViewState>;

struct TimeMarker {
  double time = 0;
  std::string name;  // up to 255 bytes
  std::uint32_t flags = 0;  // bit 0 locked, bit 1 selected in the marker dialog
};

// Program-wide layout state.
struct LayoutModuleState {
  double selectionFirst = 0, selectionLast = 0;  // the time selection, in seconds
  double trackingTime = 0;
  bool trackingShown = false;
  std::int16_t timeDisplayMode = 0;  // 0 seconds, 1 time code, 2 frames
  std::int16_t nameStyle = 0;        // 1: element names bold
  std::vector<TimeMarker> markers;
  bool markersShown = false;
  std::int32_t selectedMarker = -1;  // -1: none
  bool rangeSwapped = false;         // the last range drag swapped the render range's ends
};
LayoutModuleState& Layout_ModuleState();

// A model with its six panes and their header rows, the row height and
// sheet column width from the layout settings; null when it cannot be made.
LayoutModel* LayoutModel_New();
// Frees every row (and its frame marks), the panes and the model.
void LayoutModel_Free(LayoutModel* model);

// Inserts the rows, one vector per pane id (index 0 for id 1), before row n
// (-1 or 1: before the first row; beyond the count: at the end).  Every
// vector must hold the same number of rows; the grid takes all or, when an
// insertion cannot be made, none of them (the rows stay with the caller).
bool LayoutModel_InsertRows(LayoutModel* model, std::vector<LayoutRowPtr> (&rows)[kLayoutPaneCount],
                            std::int32_t before);
// Removes row n from every pane, keeping the top row, the selections and an
// in-place edit in step.
void LayoutModel_DeleteRow(LayoutModel* model, std::int32_t row);
// Exchanges the panes of two slots.
void LayoutModel_SwapPanes(LayoutModel* model, std::int32_t slotA, std::int32_t slotB);
// Sets bit 14 of the rows first..last (clamped) of the slot.
void LayoutModel_MarkRows(LayoutModel* model, std::int32_t slot, std::int32_t first, std::int32_t last);
void LayoutModel_MarkHeader(LayoutModel* model, std::int32_t slot);

// The row head of name-pane row n (its first cell), or null.
LayoutCell* LayoutModel_RowHead(LayoutModel* model, std::int32_t row);
// The last row of the subtree of row n (n itself when nothing deeper follows).
std::int32_t LayoutModel_SubtreeEnd(LayoutModel* model, std::int32_t row);
