// Presses in the layout grid: the icon column's toggles with their
// modifiers, confirmations and undo steps, name cells, and presses on keys
// in the time pane with the change codes they post.
#include <gtest/gtest.h>

#include <cmath>

#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/layout/layout_entry.h"
#include "animator/layout/layout_rows.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_stack.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_ring.h"
#include "animator/views/timeline/layout_grid_clicks.h"
#include "animator/views/timeline/layout_time_edit.h"
#include "animator/views/timeline/layout_tool_strip.h"
#include "animator/shell/element_editor_services.h"
#include "animator/layout/layout_keys.h"
#include "animator/views/timeline/tests/timeline_test_support.h"
#include "framework/controls/edit_text.h"

namespace timeline_test {
namespace {

// Clicks the layout grid of a small scene and checks element state, key times, undo depth and
// posted change codes. SetUp makes a camera, a light and a group with a child group, keys the
// group's channel 1010 at frames 0, 10 and 20, and empties the queue so a test reads only codes it
// caused. The helpers turn an element, channel or icon into a row, cell or point; a test then
// calls a click handler directly or goes through the view, with pointer movement scripted
// beforehand. The derived fixtures add open channel rows, name drags, linking, scrolling and
// sheets on top of the same scene.
class GridClickTest : public TimelineTest {
 protected:
  void SetUp() override {
    TimelineTest::SetUp();
    cam = Add(kKindCamera);
    key = Add(kKindLight);
    box = Add(kKindGroup);
    lid = Add(kKindGroup);
    Atlas::ObjectNodeSetParent(lid, box);
    // The parent was set straight on the node, so the hierarchy numbers and the kept order are
    // refreshed by hand before rows are built from them.
    Element_RenumberHierarchy();
    HierarchyOrder_Invalidate();
    position = ChannelOf(box, 1010);
    for (std::int32_t f : {0, 10, 20}) {
      // A key's first component equals its frame number and its time is the frame over 30, so
      // frame 10 holds (10, 0, 0) at a third of a second.
      const double v[3] = {double(f), 0, 0};
      ASSERT_TRUE(Channel_InsertKey(position, f / 30.0, ValueTypeThree, v));
    }
    Layout_RebuildAll();
    // The order matters: post the change, let it be worked off, then empty the queue. Without the
    // drain, codes from building the scene would show up in the first comparison a test makes.
    Element_PostChange(25, nullptr, 0x4fffff0);
    WorkOffChanges();
    Drain();
  }

  // With channel 0 this finds the element's own row. A channel's row can be found only once the
  // element's rows are open, which is why tests call LayoutModel_OpenRows first and then check
  // that the result is above 0.
  std::int32_t RowOf(Element* e, std::int32_t channel = 0) {
    return LayoutModel_FindChannelRow(Grid(), e, channel, 1);
  }
  // The icon cell of a subtype in the icon pane's row.
  LayoutCellAddress Icon(std::int32_t row, std::int32_t subtype) {
    // Cell numbers count from 1 while the vector counts from 0, hence n - 1. A missing row ends
    // the loop at once through the null check, and the test then fails with a message but goes on
    // with an empty address.
    LayoutRow* r = LayoutGrid_Row(&Grid()->grid, 1, row);
    for (std::int32_t n = 1; r && n <= r->CellCount(); ++n)
      if (r->cells[std::size_t(n - 1)].Type() == kCellIcon && r->cells[std::size_t(n - 1)].SubCode() == subtype)
        return {1, row, n};
    ADD_FAILURE() << "no icon " << subtype << " in row " << row;
    return {};
  }
  // The handler is called directly with an address, so the event's empty point plays no part in
  // choosing the cell. Tests of the dispatcher use HandleGridClick with real points instead.
  void Click(const LayoutCellAddress& at, std::uint16_t modifiers) {
    FWEvent e = Press(FWPoint(), modifiers);
    LayoutClick_IconCell(Grid(), &e, at, State().orderMode);
  }
  // The centre of the row's first cell of the type (and subtype), placed as
  // drawn; its index in the row goes to *index.
  FWPoint CellCentre(std::int32_t slot, std::int32_t row, std::int32_t type, std::int32_t subtype = -1,
                     std::int32_t* index = nullptr) {
    // Needs PlaceRows beforehand, because the row's origin is read from its words. With subtype -1
    // the first cell of the type matches whatever its subtype. *index is written only on a match,
    // so a caller that starts it at 0 can tell a miss.
    LayoutRow* r = LayoutGrid_Row(&Grid()->grid, slot, row);
    for (std::int32_t n = 1; r && n <= r->CellCount(); ++n) {
      const LayoutCell& c = r->cells[std::size_t(n - 1)];
      if (c.Type() != type || (subtype >= 0 && c.SubCode() != subtype)) continue;
      FWRect rect = c.rect;
      // Cell rectangles are relative to their row. words[0] is the row's vertical origin and
      // words[1] the horizontal one, and Offset takes the horizontal distance first.
      rect.Offset(r->words[1], r->words[0]);
      if (index) *index = n;
      return rect.Center();
    }
    ADD_FAILURE() << "no cell of type " << type << " in row " << row;
    return FWPoint();
  }
  // An in-place editor for the grid, placed as the window would.
  void UseEditor(EditText& editor, std::int32_t mode) {
    // The grid keeps a plain pointer to an editor that lives on the test's stack, so each test
    // that uses this sets Grid()->editor back to null before it ends.
    editor.Create(nullptr, FWRect(0, 0, 60, 16), nullptr);
    Grid()->editor = &editor;
    Grid()->edit.mode = mode;
  }
  // The centre of the element's name cell in the names pane, with the rows
  // placed and an editor of mode 1 in use; the cell's number in `cell`.
  FWPoint NameCellForEdit(EditText& editor, Element* e, std::int32_t* cell) {
    UseEditor(editor, 1);
    PlaceRows();
    *cell = 0;
    return CellCentre(2, RowOf(e), kCellElementName, -1, cell);
  }
  // Times are stored in seconds. Multiplying by 30 and rounding gives whole frames, so tiny
  // floating-point differences do not matter, and neither does a key that lands a fraction of a
  // frame off.
  std::vector<double> Frames() {
    std::vector<double> out;
    for (std::int32_t n = 1; n <= Channel_MainKeyCount(position); ++n)
      out.push_back(std::round(Channel_KeyTime(position, n) * 30));
    return out;
  }

