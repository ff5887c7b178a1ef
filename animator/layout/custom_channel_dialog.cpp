/*
 * Lets the user choose which channels of each element kind a layout filter shows. The dialog edits
 * its own copy of the filter and lists one kind at a time: FillList turns that kind's bit set into
 * selected rows, and StoreList turns the rows back into bits. Rows must be stored before the kind
 * changes and on OK, or their edits are lost.
 */
#include "animator/layout/custom_channel_dialog.h"

#include <array>
#include <span>

#include "animator/channels/channel.h"
#include "animator/channels/channel_filter_dialog_services.h"
#include "animator/layout/layout_filter_masks.h"
#include "animator/scene/kind_channel_tables.h"
#include "base/fw_string.h"
#include "base/string_lists.h"
#include "framework/controls/list_box.h"
#include "framework/controls/list_box_item.h"
#include "framework/controls/radio_button_set.h"
#include "framework/controls/control_access.h"
#include "framework/view.h"

namespace {

// Kinds in the order of the kind set's items.
constexpr std::int32_t kKindOfItem[] = {1, 4, 5, 6, 13, 16, 3, 10, 30, 21, 22};

// Lets code that knows just the services interface open this dialog.
class CustomChannelSlot final : public ChannelFilterDialogServices {
 public:
  bool ChannelFilterDialog_Run(LayoutChannelFilter& filter) override { return CustomChannelDialog_Run(filter); }
};

}  // namespace

// Items count from 0, so item 2 gives kind 5; anything outside the table gives 0.
std::int32_t CustomChannelDialog_KindOfItem(std::int32_t item) {
  return item >= 0 && item < std::int32_t(std::size(kKindOfItem)) ? kKindOfItem[item] : 0;
}

DFWModalCustomChannel::DFWModalCustomChannel() : DFWModalBase(kLayout) {}

ListBox* DFWModalCustomChannel::List() { return FWFindControl<ListBox>(this, kList); }

void DFWModalCustomChannel::SetUp(const LayoutChannelFilter& filter) {
  filter_ = filter;
  // Must match item 0 of the radio set, which stands for kind 1.
  kind_ = 1;
  FWSetRadioButtonSetValue(this, kKindSet, 0, nullptr);
  FillList();
}

void DFWModalCustomChannel::FillList() {
  ListBox* list = List();
  if (!list) return;
  list->RemoveAllItems();
  const std::uint64_t* mask = LayoutFilter_SetOf(filter_, kind_);
  // A kind without a set is listed with nothing selected.
  const std::array<std::uint8_t, 8> bytes = LayoutFilter_Bytes(mask ? *mask : 0);
  const std::int32_t count = Kind_ChannelCount(kind_);
  for (std::int32_t row = 1; row <= count; ++row) {
    const std::int32_t id = Kind_ChannelAt(kind_, row);
    FWDynamicString name;
    ChannelNameTable().Get(Kind_ChannelDisplayName(kind_, id), name);
    // The item carries the channel id, so StoreList can find the bit without relying on row order.
    ListBoxItem* item = list->AddItem(name, id, nullptr);
    if (item && Kind_IsEnabled(kind_, bytes, id)) item->SetSelected(true);
  }
  list->Invalidate();
}

void DFWModalCustomChannel::StoreList() {
  ListBox* list = List();
  std::uint64_t* mask = LayoutFilter_SetOf(filter_, kind_);
  if (!list || !mask) return;
  // Starts from the stored set, so bits with no row in the list are carried over.
  std::array<std::uint8_t, 8> bytes = LayoutFilter_Bytes(*mask);
  for (ListNode<ListBoxItem>* n = list->Items().Head(); n; n = n->next)
    Kind_SetEnabled(kind_, bytes, n->item->GetId(), n->item->IsSelected());
  *mask = LayoutFilter_FromBytes(bytes);
}

bool DFWModalCustomChannel::DoControl(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  const std::int32_t item = view ? view->GetItemId() : 0;
  switch (item) {
    case kKindSet: {
      const std::int32_t kind = CustomChannelDialog_KindOfItem(FWGetRadioButtonSetValue(this, kKindSet, view));
      // Clicking the current kind again must not refill the list, which would drop unstored
      // selections.
      if (kind != kind_) {
        // The rows of the kind left behind are kept first.
        StoreList();
        // Changed only after StoreList, which uses kind_ to pick the set it writes.
        kind_ = kind;
        FillList();
      }
      return true;
    }
    case kShowNone:
    case kShowAll:
      if (ListBox* list = List()) {
        // Affects the listed kind alone, and reaches the filter when the rows are next stored.
        for (ListNode<ListBoxItem>* n = list->Items().Head(); n; n = n->next) n->item->SetSelected(item == kShowAll);
        list->RebuildRows();
        list->Invalidate();
      }
      return true;
    default: return DFWModalBase::DoControl(control);
  }
}

bool DFWModalCustomChannel::AcceptOK(FWView*) {
  // Other kinds were stored when they were left; this keeps the one still showing.
  StoreList();
  return true;
}

bool CustomChannelDialog_Run(LayoutChannelFilter& filter) {
  return RunModalAsk<DFWModalCustomChannel>([&](DFWModalCustomChannel& d) { d.SetUp(filter); },
                                            [&](DFWModalCustomChannel& d) { filter = d.Filter(); });
}

void CustomChannelDialog_Install() {
  // Static because the installed pointer is used after this function returns.
  static CustomChannelSlot slot;
  ChannelFilterDialog::Install(&slot);
}

void CustomChannelDialog_Remove() { ChannelFilterDialog::Install(nullptr); }
