/*
 * Answers what rows ask their list and turns a click into a notification or a new selection. Ask
 * hands out the layout whose icon size the constructor measured, and ItemClicked lets the row
 * judge which part of it was hit. CPopText reaches menu rows by index through the bounds-checked
 * Row, so a bad index reads as no text, unchecked and disabled, and setting it does nothing.
 */
#include "plugins/cloth/mesh_list.h"

#include <cstring>

#include "plugins/cloth/vx_item.h"

CMeshList::CMeshList(TW_Control control, CCustomListData* data)
    : CTWU_CustomList(0, control, nullptr), icons_(kRoleIcons, 4) {
  // The first icon's size stands for all four; without a buffer it stays 0 by 0.
  TW_Rect size{};
  if (const TW_ImageBuffer first = icons_.GetBuffer(0)) TW_GetBufferBounds(first, &size);
  layout_.iconWidth = size.right - size.left;
  layout_.iconHeight = size.bottom - size.top;
  SetData(data);
}

CMeshList::~CMeshList() = default;

void* CMeshList::Ask(CCustomListItem* row, std::int32_t code) {
  if (code == kQueryRowLayout) return &layout_;
  if (code == kQueryRoleIcon && row) {
    const TW_DiskImageRef icon = icons_.Get(static_cast<CVXItem*>(row)->Role - 1);
    return icon;
  }
  return nullptr;
}

void* CMeshList::Query(CCustomListItem* row, std::int32_t code, std::int32_t, std::int32_t) { return Ask(row, code); }

void CMeshList::ItemClicked(CustomListHit& hit) {
  if (!hit.item) return;
  switch (hit.item->HitTest(this, hit)) {
    case 1:
      // Stored before the notification goes out, because the window reads it through LastHit.
      lastHit_ = hit;
      NotifyHit(kRoleCellHit, hit.index);
      break;
    case 2:
      if (hit.item->IsSelected() || !Data()) break;
      Data()->SelectOnly(hit.index);
      Redraw();
      CTWU_Item1::Click();
      break;
    default: break;
  }
}

PStr255 CPopText::GetText(std::int32_t index) const {
  PStr255 text;
  const CPopItem* row = Row(index);
  if (row && row->text) {
    const std::size_t n = std::strlen(row->text);
    // Capped before narrowing to a byte: a length of 300 cast first would become 44.
    const std::uint8_t length = std::uint8_t(n > kPStrBuiltMax ? kPStrBuiltMax : n);
    std::memcpy(text.bytes + 1, row->text, length);
    PStrSetLength(text, length);
  }
  return text;
}

bool CPopText::IsChecked(std::int32_t index) const {
  const CPopItem* row = Row(index);
  return row && (row->flags & kPopChecked);
}

bool CPopText::IsEnabled(std::int32_t index) const {
  const CPopItem* row = Row(index);
  return row && !(row->flags & kPopDisabled);
}

void CPopText::SetEnabled(std::int32_t index, bool on) {
  if (CPopItem* row = Row(index)) row->flags = on ? row->flags & ~kPopDisabled : row->flags | kPopDisabled;
}

void CPopText::SetChecked(std::int32_t index, bool on) {
  if (CPopItem* row = Row(index)) row->flags = on ? row->flags | kPopChecked : row->flags & ~kPopChecked;
}

void CPopText::ClearFlags(std::uint32_t mask) {
  for (std::int32_t i = 0; i < Count(); ++i) At(i).flags &= ~mask;
}

// With mask 3 a row with flags 1 is passed over; mask 0 matches row 0 of any non-empty list.
std::int32_t CPopText::FirstWith(std::uint32_t mask) const {
  for (std::int32_t i = 0; i < Count(); ++i)
    if ((At(i).flags & mask) == mask) return i;
  return -1;
}