  Element *cam = nullptr, *key = nullptr, *box = nullptr, *lid = nullptr;
  Channel* position = nullptr;
};

// The rows are Cam, Key, Box, Lid. Alt on Box's icon hides Box and Lid and leaves the two rows
// above visible, which the loop states as "visible exactly when the row comes before Box's".
TEST_F(GridClickTest, AltOnAVisibilityIconHidesTheElementsFromItInRowOrderInOneUndoStep) {
  const std::vector<Element*> rows = ElementRowsOfWindow();
  ASSERT_EQ(rows.size(), 4u);
  const auto at = std::find(rows.begin(), rows.end(), box);
  // These two checks come before the dereference of at + 1, which would be undefined if Box were
  // missing or last.
  ASSERT_NE(at, rows.end());
  ASSERT_NE(at + 1, rows.end());
  ASSERT_EQ(*(at + 1), lid) << "Lid follows Box";
  const std::int32_t depth = Undo_Depth();
  Click(Icon(RowOf(box), 1), kAltModifier);
  for (auto it = rows.begin(); it != rows.end(); ++it)
    EXPECT_EQ(Element_IsVisible(*it), it < at) << "row " << (it - rows.begin());
  EXPECT_EQ(Undo_Depth(), depth + 1) << "one step";
  const std::vector<std::int32_t> codes = PostedCodes();
  // Only the presence of codes 9 and 1 is required here, so other notices in the queue do not
  // disturb the test.
  EXPECT_NE(std::find(codes.begin(), codes.end(), 9), codes.end());
  EXPECT_NE(std::find(codes.begin(), codes.end(), 1), codes.end());
  Undo_PerformStep();
  for (Element* e : rows) EXPECT_TRUE(Element_IsVisible(e));
  // On the last row Alt reaches only that row.
  Element* last = rows.back();
  // The undo above made the four elements visible again, so this click starts from the same state
  // as the first one.
  Click(Icon(RowOf(last), 1), kAltModifier);
  for (Element* e : rows) EXPECT_EQ(Element_IsVisible(e), e != last);
}

// Asks for the targets directly instead of clicking, since the two order modes give the same pair
// here for different reasons: in mode 1 Box and Lid share a kind, in mode 2 Lid lies under Box.
TEST_F(GridClickTest, AltAndControlInListOrderKeepToTheClickedKind) {
  State().orderMode = 1;
  std::vector<Element*> targets;
  LayoutToggle_Targets(cam, true, true, 1, targets);
  for (Element* e : targets) EXPECT_EQ(e->kind, kKindCamera);
  ASSERT_FALSE(targets.empty());
  // The vector still holds the camera from the first call. The exact comparison therefore also
  // shows that the call replaces the contents and does not append to them.
  LayoutToggle_Targets(box, true, true, 1, targets);
  EXPECT_EQ(targets, (std::vector<Element*>{box, lid})) << "both groups";
  LayoutToggle_Targets(box, true, true, 2, targets);
  EXPECT_EQ(targets, (std::vector<Element*>{box, lid})) << "Box's subtree";
}

// The new state is worked out once, from the clicked element, and given to the whole selection.
// Key is unlocked, so its negation is "locked", and Cam, already locked, stays that way.
TEST_F(GridClickTest, ALockClickOnASelectedElementGivesEverySelectedElementTheNegationOfItsState) {
  // Cam starts locked so that the two possible rules differ: negating each element by itself would
  // unlock it.
  Element_SetLocked(cam, true);
  Selection_Add(cam);
  Selection_Add(key);
  Click(Icon(RowOf(key), 2), 0);
  EXPECT_TRUE(Element_IsLocked(key));
  EXPECT_TRUE(Element_IsLocked(cam)) << "not each one's own negation";
  // An unselected element toggles alone.
  Click(Icon(RowOf(box), 2), 0);
  EXPECT_TRUE(Element_IsLocked(box));
  EXPECT_FALSE(Element_IsLocked(lid));
}

TEST_F(GridClickTest, LockingAnAnimatedChannelAsksAndYesDropsItsKeysInOneUndoableStep) {
  // Channel 1010 has a row, and with it a lock icon, only while Box's rows are open.
  ASSERT_TRUE(LayoutModel_OpenRows(Grid(), RowOf(box)));
  const std::int32_t row = RowOf(box, 1010);
  ASSERT_GT(row, 0);
  const LayoutCellAddress lock = Icon(row, 5);
  const std::int32_t depth = Undo_Depth();
  // The scripted answer is No. The question must still be asked, but the keys, the flag and the
  // undo ring have to stay as they were, so no empty step may be left behind.
  answers.yes = false;
  Click(lock, 0);
  ASSERT_EQ(answers.asked.size(), 1u);
  FWDynamicString question;
  // The expected text comes from the same string list the program uses, item 14 of list 25103, so
  // rewording the resource does not break the test.
  question.SetFromStringList(25103, 14);
  EXPECT_EQ(answers.asked[0], question.CString());
  EXPECT_EQ(Frames(), (std::vector<double>{0, 10, 20})) << "No changes nothing";
  EXPECT_FALSE(position->flags & 2u);
  EXPECT_EQ(Undo_Depth(), depth) << "and leaves the ring as it was";
  answers.yes = true;
  Click(lock, 0);
  EXPECT_TRUE(position->flags & 2u);
  EXPECT_FALSE(Channel_HasSeveralKeys(position)) << "the keys are gone";
  EXPECT_EQ(Undo_Depth(), depth + 1);
  // One undo has to bring the dropped keys back. The lock and the loss of the keys were recorded
  // together, as the depth rising by one shows.
  Undo_PerformStep();
  EXPECT_EQ(Frames(), (std::vector<double>{0, 10, 20})) << "undo brings the three keys back";
  // Unlocking asks nothing; a channel with one key asks nothing either.
  position->flags |= 2u;
  answers.asked.clear();
  Click(lock, 0);
  EXPECT_FALSE(position->flags & 2u);
  // One key is below the threshold for the question, since locking loses no animation then. The
  // list of questions was cleared before the unlocking click, so the final check covers both
  // clicks.
  Channel* scale = ChannelOf(box, 1200);
  const double one = 1;
  ASSERT_TRUE(Channel_InsertKey(scale, 0, ValueTypeDouble, &one));
  // The rows are rebuilt after the key was inserted and Box is opened again, so that the row
  // number looked up next belongs to the rows as they now stand.
  Layout_RebuildAll();
  ASSERT_TRUE(LayoutModel_OpenRows(Grid(), RowOf(box)));
  const std::int32_t scaleRow = RowOf(box, 1200);
  ASSERT_GT(scaleRow, 0);
  Click(Icon(scaleRow, 5), 0);
  EXPECT_TRUE(answers.asked.empty());
  EXPECT_TRUE(scale->flags & 2u);
}

TEST_F(GridClickTest, ADoubleClickOnANameOpensTheEditorAndAPressSelects) {
  struct Editors : ElementEditorServices {
    bool Element_OpenEditor(Element* e, std::uint32_t) override {
      opened.push_back(e);
      return true;
    }
    std::vector<Element*> opened;
  } editors;
  // Installs an object on this test's stack as the editor service; it records the elements it is
  // asked to open. It is taken out again at the end because the service must not outlive the test.
  ElementEditors::Install(&editors);
  const std::int32_t row = RowOf(key);
  LayoutRow* names = LayoutGrid_Row(&Grid()->grid, 2, row);
  std::int32_t cell = 0;
  // Finds the number of the name cell, counted from 1. Zero means that none was found, which the
  // check below catches before the number is used.
  for (std::int32_t n = 1; n <= names->CellCount(); ++n)
    if (names->cells[std::size_t(n - 1)].Type() == kCellElementName) cell = n;
  ASSERT_GT(cell, 0);
  // The presses come at ticks 100 and 110 on the same cell, close enough to pair up. The first
  // must select and open nothing, so that a single click never brings up the editor.
  FWEvent first = Press(FWPoint(), 0, 100);
  LayoutClick_NameCell(Grid(), &first, {2, row, cell}, 2);
  EXPECT_TRUE(Element_IsSelected(key));
  EXPECT_TRUE(editors.opened.empty());
  FWEvent second = Press(FWPoint(), 0, 110);
  LayoutClick_NameCell(Grid(), &second, {2, row, cell}, 2);
  EXPECT_EQ(editors.opened, std::vector<Element*>{key});
  ElementEditors::Install(nullptr);
}

// Opens Box so that its channel rows exist, and presses in the third pane. channelRow is looked up
// once, after the opening, so a test that adds or removes rows above it must look the row up
// again.
class TimeEditTest : public GridClickTest {
 protected:
  void SetUp() override {
    GridClickTest::SetUp();
    // Open first, then look up, then place: the channel's row does not exist before the opening,
    // and points can be computed only for placed rows.
    ASSERT_TRUE(LayoutModel_OpenRows(Grid(), RowOf(box)));
    channelRow = RowOf(box, 1010);
    PlaceRows();
  }
  FWPoint AtFrame(std::int32_t row, double frame) {
    LayoutRow* r = LayoutGrid_Row(&Grid()->grid, 3, row);
    const LayoutCell& cell = r->cells[0];
    const std::int16_t v = std::int16_t(r->words[0] + cell.rect.top + cell.rect.Height() / 2);
    const LayoutPane& pane = Grid()->grid.panes[3];
    // Reckons with 100 units a second and a pane that starts at time 0, rounded down: frame 10
    // lies 33 units from the pane's left edge and frame 12 lies 40. FWPoint takes the vertical
    // coordinate first.
    return FWPoint(v, std::int16_t(pane.rect.left + std::floor(frame / 30.0 * 100)));
  }
  // A press on the channel's key row scripted through the points, in the
  // window's coordinates (the scripted pointer reads the screen).
  void PressKey(double frame, std::initializer_list<double> through) {
    // The script is a press at the key, one held position for each frame in `through`, and a
    // release at the last position. An empty list thus means a press and release on the spot.
    const FWPoint from = AtFrame(channelRow, frame);
    std::vector<FWPoint> points;
    for (double f : through) points.push_back(AtFrame(channelRow, f));
    // LocalToGlobal rewrites its argument, so the point is taken by value and the local one stays
    // usable for the event.
    auto global = [&](FWPoint p) {
      Window()->LocalToGlobal(p);
      return p;
    };
    std::vector<FWPointerState> states;
    states.push_back({{global(from).h, global(from).v}, true});
    for (FWPoint p : points) states.push_back({{global(p).h, global(p).v}, true});
    const FWPoint last = global(points.empty() ? from : points.back());
    states.push_back({{last.h, last.v}, false});
    ws->ScriptPointer(states);
    // The event keeps the local point while the scripted positions are global. Mixing the two up
    // would look like a drag by the window's offset on the screen.
    FWEvent e = Press(from);
    LayoutCellAddress at{3, channelRow, 1};
    LayoutClick_TimeCell(View(), &e, at);
  }
  std::int32_t channelRow = 0;
};

// The three press results that start a drag each have their own type. Results that merely changed
// or toggled something give 0, which means that no drag follows.
TEST_F(TimeEditTest, PressResultsChooseTheDragType) {
  EXPECT_EQ(LayoutKeys_DragTypeFor(kPressKey), kDragMoveSelected);
  EXPECT_EQ(LayoutKeys_DragTypeFor(kPressScaleKey), kDragScaleSelected);
  EXPECT_EQ(LayoutKeys_DragTypeFor(kPressKeyBar), kDragShiftAll);
  for (std::int32_t r : {kPressNothing, kPressToggled, kPressSelectionChanged}) EXPECT_EQ(LayoutKeys_DragTypeFor(r), 0);
}

// The project time starts at frame 5, away from the pressed key at frame 10, so a press that left
// the time on the key would be noticed.
TEST_F(TimeEditTest, APressOnAKeyWithoutMovingPutsTheTimeBackAndADragMovesItInOneStep) {
  gProjectTime.currentTime = 5 / 30.0;
  PressKey(10, {});
  EXPECT_NEAR(gProjectTime.currentTime, 5 / 30.0, 1e-9);
  EXPECT_EQ(Frames(), (std::vector<double>{0, 10, 20}));
  // The codes the press posts (the scene's time notices aside); the queue
  // keeps one of each.
  auto posted = [&] {
    std::vector<std::int32_t> codes = PostedCodes();
    std::erase_if(codes, [](std::int32_t c) { return c != 35 && c != 50 && c != 39 && c != 36 && c != 32; });
    std::sort(codes.begin(), codes.end());
    return codes;
  };
  // 36 from the time put back, 32 from the scene as the key got selected.
  std::vector<std::int32_t> codes = posted();
  std::erase(codes, 36);
  std::erase(codes, 32);
  EXPECT_EQ(codes, (std::vector<std::int32_t>{35, 39, 50}));
  const std::int32_t depth = Undo_Depth();
  // The pointer goes from unit 33 to unit 40, which is 0.07 seconds or 2.1 frames. The key thus
  // belongs near frame 12, and Frames() rounds any remainder away. The neighbours at 0 and 20 must
  // not move.
  PressKey(10, {12});
  EXPECT_EQ(Frames(), (std::vector<double>{0, 12, 20}));
  EXPECT_EQ(Undo_Depth(), depth + 1);
  EXPECT_EQ(posted(), (std::vector<std::int32_t>{32, 35, 36, 39, 50}));
  Undo_PerformStep();
  EXPECT_EQ(Frames(), (std::vector<double>{0, 10, 20}));
}

// The header's choice of the third column brings that pane into it.
TEST_F(TimeEditTest, TheThirdColumnsChoiceShowsItsPane) {
  // Choices 3 and 4 show sheets C and B, crossed against the order of the letters. Choice 1 comes
  // last so that it has to bring the time bar back from a sheet.
  const std::pair<std::int32_t, std::int32_t> cases[] = {
      {2, kPaneSheetA}, {3, kPaneSheetC}, {4, kPaneSheetB}, {1, kPaneTimeBar}};
  for (const auto& [choice, pane] : cases) {
    LayoutHeader_ChooseDisplayOption(View(), choice);
    EXPECT_EQ(Grid()->grid.panes[3].id, pane) << choice;
  }
}

TEST_F(TimeEditTest, TheDisplayOptionAlreadyShownPostsNothing) {
  // Choosing the mode already shown and choosing 0, for no choice, are both made before the queue
  // is read, so one check covers the two.
  LayoutHeader_ChooseDisplayOption(View(), State().thirdColumnMode);
  LayoutHeader_ChooseDisplayOption(View(), 0);
  EXPECT_TRUE(PostedCodes().empty());
  LayoutHeader_ChooseDisplayOption(View(), 2);
  EXPECT_EQ(State().thirdColumnMode, 2);
  // The whole list is compared, in order and with 27 twice. Changing which notices a switch of the
  // column posts, or their sequence, means changing this line.
  EXPECT_EQ(PostedCodes(), (std::vector<std::int32_t>{36, 19, 27, 27, 50, 39}));
  EXPECT_EQ(State().model->grid.panes[3].id, kPaneSheetA) << "the third column shows the sheet";
  LayoutHeader_ChooseDisplayOption(View(), 1);
  EXPECT_EQ(State().model->grid.panes[3].id, kPaneTimeBar);
}

}  // namespace
}  // namespace timeline_test

