#pragma once
// The value sheets' mouse: selecting cells, rows and rectangles with the
// modifier keys, dragging a selection, selecting header columns, keeping the
// in-place editor on the selected cell; hits that drag a pane divider; the
// editor's idle step; and the popup menus behind header cells.
#include <cstdint>

#include "base/fw_rect.h"
#include "framework/resource_popup_menus.h"

class FWDrawContext;
class FWWindow;
struct LayoutModel;

// The sheet column (1-based) under a horizontal position of a pane.
std::int32_t ValueSheet_ColumnAt(LayoutModel* model, std::int32_t slot, std::int32_t x);

// True when the click selected something; the column clicked goes to
// *column.  A click beyond the row's columns clears the pane's selection.
bool ValueSheet_Click(LayoutModel* model, FWDrawContext* context, FWPoint point, std::uint32_t when,
                      std::int32_t slot, std::int32_t row, std::int32_t cell, std::int32_t* column);
// Extends the selection from the anchor while the button is held (Ctrl:
// whole rows).
void ValueSheet_DragSelect(LayoutModel* model, FWDrawContext* context, FWWindow* window, FWPoint point,
                           std::int32_t slot, std::int32_t row, std::int32_t cell, std::int32_t column);
void ValueSheet_ClickHeader(LayoutModel* model, FWDrawContext* context, FWPoint point, std::int32_t slot,
                            std::int32_t* column);
// Starts, moves or ends the in-place edit by the third column's anchor.
void ValueSheet_SyncEditor(LayoutModel* model, FWDrawContext* context);

// Layout_HitCell, or on a pane divider its drag (changed: the panes moved).
bool Layout_HitGrid(LayoutModel* model, FWDrawContext* context, FWWindow* window, FWPoint point,
                    std::int32_t* slot, std::int32_t* row, std::int32_t* cell, bool* changed);
bool Layout_HitHeaderOrDivider(LayoutModel* model, FWDrawContext* context, FWWindow* window, FWPoint point,
                               std::int32_t* slot, std::int32_t* cell, bool* changed);

// The caret's blink while editing.
void Layout_IdleEditor(LayoutModel* model, FWDrawContext* context, std::int32_t phase);

// The header cell's menu at the cell's left edge below the header strip's
// top: menu id in the high 16 bits of the answer, item in the low; 0 for
// none.  `checked` above 0 replaces the cell's checked item.
std::int32_t Layout_HeaderPopup(LayoutModel* model, FWWindow* window, FWPoint point, std::int32_t slot,
                                std::int32_t cell, std::int32_t checked);

// Renames the frame-rate menu's first entry to the project's rate ("30", or
// "15i" when rendering fields).
class LayoutPopupModify : public FWMenuPopupPrep {
 public:
  ~LayoutPopupModify() override = default;
  void Prepare(FWPopupMenu* popup) override;
};
// The text LayoutPopupModify gives the first entry.
void LayoutPopup_RateText(unsigned char* out);
