#pragma once
// The custom channel choice of the layout window (layout 319): per element
// kind, which channels of the kind's channel table the window shows.  The
// dialog edits a copy of the window's filter; OK gives it back.
#include <cstdint>

#include "animator/dialogs/modal_ask.h"
#include "animator/layout/layout_model.h"

class ListBox;

class DFWModalCustomChannel : public DFWModalBase {
 public:
  static constexpr std::int32_t kLayout = 319;
  static constexpr std::int32_t kKindSet = 4, kList = 1003, kShowNone = 5, kShowAll = 6;

  DFWModalCustomChannel();
  void SetUp(const LayoutChannelFilter& filter);
  bool DoControl(FWEventHandler* control) override;

  const LayoutChannelFilter& Filter() const { return filter_; }
  std::int32_t ChosenKind() const { return kind_; }
  // The list from the chosen kind's mask, and back.
  void FillList();
  void StoreList();

 protected:
  bool AcceptOK(FWView* button) override;

 private:
  ListBox* List();
  LayoutChannelFilter filter_;
  std::int32_t kind_ = 1;
};

// The element kind of an item of the kind set; 0 for any other.
std::int32_t CustomChannelDialog_KindOfItem(std::int32_t item);
// True on OK, with the edited filter in place; Cancel or a failure leaves
// it alone.
bool CustomChannelDialog_Run(LayoutChannelFilter& filter);
// The layout window's channel display popup reaches the dialog through its
// slot.
void CustomChannelDialog_Install();
void CustomChannelDialog_Remove();