namespace timeline_test {
namespace {

TEST_F(TimeEditTest, ABandOverTheKeysSelectsThoseInsideAndAPlainClickClearsThem) {
  // Reads bit 4 of each key's flags, the bit that marks a key as selected, in key order.
  auto selected = [&] {
    std::vector<bool> out;
    for (std::int32_t n = 1; n <= Channel_MainKeyCount(position); ++n) out.push_back(Channel_KeyFlags(position, n) & (1u << 4));
    return out;
  };
  auto global = [&](FWPoint p) {
    Window()->LocalToGlobal(p);
    return p;
  };
  // From above frame 8 to below frame 22 on the channel's row.
  FWPoint from = AtFrame(channelRow, 8), to = AtFrame(channelRow, 22);
  // Moving the ends 6 units apart vertically gives the band some height. Horizontally it runs from
  // unit 26 to unit 73, so the keys at 33 and 66 fall inside and the one at 0 stays out.
  from.v = std::int16_t(from.v - 6), to.v = std::int16_t(to.v + 6);
  ws->ScriptPointer({{{global(from).h, global(from).v}, true},
                     {{global(to).h, global(to).v}, true},
                     {{global(to).h, global(to).v}, false}});
  FWEvent e = Press(from);
  EXPECT_TRUE(LayoutKeys_RubberBand(View(), &e, 3));
  EXPECT_EQ(selected(), (std::vector<bool>{false, true, true}));
  // Empties the queue so that the 51 looked for below can come only from the plain click.
  Drain();
  // A plain click: every key's selection goes and 51 is posted.
  ws->ScriptPointer({{{global(from).h, global(from).v}, true}, {{global(from).h, global(from).v}, false}});
  EXPECT_TRUE(LayoutKeys_RubberBand(View(), &e, 3));
  EXPECT_EQ(selected(), (std::vector<bool>{false, false, false}));
  const std::vector<std::int32_t> codes = PostedCodes();
  EXPECT_NE(std::find(codes.begin(), codes.end(), 51), codes.end());
}

TEST_F(TimeEditTest, ARulerClickAtTheCurrentTimeChangesNothing) {
  // Frame 10 is 0.3333 seconds, but the click lands on whole unit 33, which read back plainly is
  // 0.33. The tight tolerance below therefore fails if the click writes a time taken from the
  // pointer.
  gProjectTime.currentTime = 10 / 30.0;
  PlaceRows();
  const LayoutPane& pane = Grid()->grid.panes[3];
  // Half the header's height above the pane's top edge is the middle of the ruler strip.
  const FWPoint at(std::int16_t(pane.rect.top - Grid()->grid.headerHeight / 2),
                   std::int16_t(pane.rect.left + std::floor(gProjectTime.currentTime * 100)));
  FWPoint g = at;
  Window()->LocalToGlobal(g);
  ws->ScriptPointer({{{g.h, g.v}, true}, {{g.h, g.v}, false}});
  FWEvent e = Press(at);
  LayoutHeader_TimeClick(View(), &e, 3);
  EXPECT_NEAR(gProjectTime.currentTime, 10 / 30.0, 1e-9);
  const std::vector<std::int32_t> codes = PostedCodes();
  EXPECT_EQ(std::find(codes.begin(), codes.end(), 50), codes.end()) << "no time change posted";
}

}  // namespace
}  // namespace timeline_test

#include "framework/draw/image_buffer.h"
#include "framework/tests/golden_image.h"

namespace timeline_test {
namespace {

// The acceptance picture: the window at its standard size with Box open,
// its keys in the time pane, Lid indented under it, the tool strip above.
TEST_F(GridClickTest, TheWindowAtItsStandardSizeMatchesItsPicture) {
  // The names are drawn in the picture, so they are fixed here and do not depend on what Add gives
  // new elements.
  for (auto [e, name] : {std::pair{cam, "Cam"}, {key, "Key"}, {box, "Box"}, {lid, "Lid"}})
    Element_SetName(e, FWStr<31>(name));
  // The placement is reset before the content rectangle is read, since that rectangle sets the
  // size of the image that is compared.
  Window()->ResetPlacement(0);
  ASSERT_TRUE(LayoutModel_OpenRows(Grid(), RowOf(box)));
  const FWRect content = Window()->GetContentRect();
  // The view draws into memory, not to the screen. The buffer has to be allocated before its draw
  // context is asked for, and the row length is handed to the comparison because rows may be
  // longer than their visible pixels.
  ImageBuffer image(content);
  image.Allocate();
  View()->Draw(image.GetDrawContext());
  EXPECT_TRUE(MatchesGolden("layout_window", image.GetPixels(), content.Width(), content.Height(), image.GetRowBytes()));
  // The strip's first button shows the order mode's icon.
  EXPECT_EQ(LayoutToolStrip_Icon(1, State().orderMode, State().snapMode), 611);
}

}  // namespace
}  // namespace timeline_test

namespace timeline_test {
namespace {

TEST_F(GridClickTest, ABandOverTheNamesSelectsTheElementsItMeets) {
  // The rows are placed once for both bands. nameCentre reads positions from them and looks up the
  // row by element, so the order of the rows is not assumed.
  PlaceRows();
  auto nameCentre = [&](Element* e) {
    const std::int32_t row = RowOf(e);
    LayoutRow* r = LayoutGrid_Row(&Grid()->grid, 2, row);
    for (const LayoutCell& c : r->cells)
      if (c.Type() == kCellElementName) {
        FWRect rect = c.rect;
        rect.Offset(r->words[1], r->words[0]);
        return rect.Center();
      }
    ADD_FAILURE() << "no name cell";
    return FWPoint();
  };
  // Runs the row band directly on pane 2 with three pointer states: pressed, moved while held,
  // released. The modifiers travel in the event only.
  auto band = [&](FWPoint from, FWPoint to, std::uint16_t modifiers) {
    FWPoint g = from, t = to;
    Window()->LocalToGlobal(g);
    Window()->LocalToGlobal(t);
    ws->ScriptPointer({{{g.h, g.v}, true}, {{t.h, t.v}, true}, {{t.h, t.v}, false}});
    FWEvent e = Press(from, modifiers);
    LayoutRows_RubberBand(Grid(), &e, 2);
  };
  // Cam is selected beforehand, outside the band to come, so that a band without Shift has
  // something to drop.
  Selection_Add(cam);
  // From Box's name down to Lid's: both join, Cam is dropped without Shift.
  FWPoint from = nameCentre(box), to = nameCentre(lid);
  from.h = std::int16_t(from.h - 5), to.h = std::int16_t(to.h + 5);
  band(from, to, 0);
  EXPECT_TRUE(Element_IsSelected(box));
  EXPECT_TRUE(Element_IsSelected(lid));
  EXPECT_FALSE(Element_IsSelected(cam));
  EXPECT_FALSE(Element_IsSelected(key));
  const std::vector<std::int32_t> codes = PostedCodes();
  EXPECT_NE(std::find(codes.begin(), codes.end(), 26), codes.end());
  // With Shift the selection stays and the band adds to it.
  FWPoint k = nameCentre(key);
  // A small band around Key's name, 3 units up and down and 5 to each side, meets that one row.
  // Box must still be selected afterwards from the first band, which shows that Shift adds.
  band(FWPoint(std::int16_t(k.v - 3), std::int16_t(k.h - 5)), FWPoint(std::int16_t(k.v + 3), std::int16_t(k.h + 5)),
       kShiftModifier);
  EXPECT_TRUE(Element_IsSelected(key));
  EXPECT_TRUE(Element_IsSelected(box));
}

}  // namespace
}  // namespace timeline_test

namespace timeline_test {
namespace {

// Adds drags of one element's name onto another's, run through LayoutDrag_Element with the current
// order mode. Whether a drop reorders or links depends on the two parents, so the tests choose the
// pair to get the case they want.
class ElementDragTest : public GridClickTest {
 protected:
  FWPoint NameOf(Element* e) {
    // The rows are placed anew on each call, so a second drag in the same test finds the names
    // where an earlier reorder put them.
    PlaceRows();
    LayoutRow* r = LayoutGrid_Row(&Grid()->grid, 2, RowOf(e));
    for (const LayoutCell& c : r->cells)
      if (c.Type() == kCellElementName) {
        FWRect rect = c.rect;
        rect.Offset(r->words[1], r->words[0]);
        return rect.Center();
      }
    return FWPoint();
  }
  // Presses on the element's name and drags it to the other's name.
  void DragName(Element* from, Element* onto, std::uint16_t modifiers = 0) {
    // Both points are taken before the press, from the layout as it is when the drag starts.
    const FWPoint a = NameOf(from), b = NameOf(onto);
    FWPoint g = a, t = b;
    Window()->LocalToGlobal(g);
    Window()->LocalToGlobal(t);
    ws->ScriptPointer({{{g.h, g.v}, true}, {{t.h, t.v}, true}, {{t.h, t.v}, false}});
    FWEvent e = Press(a, modifiers, 500);
    // The event did not come through the window's own handling, so its window is filled in by hand
    // before the drag gets it.
    e.window = Window();
    LayoutDrag_Element(Grid(), &e, from, State().orderMode, true);
  }
};

TEST_F(ElementDragTest, DraggingAmongSiblingsReordersRecordingTheOrderOnce) {
  // Cam and Box are both top-level: Box dropped on Cam goes before it.
  Element* second = box;
  const std::int32_t depth = Undo_Depth();
  // Box and Cam both have no parent, so the drop is a reorder and not a link.
  DragName(second, cam);
  std::vector<Element*> order;
  // Walks backwards from Cam, collecting Cam and whatever stands before it. Box is found there
  // only if it was moved ahead.
  for (Element* e = cam; e; e = static_cast<Element*>(e->previous)) order.push_back(e);
  EXPECT_NE(std::find(order.begin(), order.end(), box), order.end()) << "Box now precedes Cam in the list";
  EXPECT_EQ(Undo_Depth(), depth + 1);
  const std::vector<std::int32_t> codes = PostedCodes();
  EXPECT_NE(std::find(codes.begin(), codes.end(), 25), codes.end());
  // In an order that does not drag, a press never moves anything.
  State().orderMode = 5;
  // The depth is read again because the first drag raised it. In order mode 5 the same gesture
  // must leave both the ring and Cam's parent alone.
  const std::int32_t before = Undo_Depth();
  DragName(cam, box);
  EXPECT_EQ(Undo_Depth(), before);
  EXPECT_EQ(Element_GetParent(cam), nullptr);
}

}  // namespace
}  // namespace timeline_test

#include "animator/elements/pick_tool_click_services.h"
#include "animator/layout/layout_edit.h"
#include "animator/layout/layout_sheet_select.h"
#include "framework/controls/edit_text.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/dependency_graph_services.h"
#include "animator/shell/tool_modes.h"
#include "animator/views/view_mouse_tracking.h"
#include "base/ticks.h"

namespace timeline_test {
namespace {

// Follows the scene's list from its head and leaves out elements with a parent, so Lid never
// appears. The result is the order that a drag among top-level siblings changes.
std::vector<Element*> TopLevelOrder() {
  std::vector<Element*> out;
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    if (!Element_GetParent(e)) out.push_back(e);
  return out;
}

// The constraint collector linking asks for: nothing here can make a cycle.
class AcyclicGraphs : public DependencyGraphServices {
  // Ignores marks and edges and reports each solve as successful with an empty order. Linking can
  // then go ahead without a real dependency graph.
  struct Graph : DependencyGraph {
    void ResetMarks() override {}
    void MarkDownstream(int32_t) override {}
    void AddEdge(Atlas::ObjectNode*, Atlas::ObjectNode*, int32_t) override {}
    bool Solve(Atlas::ObjectNode*) override {
      ordered.clear();
      return true;
    }
  };

