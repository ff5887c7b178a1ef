// Lists of plug-in dialogs: rows by their index among the visible rows.
#include <string>

#include "animator/plugin_host/api/control_kinds.h"
#include "animator/plugin_host/api/dialog_access.h"
#include "animator/plugin_host/api/tw_modal_dialog.h"
#include "framework/controls/list_box.h"
#include "framework/controls/list_box_item.h"
#include "framework/draw/image_buffer.h"

using namespace HostApi;

namespace {

enum RowFlag : std::int32_t { kRowSelected = 1, kRowChecked = 2, kRowMarked = 4 };

// The list flags of the API, each the inverse of one framework option.
struct ListFlag {
  std::int32_t bit;
  std::uint32_t option;
};
constexpr ListFlag kListFlags[] = {
    {1, FWOutlineView::kSingleSelection}, {2, FWOutlineView::kNoRowDrag},    {4, FWOutlineView::kCompact},
    {8, FWOutlineView::kNoCheckColumn},   {16, FWOutlineView::kNoMarkColumn}, {32, FWOutlineView::kNoEditing},
};

ListBox* ListOf(TW_Control control) {
  FWView* view = ControlOf(control);
  return ControlKindOf(view) == kListBoxKind ? static_cast<ListBox*>(view) : nullptr;
}

ListBoxItem* RowOf(TW_Control control, std::int32_t row, ListBox** list = nullptr) {
  ListBox* l = ListOf(control);
  if (list) *list = l;
  return l && row >= 0 ? l->GetItem(row) : nullptr;
}

template <class F>
void WithRow(TW_Control control, std::int32_t row, F&& body) {
  Guarded([&] {
    ListBox* list = nullptr;
    if (ListBoxItem* item = RowOf(control, row, &list)) body(*list, *item);
  });
}

void SetRowFlags(ListBoxItem& item, std::int32_t flags, std::int32_t mask) {
  if (mask & kRowSelected) item.SetSelected((flags & kRowSelected) != 0);
  if (mask & kRowChecked) item.SetChecked((flags & kRowChecked) != 0);
  if (mask & kRowMarked) item.SetMarked((flags & kRowMarked) != 0);
}

ImageBuffer* ImageOf(TW_ImageBuffer image) { return Object<ImageBuffer>(kImageBufferKind, image); }

void Insert(ListBox& list, std::int32_t index, const char* text, std::int32_t id, ListBoxItem*& item) {
  item = list.InsertItem(std::max(index, 0), id, FWDynamicString(text), nullptr);
}

}  // namespace

