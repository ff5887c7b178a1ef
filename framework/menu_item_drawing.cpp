/*
 * Measures and paints single menu items and the frame around them, using a look that bundles font
 * metrics and colours. Callers fetch the look once, stack items by FWMenuItemHeight, take the
 * widest FWMenuItemWidth and then draw into those rectangles. The width sums and the offsets in
 * FWDrawMenuItem describe the same columns, so they must change together.
 */
#include "framework/menu_item_drawing.h"

#include <cstdio>
#include <cstring>

#include "base/small_settings.h"
#include "framework/draw/fonts.h"
#include "framework/draw/disk_image.h"
#include "framework/draw_context.h"
#include "framework/op_menu.h"

FWColor FWBlendHalfway(const FWColor& a, const FWColor& b) {
  // Truncation rounds towards a, so the order matters: 255 to 0 gives 128, 0 to 255 gives 127.
  auto mix = [](int x, int y) { return std::uint8_t(x + (y - x) / 2); };
  return FWColor::RGB(mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue));
}

FWMenuLook FWGetMenuLook() {
  FWMenuLook look;
  look.font = IsJapaneseRegion() ? FWFontSpec{-1, 12, 0} : FWFontSpec{1, 9, 0};
  std::int32_t ascent = 0, descent = 0, leading = 0;
  FWGetFontMetrics(look.font, ascent, descent, leading);
  look.ascent = ascent;
  look.lineHeight = ascent + descent + leading + 2;
  look.background = FWGetStandardColor(0).WithAlpha(255);
  look.highlight = FWGetStandardColor(11).WithAlpha(255);
  look.light = kFWWhite;
  look.dark = FWBlendHalfway(look.background, kFWBlack);
  return look;
}

// Modifiers 0x0A00 with key S give "Cmd-Opt-Shift-S". Text longer than the buffer is cut, still
// terminated.
void FWKeyEquivalentText(const FWUserOp& item, char* out, std::size_t size) {
  std::snprintf(out, size, "Cmd-%s%s%c", (item.modifiers & 0x0800) ? "Opt-" : "",
                (item.modifiers & 0x0200) ? "Shift-" : "", char(item.keyChar));
}

// The look only views the item's text and the caller's key text, so both must outlive it.
FWMenuItemLook FWMenuItemLookOf(const FWUserOp& item, std::string_view keyText) {
  FWMenuItemLook look;
  look.text = std::string_view(item.text.CString(), item.text.Length());
  look.keyText = keyText;
  look.flags = item.flags;
  look.opensSubMenu = (item.flags & kOpSubMenu) && item.FirstItem();
  look.icon = item.icon;
  look.color = item.color;
  look.first = item.prev == nullptr;
  look.last = item.next == nullptr;
  return look;
}

namespace {

int TextWidth(const FWMenuLook& look, std::string_view text) {
  return FWGetTextWidth(look.font, text.data(), std::int32_t(text.size()));
}

}  // namespace

std::int32_t FWMenuItemHeight(const FWMenuLook& look, const FWMenuItemLook& item) {
  if (item.flags & kOpSeparator) return 6;
  // Leaves a unit above and below a tall icon: with a line height of 14, an icon of 16 gives 18.
  if (item.icon && item.icon->Height() + 2 > look.lineHeight) return item.icon->Height() + 2;
  return look.lineHeight;
}

std::int32_t FWMenuItemWidth(const FWMenuLook& look, const FWMenuItemLook& item) {
  // A separator has no say in how wide the menu becomes.
  if (item.flags & kOpSeparator) return 0;
  // 15 units before the text for the tick, 4 after it. Text of 50 with key text of 30 needs 50 +
  // 19 + 30 + 8 = 107; drawing then ends the text at 107 - 30 - 12 = 65, exactly 50 past its
  // start.
  std::int32_t w = TextWidth(look, item.text) + 19;
  if (item.flags & kOpSubMenu) w += 8;
  if (item.icon) w += item.icon->Width() + 4;
  if (!item.keyText.empty()) w += TextWidth(look, item.keyText) + 8;
  return w;
}

// The lines run just outside r, so the caller must leave a unit free on every side.
void FWDrawMenuFrame(FWDrawContext& dc, const FWMenuLook& look, const FWRect& r) {
  dc.SetForeColor(look.light);
  dc.MoveTo(r.left - 1, r.bottom - 1);
  dc.LineTo(r.left - 1, r.top - 1);
  dc.LineTo(r.right - 1, r.top - 1);
  dc.SetForeColor(look.dark);
  dc.MoveTo(r.left, r.bottom);
  dc.LineTo(r.right, r.bottom);
  dc.LineTo(r.right, r.top);
}

