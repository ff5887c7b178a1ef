/*
 * Runs the commands that move a selection through the hierarchy and checks what ends up selected.
 * The fixture builds one small tree and numbers it; a test then sets a start selection, issues a
 * command directly, by key code or by menu item, and compares the selected elements in global
 * order. Shift and Alt are injected as held keys, because the commands read them when they run.
 * The last test looks at the queued messages instead of the selection.
 */
#include "animator/scene/hierarchy_selection.h"

#include "animator/scene/hierarchy.h"
#include "animator/scene/tests/selection_test_support.h"

namespace scene_test {
namespace {

using ::testing::ElementsAre;

// r1 { a, b { b1 } }, r2, in that global order.
class HierarchySelectionTest : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    r1 = Group("r1");
    a = Group("a");
    b = Group("b");
    b1 = Group("b1");
    r2 = Group("r2");
    Atlas::ObjectNodeSetParent(a, r1);
    Atlas::ObjectNodeSetParent(b, r1);
    Atlas::ObjectNodeSetParent(b1, b);
    // A true result would report a cycle. The fatal assertion keeps a test body from running on a
    // tree that was not numbered.
    ASSERT_FALSE(Element_RenumberHierarchy());
  }
  void Select(std::initializer_list<Element*> elements) {
    // Clearing first makes the start exact even while Shift is held, so one test can run several
    // commands in a row.
    Selection_Clear();
    for (Element* e : elements) Selection_Add(e);
  }
  void HoldShift() {
    ws->InjectKeyDown(FWKey::kShift);
  }
  Element *r1, *a, *b, *b1, *r2;
};

TEST_F(HierarchySelectionTest, OneStepCommands) {
  struct Case {
    const char* name;
    std::vector<Element*> start;
    std::function<void()> command;
    std::vector<Element*> expected;
  };
  // Where there is nowhere to go, the selection stays: a root has no parent, b has no next sibling
  // and a has no child. The chain forms leave out the starting element, so Alt+up from b1 gives r1
  // and b without b1.
  const Case cases[] = {
      {"parent of a root keeps the root", {r1}, [] { SelectParent(false); }, {r1}},
      {"parent of a child", {b1}, [] { SelectParent(false); }, {b}},
      {"next sibling of the last child keeps it", {b}, [] { SelectNextSibling(); }, {b}},
      {"next sibling of a child", {a}, [] { SelectNextSibling(); }, {b}},
      {"previous sibling of a child", {b}, [] { SelectPreviousSibling(); }, {a}},
      {"previous sibling of the first child keeps it", {a}, [] { SelectPreviousSibling(); }, {a}},
      {"next root", {r1}, [] { SelectNextSibling(); }, {r2}},
      {"previous root", {r2}, [] { SelectPreviousSibling(); }, {r1}},
      {"Alt+up on a child of a root selects only the root", {a}, [] { HierarchySelection_Key(30); }, {r1}},
      {"Alt+up selects every ancestor", {b1}, [] { HierarchySelection_Key(30); }, {r1, b}},
      {"first child", {r1}, [] { HierarchySelection_Key(31); }, {a}},
      {"first child of a leaf keeps it", {a}, [] { SelectFirstChild(); }, {a}},
      {"children", {r1}, [] { SelectChildren(false); }, {a, b}},
      {"descendants", {r1}, [] { HierarchySelection_Menu(3, true); }, {a, b, b1}},
      {"root", {b1}, [] { HierarchySelection_Menu(1, false); }, {r1}},
      {"every root", {b1}, [] { HierarchySelection_Menu(1, true); }, {r1, r2}},
      {"all roots with nothing selected", {}, [] { SelectAllRoots(); }, {r1, r2}},
      {"ancestors of an empty selection", {}, [] { SelectAncestors(); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Selection_Clear();
    for (Element* e : c.start) Selection_Add(e);
    c.command();
    EXPECT_EQ(Listed(), c.expected);
    // The cases share their elements, so a bit left set by one command would still be set when the
    // next case starts.
    for (Element* e = Element_ListHead(); e; e = Element_Next(e)) EXPECT_FALSE(Element_FlagBit16(e));
  }
}

TEST_F(HierarchySelectionTest, ShiftKeepsTheElementsThatWereSelected) {
  HoldShift();
  Select({r1});
  SelectChildren(false);
  EXPECT_THAT(Listed(), ElementsAre(r1, a, b));
  Select({a});
  SelectNextSibling();
  EXPECT_THAT(Listed(), ElementsAre(a, b));
  Select({b1});
  SelectAncestors();
  EXPECT_THAT(Listed(), ElementsAre(r1, b, b1));
}

TEST_F(HierarchySelectionTest, AltSwitchesAMenuItemToItsChainForm) {
  Select({b1});
  HierarchySelection_Menu(2);
  EXPECT_THAT(Listed(), ElementsAre(b));
  Select({b1});
  ws->InjectKeyDown(FWKey::kAlt);
  HierarchySelection_Menu(2);
  EXPECT_THAT(Listed(), ElementsAre(r1, b));
}

TEST_F(HierarchySelectionTest, CommandsAnnounceTheNewSelection) {
  Select({b1});
  // Drops the messages queued by Select, so that those read later come from the command alone.
  Drain();
  SelectParent(false);
  const auto messages = Drain();
  std::vector<int32_t> codes = Codes(messages);
  ASSERT_GE(codes.size(), 3u);
  // Code 2 of the add waits already; the queue keeps one of each.
  EXPECT_NE(std::find(codes.begin(), codes.end(), 2), codes.end());
  // The last three codes are checked in order, while whatever precedes them is left open. The size
  // check above keeps end() - 3 inside the vector.
  EXPECT_THAT(std::vector<int32_t>(codes.end() - 3, codes.end()), ElementsAre(23, 26, 16));
  EXPECT_EQ(messages.back().object, b);
}

}  // namespace
}  // namespace scene_test