 public:
  // The index getter and setter are left unused, since the graph returned here numbers nothing.
  std::unique_ptr<DependencyGraph> NewDependencyGraph(DependencyGraph::IndexGetter,
                                                      DependencyGraph::IndexSetter) override {
    return std::make_unique<Graph>();
  }
};

// Drags that link, with the collector linking needs.
class LinkDragTest : public ElementDragTest {
 protected:
  void SetUp() override {
    // The base fixture goes first. The graph service is needed only for the drags, not for
    // building the scene.
    ElementDragTest::SetUp();
    DependencyGraphs::Install(&graphs);
  }
  void TearDown() override {
    // The service points at a member of this fixture, so it is removed before the rest is taken
    // down.
    DependencyGraphs::Install(nullptr);
    ElementDragTest::TearDown();
  }
  AcyclicGraphs graphs;
};

TEST_F(LinkDragTest, DroppingLidsNameOnCamsRowLinksItInOneUndoStep) {
  const std::int32_t depth = Undo_Depth();
  // Lid's parent is Box and Cam has none. The two are not siblings, so the drop links Lid to Cam
  // and does not reorder.
  DragName(lid, cam);
  EXPECT_EQ(Element_GetParent(lid), cam);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  // Code 26 is posted for objects 1, 2 and 3. The pairs of code and object are compared because
  // the codes alone could not tell the three notices apart.
  std::vector<std::pair<std::int32_t, std::intptr_t>> posted = Posted();
  for (std::intptr_t object : {1, 2, 3})
    EXPECT_NE(std::find(posted.begin(), posted.end(), std::pair<std::int32_t, std::intptr_t>{26, object}), posted.end())
        << "26 with object " << object;
  Undo_PerformStep();
  EXPECT_EQ(Element_GetParent(lid), box);
}

TEST_F(ElementDragTest, KeysNameDroppedAmongItsSiblingsGoesBeforeTheTargetOrAfterItWithShift) {
  // Cam, Key and Box are the top-level elements, in that order.
  ASSERT_EQ(TopLevelOrder(), (std::vector<Element*>{cam, key, box}));
  {
    // Without Shift the element goes before the target, giving Key, Cam, Box. The undo then
    // restores the starting order that the second block relies on.
    DragName(key, cam);
    EXPECT_EQ(TopLevelOrder(), (std::vector<Element*>{key, cam, box})) << "before Cam";
    Undo_PerformStep();
    EXPECT_EQ(TopLevelOrder(), (std::vector<Element*>{cam, key, box})) << "undone";
  }
  {
    // Clears what the first drag may have left selected, so the second drag starts like the first.
    Selection_DeselectAll();
    const std::int32_t depth = Undo_Depth();
    // Shift is what makes this drop visible: going before Box would leave Key where it already
    // stands, between Cam and Box.
    DragName(key, box, kShiftModifier);
    EXPECT_EQ(TopLevelOrder(), (std::vector<Element*>{cam, box, key})) << "after Box with Shift";
    EXPECT_EQ(Undo_Depth(), depth + 1) << "the order recorded once";
  }
}

TEST_F(ElementDragTest, TheMarkerStandsAtASiblingsTopEdgeAtItsBottomWithShiftAndOntoARowOfAnotherParent) {
  // The marker's position is compared with the rows' origins, so the rows have to be placed first.
  PlaceRows();
  const std::int32_t slot = 2;
  auto top = [&](Element* e) {
    LayoutRow* r = LayoutGrid_Row(&Grid()->grid, slot, RowOf(e));
    return std::int32_t(r->words[0]);
  };
  // One less than the row's height, so that adding it to the top gives the last unit inside the
  // row and not the first of the next.
  auto height = [&](Element* e) { return LayoutGrid_Row(&Grid()->grid, slot, RowOf(e))->rect.Height() - 1; };
  LayoutDropMarker m = LayoutDrag_MarkerFor(Grid(), slot, key, RowOf(cam), false);
  EXPECT_EQ(m.kind, kDropBetween);
  EXPECT_EQ(m.v, top(cam));
  m = LayoutDrag_MarkerFor(Grid(), slot, key, RowOf(cam), true);
  EXPECT_EQ(m.kind, kDropBetween);
  EXPECT_EQ(m.v, top(cam) + height(cam));
  // Dropping onto a row of another parent uses the bottom edge even without Shift. The kind, not
  // the position, separates it from the "after" marker above.
  m = LayoutDrag_MarkerFor(Grid(), slot, lid, RowOf(cam), false);
  EXPECT_EQ(m.kind, kDropOnto) << "Lid's parent is Box, Cam's none";
  EXPECT_EQ(m.v, top(cam) + height(cam));
  EXPECT_EQ(LayoutDrag_MarkerFor(Grid(), slot, key, RowOf(key), false).kind, kDropNone) << "over itself";
  // Box is opened only now, because the last case needs a channel row to point at. Such a row
  // takes no drop.
  ASSERT_TRUE(LayoutModel_OpenRows(Grid(), RowOf(box)));
  EXPECT_EQ(LayoutDrag_MarkerFor(Grid(), slot, key, RowOf(box, 1010), false).kind, kDropNone) << "a channel row";
}

TEST_F(ElementDragTest, AnActivePickingToolTakesTheElementInsteadOfTheSelection) {
  // Records which tool was offered which element and answers that it was taken. The list staying
  // at one entry later shows that tool 180 never gets this far.
  struct Tools : PickToolClickServices {
    bool PickTool_TakeElement(std::int16_t tool, Element* e) override {
      taken.push_back({tool, e});
      return true;
    }
    std::vector<std::pair<std::int16_t, Element*>> taken;
  } tools;
  PickToolClicks::Install(&tools);
  // Tool 190 is handed the pressed element. The selection and the top-level order must stay
  // untouched although the pointer goes on to Cam.
  App_ToolState().current = 190;
  DragName(key, cam);
  EXPECT_EQ(tools.taken, (std::vector<std::pair<std::int16_t, Element*>>{{190, key}}));
  EXPECT_FALSE(Element_IsSelected(key));
  EXPECT_EQ(TopLevelOrder(), (std::vector<Element*>{cam, key, box})) << "nothing dragged";
  const std::vector<std::int32_t> codes = PostedCodes();
  EXPECT_NE(std::find(codes.begin(), codes.end(), 9), codes.end());
  // A tool that only takes the click does nothing with it.
  App_ToolState().current = 180;
  DragName(key, cam);
  EXPECT_EQ(tools.taken.size(), 1u);
  EXPECT_FALSE(Element_IsSelected(key));
  // The tool state is shared, so it goes back to 0, and the stack object is uninstalled before it
  // is gone.
  App_ToolState().current = 0;
  PickToolClicks::Install(nullptr);
}

TEST(LayoutRowScrollTest, TheDelayShortensWithTheDistanceBeyondTheSlack) {
  struct Case {
    std::int32_t beyond, ticks;
  };
  // Up to 65 units the wait is 65 less the distance: 6 gives 59, 20 gives 45, 64 gives 1 and 65
  // gives 0. Farther out it stays at 1 and does not go negative.
  for (Case c : {Case{5, 60}, {6, 59}, {20, 45}, {64, 1}, {65, 0}, {66, 1}, {100, 1}})
    EXPECT_EQ(LayoutRows_ScrollDelay(c.beyond), c.ticks) << c.beyond;
}

TEST(LayoutRowScrollTest, TheBandKeepsWithinOneUnitOfThePane) {
  const FWRect pane(10, 50, 200, 150);
  // The points give their vertical coordinate first and the rectangles their left edge. A band
  // pulled down to 300 is cut at 151, one unit past the pane's bottom of 150. The corners are
  // sorted too: 40 and 20 become left 20 and right 40.
  EXPECT_EQ(LayoutRows_BandRect(FWPoint(60, 40), FWPoint(300, 20), pane), FWRect(20, 60, 40, 151));
  // The same limit at the top: a start at 10 is raised to 49, one unit above the pane's top edge
  // of 50, while the other end at 70 lies inside and is kept.
  EXPECT_EQ(LayoutRows_BandRect(FWPoint(10, 40), FWPoint(70, 20), pane), FWRect(20, 49, 40, 70));
}

// A band from Cam's name down past the names pane: the rows scroll at the
// rate the distance gives, one virtual tick per poll of the pointer.
class RowBandScrollTest : public ElementDragTest {
 protected:
  void SetUp() override {
    ElementDragTest::SetUp();
    // Forty more groups make the list longer than the pane, without which nothing could scroll.
    // The rebuild, the posted change and the drain then repeat what the base fixture did for its
    // own elements.
    for (int n = 0; n < 40; ++n) more.push_back(Add(kKindGroup));
    Layout_RebuildAll();
    Element_PostChange(25, nullptr, 0x4fffff0);
    WorkOffChanges();
    Drain();
    PlaceRows();
  }
  // Presses at Cam's name, moves `below` units under the pane and holds
  // there for `polls` polls; answers the rows scrolled.
  std::int32_t Band(std::int32_t below, int polls) {
    const FWRect pane = Grid()->grid.panes[2].rect;
    // The press starts on the first row now shown, so a second band in the same test still begins
    // on a visible name after the rows have scrolled.
    const FWPoint from = NameOf(First());
    // A negative distance is counted from the pane's top edge and so lies above it. Zero or more
    // is counted from the bottom edge.
    const FWPoint to(std::int16_t(below >= 0 ? pane.bottom + below : pane.top + below), from.h);
    FWPoint g = from, t = to;
    Window()->LocalToGlobal(g);
    Window()->LocalToGlobal(t);
    std::vector<FWPointerState> states{{{g.h, g.v}, true}};
    // One state is scripted for each poll, all at the same point, so the number of polls sets how
    // long the pointer is held there.
    for (int n = 0; n < polls; ++n) states.push_back({{t.h, t.v}, true});
    states.push_back({{t.h, t.v}, false});
    ws->ScriptPointer(states);
    const std::int32_t top = Grid()->grid.topRow;
    FWEvent e = Press(from);
    LayoutRows_RubberBand(Grid(), &e, 2);
    // The difference is negative when the rows scrolled back up.
    return Grid()->grid.topRow - top;
  }
  // The element of the first row shown.
  Element* First() {
    // A head with an object and value 0 marks an element's own row. Rows whose head carries
    // another value are passed over.
    for (std::int32_t r = Grid()->grid.topRow; r <= Grid()->grid.rowCount; ++r)
      if (LayoutCell* head = LayoutModel_RowHead(Grid(), r); head && head->object && head->value == 0)
        return head->object;
    return nullptr;
  }
  std::vector<Element*> more;
};

TEST_F(RowBandScrollTest, ABandHeldFarBelowThePaneScrollsOneRowPerTick) {
  // At least ten rows must remain below the visible ones, or the scrolling could stop at the end
  // of the list and the count of six would mean nothing.
  ASSERT_GT(Grid()->grid.rowCount, LayoutGrid_LastVisibleRow(&Grid()->grid) + 10) << "rows to scroll";
  const std::uint32_t before = FWTickCount();
  const std::int32_t first = RowOf(First());
  // At 100 units the wait is one tick and each poll is one tick, so six held polls scroll six
  // rows.
  EXPECT_EQ(Band(100, 6), 6);
  EXPECT_EQ(FWTickCount() - before, 7u) << "a tick per poll";
  // Every element from the pressed row to the row at the pane's bottom
  // joined (the rows scrolled out too), none after.
  const FWRect pane = Grid()->grid.panes[2].rect;
  // Asked after the scrolling, so this is the row now at the pane's bottom. It has to lie more
  // than six rows below the first, which shows that the rows scrolled out at the top were kept in
  // the band.
  const std::int32_t last = LayoutGrid_RowAt(Grid(), FWPoint(pane.bottom, std::int16_t(pane.left + 4)), 2, nullptr);
  ASSERT_GT(last, first + 6);
  for (std::int32_t r = 1; r <= Grid()->grid.rowCount; ++r) {
    LayoutCell* head = LayoutModel_RowHead(Grid(), r);
    if (!head || !head->object || head->value != 0) continue;
    EXPECT_EQ(Element_IsSelected(head->object), r >= first && r <= last) << "row " << r;
  }
}

TEST_F(RowBandScrollTest, TheRateFollowsTheDistanceAndTheRowsScrollBackAbove) {
  EXPECT_EQ(Band(3, 6), 0) << "within the slack";
  // The first row scrolls at once and the next waits 45 ticks, so six polls bring just one.
  EXPECT_EQ(Band(20, 6), 1) << "45 ticks to the second row";
  // The wait is 0 ticks here, but the rows still move by one per poll and no faster.
  EXPECT_EQ(Band(65, 4), 4);
  // The bands before this one moved the rows down by 1 and 4, so there are five rows to go back
  // over and three polls use three of them.
  EXPECT_EQ(Band(-100, 3), -3) << "above the pane";
}

TEST_F(GridClickTest, ANamePressedAndReleasedWithoutMovingIsEditedInPlace) {
  EditText editor;
  std::int32_t cell = 0;
  const FWPoint at = NameCellForEdit(editor, key, &cell);
  ASSERT_GT(cell, 0);
  FWPoint g = at;
  Window()->LocalToGlobal(g);
  ws->ScriptPointer({{{g.h, g.v}, true}, {{g.h, g.v}, false}});
  FWEvent e = Press(at, 0, 100);
  LayoutClick_NameCell(Grid(), &e, {2, RowOf(key), cell}, 2);
  EXPECT_TRUE(Element_IsSelected(key));
  // The cell being edited is compared by address, so an edit begun in another cell of the same row
  // would fail.
  EXPECT_EQ(LayoutEdit_Cell(Grid()), LayoutGrid_Cell(&Grid()->grid, 2, RowOf(key), cell));
  // The edit is closed before the second half, so a null edit cell there means that the press
  // began none.
  LayoutEdit_End(Grid(), nullptr);
  // In an order that never drags, a press only selects.
  State().orderMode = 5;
  ws->ScriptPointer({{{g.h, g.v}, true}, {{g.h, g.v}, false}});
  // Tick 400 is far from the first press at 100, so this counts as a new single press and not as a
  // double-click.
  FWEvent again = Press(at, 0, 400);
  LayoutClick_NameCell(Grid(), &again, {2, RowOf(key), cell}, 5);
  EXPECT_EQ(LayoutEdit_Cell(Grid()), nullptr);
  // The editor is a local object, so the grid has to forget it before it goes out of scope.
  Grid()->editor = nullptr;
}

// The element whose name is being edited loses its rows: the editor goes
// with the edit instead of staying over the row that moves into its place.
TEST_F(GridClickTest, AnEditedElementsRowsRemovedTakeTheEditorAway) {
  EditText editor;
  std::int32_t cell = 0;
  const FWPoint at = NameCellForEdit(editor, key, &cell);
  ASSERT_GT(cell, 0);
  // Begins the edit directly, with no press, because the test is about what happens to a running
  // edit. The two checks below make sure that it runs and that the editor shows before the rows
  // are removed.
  LayoutEdit_Begin(Grid(), nullptr, 2, RowOf(key), cell, -1);
  ASSERT_TRUE(Grid()->edit.active);
  ASSERT_TRUE(editor.IsVisible());
  Layout_RemoveObjectRows(key);
  EXPECT_FALSE(Grid()->edit.active);
  EXPECT_FALSE(editor.IsVisible());
  EXPECT_EQ(Window()->HitCodeAt(at), 12);
  Grid()->editor = nullptr;
}

}  // namespace
}  // namespace timeline_test

