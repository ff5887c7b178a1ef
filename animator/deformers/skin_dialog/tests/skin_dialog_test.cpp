// The skin dialog on real groups and bones, headless: binding the selected
// bones through its button, the two bone lists, the settings with undo, the
// refused maximum, the threshold switch shown as kept, and removing bones
// down to none.
#include "animator/deformers/skin_dialog/skin_dialog.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "animator/display/vertex/vertex_list.h"
#include "animator/elements/records/effector_links.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/elements/records/skin_bone_records.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/rigging/skin_command_services.h"
#include "animator/scene/deformation_records.h"
#include "animator/scene/element_access.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/dialog_notices.h"
#include "framework/application.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/list_box_item.h"
#include "framework/controls/popup.h"
#include "framework/headless/headless_window_system.h"
#include "framework/view_manager.h"
#include "framework/window_system.h"

namespace {

// Gives each test a started dialog, still hidden, one group with points and two bones that are not
// yet bound. Tests drive the dialog by calling its handlers with control ids, without a mouse.
class SkinDialogTest : public element_records_test::ElementRecordTest {
 protected:
  void SetUp() override {
    auto system = std::make_unique<FWHeadlessWindowSystem>(FWHeadlessScreen(800, 600));
    // Ownership moves to the framework on the next line, so the plain pointer is kept for
    // injecting keys later.
    ws_ = system.get();
    FWSetWindowSystem(std::move(system));
    ElementRecordTest::SetUp();
    // The window system is already in place at this point, and the dialog made below needs both it
    // and the application.
    app_ = new FWApp;
    SkinDialog_Install();
    ASSERT_TRUE(SkinDialogStartup());
    ASSERT_NE(SkinDialog(), nullptr);
    group_ = Make<GroupElement>(kKindGroup);
    // Two rings of four points along z, one bone at each end.
    for (double z : {0.0, 4.0})
      for (const auto& p : std::initializer_list<std::array<double, 2>>{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}) {
        const double point[3] = {p[0], p[1], z};
        points_.PushBack(point);
      }
    // The group only borrows this list, which is a member of the fixture; TearDown takes it back.
    group_->kindData.vertexList = &points_;
    first_ = Bone();
    second_ = Bone();
  }
  void TearDown() override {
    // Let go before the base class tears the elements down, so that the group does not take the
    // fixture's own list with it.
    group_->kindData.vertexList = nullptr;
    Selection_Reset();
    // The dialog goes first, while application and window system still exist. Deferred deletes are
    // then flushed, and the window system is removed last.
    SkinDialogShutdown();
    SkinCommands::Install(nullptr);
    ElementRecordTest::TearDown();
    FWFlushDeferredDeletes();
    if (FWHasApp()) FWDeleteApp();
    FWSetWindowSystem(nullptr);
  }
  EffectorElement* Bone() {
    auto* b = Make<EffectorElement>(kKindEffector);
    b->kindData.subtype = 4;
    // With 1 here the bone deforms once bound; a test below sets it to 0 to switch the bone off.
    b->kindData.optionWord = 1;
    WithValue(AddChannel(b, 2010), 2);
    WithValue(AddChannel(b, 2020), 1);
    return b;
  }
  DFWDialogSkin* D() { return SkinDialog(); }
  // Hands the control straight to DoControl. The control's value is not changed by this, so a test
  // sets the popup or check box first.
  void Click(std::int32_t id) { D()->DoControl(D()->ViewMngr().FindViewById(id)); }
  // Replaces the text and reports it through HandleControl, the path of the number fields, where
  // Click goes through DoControl.
  void Type(std::int32_t id, const char* text) {
    FWSetEditTextString(D(), id, FWStr<255>(text), nullptr);
    D()->HandleControl(D()->ViewMngr().FindViewById(id));
  }
  // The keys are queued before the action that needs them, because an alert runs inside that
  // action and the test gets no turn while it is open.
  void Keys(std::initializer_list<std::uint16_t> keys) {
    ws_->SetFocus(0);
    for (std::uint16_t k : keys) {
      ws_->InjectKeyDown(k);
      ws_->InjectKeyUp(k);
    }
  }
  ListBox* List(std::int32_t id) { return FWFindControl<ListBox>(D(), id); }
  // Ids in row order, so comparisons check the order of the bones as well as their presence.
  std::vector<std::int32_t> Rows(std::int32_t id) {
    std::vector<std::int32_t> out;
    for (ListNode<ListBoxItem>* n = List(id)->Items().Head(); n; n = n->next) out.push_back(n->item->GetId());
    return out;
  }
  static std::int32_t Id(Element* e) { return Atlas::ObjectNodeID(e); }
  // Binds to the dialog's group through the Bind button, 13. The group itself may be part of the
  // selection or not; the tests do both.
  void SelectAndBind(std::vector<Element*> selected) {
    Selection_Reset();
    for (Element* e : selected) Selection_Add(e);
    Click(13);
  }

