// A settings record drawn as a row of the object list.
#include "plugins/cloth/custom_list.h"
#include "plugins/cloth/mesh_list.h"
#include "plugins/cloth/vx_item.h"
#include "plugins/kit/ui/drawing.h"

namespace {

// Centred when the row is taller than the icon by more than one pixel.
ListRect IconRect(const RowLayout& layout, const ListRect& row) {
  ListRect r{row.left + layout.leftMargin, row.top, row.left + layout.leftMargin + layout.iconWidth, row.bottom};
  // A 20-pixel row with a 16-pixel icon leaves 4, so the icon starts 2 below the top. A 17-pixel
  // row leaves 1, and the rectangle keeps the whole row height.
  if (row.bottom - row.top - layout.iconHeight > 1) {
    r.top = row.top + (row.bottom - row.top - layout.iconHeight) / 2;
    r.bottom = r.top + layout.iconHeight;
  }
  return r;
}

std::int32_t NameLeft(const RowLayout& layout, const ListRect& row) {
  return row.left + layout.leftMargin + layout.iconWidth + layout.gap;
}

TW_Rect ToTW(const ListRect& r) { return TW_Rect{r.left, r.top, r.right, r.bottom}; }

}  // namespace

void CVXItem::Draw(CInterfaceServer* server, const ListRect& row) {
  if (!server) return;
  const auto* layout = static_cast<const RowLayout*>(server->Query(this, kQueryRowLayout, 0, 0));
  const auto icon = static_cast<TW_DiskImageRef>(server->Query(this, kQueryRoleIcon, 0, 0));
  // Without the layout or the icon nothing is drawn, not even the name.
  if (!layout || !icon) return;
  const TW_Context context = GetCurrentContext();
  const ListRect iconRect = IconRect(*layout, row);
  if (const TW_ImageBuffer buffer = TW_GetDiskImageBuffer(icon)) {
    TW_Rect whole{};
    TW_GetBufferBounds(buffer, &whole);
    const TW_Rect to = ToTW(iconRect);
    TW_DrawImage(context, buffer, &whole, &to);
  }

  PStr255 text;
  PStrPrintf(text, "  %s", PStrChars(GetName()));
  ListRect name{NameLeft(*layout, row), row.top + 2, row.right, row.bottom - 1};
  const std::int32_t width = TW_MeasureText(context, PStrChars(text), text.Length());
  // Shrinks the rectangle to the text plus 4, so the selection covers the name and not the rest of
  // the row; a long name keeps the row's right edge.
  if (name.left + width + 4 < name.right) name.right = name.left + width + 4;

  // Saved because a selected row changes both colours, which would otherwise carry over into later
  // drawing.
  const RGB16 fore = GetForeColor16(), back = GetBackColor16();
  const TW_Rect host = ToTW(name);
  if (IsSelected()) {
    SetForeGray(255);
    SetBackGray(0);
    TW_EraseRect(context, &host);
  }
  TW_DrawTextInRect(context, PStrChars(text), text.Length(), &host);
  SetForeColor16(fore);
  SetBackColor16(back);
}

// The name area here reaches the row's right edge, wider than the highlight in Draw. On a miss
// hit.part holds the name area; without a layout it is untouched.
std::int32_t CVXItem::HitTest(CInterfaceServer* server, CustomListHit& hit) {
  const auto* layout = server ? static_cast<const RowLayout*>(server->Query(this, kQueryRowLayout, 0, 0)) : nullptr;
  if (!layout) return 0;
  hit.part = IconRect(*layout, hit.row);
  if (PtInListRect(hit.h, hit.v, hit.part)) return 1;
  hit.part = ListRect{NameLeft(*layout, hit.row), hit.row.top, hit.row.right, hit.row.bottom};
  return PtInListRect(hit.h, hit.v, hit.part) ? 2 : 0;
}