namespace timeline_test {
namespace {

TEST_F(GridClickTest, TheAnimationIconDropsTheKeysUndoablyAndMakesOneFromTheCurrentValue) {
  ASSERT_TRUE(LayoutModel_OpenRows(Grid(), RowOf(box)));
  const LayoutCellAddress keys = Icon(RowOf(box, 1010), 4);
  const std::int32_t depth = Undo_Depth();
  // Several keys are dropped in one step, and unlike the lock icon this is expected to be undone
  // in one go with the three frames unchanged.
  Click(keys, 0);
  EXPECT_FALSE(Channel_HasSeveralKeys(position));
  EXPECT_EQ(Undo_Depth(), depth + 1);
  const std::vector<std::int32_t> codes = PostedCodes();
  EXPECT_NE(std::find(codes.begin(), codes.end(), 21), codes.end());
  Undo_PerformStep();
  EXPECT_EQ(Frames(), (std::vector<double>{0, 10, 20})) << "undo brings the keys back";
  // A channel that only holds its value gets a key at the current time.
  Channel* scale = ChannelOf(box, 1200);
  ASSERT_FALSE(Channel_HasSeveralKeys(scale));
  // The count before the click is remembered and compared as "one more", so the test does not
  // depend on whether the channel starts with no key or a single one.
  const std::int32_t count = Channel_MainKeyCount(scale);
  // Frame 4 matches none of the times used elsewhere in the scene, so finding it among the keys
  // shows that the new key took the current time.
  gProjectTime.currentTime = 4 / 30.0;
  Click(Icon(RowOf(box, 1200), 4), 0);
  ASSERT_EQ(Channel_MainKeyCount(scale), count + 1);
  std::vector<double> times;
  for (std::int32_t n = 1; n <= Channel_MainKeyCount(scale); ++n) times.push_back(std::round(Channel_KeyTime(scale, n) * 30));
  EXPECT_NE(std::find(times.begin(), times.end(), 4.0), times.end());
}

TEST_F(GridClickTest, TheLockIconOfAnElementWithoutTheChannelSetsFlagBit2AfterAsking) {
  // Box's row: a lock icon that names no channel of Box.
  LayoutRow* r = LayoutGrid_Row(&Grid()->grid, 1, RowOf(box));
  std::int32_t n = 0;
  // Looks for a lock icon whose value names no channel of Box. If several match, the last one's
  // number is kept; 0 means that there is none.
  for (std::int32_t i = 1; i <= r->CellCount(); ++i) {
    const LayoutCell& c = r->cells[std::size_t(i - 1)];
    if (c.Type() == kCellIcon && c.SubCode() == 5 && !Channel_FindById(Element_GetChannels(box), c.value)) n = i;
  }
  if (n == 0) {
    // The row shows none: give it one, as rows of elements without the
    // column's channel have.
    LayoutCell cell;
    // The added cell carries value 0 in place of a channel id, which makes the click fall back to
    // the element's own flag. It goes at the end, so its number is the new cell count.
    LayoutCell_Set(cell, kCellIcon, 5, box, box->kind, 0, 0, FWRect(0, 0, 16, 16));
    r->cells.push_back(cell);
    n = r->CellCount();
  }
  const LayoutCellAddress at{1, RowOf(box), n};
  const std::int32_t depth = Undo_Depth();
  // The question is asked although the icon names no channel, because the element has an animated
  // one. After No, the flag, the keys and the ring are as before.
  answers.yes = false;
  Click(at, 0);
  EXPECT_EQ(answers.asked.size(), 1u) << "Box's position has three keys";
  EXPECT_FALSE(Element_FlagBit2(box));
  EXPECT_EQ(Frames(), (std::vector<double>{0, 10, 20}));
  EXPECT_EQ(Undo_Depth(), depth);
  answers.yes = true;
  Click(at, 0);
  EXPECT_TRUE(Element_FlagBit2(box));
  EXPECT_FALSE(Channel_HasSeveralKeys(position));
  EXPECT_EQ(Undo_Depth(), depth + 1);
  // One undo brings back both the flag and the keys, so the two changes share a step.
  Undo_PerformStep();
  EXPECT_FALSE(Element_FlagBit2(box));
  EXPECT_EQ(Frames(), (std::vector<double>{0, 10, 20}));
  // Turning it off asks nothing and keeps the keys.
  Click(at, 0);
  // The click before this set the flag again and may have asked. Clearing the list here leaves
  // only the click that turns the flag off to be judged.
  answers.asked.clear();
  Click(at, 0);
  EXPECT_TRUE(answers.asked.empty());
  EXPECT_FALSE(Element_FlagBit2(box));
}

}  // namespace
}  // namespace timeline_test

#include "animator/dialogs/channel_value_dialog_services.h"
#include "animator/handoff/frame_rate_choice_services.h"
#include "animator/materials/material_dialog_services.h"
#include "animator/rigging/constraint_dialog_services.h"
#include "animator/shell/element_menu_services.h"
#include "animator/shell/layout_context_menu_services.h"

namespace timeline_test {
namespace {

TEST_F(TimeEditTest, TheCurveKindPopUpMarksTheKindThroughItsTableAndSetsAnotherUndoably) {
  Channel_SetInterpolation(position, 2);
  // Each case gives the kind before, the menu, the item expected to be marked, the item then
  // chosen and the kind that results. For position, kind 2 marks item 3 and item 6 gives kind 7;
  // for scale, kind 4 marks item 5 and item 2 gives kind 1.
  struct Case {
    Channel* channel;
    std::int32_t kind, menu, marked, choice, chosen;
  };
  Channel* scale = ChannelOf(box, 1200);
  ASSERT_EQ(scale->valueKind, ChannelScalar);
  Channel_SetInterpolation(scale, 4);
  // Three-component channels: menu 503 through 'TABL' 1011 (its sixth item
  // is kind 7); scalar ones: 502 through 1010.
  for (Case c : {Case{position, 2, 503, 3, 6, 7}, Case{scale, 4, 502, 5, 2, 1}}) {
    popups.clear();
    // Scripts the pop-up's answer. The record of the pop-up shown is kept apart in `popups`,
    // cleared just before, so exactly one must have opened.
    choices = {c.choice};
    const std::int32_t depth = Undo_Depth();
    EXPECT_TRUE(LayoutClick_CurveKind(box, c.channel, FWPoint()));
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].menu, c.menu);
    EXPECT_EQ(popups[0].marked, c.marked);
    EXPECT_EQ(Channel_GetInterpolation(c.channel), c.chosen);
    EXPECT_EQ(Undo_Depth(), depth + 1);
    const std::vector<std::int32_t> codes = PostedCodes();
    EXPECT_NE(std::find(codes.begin(), codes.end(), 1), codes.end());
    EXPECT_NE(std::find(codes.begin(), codes.end(), 39), codes.end());
    // The id is kept because the channel is looked up afresh after the undo; the old pointer is
    // not relied on to name the restored channel.
    const std::int32_t id = c.channel->id;
    Undo_PerformStep();
    EXPECT_EQ(Channel_GetInterpolation(ChannelOf(box, id)), c.kind) << "undo restores the kind";
  }
  // The marked item, or no choice, changes nothing and records nothing.
  position = ChannelOf(box, 1010);
  // Item 3 is the one marked for kind 2, so choosing it asks for what is already set, and 0 means
  // that the menu was left without a choice. Neither may open an undo step.
  for (std::int32_t choice : {3, 0}) {
    choices = {choice};
    const std::int32_t depth = Undo_Depth();
    Drain();
    EXPECT_FALSE(LayoutClick_CurveKind(box, position, FWPoint()));
    EXPECT_EQ(Channel_GetInterpolation(position), 2);
    EXPECT_EQ(Undo_Depth(), depth);
    EXPECT_TRUE(PostedCodes().empty());
  }
}

