#pragma once
// How menu items look, shared by the popup menus and the menu bar's
// drop-downs: one font, one set of colours, one routine drawing an item.
#include <cstdint>
#include <string_view>

#include "base/fw_rect.h"
#include "framework/draw/font_spec.h"
#include "framework/draw/fw_color.h"

class FWDrawContext;
class ImageBuffer;
class FWUserOp;

struct FWMenuLook {
  FWFontSpec font;
  std::int32_t lineHeight = 0;
  std::int32_t ascent = 0;
  FWColor background;
  FWColor highlight;
  FWColor light;
  FWColor dark;
};

// Family 1, size 9 (the interface font at 12 in the Japanese region);
// standard colours 0 and 11, white, and the background halfway to black.
FWMenuLook FWGetMenuLook();
// Each channel of a moved halfway towards b.
FWColor FWBlendHalfway(const FWColor& a, const FWColor& b);

// One item as drawn.  Flags are the operation item bits: separator 0x08,
// disabled 0x10, highlighted 0x20, checked 0x40.
struct FWMenuItemLook {
  std::string_view text;
  std::string_view keyText;     // right of the text; empty: none
  std::uint32_t flags = 0;
  bool opensSubMenu = false;    // a sub-menu with items: an arrow
  const ImageBuffer* icon = nullptr;
  FWColor color = kFWBlack;
  bool first = false;           // the first item of its menu
  bool last = false;            // the last item of its menu
};

// "Cmd-", then "Opt-" and "Shift-" by the modifiers, then the key.
void FWKeyEquivalentText(const FWUserOp& item, char* out, std::size_t size);
FWMenuItemLook FWMenuItemLookOf(const FWUserOp& item, std::string_view keyText);

std::int32_t FWMenuItemHeight(const FWMenuLook& look, const FWMenuItemLook& item);
std::int32_t FWMenuItemWidth(const FWMenuLook& look, const FWMenuItemLook& item);
// The item in r (local units); `area` is its menu's item area.
void FWDrawMenuItem(FWDrawContext& context, const FWMenuLook& look, const FWRect& r, const FWRect& area,
                    const FWMenuItemLook& item);
// The light and dark lines around a menu's item area.
void FWDrawMenuFrame(FWDrawContext& context, const FWMenuLook& look, const FWRect& area);
