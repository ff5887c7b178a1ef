#pragma once
// The open levels of a popup menu, for the tracking code and the tests
// that look at a menu while it is shown.
#include <cstdint>
#include <memory>

#include "base/fw_rect.h"
#include "framework/menu_item_drawing.h"

class FWDrawContext;
class FWOpMenu;
class FWUserOp;
class FWWindow;

struct PopupMenuLevel {
  FWOpMenu* menu = nullptr;
  FWWindow* window = nullptr;
  std::unique_ptr<FWDrawContext> context;
  FWRect rect;          // the item area, local; its top-left corner is (1, 1)
  FWRect scrollArea;    // rect without the 10-unit arrow zones
  bool opensLeft = false;
  std::int32_t scrollState = 0;  // 1: only the up arrow shows, 2: only the down arrow
  FWUserOp* firstVisible = nullptr;
  FWUserOp* lastVisible = nullptr;
  std::int32_t firstVisibleIndex = 0;
  std::int16_t firstOffset = 0;
  FWUserOp* highlighted = nullptr;
  FWRect highlightedRect;
  std::int32_t highlightedIndex = -1;
  FWUserOp* hit = nullptr;
  FWRect hitRect;
  std::int32_t hitCode = -1;
  PopupMenuLevel* parent = nullptr;
};

// The level opened last while a popup menu tracks, else null.
const PopupMenuLevel* FWInnermostPopupLevel();
// The level's window rectangle in global units.
FWRect GlobalWindowRect(const PopupMenuLevel& level);
void DrawPopupLevel(PopupMenuLevel& level, FWDrawContext& context);

std::int32_t PopupItemHeight(const FWMenuLook& look, const FWUserOp& item);
std::int32_t PopupMenuWidth(const FWMenuLook& look, const FWOpMenu& menu);
std::int32_t PopupMenuHeight(const FWMenuLook& look, const FWOpMenu& menu);
FWUserOp* PopupItemAtIndex(const FWOpMenu& menu, std::int32_t index);
FWRect ComputePopupRect(const FWMenuLook& look, FWPoint point, std::int32_t initialIndex, const FWOpMenu& menu,
                        std::int32_t placement);