TEST_F(TimeEditTest, TheFrameHeaderPostsOnly19ForTheCurrentFrameAndMovesToAnother) {
  Grid()->keyColumnCount = 3;  // Box's position keys
  // Frame and time are set to agree, so the first click on frame 5 finds nothing to move.
  gProjectTime.currentFrame = 5;
  gProjectTime.currentTime = Time_FrameToTime(5);
  gProjectTime.currentKeyNumber = 2;
  Drain();
  // Code 4352 treats the number as a frame and 4096 treats it as a key number. When the number is
  // already current, the only notice is 19.
  LayoutHeader_ChooseFrame(View(), 4352, 5);
  EXPECT_EQ(PostedCodes(), std::vector<std::int32_t>{19});
  LayoutHeader_ChooseFrame(View(), 4096, 2);
  EXPECT_EQ(PostedCodes(), std::vector<std::int32_t>{19}) << "the key already current";
  LayoutHeader_ChooseFrame(View(), 4352, 9);
  EXPECT_EQ(gProjectTime.currentFrame, 9);
  EXPECT_NEAR(gProjectTime.currentTime, Time_FrameToTime(9), 1e-9);
  std::vector<std::int32_t> codes = PostedCodes();
  EXPECT_NE(std::find(codes.begin(), codes.end(), 39), codes.end());
  // Code 19 also closes the list when the frame did change, so it is posted in both cases.
  EXPECT_EQ(codes.back(), 19);
  LayoutHeader_ChooseFrame(View(), 4096, 3);
  EXPECT_EQ(gProjectTime.currentKeyNumber, 3);
  codes = PostedCodes();
  EXPECT_NE(std::find(codes.begin(), codes.end(), 36), codes.end());
  // A frame outside the project moves nothing.
  LayoutHeader_ChooseFrame(View(), 4352, Time_FrameCount() + 5);
  EXPECT_EQ(gProjectTime.currentFrame, 9);
  EXPECT_EQ(PostedCodes(), std::vector<std::int32_t>{19});
}

TEST_F(TimeEditTest, AFrameRateChangePutsTheTimeOnAFrameAndPostsTheTimeCodes) {
  // Records the chosen item and changes the rate only when `change` is set, so the same object
  // plays both a declined and an accepted choice.
  struct Rates : FrameRateChoiceServices {
    bool Time_ChooseFrameRate(std::int32_t item) override {
      items.push_back(item);
      if (!change) return false;
      gProjectTime.framesPerSecond = 25;
      return true;
    }
    std::vector<std::int32_t> items;
    bool change = false;
  } rates;
  FrameRateChoices::Install(&rates);
  // Item 0 stands for no choice and must not even reach the service.
  LayoutHeader_ChooseFrameRate(0);
  EXPECT_TRUE(rates.items.empty()) << "no choice asks nothing";
  LayoutHeader_ChooseFrameRate(3);
  EXPECT_EQ(rates.items, std::vector<std::int32_t>{3});
  EXPECT_TRUE(PostedCodes().empty()) << "declined: nothing changed";
  rates.change = true;
  // Half a second is frame 12.5 at 25 frames a second, which falls between two frames. It
  // therefore shows whether the time is brought into line with the new rate.
  gProjectTime.currentTime = 0.5;
  LayoutHeader_ChooseFrameRate(4);
  std::vector<std::int32_t> codes = PostedCodes();
  for (std::int32_t c : {40, 30, 19, 50, 27, 39}) EXPECT_NE(std::find(codes.begin(), codes.end(), c), codes.end()) << c;
  EXPECT_EQ(gProjectTime.currentFrame, Time_TimeToFrame(gProjectTime.currentTime));
  // The project time is global, so the rate goes back to 30, which the frame arithmetic in these
  // tests counts on.
  gProjectTime.framesPerSecond = 30;
  FrameRateChoices::Install(nullptr);
}

// The editors a double-click opens, by the current cell's kind.
struct Editors : ElementEditorServices, ElementMenuServices, LayoutContextMenuServices, ChannelValueDialogServices,
                 MaterialDialogServices, ConstraintDialogServices {
  bool Element_OpenEditor(Element* e, std::uint32_t) override {
    calls.push_back({"editor", e, 0});
    return true;
  }
  void Element_OpenChannelEditor(Element* e, std::int32_t id) override { calls.push_back({"channel", e, id}); }
  void Element_OpenSpecialEditor(Element* e, std::int32_t id) override { calls.push_back({"special", e, id}); }
  void Element_ContextMenu(Element* e, FWPoint) override { calls.push_back({"element menu", e, 0}); }
  void Layout_ContextMenu(FWPoint) override { calls.push_back({"layout menu", nullptr, 0}); }
  // Notes the channel and the prompt and answers false, so asking for a value never changes one.
  bool AskForChannelValue(Channel* c, const FWString& prompt) override {
    calls.push_back({"value", nullptr, c->id});
    prompts.emplace_back(prompt.CString());
    return false;
  }
  void OpenMaterialDialogFor(Element* e) override { calls.push_back({"material", e, 0}); }
  void ConstraintDialogShow(Element* e) override { calls.push_back({"constraint", e, 0}); }
  struct Call {
    std::string what;
    Element* element;
    std::int32_t id;
    // Lets whole lists of calls be compared at once, including their order and number.
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
  std::vector<std::string> prompts;
  // One object installs itself for all six services and writes to one list, so a test sees which
  // window was asked for and that no other was. The destructor uninstalls it, so tests just
  // declare it on the stack.
  Editors() {
    ElementEditors::Install(this);
    ElementMenus::Install(this);
    LayoutContextMenus::Install(this);
    ChannelValueDialogs::Install(this);
    MaterialDialogs::Install(this);
    ConstraintDialogs::Install(this);
  }
  ~Editors() override {
    ElementEditors::Install(nullptr);
    ElementMenus::Install(nullptr);
    LayoutContextMenus::Install(nullptr);
    ChannelValueDialogs::Install(nullptr);
    MaterialDialogs::Install(nullptr);
    ConstraintDialogs::Install(nullptr);
  }
};

TEST_F(TimeEditTest, ADoubleClickOpensWhatTheCurrentCellsKindAsksFor) {
  Editors editors;
  // A cell of the kind in a spare row cell, made the current one.
  auto open = [&](std::int32_t type, std::int32_t subtype, Element* e, std::int32_t value) {
    // Puts a made-up cell at the end of the channel's row, makes it the clicked one and takes it
    // off again after the call. Cell kinds can thus be tried without a layout that contains them.
    LayoutRow* row = LayoutGrid_Row(&Grid()->grid, 3, channelRow);
    LayoutCell cell;
    LayoutCell_Set(cell, type, subtype, e, e->kind, value, 0, FWRect());
    row->cells.push_back(cell);
    Grid()->grid.clicks.target[0] = 3, Grid()->grid.clicks.target[1] = channelRow,
    Grid()->grid.clicks.target[2] = row->CellCount();
    // The flag is what tells LayoutEdit_OpenCell that a double-click is pending. It has to be used
    // up by the call, or the next press would open something again.
    Grid()->grid.clicks.doubleClick = true;
    editors.calls.clear();
    LayoutEdit_OpenCell(Grid(), 0);
    EXPECT_FALSE(Grid()->grid.clicks.doubleClick);
    row->cells.pop_back();
    return editors.calls;
  };
  using C = Editors::Call;
  // The cell's value 1012 names a component, and the editor is opened for its channel 1010: the
  // last digit is dropped.
  EXPECT_EQ(open(kCellChannelName, 0, box, 1012), (std::vector<C>{C{"channel", box, 1010}}));
  EXPECT_EQ(open(kCellElementName, 1, key, 0), (std::vector<C>{C{"editor", key, 0}}));
  EXPECT_EQ(open(kCellTimeBar, 3, box, 0), (std::vector<C>{C{"editor", box, 0}}));
  EXPECT_TRUE(open(kCellTimeBar, 1, box, 1010).empty()) << "a channel's key row has no editor";
  // A frame row (256, kind 1) walks Box's channels from the row's channel
  // to the first with an editor of its own: none after the position.
  EXPECT_TRUE(open(kCellSheetValues, 256 + 1, box, 1010).empty());
  // With a material channel (2000) after it, the material dialog; with a
  // constraint channel (1960) before that, the constraint dialog.
  Channel* later = ChannelOf(box, 1200);
  Channel* sooner = ChannelOf(box, 1120);
  // The ids are changed for a moment so that existing channels pass for a material and a
  // constraint channel. Both get their own ids back below.
  later->id = 2000;
  EXPECT_EQ(open(kCellSheetValues, 1280 + 2, box, 1010), (std::vector<C>{C{"material", box, 0}}));
  // With the constraint channel ahead of the material one, the first match decides and the later
  // channel is not reached.
  sooner->id = 1960;
  EXPECT_EQ(open(kCellSheetValues, 256 + 1, box, 1010), (std::vector<C>{C{"constraint", box, 0}}));
  sooner->id = 1120;
  later->id = 1200;
  // A key row (768) of a channel with fewer keys than the sheet shows and no
  // editor of its own: the element's editor.
  Grid()->keyColumnCount = 10;
  EXPECT_EQ(open(kCellSheetValues, 768 + 3, box, 1010), (std::vector<C>{C{"editor", box, 0}}));
  EXPECT_TRUE(open(kCellSheetValues, 768 + 11, box, 1010).empty()) << "the curve-kind cell";
}

TEST_F(TimeEditTest, AContextClickOpensTheElementsMenuOnItsCellsAndTheWindowsElsewhere) {
  Editors editors;
  PlaceRows();
  FWEvent e = Press(CellCentre(2, RowOf(key), kCellElementName));
  View()->HandleContextClick(&e);
  using C = Editors::Call;
  EXPECT_EQ(editors.calls, (std::vector<C>{C{"element menu", key, 0}}));
  editors.calls.clear();
  const FWRect pane = Grid()->grid.panes[2].rect;
  // Two units above the pane's bottom edge lies below the last row, so the click meets no element
  // and the window's own menu opens.
  FWEvent below = Press(FWPoint(std::int16_t(pane.bottom - 2), std::int16_t(pane.left + 4)));
  View()->HandleContextClick(&below);
  EXPECT_EQ(editors.calls, (std::vector<C>{C{"layout menu", nullptr, 0}}));
}

TEST_F(TimeEditTest, AContextClickOnTheElementsKeyRowKeysItsAnimatedChannelsAtTheMouseTime) {
  const std::int32_t row = RowOf(box);
  // Frame 14 falls on unit 46, or 0.46 seconds, which is frame 13.8 and rounds to 14 in Frames().
  FWPoint at = AtFrame(row, 14);
  Channel* scale = ChannelOf(box, 1200);
  const std::int32_t scaleKeys = Channel_MainKeyCount(scale);
  // The current time is set to frame 3, away from the mouse, so that a key made at the wrong time
  // or a time not put back would both show.
  const double currentBefore = gProjectTime.currentTime = 3 / 30.0;
  const std::int32_t depth = Undo_Depth();
  FWEvent e = Press(at);
  View()->HandleContextClick(&e);
  EXPECT_EQ(Frames(), (std::vector<double>{0, 10, 14, 20})) << "position had keys: it takes one at 14";
  EXPECT_EQ(Channel_MainKeyCount(scale), scaleKeys) << "scale had none and is not marked";
  EXPECT_EQ(Undo_Depth(), depth + 1);
  EXPECT_NEAR(gProjectTime.currentTime, currentBefore, 1e-12) << "the timing comes back";
  Undo_PerformStep();
  EXPECT_EQ(Frames(), (std::vector<double>{0, 10, 20}));
}

}  // namespace
}  // namespace timeline_test

