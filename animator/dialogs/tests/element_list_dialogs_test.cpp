// The parent choice of an object file import: its rows, and what each way
// out of it answers.
#include "animator/dialogs/element_list_dialogs.h"

#include "animator/dialogs/small_dialogs_install.h"
#include "animator/dialogs/tests/small_dialog_fixture.h"
#include "animator/files/import_dialog_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/tests/scene_test_support.h"
#include "base/object_list.h"
#include "framework/controls/control_access.h"
#include "framework/controls/list_box.h"

namespace {

class SelectParentTest : public DialogScreenTest<scene_test::SceneTest> {
 protected:
  void SetUp() override {
    DialogScreenTest::SetUp();
    file = Add(3);
    Element_SetName(file, FWDynamicString("layers.dxf"));
    // Given out of their file order: the list follows the file's.
    second = Loaded(5, "Layer B", 2);
    first = Loaded(5, "Layer A", 1);
    Add(5);  // not from the file
  }
  Element* Loaded(std::int32_t kind, const char* name, std::int32_t index) {
    Element* e = Add(kind);
    Element_SetName(e, FWDynamicString(name));
    Element_AssignLinkValues(e, &file, nullptr, &index, nullptr);
    return e;
  }
  // Looks at the list, selects the row of the index (none for -1), then
  // sends the key.
  void SelectThenKey(DialogClicker& clicker, std::int32_t row, std::uint16_t vk) {
    clicker.LookNext(
        [&, row](FWWindow* dialog) {
          auto* list = FWFindControl<ListBox>(dialog, kSelectParentList);
          ASSERT_NE(list, nullptr);
          for (ListNode<ListBoxItem>* n = list->Items().Head(); n; n = n->next)
            rows.push_back({n->item->GetText().CString(), n->item->GetId()});
          if (row >= 0) list->SelectItem(row);
        },
        [this, vk] { Key(vk); });
  }

  Element* file = nullptr;
  Element* first = nullptr;
  Element* second = nullptr;
  std::vector<std::pair<std::string, std::int32_t>> rows;
};

TEST_F(SelectParentTest, TheListShowsTheFilesElementsAndOKAnswersTheSelectedOne) {
  DialogClicker clicker;
  SelectThenKey(clicker, 1, FWKey::kReturn);
  Element* parent = file;
  EXPECT_TRUE(AskSelectParent(file, parent));
  EXPECT_EQ(parent, second);
  using Row = std::pair<std::string, std::int32_t>;
  EXPECT_EQ(rows, (std::vector<Row>{{"Layer A", Atlas::ObjectNodeID(first)}, {"Layer B", Atlas::ObjectNodeID(second)}}));
}

TEST_F(SelectParentTest, NoneAnswersTrueWithoutAnElementAndCancelAnswersFalse) {
  DialogClicker clicker;
  // "None" even with a row selected.
  clicker.LookNext(
      [](FWWindow* dialog) {
        if (auto* list = FWFindControl<ListBox>(dialog, kSelectParentList)) list->SelectItem(0);
      },
      [&] { clicker.ClickNext(kSelectParentNone); });
  Element* parent = file;
  EXPECT_TRUE(AskSelectParent(file, parent));
  EXPECT_EQ(parent, nullptr);

  SelectThenKey(clicker, 0, FWKey::kEscape);
  parent = file;
  EXPECT_FALSE(AskSelectParent(file, parent));
  EXPECT_EQ(parent, nullptr);
}

TEST_F(SelectParentTest, OKWithoutASelectedRowBeepsAndStaysOpen) {
  DialogClicker clicker;
  // Return refused; the dialog still answers the row chosen after it.
  clicker.LookNext([](FWWindow*) {},
                   [&] {
                     Key(FWKey::kReturn);
                     SelectThenKey(clicker, 0, FWKey::kReturn);
                   });
  Element* parent = nullptr;
  EXPECT_TRUE(AskSelectParent(file, parent));
  EXPECT_EQ(parent, first);
  EXPECT_EQ(ws->BeepCount(), 1);
}

TEST_F(SelectParentTest, TheImportSlotIsFilledAndAsksTheDialog) {
  SmallDialogs_Install();
  ImportDialogServices* slot = ImportDialogs::Get();
  ASSERT_NE(slot, nullptr);
  DialogClicker clicker;
  SelectThenKey(clicker, 0, FWKey::kReturn);
  Element* parent = nullptr;
  EXPECT_TRUE(slot->AskSelectParent(file, parent));
  EXPECT_EQ(parent, first);
  SmallDialogs_Uninstall();
  EXPECT_EQ(ImportDialogs::Get(), nullptr);
}

}  // namespace