extern "C" {

std::int32_t TW_CountListItems(TW_Control list) {
  ListBox* l = ListOf(list);
  return l ? l->Items().Count() : 0;
}

void TW_InsertListItem(TW_Control list, std::int32_t index, const char* text) {
  Guarded([&] {
    ListBox* l = ListOf(list);
    if (!l || !text) return;
    ListBoxItem* item = nullptr;
    Insert(*l, index, text, 0, item);
    if (ListBoxItem* first = l->GetItem(0)) l->RevealItem(first, false);
  });
}

std::int32_t TW_InsertListItemEx(TW_Control list, std::int32_t index, const char* text, std::int32_t id,
                                 std::int32_t flags, std::int32_t style, TW_ExtraData data) {
  (void)data;  // the row's plug-in word: kept by no getter of the API
  return Guarded<std::int32_t>(0, [&] {
    ListBox* l = ListOf(list);
    if (!l || !text) return 0;
    ListBoxItem* item = nullptr;
    Insert(*l, index, text, id, item);
    if (!item) return 0;
    SetRowFlags(*item, flags, kRowSelected | kRowChecked | kRowMarked);
    item->SetStyle(std::uint8_t(style & 0x1F));
    l->Relayout();
    return l->RevealItem(item, false);
  });
}

void TW_RemoveListItem(TW_Control list, std::int32_t row) {
  WithRow(list, row, [&](ListBox& l, ListBoxItem&) { l.RemoveItem(row); });
}

std::int32_t TW_GetListStringSize(TW_Control list, std::int32_t row) {
  ListBoxItem* item = RowOf(list, row);
  return item ? SizeOf(std::string_view(item->GetText().Data(), item->GetText().Length())) : 0;
}

void TW_GetListString(TW_Control list, std::int32_t row, char* buffer, std::int32_t* length) {
  WithRow(list, row, [&](ListBox&, ListBoxItem& item) {
    CopyOut(std::string_view(item.GetText().Data(), item.GetText().Length()), buffer, length);
  });
}

void TW_SetListString(TW_Control list, std::int32_t row, const char* text) {
  if (!text) return;
  WithRow(list, row, [&](ListBox& l, ListBoxItem& item) {
    item.SetTextC(text);
    Refresh(&l);
  });
}

std::int32_t TW_GetListItemID(TW_Control list, std::int32_t row) {
  ListBoxItem* item = RowOf(list, row);
  return item ? item->GetId() : -1;
}

std::int32_t TW_GetListItemStyle(TW_Control list, std::int32_t row) {
  ListBoxItem* item = RowOf(list, row);
  return item ? item->GetStyle() & 0x1F : 0;
}

void TW_SetListItemStyle(TW_Control list, std::int32_t row, std::int32_t style) {
  WithRow(list, row, [&](ListBox& l, ListBoxItem& item) {
    item.SetStyle(std::uint8_t(style & 0x1F));
    Refresh(&l);
  });
}

std::int32_t TW_GetListItemFlags(TW_Control list, std::int32_t row) {
  ListBoxItem* item = RowOf(list, row);
  if (!item) return 0;
  return (item->IsSelected() ? kRowSelected : 0) | (item->IsChecked() ? kRowChecked : 0) |
         (item->IsMarked() ? kRowMarked : 0);
}

void TW_SetListItemFlags(TW_Control list, std::int32_t row, std::int32_t flags, std::int32_t mask) {
  WithRow(list, row, [&](ListBox& l, ListBoxItem& item) {
    SetRowFlags(item, flags, mask);
    l.Relayout();
  });
}

void TW_SetListItemIcon(TW_Control list, std::int32_t row, TW_ImageBuffer image) {
  WithRow(list, row, [&](ListBox& l, ListBoxItem& item) {
    item.SetIcon(ImageOf(image));
    l.Relayout();
  });
}

void TW_SetListIcon(TW_Control list, std::int32_t selector, TW_ImageBuffer image) {
  Guarded([&] {
    ListBox* l = ListOf(list);
    if (!l || (selector != 2 && selector != 4)) return;
    l->SetImage(selector == 2 ? 6 : 5, ImageOf(image));
    l->Relayout();
  });
}

std::int32_t TW_GetListFlags(TW_Control list) {
  ListBox* l = ListOf(list);
  if (!l) return 0;
  std::int32_t flags = 0;
  for (const ListFlag& f : kListFlags)
    if (!(l->GetFlags() & f.option)) flags |= f.bit;
  return flags;
}

void TW_SetListFlags(TW_Control list, std::int32_t flags) {
  Guarded([&] {
    ListBox* l = ListOf(list);
    if (!l) return;
    const bool toSingle = !(flags & 1) && !(l->GetFlags() & FWOutlineView::kSingleSelection);
    ListBoxItem* keep = toSingle ? l->GetItem(l->GetFirstSelectedIndex()) : nullptr;
    if (toSingle) l->ClearSelection();
    std::uint32_t options = l->GetFlags();
    for (const ListFlag& f : kListFlags) {
      if (flags & f.bit)
        options &= ~f.option;
      else
        options |= f.option;
    }
    l->SetFlags(options);
    if (keep) keep->SetSelected(true);
    l->Relayout();
  });
}

std::int32_t TW_GetListSelectedItem(TW_Control list) {
  ListBox* l = ListOf(list);
  return l ? l->GetFirstSelectedIndex() : -1;
}

void TW_SelectListItem(TW_Control list, std::int32_t row, std::int32_t select) {
  WithRow(list, row, [&](ListBox& l, ListBoxItem&) {
    if (select)
      l.SelectItem(row);
    else
      l.DeselectItem(row);
  });
}

std::int32_t TW_IsListItemSelected(TW_Control list, std::int32_t row) {
  ListBoxItem* item = RowOf(list, row);
  return item && item->IsSelected() ? 1 : 0;
}

std::int32_t TW_ScrollList2Item(TW_Control list, std::int32_t row) {
  return Guarded<std::int32_t>(0, [&] {
    ListBox* l = nullptr;
    ListBoxItem* item = RowOf(list, row, &l);
    return item ? l->RevealItem(item, false) : 0;
  });
}

std::int32_t TW_GetListHitInfo(TW_Control list, std::int32_t* row, std::int32_t* action, std::int32_t* h,
                               std::int32_t* v) {
  return Guarded<std::int32_t>(0, [&] {
    ListBox* l = ListOf(list);
    if (!l) return 0;
    auto* current = dynamic_cast<ListBoxItem*>(l->GetNotificationNode());
    if (row) *row = current ? l->IndexOfItem(current) : -1;
    if (action) *action = l->GetNotificationKind();
    if (TW_ModalDialog* dialog = TW_DialogOfView(l)) {
      FWPoint mouse;
      dialog->GetMouse(mouse);
      if (h) *h = mouse.h;
      if (v) *v = mouse.v;
    }
    return 1;
  });
}

void TW_SetListDoubleClickFunction(TW_Control list, TW_ListDoubleClickProc function) {
  Guarded([&] {
    ListBox* l = ListOf(list);
    if (TW_ModalDialog* dialog = TW_DialogOfView(l)) TW_SetViewCallback(dialog->doubleClicks, l, function);
  });
}

void TW_SetListReorderFunction(TW_Control list, TW_ListReorderProc function) {
  Guarded([&] {
    ListBox* l = ListOf(list);
    if (TW_ModalDialog* dialog = TW_DialogOfView(l)) TW_SetViewCallback(dialog->reorders, l, function);
  });
}

}  // extern "C"
