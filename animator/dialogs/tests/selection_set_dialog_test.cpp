/*
 * Drives the selection set dialog through its list actions and buttons, then checks the sets, the
 * undo depth and the posted change messages. SetUp creates the dialog over an empty scene with a
 * real undo ring; a test builds its sets, opens the dialog, and uses Choose and Press as the
 * user's clicks. Name questions go to NameAnswer instead of a second dialog. Sets, selection, ring
 * and messages are state shared through free functions, so TearDown clears up after each test, and
 * tests call Drain before an action whose messages they want to see alone.
 */
#include "animator/dialogs/selection_set_dialog.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "animator/dialogs/ask_for_name_services.h"
#include "animator/dialogs/tests/small_dialog_fixture.h"
#include "animator/files/project_state.h"
#include "animator/files/undo_transfers.h"
#include "animator/scene/element_access.h"
#include "animator/scene/selection.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/undo_transfer_services.h"
#include "animator/scene/undo_ring.h"
#include "base/files/fs_folders.h"
#include "base/platform_text.h"
#include "framework/controls/popup.h"
#include "framework/view.h"
#include "framework/view_manager.h"

namespace {

// Answers the name question with a fixed text, or cancels; counts the asks.
struct NameAnswer final : AskForNameServices {
  // The incoming name is the one the dialog proposes. It is noted before `ok` is looked at, so a
  // cancelled question is counted too, and on cancel the caller's name stays as it was.
  bool AskForName(std::string& name, std::int32_t) override {
    asked.push_back(name);
    if (!ok) return false;
    name = answer;
    return true;
  }
  bool ok = true;
  std::string answer = "Renamed";
  std::vector<std::string> asked;
};

// The dialog on the headless screen over a scene whose edits go into a
// real undo ring.
class SelectionSetDialogTest : public DialogScreenTest<scene_test::SceneTest> {
 protected:
  void SetUp() override {
    DialogScreenTest::SetUp();
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/selection_set_dialog_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    Atlas::FS_CreateFolderRegistry();
    Atlas::FS_RegisterFolder(Atlas::kFolderTemp, Atlas::FS_Locator(folder_.c_str()));
    Undo_InstallStore();
    Files_InstallUndoTransfers();
    Undo_CreateRing(8);
    AskForNameDialogs::Install(&names_);
    // Set for every test, since one of them changes the rule to 2 and TearDown does not put it
    // back.
    SelectionSets_SetListRule(0);
    SelectionSetDialog_Create();
    ASSERT_NE(SelectionSetDialog(), nullptr);
    // Throws away the messages that the setup itself posted.
    Drain();
  }
  void TearDown() override {
    // The dialog goes first, so it no longer exists when the sets it lists are freed.
    SelectionSetDialog_Delete();
    // `names_` is a member of the test, so it is uninstalled before it is destroyed.
    AskForNameDialogs::Install(nullptr);
    Selection_Clear();
    SelectionSet_FreeAll();
    Undo_DestroyRing();
    Undo::Install(nullptr);
    UndoTransfers::Install(nullptr);
    Atlas::FS_ClearFolderRegistry();
    std::filesystem::remove_all(folder_);
    DialogScreenTest::TearDown();
  }

  static DFWDialogSelectionSet* D() { return SelectionSetDialog(); }
  // Appends to the list. Set indices start at 1, so the count is also the index of the last set:
  // with two sets present, the third goes in after index 2.
  static SelectionSet* NewSet(const char* name, std::initializer_list<Element*> members = {}) {
    const FWDynamicString text(name);
    SelectionSet* last = SelectionSet_AtIndex(SelectionSet_ListCount());
    SelectionSet* set = SelectionSet_AddToList(last, SelectionSet_Create(&text));
    for (Element* e : members) SelectionSet_AddElement(set, e);
    return set;
  }
  // The names come in list order, which lets a test check the order as well as the contents.
  static std::vector<std::string> SetNames() {
    std::vector<std::string> names;
    for (std::int32_t n = 1; n <= SelectionSet_ListCount(); ++n) {
      FWDynamicString name;
      NamedEntry_GetName(SelectionSet_AtIndex(n), name);
      names.emplace_back(name.CString());
    }
    return names;
  }
  static ListBoxItem* Row(ListBox* list, std::int32_t index) { return list->GetItem(index); }
  // The user clicks the set list's row (0-based) alone.
  static void Choose(std::int32_t row) {
    // Clears earlier choices so that exactly one row is selected; the dialog is then told through
    // the same action a changed selection sends.
    D()->Sets()->DeselectAll();
    Row(D()->Sets(), row)->SetSelected(true);
    D()->SetListAction(kOutlineSelectionChanged);
  }
  // Fails the test when the item does not exist, but the ASSERT leaves just this helper and the
  // test goes on.
  static void Press(std::int32_t item) {
    FWView* view = D()->ViewMngr().FindViewById(item);
    ASSERT_NE(view, nullptr) << item;
    D()->DoControl(view);
  }
  // An item that the dialog does not have counts as not active.
  static bool Active(std::int32_t item) {
    FWView* view = D()->ViewMngr().FindViewById(item);
    return view && !view->IsDisabled();
  }
  static bool Posted(const std::vector<ChangeMessage>& messages, std::int32_t code) {
    return std::any_of(messages.begin(), messages.end(), [&](const ChangeMessage& m) { return m.code == code; });
  }

