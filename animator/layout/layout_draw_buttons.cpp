/*
 * Draws the header cells that look like menu buttons. LayoutDraw_ButtonCell works out the text,
 * either the project's frame rate or a menu item's title, and LayoutDraw_MenuButton paints the
 * box, the optional arrow and the text in that order.
 */
#include "animator/layout/layout_draw_buttons.h"

#include <cmath>
#include <string>

#include "animator/channels/curves/project_time.h"
#include "animator/channels/layout_grid.h"
#include "base/fourcc.h"
#include "base/fw_string.h"
#include "base/number_format.h"
#include "base/string_lists.h"
#include "framework/draw/disk_image.h"
#include "framework/draw/fonts.h"
#include "framework/draw/fw_color.h"
#include "framework/draw_context.h"
#include "framework/menu_resources.h"

namespace {

constexpr std::int32_t kFrameRateButton = 233;
constexpr std::int32_t kTimeLabels = 25110;

std::string FrameRateText() {
  const bool fields = gProjectTime.fields != 0;
  unsigned char number[256] = {};
  // With fields on, the rate is halved before rounding down, so 60 shows as 30 and 59.94 as 29.
  // The number comes back with its length in the first byte and its digits after it.
  FormatNumber(number, std::floor(gProjectTime.framesPerSecond * (fields ? 0.5 : 1.0)));
  std::string text(reinterpret_cast<const char*>(number + 1), number[0]);
  if (fields) {
    FWStr<255> word;
    GetIndStringToFWString(word, kTimeLabels, 3);
    text.append(word.Data(), word.Length());
  }
  return text;
}

}  // namespace

void LayoutDraw_MenuButton(FWDrawContext& context, const FWRect& rect, std::string_view text, bool arrow) {
  const FWColor fore = context.GetForeColor();
  // The outline and text need black, so the caller's foreground colour is kept and put back at the
  // end.
  context.SetForeColor(FWColor::RGB(0, 0, 0));
  const FWRect inside(rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1);
  context.PaintRectWithColor(&inside, FWColor::RGB(204, 204, 204));
  // The outline leaves the corner pixels out.
  context.MoveTo(rect.left + 1, rect.top);
  context.LineTo(rect.right - 2, rect.top);
  context.MoveTo(rect.right - 1, rect.top + 1);
  context.LineTo(rect.right - 1, rect.bottom - 2);
  context.MoveTo(rect.right - 2, rect.bottom - 1);
  context.LineTo(rect.left + 1, rect.bottom - 1);
  context.MoveTo(rect.left, rect.bottom - 2);
  context.LineTo(rect.left, rect.top + 1);
  context.DrawRaisedFrame(inside);
  if (arrow) {
    // Acquired on the first button with an arrow and then held for later ones, so there is no
    // matching release here.
    static DiskImage* arrowImage = DiskImage::Acquire(700, Atlas::MakeFourCC("argb"));
    if (arrowImage && arrowImage->HasPixels()) {
      const int w = arrowImage->Width(), h = arrowImage->Height();
      const int left = rect.right - 4 - w;
      context.DrawImage(arrowImage, FWRect(left, rect.top, left + w, rect.top + h));
    }
  }
  if (!text.empty()) {
    std::int32_t ascent = 0, descent = 0, leading = 0;
    FWGetFontMetrics(context.GetFont(), ascent, descent, leading);
    // Centres the text's full height in the box: with height 18, ascent 9 and descent 3 the
    // baseline is 9 + 6 - 3 = 12 below the top, leaving 3 pixels above and below.
    const int baseline = rect.top + rect.Height() / 2 + (ascent + descent) / 2 - descent;
    // The arrow takes ten more pixels from the text, so a 60 pixel button has 46 for its text with
    // an arrow and 56 without.
    const int width = rect.Width() - (arrow ? 14 : 4);
    if (width > 0) context.DrawEmbossedString(rect.left + 5, baseline, text, false, width);
  }
  context.SetForeColor(fore);
}

void LayoutDraw_ButtonCell(FWDrawContext& context, const LayoutCell& cell, const FWRect& rect, bool arrow) {
  std::string text;
  if (cell.value == kFrameRateButton) {
    text = FrameRateText();
  } else {
    FWStr<255> title;
    // The unsigned shift keeps the item number from turning negative when the top bit is set.
    // Value 0x00030080 names item 3 of menu 128.
    if (FWGetMenuResourceText(cell.value & 0xFFFF, std::int32_t(std::uint32_t(cell.value) >> 16), title))
      text.assign(title.Data(), title.Length());
  }
  LayoutDraw_MenuButton(context, rect, text, arrow);
}