#include "animator/layout/layout_edit.h"
#include "animator/layout/layout_sheet_select.h"

namespace timeline_test {
namespace {

TEST_F(TimeEditTest, TheArrowKeysMoveOrExtendTheTimePanesCellSelectionAndLeaveItToAnEdit) {
  // Sends a key code through the view and returns whether the view took it.
  auto key = [&](int code, std::uint16_t modifiers = 0) {
    FWEvent e = Press(FWPoint(), modifiers);
    e.message = code;
    return View()->HandleKey(&e);
  };
  // A reference to the pane's live selection, so each check below sees what the last key did.
  LayoutSelection& s = Grid()->grid.panes[3].selection;
  s = LayoutSelection{};
  EXPECT_FALSE(key(29)) << "no cell selection: the key is not taken";
  EXPECT_FALSE(s.Active());
  // Starts as the single cell in row 2, column 3; the cases then build on each other in sequence.
  s.anchorRow = s.endRow = s.currentRow = 2;
  s.anchorColumn = s.endColumn = s.currentColumn = 3;
  struct Case {
    int code;
    std::uint16_t modifiers;
    std::int32_t anchorRow, anchorColumn, endRow, endColumn;
  };
  // Codes 28 and 29 step a column back and forward, 30 and 31 a row up and down, and 9 goes
  // forward like 29. With Shift only the end moves. The last case starts from the block (2,4) to
  // (3,5) and shifts both corners by one column.
  for (Case c : {Case{29, 0, 2, 4, 2, 4}, {31, 0, 3, 4, 3, 4}, {28, 0, 3, 3, 3, 3}, {30, 0, 2, 3, 2, 3},
                 {9, 0, 2, 4, 2, 4}, {29, kShiftModifier, 2, 4, 2, 5}, {31, kShiftModifier, 2, 4, 3, 5},
                 {29, 0, 2, 5, 3, 6}}) {
    EXPECT_TRUE(key(c.code, c.modifiers)) << c.code;
    EXPECT_EQ(std::vector<std::int32_t>({s.anchorRow, s.anchorColumn, s.endRow, s.endColumn}),
              std::vector<std::int32_t>({c.anchorRow, c.anchorColumn, c.endRow, c.endColumn}))
        << "key " << c.code << " modifiers " << c.modifiers;
  }
  // The edges hold the selection in the grid.
  for (int n = 0; n < 5; ++n) key(30);
  EXPECT_EQ(s.anchorRow, 1);
  // While a cell is edited the key is the editor's and the selection stays.
  EditText editor;
  editor.Create(nullptr, FWRect(0, 0, 60, 16), nullptr);
  Grid()->editor = &editor;
  Grid()->edit.active = true;
  Grid()->edit.style = 0;
  const LayoutSelection before = s;
  // The key still counts as taken, so it is not passed on, but the cell selection must not move
  // with it.
  EXPECT_TRUE(key(29));
  EXPECT_EQ(s.anchorColumn, before.anchorColumn);
  Grid()->edit.active = false;
  Grid()->editor = nullptr;
}

}  // namespace
}  // namespace timeline_test

#include "animator/scene/undo_records.h"

namespace timeline_test {
namespace {

// Linking Box under Lid would close a loop. The graph service of this fixture accepts everything,
// so the refusal has to come from the drag itself, before a step is recorded.
TEST_F(LinkDragTest, DroppingAnElementOntoItsOwnChildLinksNothing) {
  const std::int32_t depth = Undo_Depth();
  DragName(box, lid);
  EXPECT_EQ(Element_GetParent(box), nullptr);
  EXPECT_EQ(Element_GetParent(lid), box);
  EXPECT_EQ(Undo_Depth(), depth);
}

// The store, failing on the first channel record as a full disk would.
class FailingStore : public UndoStore {
 public:
  // The other record calls keep working, so an undo step can be opened before this one fails.
  void Undo_RecordChannel(Element*, std::int32_t) override { throw std::bad_alloc(); }
};

TEST_F(TimeEditTest, AFailureWhileKeyingAtTheMouseTimeGivesTheProjectItsTimeBackAndClosesTheStep) {
  FailingStore failing;
  Undo::Install(&failing);
  gProjectTime.currentTime = 3 / 30.0;
  // The mode is set as well as the time, so the test covers more of the project time than the one
  // value the click changes most plainly.
  gProjectTime.timeMode = 3;
  const ProjectTime before = gProjectTime;
  FWEvent e = Press(AtFrame(RowOf(box), 14));
  EXPECT_THROW(View()->HandleContextClick(&e), std::bad_alloc);
  // The real store goes back in before anything else is checked, as the failing one is local to
  // this test.
  Undo_InstallStore();
  EXPECT_EQ(gProjectTime.currentTime, before.currentTime);
  EXPECT_EQ(gProjectTime.timeMode, before.timeMode);
  EXPECT_EQ(gProjectTime.currentFrame, before.currentFrame);
  // A step still open after the exception would take in the records of whatever change came next.
  EXPECT_EQ(Undo_RecordStream(), nullptr) << "no step left open";
}

TEST_F(TimeEditTest, AKeyColumnBeyondTheKeysIsNotMadeTheCurrentKey) {
  Grid()->keyColumnCount = 3;
  gProjectTime.currentKeyNumber = 2;
  // Key numbers run from 1 to the column count, here 3, with both ends allowed. 0, -4, 4 and 40000
  // are ignored, and 3 is accepted below.
  for (std::int32_t n : {0, -4, 4, 40000}) {
    LayoutHeader_ChooseFrame(View(), 4096, n);
    EXPECT_EQ(gProjectTime.currentKeyNumber, 2) << n;
  }
  LayoutHeader_ChooseFrame(View(), 4096, 3);
  EXPECT_EQ(gProjectTime.currentKeyNumber, 3);
}

}  // namespace
}  // namespace timeline_test

namespace timeline_test {
namespace {

// A click on the grid with a name being edited: inside the editor it is
// the editor's (an armed-only edit starts), elsewhere the edit is written
// first and the click goes on to its cell.
TEST_F(GridClickTest, ARunningEditTakesClicksInsideItAndIsWrittenByAClickElsewhere) {
  EditText editor;
  // In mode 2 the edit begins without being armed, which the checks below confirm, so the first
  // click inside has something to start.
  UseEditor(editor, 2);
  PlaceRows();
  std::int32_t nameCell = 0;
  CellCentre(2, RowOf(key), kCellElementName, -1, &nameCell);
  LayoutEdit_Begin(Grid(), nullptr, 2, RowOf(key), nameCell, -1);
  ASSERT_TRUE(Grid()->edit.active);
  ASSERT_FALSE(Grid()->edit.armed);
  FWEvent inside = Press(editor.GetFrame().Center(), 0, 10);
  View()->HandleGridClick(&inside);
  EXPECT_TRUE(Grid()->edit.armed) << "the click started the armed edit";
  // Typed into the edit one character at a time and not yet in the element. The name changes only
  // when the click elsewhere ends the edit.
  for (char c : std::string("Spot")) LayoutEdit_Key(Grid(), nullptr, std::uint8_t(c), 0);
  const FWPoint icon = CellCentre(1, RowOf(cam), kCellIcon, 1);
  FWEvent elsewhere = Press(icon, 0, 200);
  View()->HandleGridClick(&elsewhere);
  FWStr<255> name;
  // Reading the name back shows that the edit was written and not dropped, before the same click
  // hid Cam.
  Element_GetName(key, name);
  EXPECT_EQ(std::string(name.Data(), name.Length()), "Spot");
  EXPECT_FALSE(Grid()->edit.active);
  EXPECT_FALSE(Element_IsVisible(cam)) << "the click went on to Cam's visibility icon";
  Grid()->editor = nullptr;
}

}  // namespace
}  // namespace timeline_test

namespace timeline_test {
namespace {

// Sheet A in the third column: a click on its header's frame numbers makes
// that frame current through the dispatcher.
TEST_F(TimeEditTest, AClickOnTheFrameHeaderOfASheetMakesItsFrameCurrent) {
  // Setting the mode alone does not change the pane: Layout_SetViewMode applies it, and the rows
  // are placed again afterwards because the points below are read from them.
  State().thirdColumnMode = 2;
  Layout_SetViewMode();
  PlaceRows();
  LayoutPane& pane = Grid()->grid.panes[3];
  ASSERT_EQ(pane.style, 2) << "a sheet shows in the third column";
  ASSERT_FALSE(pane.header.empty());
  LayoutRow& header = *pane.header[0];
  std::int32_t n = 0;
  // Keeps the number of the last cell with sheet values in the header's first row; 0 means that
  // there is none.
  for (std::int32_t i = 1; i <= header.CellCount(); ++i)
    if (header.cells[std::size_t(i - 1)].Type() == kCellSheetValues) n = i;
  ASSERT_GT(n, 0) << "the header's frame numbers";
  // The low 16 bits of the subtype hold the header code, the same 4352 that
  // LayoutHeader_ChooseFrame takes for frames.
  const std::int32_t code = header.cells[std::size_t(n - 1)].SubCode() & 0xFFFF;
  ASSERT_EQ(code, 4352);
  gProjectTime.currentFrame = 1;
  gProjectTime.currentTime = Time_FrameToTime(1);
  // The middle of the fourth column, in the header strip.
  const FWPoint at(std::int16_t(pane.rect.top - Grid()->grid.headerHeight / 2),
                   std::int16_t(pane.rect.left + pane.sheetColumnWidth * 3 + pane.sheetColumnWidth / 2));
  // The expected frame is asked for and not assumed to be 4, so a scrolled sheet would not break
  // the test. It must be above 1, or the click would have nothing to change.
  const std::int32_t frame = ValueSheet_ColumnAt(Grid(), 3, at.h);
  ASSERT_GT(frame, 1);
  Drain();
  FWEvent e = Press(at);
  View()->HandleGridClick(&e);
  EXPECT_EQ(gProjectTime.currentFrame, frame);
  const std::vector<std::int32_t> codes = PostedCodes();
  EXPECT_NE(std::find(codes.begin(), codes.end(), 19), codes.end());
}

}  // namespace
}  // namespace timeline_test

