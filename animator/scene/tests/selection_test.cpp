/*
 * Drives the global selection through clicks, direct changes, undo rebuilds and the set menu,
 * checking list order, count and posted messages. The selection is held twice, as an ordered list
 * of nodes and as a bit on each element, and many of the checks make sure that the two agree.
 * Tests that compare messages drain the queue first, so that only the operation under test shows
 * up. Click time and click mode are set by the tests, while doubles in the fixture stand for the
 * host, the views and the layout window.
 */
#include "animator/scene/selection_services.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/tests/selection_test_support.h"

namespace scene_test {
namespace {

using ::testing::ElementsAre;

class SelectionClicks : public SelectionTest {};

// One step of a click table: the element clicked (index into the fixture's
// elements), the tick time, Shift, and the selection and double-click flag
// after it.
struct Click {
  int element;
  int32_t ticks;
  bool shift;
  std::vector<int> selected;
  bool doubleClick;
};

// The start indices are selected in the order given. The clicks then run one after another on the
// same three elements, so each begins with the state the previous one left.
struct ClickCase {
  const char* name;
  int16_t clickMode;
  std::vector<int> start;
  std::vector<Click> clicks;
};

TEST_F(SelectionClicks, SequencesOfClicks) {
  // FWDoubleClickTicks is 30 ticks on the headless backend (500 ms).
  ASSERT_EQ(FWDoubleClickTicks(), 30u);
  // In the first case the clicks are 20 ticks apart, inside the limit of 30; in the second they
  // are 31 apart, one tick too many. A first click never sets the flag.
  const ClickCase cases[] = {
      {"second click on the only selected element within the time", 0, {}, {{0, 100, false, {0}, false}, {0, 120, false, {0}, true}}},
      {"second click too late", 0, {}, {{0, 100, false, {0}, false}, {0, 131, false, {0}, false}}},
      {"click on an unselected element replaces", 0, {0, 1}, {{2, 100, false, {2}, false}}},
      {"click on one of several keeps them all", 0, {0, 1}, {{1, 100, false, {0, 1}, false}}},
      {"click mode 1 removes a selected element", 1, {0, 1}, {{0, 100, false, {1}, false}}},
      {"click mode 1 adds an unselected element", 1, {0}, {{1, 100, false, {0, 1}, false}}},
      {"Shift removes in any mode", 0, {0, 1}, {{1, 100, true, {0}, false}}},
      {"Shift adds in any mode", 0, {0}, {{2, 100, true, {0, 2}, false}}},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    Element* e[3] = {Group("A"), Group("B"), Group("C")};
    // Set for every case, so that mode 1 from one row does not carry over into the next.
    Selection_SetClickMode(c.clickMode);
    for (int i : c.start) Selection_Add(e[i]);
    for (const Click& click : c.clicks) {
      // The time has to be in place before the click, which is judged by it.
      Selection_SetEventTime(click.ticks);
      Selection_Toggle(e[click.element], click.shift);
      std::vector<Element*> want;
      for (int i : click.selected) want.push_back(e[i]);
      EXPECT_EQ(Listed(), want);
      // All three elements are checked, so a bit left on a deselected element fails as well as one
      // missing from a selected element.
      for (Element* x : e) EXPECT_EQ(Element_IsSelected(x), std::count(want.begin(), want.end(), x) == 1);
      EXPECT_EQ(Selection_Count(), static_cast<int16_t>(want.size()));
      EXPECT_EQ(Selection_TakeDoubleClick(), click.doubleClick);
      EXPECT_FALSE(Selection_TakeDoubleClick()) << "the flag is taken once";
    }
    // The nodes point at the elements, so the selection is emptied before the elements are
    // deleted.
    Selection_Reset();
    ElementList_DeleteAll();
  }
}

TEST_F(SelectionClicks, AClickStillReplacesASelectionOfMoreThan32767Elements) {
  // The list may name an element more than once; what matters is the number
  // of nodes, which must not wrap to the negative count that stops clicks.
  Element* many = Group("many");
  Element* other = Group("other");
  // 32768 is one more than a signed 16-bit count can hold. Selection_Add appends a node even for
  // an element already listed, so one element is enough to get there.
  for (int i = 0; i < 32768; ++i) ASSERT_TRUE(Selection_Add(many));
  EXPECT_EQ(Selection_Count(), INT16_MAX) << "the 16-bit count stays at its largest value";
  // The clicked element is not selected, so the click has to drop all 32768 nodes and leave a
  // single one.
  Selection_Click(other);
  EXPECT_THAT(Listed(), ElementsAre(other));
  EXPECT_EQ(Selection_Count(), 1);
}

TEST_F(SelectionClicks, AfterAResetTheFormerlySelectedElementsAreUnmarkedAndAClickSelectsThem) {
  Element* a = Group("A");
  Element* b = Group("B");
  Selection_Add(a);
  Selection_Add(b);
  Selection_Reset();
  EXPECT_FALSE(Element_IsSelected(a));
  EXPECT_FALSE(Element_IsSelected(b));
  Selection_SetEventTime(100);
  // A bit left over from before the reset would make this look like a click on a selected element,
  // and nothing would be put on the list.
  Selection_Click(a);
  EXPECT_THAT(Listed(), ElementsAre(a));
  EXPECT_FALSE(Selection_TakeDoubleClick());
}

TEST_F(SelectionClicks, ChangeCodesOfEachOperation) {
  Element* a = Group("A");
  Element* b = Group("B");
  Drain();
  Selection_Add(a);
  EXPECT_THAT(Codes(Drain()), ElementsAre(2, 42, 13));
  Selection_Add(b);
  Drain();
  Selection_Remove(a);
  EXPECT_THAT(Codes(Drain()), ElementsAre(2, 42, 13));
  // An element that is not listed makes the call return false, and no message may follow.
  EXPECT_FALSE(Selection_Remove(a)) << "not listed";
  EXPECT_TRUE(Drain().empty());
  Selection_DeselectAll();
  auto all = Drain();
  EXPECT_THAT(Codes(all), ElementsAre(42, 2, 13));
  EXPECT_EQ(all[2].object, ChangeNumber(412));
  Selection_Add(a);
  Drain();
  // Clearing posts only code 13, where deselecting all posts 42 and 2 before it. The bits and the
  // count are still reset.
  Selection_Clear();
  auto cleared = Drain();
  EXPECT_THAT(Codes(cleared), ElementsAre(13));
  EXPECT_EQ(cleared[0].object, ChangeNumber(412));
  EXPECT_FALSE(Element_IsSelected(a));
  EXPECT_EQ(Selection_Count(), 0);
}

TEST_F(SelectionClicks, PlugInsAndLayoutHearOfChangesWhileEchoIsOn) {
  Element* a = Group("A");
  Element* b = Group("B");
  std::vector<std::pair<Element*, bool>> told;
  ON_CALL(host_, PlugInNotifySelection(::testing::_, ::testing::_))
      .WillByDefault([&](Element* e, bool selected) { told.emplace_back(e, selected); });
  // With Shift the unselected element is added, and both the plug-ins and the layout window are
  // told about that one element.
  Selection_Toggle(a, true);
  EXPECT_THAT(told, ElementsAre(std::pair<Element*, bool>(a, true)));
  EXPECT_THAT(notices.layout, ElementsAre(a));
  Selection_Add(b);
  Selection_DeselectAll();
  EXPECT_THAT(notices.layoutAll, ElementsAre(2)) << "several deselected: the whole selection is reported";
  // For the plug-ins, deselecting everything ends with a null element and false.
  EXPECT_EQ(told.back(), (std::pair<Element*, bool>(nullptr, false)));

  // Emptied first, so that anything found later must have been reported after the echo was turned
  // off.
  notices.layout.clear();
  notices.layoutAll.clear();
  Drain();
  Selection_SetLayoutEcho(false);
  Selection_Toggle(a, true);
  Selection_Toggle(b, true);
  Selection_DeselectAll();
  EXPECT_TRUE(notices.layout.empty());
  EXPECT_TRUE(notices.layoutAll.empty());
  EXPECT_FALSE(Drain().empty()) << "the change codes are still posted";
}

TEST_F(SelectionClicks, RebuildAfterUndoKeepsOldOrderThenSceneOrder) {
  Element* a = Group("A");
  Element* b = Group("B");
  Element* c = Group("C");
  Selection_Add(b);
  Selection_Add(a);
  // Undo rewrites the bits.
  Element_SetSelected(b, false);
  Element_SetSelected(c, true);
  // The bits decide who is selected and the old list only gives the order. From b, a the rebuild
  // drops b, keeps a, and appends c, which has a bit but no node.
  Selection_RebuildFromFlags();
  EXPECT_THAT(Listed(), ElementsAre(a, c));
  EXPECT_EQ(Selection_Count(), 2);

  // Still-selected elements keep their selection order ahead of scene order.
  Element_SetSelected(b, true);
  Selection_Remove(a);
  Selection_Add(a);  // now c, a
  // Scene order alone would give a, b, c. The listed c and a keep their places, and b, known only
  // by its bit, goes last.
  Selection_RebuildFromFlags();
  EXPECT_THAT(Listed(), ElementsAre(c, a, b));
}

TEST_F(SelectionClicks, KindSelectorsAndMovableElements) {
  Element* material = Add(kKindMaterial);
  Selection_Add(material);
  // Selector -6 does not match a material, but does once a camera joins the selection below.
  EXPECT_FALSE(Selection_ContainsKind(-6));
  EXPECT_TRUE(Selection_ContainsKind(16));
  EXPECT_EQ(Selection_FirstMovable(1), nullptr) << "materials are never moved";
  Element* camera = Add(kKindCamera);
  Selection_Add(camera);
  EXPECT_TRUE(Selection_ContainsKind(-6));
  EXPECT_TRUE(Selection_ContainsKind(-1));
  EXPECT_FALSE(Selection_ContainsKind(7));
  EXPECT_FALSE(Selection_ContainsKind(-7));
  // The material comes first in the selection but is passed over.
  EXPECT_EQ(Selection_FirstMovable(1), camera);
  ON_CALL(views_, GetViewElement()).WillByDefault(::testing::Return(camera));
  // Argument 4 leaves out the element the view looks through, while argument 1 still returns it.
  EXPECT_EQ(Selection_FirstMovable(4), nullptr) << "the camera the view looks through";
  EXPECT_EQ(Selection_FirstMovable(1), camera);
  Selection_Clear();
  // An empty selection matches nothing, not even selector 0.
  EXPECT_FALSE(Selection_ContainsKind(0));
}

TEST_F(SelectionClicks, LayoutOrderFollowsTheWindowsMode) {
  Element* a = Group("Beta");
  Element* b = Group("Alpha");
  Selection_Add(a);
  Selection_Add(b);
  notices.orderMode = 3;  // by name
  // Returns a list separate from the selection, which the caller has to free. Selected as Beta,
  // Alpha, the elements come back as Alpha, Beta.
  SelectionNode* list = Selection_InLayoutOrder();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->element, b);
  ASSERT_NE(list->next, nullptr);
  EXPECT_EQ(static_cast<SelectionNode*>(list->next)->element, a);
  SelectionNodeList_Free(list);
  notices.orderMode = 0;  // window closed
  EXPECT_EQ(Selection_InLayoutOrder(), nullptr);
}

TEST_F(SelectionClicks, ThePickingCodesViewOfTheSelection) {
  Element* a = Group("A");
  Element* b = Group("B");
  SelectionServices& service = Selection_Service();
  service.Selection_Add(a);
  // Unlike the free function Selection_Add, the service checks first.
  service.Selection_Add(a);  // already selected: not listed twice
  // Takes no Shift argument and here adds b while keeping a, as a click with Shift would.
  service.Selection_Toggle(b);
  EXPECT_EQ(service.Selection_Elements(), (std::vector<Element*>{a, b}));
  EXPECT_EQ(service.Selection_ManipulatedElement(1), a);
  service.Selection_Toggle(a);
  EXPECT_THAT(Listed(), ElementsAre(b));
  Selection_SetClickMode(1);
  EXPECT_EQ(service.Selection_Mode(), 1);
  // Must clear the bits on the elements as well as the list.
  service.Selection_Empty();
  EXPECT_EQ(Selection_Count(), 0);
  EXPECT_FALSE(Element_IsSelected(b));
}

TEST_F(SelectionClicks, ShiftAndAltOfTheMenusComeFromTheKeyboard) {
  Element* a = Group("A");
  Element* b = Group("B");
  FWStr<255> name("S");
  SelectionSet* set = SelectionSet_Create(&name);
  SelectionSet_AddToList(nullptr, set);
  SelectionSet_AddElement(set, a);
  Selection_Add(b);
  ws->InjectKeyDown(FWKey::kShift);
  // The form with one argument reads the modifier keys itself. Item 4 is the first set, which
  // holds a, so toggling adds a behind b.
  SelectionSets_MenuApply(4);  // toggles with Shift
  EXPECT_THAT(Listed(), ElementsAre(b, a));
  // Shift is released before Alt goes down, so that only one modifier is held at a time.
  ws->InjectKeyUp(FWKey::kShift);
  ws->InjectKeyDown(FWKey::kAlt);
  SelectionSets_MenuApply(4);  // deselects with Alt
  EXPECT_THAT(Listed(), ElementsAre(b));
  ws->InjectKeyUp(FWKey::kAlt);
  SelectionSets_MenuApply(4);  // replaces
  EXPECT_THAT(Listed(), ElementsAre(a));
  // This fixture does not empty the set list, and a set left behind would take item 4 in a later
  // test.
  SelectionSet_FreeAll();
}

}  // namespace
}  // namespace scene_test
