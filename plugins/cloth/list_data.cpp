/*
 * Answers questions about the selection and changes it by walking the rows through the virtual
 * Count and GetItemForSelection, keeping no selection state of its own. Rows for which no item
 * comes back are passed over.
 */
#include "plugins/cloth/list_data.h"

std::int32_t CCustomListData::FirstSelected() {
  for (std::int32_t i = 0; i < Count(); ++i)
    if (CCustomListItem* item = GetItemForSelection(i); item && item->IsSelected()) return i;
  return -1;
}

std::int32_t CCustomListData::CountSelected() {
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < Count(); ++i)
    if (CCustomListItem* item = GetItemForSelection(i); item && item->IsSelected()) ++n;
  return n;
}

std::int32_t CCustomListData::GetSelected(std::int32_t* indices, std::int32_t room) {
  std::int32_t n = 0;
  // Stops once room indices are written, so the result can be smaller than CountSelected().
  for (std::int32_t i = 0; i < Count() && n < room; ++i)
    if (CCustomListItem* item = GetItemForSelection(i); item && item->IsSelected()) indices[n++] = i;
  return n;
}

void CCustomListData::SetSelected(std::int32_t index, bool selected) {
  if (CCustomListItem* item = GetItemForSelection(index)) item->SetSelected(selected);
}

// An index that matches no row, such as -1, clears the whole selection.
void CCustomListData::SelectOnly(std::int32_t index) {
  for (std::int32_t i = 0; i < Count(); ++i) SetSelected(i, i == index);
}