  NameAnswer names_;
  std::string folder_;
};

TEST_F(SelectionSetDialogTest, WithoutAChosenSetItsButtonsAndSortPopupAreDimmedAndAChosenSetLightsThem) {
  Element* a = Add(kKindCamera);
  SelectionSet* set = NewSet("One", {a});
  // Option 2 is the value the popup, item 12, must show once the set is chosen; with no set chosen
  // it shows 0.
  SelectionSet_SetOption(set, 2);
  Selection_Add(a);
  SelectionSetDialog_Open();
  ASSERT_EQ(D()->Sets()->Items().Count(), 1);
  for (std::int32_t item : {5, 10, 11, 12}) EXPECT_FALSE(Active(item)) << item;
  EXPECT_EQ(FWGetPopupValue(D(), 12), 0);
  EXPECT_TRUE(D()->IsVisible());

  Choose(0);
  for (std::int32_t item : {5, 10, 12}) EXPECT_TRUE(Active(item)) << item;
  // Item 11 removes members, so a chosen set is not enough: it stays dimmed until a member row is
  // chosen as well.
  EXPECT_FALSE(Active(11));
  EXPECT_EQ(FWGetPopupValue(D(), 12), 2);
  ASSERT_EQ(D()->Members()->Items().Count(), 1);
  EXPECT_STREQ(Row(D()->Members(), 0)->GetText().CString(), "Camera 1");
}

TEST_F(SelectionSetDialogTest, AddingMembersAlreadyThereRecordsAStepButPostsNoViewChanges) {
  Element* a = Add(kKindCamera);
  Element* b = Add(kKindLight);
  NewSet("Both", {a, b});
  Selection_Add(a);
  Selection_Add(b);
  SelectionSetDialog_Open();
  Choose(0);
  // Drained here so that `quiet` holds nothing from the opening or the choice of the row.
  Drain();
  const std::int32_t depth = Undo_Depth();
  Press(10);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  const auto quiet = Drain();
  EXPECT_FALSE(Posted(quiet, kChangeRedrawViews));
  EXPECT_FALSE(Posted(quiet, kChangeLights));

  Element* c = Add(kKindEffector);
  Selection_Add(c);
  // All three elements are selected now, but two are members already, so the count becomes 3 and
  // not 5.
  Press(10);
  EXPECT_EQ(SelectionSet_Count(SelectionSet_AtIndex(1)), 3);
  EXPECT_EQ(D()->Members()->Items().Count(), 3);
  const auto loud = Drain();
  EXPECT_TRUE(Posted(loud, kChangeRedrawViews));
  EXPECT_TRUE(Posted(loud, kChangeLights));
}

TEST_F(SelectionSetDialogTest, DeletingTwoChosenSetsIsOneUndoStepThatBringsBothBack) {
  NewSet("A");
  NewSet("B");
  NewSet("C");
  SelectionSetDialog_Open();
  Row(D()->Sets(), 0)->SetSelected(true);
  Row(D()->Sets(), 2)->SetSelected(true);
  // One action after both rows are selected, so the dialog sees A and C as a single choice.
  D()->SetListAction(kOutlineSelectionChanged);
  const std::int32_t depth = Undo_Depth();
  Press(5);
  EXPECT_EQ(SetNames(), std::vector<std::string>{"B"});
  EXPECT_EQ(D()->Sets()->Items().Count(), 1);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  std::vector<std::string> back = SetNames();
  // Sorted because the test requires that A and C return, not where in the list they land.
  std::sort(back.begin(), back.end());
  EXPECT_EQ(back, (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(SelectionSetDialogTest, DeleteEmptyTakesOnlyTheSetsWithoutMembers) {
  Element* a = Add(kKindCamera);
  NewSet("Empty 1");
  NewSet("Full", {a});
  NewSet("Empty 2");
  SelectionSetDialog_Open();
  EXPECT_TRUE(Active(8));
  Press(8);
  EXPECT_EQ(SetNames(), std::vector<std::string>{"Full"});
  // With no empty set left, the button dims itself.
  EXPECT_FALSE(Active(8));
}

TEST_F(SelectionSetDialogTest, DraggedRowsOrderTheSetsAtOnceAndTheListRuleIsNotAppliedAfter) {
  NewSet("A");
  NewSet("B");
  NewSet("C");
  // A rule other than 0 is in force, so the order checked below shows that the dragged order wins
  // over it.
  SelectionSets_SetListRule(2);
  SelectionSetDialog_Open();
  // C dragged before A.
  ListBoxItem* c = Row(D()->Sets(), 2);
  ListBoxItem* a = Row(D()->Sets(), 0);
  c->Detach();
  c->MoveBefore(a);
  // Drops what was posted so far, so the menu message found below comes from the handling of the
  // moved rows.
  Drain();
  D()->SetListAction(kOutlineRowsMoved);
  EXPECT_EQ(SetNames(), (std::vector<std::string>{"C", "A", "B"}));
  EXPECT_TRUE(Posted(Drain(), kChangeRebuildMenu));
}

TEST_F(SelectionSetDialogTest, ADoubleClickWithF1SelectsTheMembersAndWithoutItRenamesTheSet) {
  Element* a = Add(kKindCamera);
  Element* b = Add(kKindLight);
  Element* other = Add(kKindEffector);
  NewSet("Pair", {a, b});
  Selection_Add(other);
  SelectionSetDialog_Open();
  Choose(0);

  // The key is held down across the action, because the dialog tells the two double clicks apart
  // by the state of F1.
  ws->InjectKeyDown(FWKey::kF1);
  D()->SetListAction(kOutlineActivated);
  ws->InjectKeyUp(FWKey::kF1);
  // The members replace the selection: `other` was selected before and is dropped, or the count
  // would be 3.
  EXPECT_EQ(Selection_Count(), 2);
  EXPECT_TRUE(Element_IsSelected(a) && Element_IsSelected(b));
  EXPECT_TRUE(names_.asked.empty());

  D()->SetListAction(kOutlineActivated);
  // One entry, the set's current name, was offered for editing; the double click with F1 asked
  // nothing.
  ASSERT_EQ(names_.asked, std::vector<std::string>{"Pair"});
  EXPECT_EQ(SetNames(), std::vector<std::string>{"Renamed"});
  EXPECT_STREQ(Row(D()->Sets(), 0)->GetText().CString(), "Renamed");

  names_.ok = false;
  D()->SetListAction(kOutlineActivated);
  EXPECT_EQ(SetNames(), std::vector<std::string>{"Renamed"});
}

TEST_F(SelectionSetDialogTest, NewSetAsksWithTheDefaultNameAndACancelMakesNone) {
  SelectionSetDialog_Open();
  names_.ok = false;
  Press(4);
  EXPECT_EQ(SelectionSet_ListCount(), 0);
  ASSERT_EQ(names_.asked.size(), 1u);
  EXPECT_EQ(names_.asked[0], "Selection Set");
  names_.ok = true;
  names_.answer = "Fresh";
  // Read after the cancelled attempt, so the one added step belongs to the set that was really
  // made.
  const std::int32_t depth = Undo_Depth();
  Press(4);
  EXPECT_EQ(SetNames(), std::vector<std::string>{"Fresh"});
  EXPECT_EQ(Undo_Depth(), depth + 1);
  EXPECT_EQ(D()->Sets()->Items().Count(), 1);
}

TEST_F(SelectionSetDialogTest, RemovingChosenMembersTakesThemAndKeepsTheRest) {
  Element* a = Add(kKindCamera);
  Element* b = Add(kKindLight);
  Element* c = Add(kKindEffector);
  SelectionSet* set = NewSet("Three", {a, b, c});
  SelectionSetDialog_Open();
  Choose(0);
  Row(D()->Members(), 0)->SetSelected(true);
  Row(D()->Members(), 1)->SetSelected(true);
  // Member rows report through their own action, separate from that of the set list.
  D()->MemberListAction(kOutlineSelectionChanged);
  EXPECT_TRUE(Active(11));
  Press(11);
  ASSERT_EQ(SelectionSet_Count(set), 1);
  // Positions in a set start at 1: with the first two members gone, c moves from position 3 to 1.
  EXPECT_EQ(SelectionSet_At(set, 1), c);
  EXPECT_EQ(D()->Members()->Items().Count(), 1);
  EXPECT_FALSE(Active(11));
}

TEST_F(SelectionSetDialogTest, TheTitleNamesTheProjectInAtMostThirtyCharacters) {
  // 40 characters, the last ten of two bytes each.
  const std::string name = std::string(30, 'p') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.prj";
  // The dialog has existed since SetUp, so the title can show this name only if it is made no
  // earlier than the opening.
  Project_State().locator = Atlas::FS_Locator((folder_ + "/" + name).c_str());
  SelectionSetDialog_Open();
  const std::string text = D()->GetTitle().CString();
  EXPECT_EQ(text.rfind("Selection Sets: ", 0), 0u) << text;
  // Cutting the title to 30 characters again changes nothing, so it was already within the limit.
  EXPECT_EQ(text, FWFirstCharacters(text, 30));
  // The prefix takes 16 characters, which leaves 14 of the 30 leading p's. The cut falls before
  // the two-byte characters, so bytes and characters agree at 30.
  EXPECT_EQ(text.size(), 30u);
  // The project state outlives the test, so the long name is taken out again.
  ResetProjectState();
}

}  // namespace
