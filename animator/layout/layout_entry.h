#pragma once
// The layout entry points the rest of the program calls.  Each does nothing
// (answering 0, false or null) while no layout window is open.
#include <cstdint>

#include "animator/layout/layout_model.h"

class FWDrawContext;
struct Channel;
struct Element;

// The open window's view state and model, or null.
LayoutViewState* Layout_ViewState();
LayoutModel* Layout_Model();

void Layout_AddElement(Element* element);
// A row for every group of the model file, in one batch before row 1.
void Layout_AddModelRows(Element* modelFile);
void Layout_AddFlaggedElements();
void Layout_RebuildAll();
void Layout_RemoveObjectRows(Element* element);
void Layout_BeginDeferredRemoval();
void Layout_UpdateElementChannel(Element* element, std::int32_t channelId);
void Layout_UpdateElement(Channel* channel, bool withSubChannels);
void Layout_MarkObjectRows(Element* element);
void Layout_MarkElementName(Element* element);
void Layout_SelectionChanged(std::int32_t slot);
void Layout_MarkHeader(std::int32_t slot);
void Layout_OpenAll(std::int32_t command);
void Layout_SetViewMode();
bool LayoutModel_ToggleRowAndRefresh(LayoutModel* model, std::int32_t row, std::int32_t mode);
std::int32_t Layout_RecomputeScrollers();
std::int32_t Layout_RowCount();
void Layout_SetViewFlag(std::uint8_t flag);
std::uint8_t Layout_GetViewFlag();
std::int32_t Layout_TimeDisplayMode();
void Layout_FreeModel();
// Every row goes (the elements they name are about to).
void Layout_DeleteAllRows();
// The element of the nearest row at or above the row whose first cell is a
// row head; null when none.
Element* LayoutGrid_RowElement(LayoutModel* model, std::int32_t slot, std::int32_t row);
// The first and last rows of slot 2 whose first cell belongs to the element;
// -1 and -1 when none.
void Layout_FindElementRows(LayoutModel* model, Element* element, std::int32_t* first, std::int32_t* last);

// Column counts of the sheets follow the scene's keys and frames.
void Layout_KeyCountChanged();
void Layout_FrameCountChanged();
// Open channel rows gain or lose their key-parameter rows with their keys.
void Layout_CheckOpenRows();
// A channel's curve type changed: its interpolation heading follows.
void Layout_UpdateRowRange(Element* element, std::int32_t channelId, std::int32_t oldType, std::int32_t newType,
                           std::int32_t row);
// Re-measures the name cells of the element's rows (null: all rows).
void Layout_FitNames(Element* element);
void Layout_SetMetrics(std::int32_t rowHeight, std::int32_t columnWidth);
// The shown pane slot under the point, 0 when none.
std::int32_t LayoutGrid_PaneAt(LayoutModel* model, FWPoint point);
// The shown row of the slot under the point (a sound group's lower rows
// answer its first row), 0 when none.
std::int32_t LayoutGrid_RowAt(LayoutModel* model, FWPoint point, std::int32_t slot, LayoutRow** out);
bool Layout_HasSelectedFrames();
void Layout_MoveSelectionToColumn(std::int32_t slot, std::int32_t column);
void Layout_ScrollToSelection();
// The selected frames of the third column (first not above last); without
// a selection the scene's frames; a single frame reaches the scene's last.
void Layout_GetFrameRange(std::int32_t* first, std::int32_t* last);
// The shown panes side by side, each one pixel right of the one before.
void Layout_PackPanes();

// The third column scrolled to the present: the time bar to the current
// time, the frame sheets to the current frame, the key sheet to the current
// key.
void Layout_ScrollToCurrent();
// In the key and frame timing modes, the third column's selection moves to
// the current key or frame.
void Layout_FollowCurrentTime();
// The time bar's scroll range spans the project's times and every key.
void Layout_UpdateTimeRange();
// The row of the channel's element and group gets the width of the
// channel's name.
void Layout_RedrawElement(Channel* channel);
// The model's in-place editor, or null.
FWView* Layout_GetEditor();
// The element-name style back to plain.
void Layout_ResetOptions();
// A new project's layout: no rows, no time markers, no time selection or
// tracking time, the display options of a fresh start (the time display
// stays the user's).
void Layout_ResetForNewProject();
// The last cell of the placed row holding the point (later cells win); 0
// when none.
std::int32_t LayoutRow_CellAt(LayoutRow* row, FWPoint point, LayoutCell** out);
// The sheet column under the point in the cell's row: its rectangle; false
// outside a sheet.
bool ValueSheet_ColumnRect(LayoutModel* model, std::int32_t slot, std::int32_t row, std::int32_t cell, FWPoint point,
                           FWRect* out);

// Where the value popup of that column opens: 4 pixels right of its left
// edge and 5 below its top, in the window system's coordinates when the
// context draws into a window.
bool ValueSheet_PopupPoint(LayoutModel* model, FWDrawContext& context, std::int32_t slot, std::int32_t row,
                           std::int32_t cell, FWPoint point, FWPoint* out);

// The layout's reaction to change codes 19 to 34.
void Layout_ChangeNotice(std::int32_t code, const void* object);

// Installs the layout's services for the scene, the channels and the change
// dispatcher (null uninstalls).
void Layout_InstallServices(bool install);
