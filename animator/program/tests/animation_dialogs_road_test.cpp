// The numeric animation dialogs in the running program, reached from its own
// menus: Animation > Offset Keys opens the offset key dialog, and its Apply
// moves the selected group; the layout window's custom channel choice runs
// the program's dialog over the kinds' channel tables the start registered.
#include <gtest/gtest.h>

#include "animator/channels/channel.h"
#include "animator/channels/channel_reads.h"
#include "animator/channels/channel_filter_dialog_services.h"
#include "animator/channels/channel_values.h"
#include "animator/dialogs/key_channel_dialog.h"
#include "animator/files/project_state.h"
#include "animator/layout/custom_channel_dialog.h"
#include "animator/layout/layout_model.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/kind_channel_tables.h"
#include "animator/scene/layout_filter.h"
#include "animator/scene/selection.h"
#include "animator/shell/change_messages.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/animation_menu.h"
#include "animator/shell/tw_dialog.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/list_box_item.h"
#include "framework/idle.h"
#include "framework/view.h"
#include "framework/view_manager.h"
#include "started_program.h"

namespace {

// The user in the custom channel dialog: Show None over the cameras (the
// kind it opens on), then OK.
class AnswerCustomChannels : public FWIdleTimer {
 public:
  void Fire() override {
    auto* dialog = started_program::ModalOrRetry<DFWModalCustomChannel>(this);
    if (!dialog) return;
    auto* list = dynamic_cast<ListBox*>(dialog->ViewMngr().FindViewById(DFWModalCustomChannel::kList));
    for (ListNode<ListBoxItem>* n = list ? list->Items().Head() : nullptr; n; n = n->next) ++rows;
    dialog->DoControl(dialog->ViewMngr().FindViewById(DFWModalCustomChannel::kShowNone));
    dialog->DoControl(dialog->ViewMngr().FindViewById(1));
  }
  int rows = 0;
};

class AnimationDialogsRoad : public started_program::StartedProgram {
 protected:
  void SetUp() override {
    StartedProgram::SetUp();
    ASSERT_TRUE(Start()->Started());
    files_.next = (scratch_ / "offsets.prj").string();
    Menu(1);
    ASSERT_TRUE(Project_State().open);
  }
  void TearDown() override {
    Selection_Clear();
    Menu(5);
    if (FWHasApp()) FWDeleteApp();
    StartedProgram::TearDown();
  }
  static FWView* View(TWDialog* d, std::int32_t id) { return d->ViewMngr().FindViewById(id); }
};

TEST_F(AnimationDialogsRoad, OffsetKeysFromTheAnimationMenuMovesTheSelectedGroupInOneUndoStep) {
  Element* group = Element_Create(kKindGroup);
  Element_AddToScene(group);
  Selection_Clear();
  Selection_Add(group);
  const std::uint32_t mode = Element_GetOptionBits(group) & 0xF;
  ASSERT_TRUE(mode == 1 || mode == 2) << mode;
  auto positionX = [&] {
    double v[3] = {};
    if (mode == 1) ChannelList_ValueAt(Element_GetChannels(group), 1010, 0.0, ValueTypeThree, v);
    else ChannelList_ValueAt(Element_GetChannels(group), 1030, 0.0, ValueTypeDouble, v);
    return v[0];
  };
  const double before = positionX();

  AnimationMenu_Command(kMenuAnimation, 25);
  TWDialog* dialog = TWDialog_Find(200);
  ASSERT_NE(dialog, nullptr) << "the start-up makes the dialog";
  EXPECT_TRUE(dialog->IsVisible());
  FWSetEditTextString(dialog, 15, FWDynamicString("2.5"), nullptr);
  dialog->PostControl(View(dialog, 15));
  // Apply delivers the pending edit first.
  dialog->DoControl(View(dialog, 42));
  EXPECT_DOUBLE_EQ(positionX(), before + 2.5);
  Undo_PerformStep();
  EXPECT_DOUBLE_EQ(positionX(), before);
  // The offset stays typed and enabled for the next Apply.
  dialog->DoControl(View(dialog, 42));
  EXPECT_DOUBLE_EQ(positionX(), before + 2.5);
}

TEST_F(AnimationDialogsRoad, TheLayoutWindowsCustomChoiceRunsTheDialogOverTheCamerasTable) {
  ChannelFilterDialogServices* slot = ChannelFilterDialog::Get();
  ASSERT_NE(slot, nullptr) << "the program installs the dialog for the layout window";
  const std::int32_t cameraRows = Kind_ChannelCount(kKindCamera);
  ASSERT_GT(cameraRows, 0) << "the start registers the camera's channel table";
  LayoutChannelFilter filter;
  ASSERT_EQ(LayoutFilter_Count(kKindCamera, filter.sets[0]), cameraRows);
  AnswerCustomChannels answer;
  FWIdleTimer::StartOnce(&answer, 10);
  ASSERT_TRUE(slot->ChannelFilterDialog_Run(filter));
  EXPECT_EQ(answer.rows, cameraRows);
  EXPECT_EQ(LayoutFilter_Count(kKindCamera, filter.sets[0]), 0);
  EXPECT_EQ(filter.sets[1], ~0ull) << "the lights were never shown";
}

// The key channel dialog lives with the program: it edits a key of a
// group's channel, follows a key added elsewhere through the change notices,
// and closes when the group and its channels go.
TEST_F(AnimationDialogsRoad, TheKeyChannelDialogEditsAKeyAndClosesWhenItsChannelGoes) {
  Element* group = Element_Create(kKindGroup);
  Element_AddToScene(group);
  Channel* channel = Channel_FindById(Element_GetChannels(group), 1000);
  ASSERT_NE(channel, nullptr) << "a new group has its visibility channel";
  const double on = 1;
  ASSERT_TRUE(Channel_InsertKey(channel, 0, ValueTypeDouble, &on));
  ASSERT_TRUE(Channel_InsertKey(channel, 1, ValueTypeDouble, &on));
  Channel_RebuildCurve(channel);
  DFWDialogKeyChannel* dialog = KeyChannelDialog_Dialog();
  ASSERT_NE(dialog, nullptr) << "the start-up makes the dialog";
  KeyChannelDialog_Open(channel);
  ASSERT_EQ(dialog->Keys()->Items().Count(), 2u);
  dialog->Keys()->GetItem(1)->SetSelected(true);
  KeyChannelDialog_ShowKey(KeyChannelDialog_ChosenRow());
  FWSetEditTextString(dialog, kKeyTime, FWDynamicString("0.5"), nullptr);
  dialog->HandleControl(dialog->ViewMngr().FindViewById(kKeyTime));
  EXPECT_DOUBLE_EQ(Channel_KeyTime(channel, 2), 0.5);
  App_ProcessAllChangeMessages();
  EXPECT_STREQ(dialog->Keys()->GetItem(1)->GetText().CString(), "0.5000");

  Element_RemoveFromScene(group, false);
  EXPECT_FALSE(KeyChannelDialog_Shows(channel));
  EXPECT_FALSE(dialog->IsVisible());
}

}  // namespace