void FWDrawMenuItem(FWDrawContext& dc, const FWMenuLook& look, const FWRect& r, const FWRect& area,
                    const FWMenuItemLook& item) {
  // The savers restore colour and font on every return, including the separator's early one.
  FWForeColorSaver foreSaver(&dc);
  FWFontSaver fontSaver(&dc);
  dc.SetFont(look.font);
  const int mid = (r.top + r.bottom) / 2;
  FWColor background = look.background, light = look.light, dark = look.dark, text = item.color.WithAlpha(255);
  if (item.flags & kOpSeparator) {
    dc.PaintRectWithColor(&r, background);
    dc.SetForeColor(dark);
    dc.MoveTo(r.left, mid - 1);
    dc.LineTo(r.right - 1, mid - 1);
    dc.SetForeColor(light);
    dc.MoveTo(r.left, mid);
    dc.LineTo(r.right - 1, mid);
    return;
  }
  // Disabled wins over highlighted: such an item is greyed and keeps the plain background.
  if (item.flags & kOpDisabled) {
    text = FWBlendHalfway(background, text);
  } else if (item.flags & kOpHighlighted) {
    background = look.highlight;
    light = FWBlendHalfway(light, look.highlight);
    dark = FWBlendHalfway(dark, look.highlight);
  }
  dc.PaintRectWithColor(&r, background);
  dc.SetForeColor(light);
  // The side lines fall on the menu's frame, so an item recolours its stretch of frame when
  // highlighted and restores it when drawn plain.
  dc.MoveTo(r.left - 1, r.top);
  dc.LineTo(r.left - 1, r.bottom - 1);
  // The frame's top row is redrawn only by a first item that really sits at the top of the area.
  if (item.first && r.top == area.top) {
    dc.MoveTo(r.left - 1, r.top - 1);
    dc.LineTo(r.right - 1, r.top - 1);
  }
  dc.SetForeColor(dark);
  dc.MoveTo(r.right, r.top);
  dc.LineTo(r.right, r.bottom - 1);
  if (item.last && r.bottom == area.bottom) {
    dc.MoveTo(r.left, r.bottom);
    dc.LineTo(r.right, r.bottom);
  }

  if (item.flags & kOpChecked) {
    static const int tick[10][2] = {{0, 3}, {1, 4}, {1, 5}, {2, 6}, {3, 5}, {3, 4}, {4, 3}, {4, 2}, {5, 1}, {5, 0}};
    dc.SetForeColor(kFWWhite);
    // The white copy, one unit right and down, goes first so the tick itself covers it.
    for (const auto& p : tick) dc.DrawPoint(r.left + 5 + p[0], r.top + 4 + p[1]);
    dc.SetForeColor(text);
    for (const auto& p : tick) dc.DrawPoint(r.left + 4 + p[0], r.top + 3 + p[1]);
  }
  int baseline = r.top + look.ascent;
  int textLeft = r.left + 15;
  if (item.icon) {
    // Centres text and icon on each other by moving the smaller one. With ascent 10, an icon of 20
    // lowers the baseline by 6; one of 6 gives -1 and moves down a unit itself.
    const int d = (item.icon->Height() - look.ascent) / 2 + 1;
    const int iconTop = r.top + 1 + (d < 0 ? -d : 0);
    if (d >= 0) baseline += d;
    dc.DrawImage(item.icon, FWRect(r.left + 15, iconTop, r.left + 15 + item.icon->Width(), iconTop + item.icon->Height()));
    textLeft = r.left + item.icon->Width() + 19;
  }
  const int keyWidth = item.keyText.empty() ? 0 : TextWidth(look, item.keyText);
  // Where the label must stop: before the arrow, before the key text, or at the margin. An arrow
  // takes precedence, and key text is then not drawn.
  const int limit = item.opensSubMenu ? r.right - 12 : !item.keyText.empty() ? r.right - keyWidth - 12 : r.right - 4;
  if (limit > textLeft) dc.DrawShadowedString(textLeft, baseline, item.text, text, kFWWhite, limit - textLeft);
  if (item.opensSubMenu) {
    dc.SetForeColor(text);
    // Four vertical strokes, from a single point at the right to seven units high, form an arrow
    // pointing right.
    for (int i = 0; i < 4; ++i) {
      dc.MoveTo(r.right - 5 - i, mid - i);
      dc.LineTo(r.right - 5 - i, mid + i);
    }
  } else if (!item.keyText.empty()) {
    dc.DrawShadowedString(limit + 8, baseline, item.keyText, text, kFWWhite);
  }
}
