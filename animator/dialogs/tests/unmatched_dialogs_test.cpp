// The lists of groups without a model: which rows they show, and what OK
// and Cancel answer.
#include "animator/dialogs/unmatched_dialogs.h"

#include <string>
#include <vector>

#include "animator/dialogs/tests/small_dialog_fixture.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/group_element.h"
#include "animator/scene/tests/scene_test_support.h"
#include "framework/controls/control_access.h"
#include "framework/controls/list_box.h"

namespace {

// One model file with two groups, roof at index 1 and walls at index 2, plus cloud, a group that
// follows no model file. All three start unmatched, so each test matches or marks just the groups
// it needs out of the way.
class UnmatchedTest : public DialogScreenTest<scene_test::SceneTest> {
 protected:
  void SetUp() override {
    DialogScreenTest::SetUp();
    // Groups are the scene's own records: matching reads their model.
    Element_SetKindRoutines(kKindGroup, &Group_KindRoutines());
    file = Add(kKindModelFile);
    Element_SetName(file, FWDynamicString("house.fac"));
    roof = InFile("roof", 1);
    walls = InFile("walls", 2);
    cloud = Add(kKindGroup);
    Element_SetName(cloud, FWDynamicString("cloud"));
  }
  void TearDown() override {
    // The elements go before the base fixture tears down the scene they live in.
    ElementList_DeleteAll();
    DialogScreenTest::TearDown();
  }
  Element* InFile(const char* name, std::int32_t index) {
    Element* g = Add(kKindGroup);
    Element_SetName(g, FWDynamicString(name));
    Element_AssignLinkValues(g, &file, nullptr, &index, nullptr);
    return g;
  }
  // Keeps the rows of the list, then sends the key.
  void RowsThenKey(DialogClicker& clicker, std::int32_t listId, std::uint16_t vk) {
    // Only queues the two steps, so it has to be called before the question it answers: the
    // question runs modally and returns after the key has ended the dialog. The rows are copied in
    // the first step, while the list still exists.
    clicker.LookNext(
        [this, listId](FWWindow* dialog) {
          // The same vector serves several dialogs in one test; without this the rows of the
          // second would follow those of the first.
          rows.clear();
          auto* list = FWFindControl<ListBox>(dialog, listId);
          ASSERT_NE(list, nullptr);
          for (ListNode<ListBoxItem>* n = list->Items().Head(); n; n = n->next)
            rows.push_back(n->item->GetText().CString());
        },
        [this, vk] {
          ws->SetFocus(0);
          ws->InjectKeyDown(vk);
          ws->InjectKeyUp(vk);
        });
  }
  // Sets the last link value alone, which is enough for Group_IsMatched to count the group as
  // matched.
  static void Match(Element* group) {
    const std::int32_t fourth = 1;
    Element_AssignLinkValues(group, nullptr, nullptr, nullptr, &fourth);
  }

  Element *file = nullptr, *roof = nullptr, *walls = nullptr, *cloud = nullptr;
  std::vector<std::string> rows;
};

TEST_F(UnmatchedTest, TheModelListNamesEachUnmatchedGroupAndCancelStopsTheOpening) {
  Match(walls);
  ASSERT_TRUE(AnyGroupUnmatched());
  DialogClicker clicker;
  RowsThenKey(clicker, kUnmatchedModelList, FWKey::kReturn);
  EXPECT_FALSE(AskUnmatchedModel()) << "OK goes on";
  // The order is part of the result: groups under model files come first, then the loose ones.
  // walls is matched and gets no row.
  EXPECT_EQ(rows, (std::vector<std::string>{"roof (model file house.fac)", "cloud (no model file)"}));

  RowsThenKey(clicker, kUnmatchedModelList, FWKey::kEscape);
  EXPECT_TRUE(AskUnmatchedModel()) << "Cancel stops";

  Match(roof);
  Match(cloud);
  EXPECT_FALSE(AnyGroupUnmatched());
}

TEST_F(UnmatchedTest, TheTargetListNamesTheMarkedGroupsAndOKDropsTheTarget) {
  // roof belongs to the same file but is not marked, so its absence below shows that the flag
  // selects the rows and not the matching.
  Element_SetFlagBit16(walls, true);
  DialogClicker clicker;
  RowsThenKey(clicker, kUnmatchedTargetList, FWKey::kReturn);
  // True means OK here, the reverse of AskUnmatchedModel, where OK answers false.
  EXPECT_TRUE(AskUnmatchedTarget(file));
  EXPECT_EQ(rows, std::vector<std::string>{"walls"});
  RowsThenKey(clicker, kUnmatchedTargetList, FWKey::kEscape);
  EXPECT_FALSE(AskUnmatchedTarget(file));
}

// Names read from the project stand as they are in the rows, carets too.
TEST_F(UnmatchedTest, ARowShowsNamesHoldingCaretsAsTheyAre) {
  Match(walls);
  // The file name fills ^0 and the group name ^1. Replaced one after the other, "a^1.fac" would
  // turn into "ar^0.fac" once the group name went in.
  Element_SetName(file, FWDynamicString("a^1.fac"));
  Element_SetName(roof, FWDynamicString("r^0"));
  Element_SetName(cloud, FWDynamicString("c^1"));
  PlugInInstance* plugIn = PlugInInstanceNew(kPlugInKindNone, Atlas::FS_Locator("/p/shape.plg"), 0, nullptr,
                                             nullptr, 0, nullptr, 0);
  PlugInListInsertAfter(nullptr, plugIn);
  // Belonging to a plug-in does not keep cloud out of the loose groups, as it has no attachments.
  // It is therefore listed twice, once as loose and once with its plug-in.
  plugIn->element = cloud;
  DialogClicker clicker;
  RowsThenKey(clicker, kUnmatchedModelList, FWKey::kReturn);
  EXPECT_FALSE(AskUnmatchedModel());
  // Taken out of the list before it is freed, so that the list never holds a dead instance.
  PlugInListRemove(plugIn);
  PlugInInstanceFree(plugIn, false);
  EXPECT_EQ(rows, (std::vector<std::string>{"r^0 (model file a^1.fac)", "c^1 (no model file)",
                                             "c^1 (plug-in shape.plg)"}));
}

}  // namespace