namespace timeline_test {
namespace {

TEST_F(TimeEditTest, AClickOnASheetsCurveKindCellPopsUpTheKindsOfItsChannel) {
  State().thirdColumnMode = 2;
  Layout_SetViewMode();
  Channel_SetInterpolation(position, 2);
  // The position's own rows: its components and its curve kind.
  ASSERT_TRUE(LayoutModel_OpenRows(Grid(), RowOf(box, 1010)));
  PlaceRows();
  // The curve-kind cell of Box's position in the sheet.
  LayoutCellAddress at;
  // The search ends with the first row that has a match, since at.row is no longer 0 then.
  for (std::int32_t r = 1; r <= Grid()->grid.rowCount && !at.row; ++r) {
    LayoutRow* row = LayoutGrid_Row(&Grid()->grid, 3, r);
    for (std::int32_t n = 1; row && n <= row->CellCount(); ++n) {
      const LayoutCell& c = row->cells[std::size_t(n - 1)];
      // The low byte 11 marks a curve-kind cell. Dividing the value by 10 drops the component
      // digit, so any value from 1010 to 1019 counts as Box's position.
      if (c.Type() == kCellSheetValues && (c.SubCode() & 0xFF) == 11 && c.object == box && c.value / 10 == 101)
        at = {3, r, n};
    }
  }
  ASSERT_GT(at.row, 0) << "no curve-kind cell for Box's position";
  LayoutRow* row = LayoutGrid_Row(&Grid()->grid, 3, at.row);
  FWRect rect = row->cells[std::size_t(at.cell - 1)].rect;
  rect.Offset(row->words[1], row->words[0]);
  popups.clear();
  // Item 4 of the three-component menu is kind 3, which differs from the kind 2 set above.
  choices = {4};
  FWEvent e = Press(FWPoint(std::int16_t(rect.top + rect.Height() / 2), std::int16_t(rect.left + 5)));
  View()->HandleGridClick(&e);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].menu, 503);
  EXPECT_EQ(Channel_GetInterpolation(ChannelOf(box, 1010)), 3);
}

}  // namespace
}  // namespace timeline_test

namespace timeline_test {
namespace {

TEST_F(GridClickTest, AClickOnAnElementsTriangleOpensAndClosesItsChannelRows) {
  PlaceRows();
  const FWPoint at = CellCentre(2, RowOf(box), kCellTriangle);
  const std::int32_t rows = Grid()->grid.rowCount;
  FWEvent open = Press(at);
  View()->HandleGridClick(&open);
  EXPECT_GT(Grid()->grid.rowCount, rows);
  EXPECT_GT(RowOf(box, 1010), 0);
  // The same point is used again, because the opened rows go in below Box and its triangle stays
  // put. The later time keeps the two presses apart.
  FWEvent close = Press(at, 0, 500);
  View()->HandleGridClick(&close);
  EXPECT_EQ(Grid()->grid.rowCount, rows);
}

}  // namespace
}  // namespace timeline_test

namespace timeline_test {
namespace {

// A sound's row in the time pane: its range is moved by a press on the band
// above its strip; only a move posts the modification.
class SoundRangeTest : public TimelineTest {
 protected:
  void SetUp() override {
    TimelineTest::SetUp();
    // The sound service is in place before the sound is added, so the rows are built with its
    // range of one second from 0.5.
    SoundElements::Install(&sounds);
    sounds.start = 0.5;
    sounds.length = 1;
    sound = Add(kKindSound);
    Layout_RebuildAll();
    WorkOffChanges();
    Drain();
    PlaceRows();
    row = LayoutModel_FindChannelRow(Grid(), sound, 0, 1);
  }
  void TearDown() override {
    SoundElements::Install(nullptr);
    TimelineTest::TearDown();
  }
  FWPoint InBand(double t) {
    // Reads the pane's own start and scale instead of taking 100 units a second for granted. One
    // unit below the cell's top edge is inside the band above the strip.
    LayoutRow* r = LayoutGrid_Row(&Grid()->grid, 3, row);
    const LayoutPane& pane = Grid()->grid.panes[3];
    return FWPoint(std::int16_t(r->words[0] + r->cells[0].rect.top + 1),
                   std::int16_t(pane.rect.left + std::floor((t - pane.scroller.first) * pane.scroller.scale)));
  }
  void DragBand(double from, std::initializer_list<double> through) {
    auto global = [&](FWPoint p) {
      Window()->LocalToGlobal(p);
      return FWPointerState{{p.h, p.v}, true};
    };
    std::vector<FWPointerState> states{global(InBand(from))};
    for (double t : through) states.push_back(global(InBand(t)));
    // The last position is repeated with the button up, so the release happens where the drag
    // ended, or at the press itself if `through` is empty.
    states.push_back(states.back());
    states.back().left = false;
    ws->ScriptPointer(states);
    FWEvent e = Press(InBand(from));
    View()->HandleGridClick(&e);
  }
  layout_test::SoundLayoutDouble sounds;
  Element* sound = nullptr;
  std::int32_t row = 0;
};

TEST_F(SoundRangeTest, APressOnASoundsRangeMovesItThroughTheDispatcher) {
  ASSERT_GT(row, 0);
  ASSERT_EQ(LayoutGrid_Cell(&Grid()->grid, 3, row, 1)->SubCode(), 4) << "a range row";
  DragBand(0.8, {});
  EXPECT_DOUBLE_EQ(sounds.start, 0.5) << "a press without moving";
  const std::int32_t depth = Undo_Depth();
  // From 0.8 to 1.3 the pointer moves 0.5 seconds, so the range goes from 0.5 to 1.0. The stop at
  // 1.0 on the way must not count separately. Points are rounded down to whole units, hence the
  // tolerance.
  DragBand(0.8, {1.0, 1.3});
  EXPECT_NEAR(sounds.start, 1.0, 0.011);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  const std::vector<std::int32_t> codes = PostedCodes();
  EXPECT_NE(std::find(codes.begin(), codes.end(), 39), codes.end());
}

}  // namespace
}  // namespace timeline_test

namespace timeline_test {
namespace {

// Sheet A in the third column, pressed through the dispatcher as the
// window's mouse-down gives it.
class SheetPressTest : public TimeEditTest {
 protected:
  void SetUp() override {
    TimeEditTest::SetUp();
    // The sheet replaces the time bar here, so the rows are placed anew and AtFrame's time scale
    // no longer applies; points come from At.
    State().thirdColumnMode = 2;
    Layout_SetViewMode();
    PlaceRows();
    ASSERT_EQ(Pane().style, 2) << "a sheet shows in the third column";
    elementRow = RowOf(box);
  }
  LayoutPane& Pane() { return Grid()->grid.panes[3]; }
  // The middle of a frame column of a row, in the window's coordinates.
  FWPoint At(std::int32_t row, std::int32_t column) {
    LayoutRow* r = LayoutGrid_Row(&Grid()->grid, 3, row);
    // Columns count from 1. With columns 20 units wide, column 3 covers 40 to 60 and its middle is
    // at 50.
    const std::int32_t w = Pane().sheetColumnWidth;
    return FWPoint(std::int16_t(r->words[0] + r->cells[0].rect.top + r->cells[0].rect.Height() / 2),
                   std::int16_t(Pane().rect.left + (column - 1) * w + w / 2));
  }
  // A press at `from` held through the points (the scripted pointer reads
  // the screen) and released at the last.
  void Press3(FWPoint from, std::vector<FWPoint> through, std::int32_t when) {
    auto held = [&](FWPoint p, bool down) {
      Window()->LocalToGlobal(p);
      return FWPointerState{{p.h, p.v}, down};
    };
    // Press, held positions and release form one script. With no points given, the release is at
    // the press.
    std::vector<FWPointerState> states{held(from, true)};
    for (FWPoint p : through) states.push_back(held(p, true));
    states.push_back(held(through.empty() ? from : through.back(), false));
    ws->ScriptPointer(states);
    FWEvent e = Press(from, 0, when);
    View()->HandleGridClick(&e);
  }
  // Frames 1-6 of three rows from the element's, one line per row.
  std::string Marked() {
    std::string out;
    // Gives one character per frame, '#' for a marked cell, with '/' between rows. A block from
    // frame 2 to 4 on all three rows reads ".###../.###../.###..".
    for (std::int32_t r = elementRow; r <= elementRow + 2; ++r) {
      LayoutCell* cell = &LayoutGrid_Row(&Grid()->grid, 3, r)->cells[0];
      for (std::int32_t n = 1; n <= 6; ++n) out += FrameMarks_Test(Pane().frameMarks, cell, n) ? '#' : '.';
      out += r < elementRow + 2 ? "/" : "";
    }
    return out;
  }
  std::int32_t elementRow = 0;
};

// A drag from a cell selects the block to the cell under the mouse: along
// a row, down from the element's own row, and up and to the left.
TEST_F(SheetPressTest, ADragFromACellSelectsTheBlockToTheCellUnderTheMouse) {
  struct Case {
    const char* name;
    std::int32_t row, column;  // rows from the element's
    std::vector<std::pair<std::int32_t, std::int32_t>> through;
    const char* marked;
  };
  const std::vector<Case> cases = {
      {"sideways along a channel row", 1, 2, {{1, 3}, {1, 5}}, "....../.####./......"},
      {"down from the element's row", 0, 2, {{1, 2}, {2, 4}}, ".###../.###../.###.."},
      {"up and to the left", 2, 5, {{1, 4}, {0, 3}}, "..###./..###./..###."},
  };
  std::int32_t when = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<FWPoint> through;
    for (auto [r, n] : c.through) through.push_back(At(elementRow + r, n));
    // Each case is 1000 ticks after the last, so no press pairs with the one before. The marks of
    // the earlier case must also be gone, since the whole picture is compared.
    Press3(At(elementRow + c.row, c.column), through, when += 1000);
    EXPECT_EQ(Marked(), c.marked);
    const LayoutSelection& s = Pane().selection;
    // The anchor stays where the press was and the end follows the mouse, even when the end lies
    // above or to the left; the two are not sorted.
    EXPECT_EQ(s.anchorRow, elementRow + c.row);
    EXPECT_EQ(s.anchorColumn, c.column);
    EXPECT_EQ(s.endRow, elementRow + c.through.back().first);
    EXPECT_EQ(s.endColumn, c.through.back().second);
  }
}

// A second press on the same cell within the double-click time opens what
// the row's channel asks for, and drags nothing; on another cell it is a
// new press.
TEST_F(SheetPressTest, ASecondPressOnTheSameCellOpensItsEditor) {
  Editors editors;
  // A material channel after the position: the row's double-click opens the
  // material dialog.
  Channel* later = ChannelOf(box, 1200);
  later->id = 2000;
  const std::int32_t row = RowOf(box, 1010);
  Press3(At(row, 3), {}, 100);
  EXPECT_TRUE(editors.calls.empty()) << "one press only selects";
  // Ten ticks after the first press, but one column on. Time alone does not make a double-click;
  // the cell has to be the same.
  Press3(At(row, 4), {}, 110);
  EXPECT_TRUE(editors.calls.empty()) << "another cell";
  Press3(At(row, 4), {}, 120);
  EXPECT_EQ(editors.calls, (std::vector<Editors::Call>{{"material", box, 0}}));
  // The double-click has been used up, so a third press would not open the dialog again by itself.
  EXPECT_FALSE(Grid()->grid.clicks.doubleClick);
  // Gives the channel its own id back after it has passed for a material channel.
  later->id = 1200;
}

}  // namespace
}  // namespace timeline_test
