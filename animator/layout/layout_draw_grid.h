#pragma once
// Drawing of the whole grid: panes with their header strips and frames, the
// rows of a pane that are visible, each cell by its type, and the in-place
// editor.  Drawing also places the rows (their vertical and horizontal
// position words), which hit testing and editing read afterwards.
#include <cstdint>

#include "animator/channels/frame_marks.h"
#include "base/fw_rect.h"

class FWDrawContext;
struct LayoutCell;
struct LayoutModel;
struct LayoutRow;

// The columns of the pane drawn last, read by the time-bar and value-sheet
// cells.
struct LayoutDrawParams {
  std::int32_t columnWidth = 62;
  double first = 0;      // first visible time (seconds) or column
  double step = 1.0 / 30;  // time of one column
  double scale = 100;    // pixels per second
  // The channel part of the row being drawn (its edit slot's id), for the
  // value-sheet cells.
  std::int32_t partId = 0;
};
LayoutDrawParams& LayoutDraw_Params();
// A sheet row's channel part: its edit slot's id, else its first cell's value.
std::int32_t Layout_RowPartId(const LayoutRow& row);

// The editor, then every shown pane meeting the update rectangle (null:
// every shown pane), then the grid's frame.  Colours are restored.
void LayoutDraw_All(LayoutModel* model, FWDrawContext& context, const FWRect* update);
// One pane's body, clipped inside its frame and erased when asked; pen
// mode, clip and colours are restored.
void LayoutDraw_Pane(LayoutModel* model, FWDrawContext& context, std::int32_t slot, bool erase);
void LayoutDraw_IconPane(LayoutModel* model, FWDrawContext& context, bool erase);
void LayoutDraw_NamePane(LayoutModel* model, FWDrawContext& context, bool erase);
// The third pane with its header strip.
void LayoutDraw_ThirdPane(LayoutModel* model, FWDrawContext& context, bool erase);
// Places the pane's rows and draws its header (when it meets a non-empty
// update rectangle), its visible rows and its frames.
void LayoutDraw_PaneRows(LayoutModel* model, FWDrawContext& context, std::int32_t slot, const FWRect* update);
// The row's cells but the skipped one (0: none), grey for grey rows.
void LayoutDraw_Row(FWDrawContext& context, LayoutRow& row, std::int32_t rowIndex, FrameMarkPool* frames,
                    std::int32_t skippedCell, const FWRect& paneRect, const FWRect* update);
// One cell by its type, nothing when it misses a non-empty update rectangle.
void LayoutDraw_Cell(FWDrawContext& context, LayoutCell& cell, FWPoint rowPosition, const FWRect& rowRect,
                     const FWRect& paneRect, FrameMarkPool* frames, const FWRect* update);
// Redraws the marked rows and header of the slot (0: slots 1, 2 and 3),
// each erased first, then the pane frames; clears the marks and the edit's
// typed flag.
void Layout_DrawPane(LayoutModel* model, FWDrawContext& context, std::int32_t slot);
// The in-place editor while editing, when it meets the update rectangle;
// the clip comes back as it was.
void LayoutDraw_EditText(LayoutModel* model, FWDrawContext& context, const FWRect* update);

// Moves the running rectangle down over the row and answers whether the row
// meets the update rectangle (an empty one: always).  Rows whose cells reach
// below them are tested cell by cell.
bool LayoutRow_IsVisible(const LayoutRow& row, const FWRect& update, FWRect& running);

// One style bit of the current font (underline 4, outline 8, shadow 16).
void LayoutText_SetUnderline(FWDrawContext& context, bool on);
void LayoutText_SetOutline(FWDrawContext& context, bool on);
void LayoutText_SetShadow(FWDrawContext& context, bool on);