  FWHeadlessWindowSystem* ws_ = nullptr;
  FWApp* app_ = nullptr;
  CVertexListVec<Cxyz> points_;
  GroupElement* group_ = nullptr;
  EffectorElement* first_ = nullptr;
  EffectorElement* second_ = nullptr;
};

TEST_F(SkinDialogTest, BindShowsTheSelectedBonesAndTheNewSkinsSettingsAndUndoes) {
  // Goes through the installed command service, so this also checks what SkinDialog_Install set
  // up.
  SkinCommands::Get()->SkinDialog_Open(group_);
  ASSERT_TRUE(D()->IsVisible());
  EXPECT_TRUE(IsSkinDialogElement(group_));
  EXPECT_TRUE(Rows(1011).empty());
  EXPECT_EQ(FWGetEditTextLong(D(), 8), 0) << "no skin yet";

  const std::int32_t depth = Undo_Depth();
  SelectAndBind({group_, first_, second_});
  SkinData* skin = Element_GetSkin(group_);
  ASSERT_NE(skin, nullptr);
  // Making the skin and binding two bones count as one undo step together.
  EXPECT_EQ(Undo_Depth(), depth + 1);
  EXPECT_EQ(Rows(1011), (std::vector<std::int32_t>{Id(first_), Id(second_)})) << "the effector list's order";
  EXPECT_EQ(Rows(1014), (std::vector<std::int32_t>{Id(second_), Id(first_)})) << "the hierarchy's: the last root first";
  EXPECT_EQ(FWGetEditTextLong(D(), 8), 5);
  EXPECT_EQ(FWGetPopupValue(D(), 5), 2) << "falloff 3";
  EXPECT_TRUE(FWGetCheckBoxValue(D(), 6));
  EXPECT_FALSE(first_->skinBindings[0].weights.empty()) << "the weights are made for the lists";

  // A bone that is switched off is bound but does not deform.
  second_->kindData.optionWord = 0;
  // The option word was written directly, with no notice sent, so the lists have to be refreshed
  // by hand.
  SkinDialogRefreshLists();
  EXPECT_EQ(Rows(1011).size(), 2u);
  EXPECT_EQ(Rows(1014), std::vector<std::int32_t>{Id(first_)});

  Undo_PerformStep();
  EXPECT_EQ(Element_GetSkin(group_), nullptr);
  EXPECT_FALSE(EffectorFindSkinBinding(first_, group_));
  // The undo's notice empties the shown dialog.
  DialogNotice_Redraw(kSkinDialogId);
  EXPECT_TRUE(Rows(1011).empty());
  EXPECT_EQ(FWGetEditTextLong(D(), 8), 0);
}

TEST_F(SkinDialogTest, TheSettingsAreStoredWithUndoAndTheWeightsMadeAgain) {
  OpenSkinDialogFor(group_);
  SelectAndBind({first_, second_});
  SkinData* skin = Element_GetSkin(group_);
  ASSERT_NE(skin, nullptr);
  // Row 5 is the last of the popup and stands for falloff 6. Setting the row stores nothing; the
  // click that follows does.
  FWSetPopupValue(D(), 5, 5, nullptr);
  Click(5);
  EXPECT_EQ(skin->falloff, 6);
  // The change marks the weights stale and does not make them here; they are made at the next
  // SkinUpdate.
  EXPECT_EQ(skin->state, kSkinAllStale);
  FWSetCheckBoxValue(D(), 6, false, nullptr);
  Click(6);
  EXPECT_EQ(skin->thresholdOn, 0);
  Type(4, "-2");
  EXPECT_EQ(skin->threshold, 0) << "negatives become 0";
  Type(8, "3");
  EXPECT_EQ(skin->maxInfluences, 3);
  // Taken after all the settings were changed, so the one undo below must take back the last of
  // them, 3 to 5, and leave falloff at 6.
  const std::int32_t depth = Undo_Depth();
  Undo_PerformStep();
  EXPECT_EQ(Undo_Depth(), depth - 1);
  // Looked up again because undo may have put another record in place of the one held before.
  skin = Element_GetSkin(group_);
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin->maxInfluences, 5) << "one step per setting";
  EXPECT_EQ(skin->falloff, 6);
}