namespace {

class SelectionSetAddTest : public SelectParentTest {
 protected:
  SelectionSet* Set(const char* name) {
    FWDynamicString text(name);
    SelectionSet* set = SelectionSet_Create(&text);
    SelectionSet_AddToList(nullptr, set);
    return set;
  }
  void TearDown() override {
    SelectionSet_FreeAll();
    SelectParentTest::TearDown();
  }
  // Selects the rows, tells the dialog as a click in the list would, keeps
  // whether OK is then usable, and sends the key.
  void ChooseThenKey(DialogClicker& clicker, std::vector<std::int32_t> chosen, std::uint16_t vk) {
    clicker.LookNext(
        [this, chosen](FWWindow* dialog) {
          auto* list = FWFindControl<ListBox>(dialog, kSelectionSetAddList);
          ASSERT_NE(list, nullptr);
          for (std::int32_t row : chosen) list->SelectItem(row);
          dialog->DoControl(list);
          FWView* ok = dialog->ViewMngr().FindViewById(kSelectionSetAddOK);
          okActive = ok && !ok->IsDisabled();
        },
        [this, vk] { Key(vk); });
  }
  bool okActive = false;
};

TEST_F(SelectionSetAddTest, OnlySetsNotYetGivenAreAppendedAndOnlyTheyMakeTheAnswerTrue) {
  SelectionSet* a = Set("A");
  SelectionSet* b = Set("B");
  ASSERT_EQ(SelectionSet_FindById(Atlas::ObjectNodeID(b)), b);
  EXPECT_EQ(SelectionSet_FindById(-12345), nullptr);
  DialogClicker clicker;
  std::vector<SelectionSet*> sets{a};
  // Only the set already given: nothing appended, false.
  const std::int32_t rowOfA = SelectionSet_ListHead() == a ? 0 : 1;
  ChooseThenKey(clicker, {rowOfA}, FWKey::kReturn);
  EXPECT_FALSE(AskSelectionSetAdd(sets));
  EXPECT_EQ(sets, (std::vector<SelectionSet*>{a}));
  EXPECT_TRUE(okActive);
  // One new and one old: only the new one is appended.
  ChooseThenKey(clicker, {0, 1}, FWKey::kReturn);
  EXPECT_TRUE(AskSelectionSetAdd(sets));
  EXPECT_EQ(sets, (std::vector<SelectionSet*>{a, b}));
}

TEST_F(SelectionSetAddTest, CancelAndOKWithoutARowLeaveTheSetsAndAnEmptyChoiceDisablesOK) {
  SelectionSet* a = Set("A");
  DialogClicker clicker;
  std::vector<SelectionSet*> sets;
  ChooseThenKey(clicker, {}, FWKey::kEscape);
  EXPECT_FALSE(AskSelectionSetAdd(sets));
  EXPECT_FALSE(okActive);
  // Return before any row: the dialog ends, nothing added.
  clicker.LookNext([](FWWindow*) {}, [this] { Key(FWKey::kReturn); });
  EXPECT_FALSE(AskSelectionSetAdd(sets));
  EXPECT_TRUE(sets.empty());
  ChooseThenKey(clicker, {0}, FWKey::kReturn);
  EXPECT_TRUE(AskSelectionSetAdd(sets));
  EXPECT_EQ(sets, (std::vector<SelectionSet*>{a}));
}

}  // namespace
