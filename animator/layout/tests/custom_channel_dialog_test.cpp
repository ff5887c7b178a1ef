// The custom channel dialog on the headless screen, over the group kind's
// own channel table: what it stores per kind, what OK and Cancel give back.
#include "animator/layout/custom_channel_dialog.h"

#include <gtest/gtest.h>

#include <array>
#include <span>

#include "animator/channels/channel_filter_dialog_services.h"
#include "animator/dialogs/tests/small_dialog_fixture.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/kind_channel_tables.h"
#include "animator/scene/layout_filter.h"
#include "animator/scene/tests/scene_test_support.h"
#include "framework/controls/list_box.h"
#include "framework/controls/list_box_item.h"
#include "framework/controls/radio_button_set.h"
#include "framework/window_system.h"

namespace {

constexpr std::size_t kGroupSet = 2;  // the group's place in the filter

class CustomChannelDialogTest : public DialogScreenTest<scene_test::SceneTest> {
 protected:
  void SetUp() override {
    DialogScreenTest::SetUp();
    clicker_ = std::make_unique<DialogClicker>();
    ASSERT_GT(Kind_ChannelCount(kKindGroup), 2);
    // Every kind's set a pattern of its own; the group shows its first row only.
    for (std::size_t i = 0; i < 11; ++i) filter_.sets[i] = 0x0123456789abcdefull * (i + 1);
    filter_.word = 1234;
    filter_.sets[kGroupSet] = OnlyRow(1);
  }
  void TearDown() override {
    clicker_.reset();
    DialogScreenTest::TearDown();
  }
  // The group set that enables only the table's row.
  static std::uint64_t OnlyRow(std::int32_t row) {
    std::array<std::uint8_t, 8> bytes{};
    Kind_SetEnabled(kKindGroup, bytes, Kind_ChannelAt(kKindGroup, row), true);
    std::uint64_t set = 0;
    for (int k = 0; k < 8; ++k) set |= std::uint64_t(bytes[std::size_t(k)]) << (8 * k);
    return set;
  }
  static void Choose(FWWindow* d, std::int32_t item) {
    FWSetRadioButtonSetValue(d, DFWModalCustomChannel::kKindSet, item, nullptr);
    d->DoControl(d->ViewMngr().FindViewById(DFWModalCustomChannel::kKindSet));
  }
  static void Press(FWWindow* d, std::int32_t id) { d->DoControl(d->ViewMngr().FindViewById(id)); }
  static std::vector<bool> Rows(FWWindow* d) {
    std::vector<bool> rows;
    auto* list = dynamic_cast<ListBox*>(d->ViewMngr().FindViewById(DFWModalCustomChannel::kList));
    for (ListNode<ListBoxItem>* n = list->Items().Head(); n; n = n->next) rows.push_back(n->item->IsSelected());
    return rows;
  }
  // Looks at the dialog once it is in front, then presses the key.
  void Then(std::function<void(FWWindow*)> look, std::uint16_t key) {
    clicker_->LookNext(std::move(look), [this, key] { Key(key); });
  }

  LayoutChannelFilter filter_;
  std::unique_ptr<DialogClicker> clicker_;
};

TEST_F(CustomChannelDialogTest, ShowAllThenOKSetsEveryChannelOfTheKindAndLeavesTheOtherKindsAndTheWord) {
  const LayoutChannelFilter before = filter_;
  const std::int32_t rows = Kind_ChannelCount(kKindGroup);
  std::vector<bool> shown;
  Then([&](FWWindow* d) {
    Choose(d, 2);
    shown = Rows(d);
    Press(d, DFWModalCustomChannel::kShowAll);
  }, FWKey::kReturn);
  ASSERT_TRUE(CustomChannelDialog_Run(filter_));
  // The list showed the group's rows as the set had them.
  ASSERT_EQ(shown.size(), std::size_t(rows));
  EXPECT_TRUE(shown[0]);
  EXPECT_FALSE(shown[1]);
  EXPECT_EQ(LayoutFilter_Count(kKindGroup, filter_.sets[kGroupSet]), rows);
  EXPECT_EQ(filter_.word, 1234);
  for (std::size_t i = 0; i < 11; ++i)
    if (i != kGroupSet) {
      EXPECT_EQ(filter_.sets[i], before.sets[i]) << i;
    }
}

TEST_F(CustomChannelDialogTest, SwitchingTheKindKeepsTheRowsLeftAndCancelDiscardsEverything) {
  const LayoutChannelFilter before = filter_;
  std::vector<bool> back;
  Then([&](FWWindow* d) {
    Choose(d, 2);
    Press(d, DFWModalCustomChannel::kShowAll);
    Choose(d, 1);  // the lights
    Choose(d, 2);
    back = Rows(d);
  }, FWKey::kEscape);
  EXPECT_FALSE(CustomChannelDialog_Run(filter_));
  EXPECT_EQ(back, std::vector<bool>(std::size_t(Kind_ChannelCount(kKindGroup)), true));
  EXPECT_EQ(filter_.word, before.word);
  for (std::size_t i = 0; i < 11; ++i) EXPECT_EQ(filter_.sets[i], before.sets[i]) << i;
}

TEST_F(CustomChannelDialogTest, ShowNoneThenOKClearsTheKindThroughTheLayoutWindowsSlot) {
  CustomChannelDialog_Install();
  ASSERT_NE(ChannelFilterDialog::Get(), nullptr);
  Then([&](FWWindow* d) {
    Choose(d, 2);
    Press(d, DFWModalCustomChannel::kShowNone);
  }, FWKey::kReturn);
  EXPECT_TRUE(ChannelFilterDialog::Get()->ChannelFilterDialog_Run(filter_));
  EXPECT_EQ(LayoutFilter_Count(kKindGroup, filter_.sets[kGroupSet]), 0);
  CustomChannelDialog_Remove();
}

}  // namespace