// The range alert's Cancel keeps the value before.
TEST_F(SkinDialogTest, AMaximumOfOneIsRefusedWithTheRangeAlert) {
  OpenSkinDialogFor(group_);
  SelectAndBind({first_, second_});
  SkinData* skin = Element_GetSkin(group_);
  ASSERT_NE(skin, nullptr);
  const std::int32_t depth = Undo_Depth();
  // One value just under the minimum of 2, then zero and a negative, each of which has to bring up
  // the alert.
  for (const char* typed : {"1", "0", "-4"}) {
    // Escape is injected ahead of the typing so that it is waiting when the alert opens inside
    // Type.
    Keys({FWKey::kEscape});
    Type(8, typed);
    EXPECT_EQ(skin->maxInfluences, 5) << typed;
    EXPECT_EQ(FWGetEditTextLong(D(), 8), 5) << typed;
  }
  EXPECT_EQ(Undo_Depth(), depth);
  // The lowest accepted value raises no alert, so no key is queued for it.
  Type(8, "2");
  EXPECT_EQ(skin->maxInfluences, 2);
}

TEST_F(SkinDialogTest, TheThresholdSwitchShowsAsTheSkinKeepsIt) {
  OpenSkinDialogFor(group_);
  SelectAndBind({first_});
  ASSERT_TRUE(FWGetCheckBoxValue(D(), 6));
  Element* other = Make<GroupElement>(kKindGroup);
  Selection_Reset();
  Selection_Add(second_);
  // This skin is made without the dialog, so nothing shown so far comes from it. Mode 1 is what
  // the Bind button passes without Alt.
  ASSERT_TRUE(SkinBindBones(other, 1));
  Element_GetSkin(other)->thresholdOn = 0;
  // Opened from hidden, the dialog fills itself (shown, the notices do).
  CloseSkinDialog();
  OpenSkinDialogFor(other);
  EXPECT_FALSE(FWGetCheckBoxValue(D(), 6));
  CloseSkinDialog();
  // Returning to the first group must show the switch on again, which proves that the box is
  // filled from each skin and not left from the last one.
  OpenSkinDialogFor(group_);
  EXPECT_TRUE(FWGetCheckBoxValue(D(), 6));
}

TEST_F(SkinDialogTest, RemovingTheChosenBonesDownToNoneRemovesTheSkinAndEmptiesTheDialog) {
  OpenSkinDialogFor(group_);
  SelectAndBind({first_, second_});
  ASSERT_EQ(Rows(1011).size(), 2u);
  // Row 0 is the first bone, as the bound list follows the order of the effectors.
  List(1011)->SelectItem(0);
  Click(12);
  EXPECT_FALSE(EffectorFindSkinBinding(first_, group_));
  ASSERT_NE(Element_GetSkin(group_), nullptr) << "one bone is left";
  EXPECT_EQ(Rows(1011), std::vector<std::int32_t>{Id(second_)});

  // The refilled list holds only the second bone, now at row 0, and removing it takes the skin
  // away too.
  List(1011)->SelectItem(0);
  Click(12);
  EXPECT_EQ(Element_GetSkin(group_), nullptr);
  EXPECT_TRUE(Rows(1011).empty());
  EXPECT_TRUE(Rows(1014).empty());
  EXPECT_EQ(FWGetEditTextLong(D(), 8), 0);
  // One step brings the last bone and the skin back.
  Undo_PerformStep();
  EXPECT_NE(Element_GetSkin(group_), nullptr);
  EXPECT_TRUE(EffectorFindSkinBinding(second_, group_));
}

TEST_F(SkinDialogTest, TheMenusTakeTheSkinsOffTheSelectionAndTheDialogFollowsItsGroup) {
  OpenSkinDialogFor(group_);
  SelectAndBind({first_, second_});
  // Only the group is selected here, yet the command must clear the binding kept on the bone as
  // well.
  Selection_Reset();
  Selection_Add(group_);
  SkinCommands::Get()->Skin_RemoveFromSelection();
  EXPECT_EQ(Element_GetSkin(group_), nullptr);
  EXPECT_TRUE(first_->skinBindings.empty());
  // Another element than a group leaves the dialog's group.
  OpenSkinDialogFor(first_);
  EXPECT_TRUE(IsSkinDialogElement(group_));
  CloseSkinDialog();
  EXPECT_FALSE(D()->IsVisible());
  EXPECT_EQ(SkinDialogElement(), nullptr);
}

}  // namespace
