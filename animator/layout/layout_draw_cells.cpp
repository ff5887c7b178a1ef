/*
 * Draws the icon, text and rule cells from the current state of the element or channel behind
 * them. A cell carries an element pointer, a value that leads to a channel and a sub-code that
 * selects what to show. The drawers look these up at each call and keep no state of their own, so
 * a change in the scene shows at the next redraw.
 */
#include "animator/layout/layout_draw_cells.h"

#include <string_view>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/layout_grid.h"
#include "animator/layout/layout_rows.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/labels.h"
#include "base/fourcc.h"
#include "base/fw_string.h"
#include "base/string_lists.h"
#include "framework/draw/font_spec.h"
#include "framework/draw/disk_image.h"
#include "framework/draw/fw_color.h"
#include "framework/draw_context.h"

namespace {

constexpr FWColor kHighlight = FWColor::RGB(0, 255, 255);
constexpr FWColor kGridBack = FWColor::RGB(204, 204, 204);
constexpr std::uint32_t kChannelFlagBit1 = 1u << 1;
constexpr std::uint32_t kChannelHighlightBit = 1u << 2;

// The row's channel: the cell value rounded down to a multiple of ten.
Channel* RowChannel(const LayoutCell& cell) {
  if (!cell.object) return nullptr;
  // The last digit is dropped to reach the channel's id: value 1234 looks up channel 1230.
  const std::int32_t id = cell.value - cell.value % 10;
  return Channel_FindById(Element_GetChannels(cell.object), id);
}

bool Highlighted(const Channel* channel) { return channel && (channel->flags & kChannelHighlightBit); }

std::int32_t KindIconId(const Element* e) {
  const bool selected = Element_IsSelected(e);
  std::int32_t base = 0;
  switch (e->kind) {
    case kKindCamera: base = 501; break;
    case kKindLight: base = 511; break;
    case kKindEffector: base = 521; break;
    case kKindGroup:
      base = Element_HasSkin(e) ? 931 : Element_GetAttachment(e, kAttachLightOrMaterial) ? 901 : 531;
      break;
    case kKindSmoke: base = 551; break;
    case kKindForce: base = 556; break;
    case kKindIKHandle: base = 911; break;
    case kKindLightingStage: base = 921; break;
    // These four kinds have just a plain and a selected icon, so they return early and skip the
    // folded-children step.
    case kKindModelFile: return selected ? 583 : 581;
    case kKindSound: return selected ? 543 : 541;
    case kKindWorld: return selected ? 563 : 561;
    case kKindMaterial: return selected ? 573 : 571;
    default: return 0;
  }
  // The other kinds have four icons in a row: plain, folded, selected, selected and folded. A
  // selected camera with folded children gets 501 + 2 + 1 = 504.
  return base + (selected ? 2 : 0) + (Element_ShowsFoldedChildren(e) ? 1 : 0);
}

void DrawText(FWDrawContext& context, const FWRect& rect, const FWString& text) {
  context.DrawStringInBox(rect, std::string_view(text.Data(), text.Length()));
}

}  // namespace

std::int32_t LayoutIcon_IdFor(const LayoutCell& cell) {
  const Element* e = cell.object;
  if (!e) return 0;
  switch (cell.SubCode()) {
    case 1: return Element_IsVisible(e) ? 152 : 153;
    case 2: return Element_IsLocked(e) ? 150 : 151;
    case 3: return KindIconId(e);
    case 4: {
      const Channel* channel = RowChannel(cell);
      if (!channel) return 0;
      // One key or none gives 157; 156 needs at least two.
      return Channel_MainKeyCount(channel) > 1 ? 156 : 157;
    }
    case 5: {
      const Channel* channel = RowChannel(cell);
      // A cell that leads to no channel shows the element's own flag instead, so the icon is not
      // left out as it is for sub-code 4.
      const bool set = channel ? (channel->flags & kChannelFlagBit1) != 0 : Element_FlagBit2(e);
      return set ? 155 : 154;
    }
    default: return 0;
  }
}

void LayoutDraw_IconCell(FWDrawContext& context, const LayoutCell& cell, const FWRect& rect) {
  const std::int32_t id = LayoutIcon_IdFor(cell);
  if (id == 0) return;
  // Only the element kind icon clears its box first; the others are drawn over what is already
  // there.
  if (cell.SubCode() == 3) context.EraseRect(&rect);
  DiskImage* icon = DiskImage::Acquire(id, Atlas::MakeFourCC("cicn"));
  if (!icon) return;
  context.DrawImage(icon, rect);
  // Each successful Acquire is paired with this Release, so an early return added between them
  // would have to release the icon too.
  DiskImage::Release(icon);
}

void LayoutDraw_StringCell(FWDrawContext& context, const LayoutCell& cell, const FWRect& rect) {
  if (cell.state == 1 && Highlighted(RowChannel(cell))) context.EraseRectWithColor(&rect, kHighlight);
  FWStr<255> text;
  NameIds_GetText(text, cell.SubCode());
  DrawText(context, rect, text);
}

void LayoutDraw_NameCell(FWDrawContext& context, const LayoutCell& cell, const FWRect& rect) {
  // Both branches may change the font, and the element branch both colours as well. They are saved
  // here and restored on every path so that the row's next cell starts from the same settings.
  const FWFontSpec font = context.GetFont();
  const FWColor fore = context.GetForeColor(), back = context.GetBackColor();
  FWStr<255> text;
  if (cell.SubCode() == 1 && cell.object) {
    const Element* e = cell.object;
    const bool selected = Element_IsSelected(e);
    context.SetFont(Layout_Font(true));
    // The label colour depends on the selection, to go with the black background of a selected
    // name.
    context.SetForeColor(FWColor::FromWord(Label_GetColor(Element_GetLabel(e), selected)));
    context.SetBackColor(selected ? FWColor::RGB(0, 0, 0) : kGridBack);
    context.EraseRect(&rect);
    Element_GetName(e, text);
    DrawText(context, rect, text);
  } else if (cell.SubCode() == 2) {
    Channel* channel = cell.object ? Channel_FindById(Element_GetChannels(cell.object), cell.value) : nullptr;
    // The exact value is tried first and the rounded one second: 1234 is looked up as it stands,
    // then as 1230. If both fail, the cell stays empty.
    if (!channel) channel = RowChannel(cell);
    if (channel) {
      context.SetFont(Layout_Font(false));
      if (Highlighted(channel)) context.EraseRectWithColor(&rect, kHighlight);
      ChannelNameTable().Get(channel->nameIndex, text);
      DrawText(context, rect, text);
    }
  }
  context.SetFont(font);
  context.SetForeColor(fore);
  context.SetBackColor(back);
}

void LayoutDraw_RuleCell(FWDrawContext& context, const FWRect& rect) {
  context.MoveTo(rect.left, rect.top);
  context.LineTo(rect.right, rect.top);
  // The rectangle's bottom lies just outside it, so in a box from 0 to 18 the lower line is drawn
  // at 17.
  context.MoveTo(rect.left, rect.bottom - 1);
  context.LineTo(rect.right, rect.bottom - 1);
}
