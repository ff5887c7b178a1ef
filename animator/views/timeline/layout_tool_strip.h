#pragma once
// The layout window's strip of 26 tool buttons: which button a point is on,
// their hover help, and what each one runs.
#include <cstdint>

#include "base/fw_rect.h"
#include "framework/resource_popup_menus.h"

class FWString;
class TWWindowLayoutView;

constexpr std::int32_t kLayoutToolButtons = 26;

// Button n's square, relative to the view's top left corner: buttons 1-11
// from the left edge, then a gap of 8 units before buttons 12-26.
FWRect LayoutToolStrip_ButtonRect(std::int32_t button);
// The button strictly containing the point (view coordinates) and its
// rectangle; 0 when none.
std::int32_t LayoutToolStrip_ButtonAt(FWPoint point, FWRect* rect);
// The help of the button under the point, else the name of the time marker
// under it in the time pane's ruler.
bool LayoutToolStrip_GetHelp(TWWindowLayoutView* view, FWPoint point, FWString& text);
// Runs a button's command; pop-ups show at the global point.
void LayoutToolStrip_Click(TWWindowLayoutView* view, std::int32_t button, FWPoint popupPoint);

// Gives every selected element the label and posts the change.
void LayoutLabels_ApplyToSelection(std::int32_t label);

// Writes the current label names into the label menu before it shows.
class LabelPopupModify : public FWMenuPopupPrep {
 public:
  void Prepare(FWPopupMenu* popup) override;
};

// How the strip and the grid's handlers show a resource pop-up: the menu,
// the item marked, the global point and a preparation; the chosen command
// (menu id in the high 16 bits, item in the low), 0 for none.  Tests put a
// scripted chooser in place of the resource menus; it may answer bare items.
using LayoutPopupChooser = std::int32_t (*)(std::int32_t menuId, std::int32_t marked, FWPoint at,
                                            FWMenuPopupPrep* prep);
void LayoutPopup_SetChooser(LayoutPopupChooser chooser);
// The chosen item of the menu; 0 for none.
std::int32_t LayoutPopup_Show(std::int32_t menuId, std::int32_t marked, FWPoint at, FWMenuPopupPrep* prep = nullptr);
// The chosen command with its menu id, for menus with sub-menus.
std::int32_t LayoutPopup_ShowCommand(std::int32_t menuId, std::int32_t marked, FWPoint at,
                                     FWMenuPopupPrep* prep = nullptr);
