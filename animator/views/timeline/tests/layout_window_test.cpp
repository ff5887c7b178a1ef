// The layout window: start-up, placement, the tool strip's geometry, help
// and commands, zooming the time pane, hand scrolling and the arrow keys.
#include <gtest/gtest.h>

#include "animator/palettes/tools_palette_command_services.h"
#include "animator/channels/channel_filter_dialog_services.h"
#include "animator/channels/curves/project_time.h"
#include "animator/layout/layout_edit.h"
#include "animator/layout/layout_entry.h"
#include "animator/layout/layout_rows.h"
#include "animator/layout/layout_time_drag.h"
#include "animator/views/time_drag_services.h"
#include "animator/scene/element_access.h"
#include "animator/scene/selection.h"
#include "animator/views/timeline/layout_time_edit.h"
#include "animator/views/timeline/layout_tool_strip.h"
#include "animator/views/timeline/tests/timeline_test_support.h"
#include "animator/views/timeline/timeline_install.h"
#include "base/fw_string.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/icon_buttons.h"
#include "framework/draw/disk_image.h"
#include "framework/draw/image_buffer.h"
#include "framework/platform_utilities.h"
#include "framework/window_system.h"

namespace timeline_test {
namespace {

using Posts = std::vector<std::pair<std::int32_t, std::intptr_t>>;

class LayoutWindowTest : public TimelineTest {
 protected:
  // Hands the key straight to the view and returns whether it was handled. The codes used below
  // are 28 left, 29 right, 30 up, 31 down and 9 Tab.
  bool Key(int code, std::uint16_t modifiers) {
    FWEvent e(0, Window(), modifiers);
    e.message = code;
    return View()->HandleKey(&e);
  }
};

TEST_F(LayoutWindowTest, StartUpMakesBothWindowsHiddenAndFindableByKind) {
  TWWindow* layout = FindTWWindowByKind(101);
  TWWindow* path = FindTWWindowByKind(102);
  ASSERT_EQ(layout, Window());
  ASSERT_EQ(path, GetTWWindowPath());
  EXPECT_FALSE(layout->IsVisible());
  EXPECT_FALSE(path->IsVisible());
  // Made once: a second start-up step keeps the same windows.
  EXPECT_TRUE(TimelineWindows_Create());
  EXPECT_EQ(FindTWWindowByKind(101), layout);
  // The grid reaches the window's own state.
  EXPECT_EQ(LayoutWindowState::Get(), &State());
  // Other tests start from these two modes, for instance when they expect item 2 to be marked in
  // the order menu.
  EXPECT_EQ(State().orderMode, 2);
  EXPECT_EQ(State().snapMode, 2);
}

// A window system that can no longer make windows.
class RefusingWindows : public FWHeadlessWindowSystem {
 public:
  // 0 is the handle that stands for no window.
  FWNativeWindow CreateWindow(FWNativeWindow, const FWPixelRect&, int, const FWWindowStyle&) override { return 0; }
};

// The fixture's windows are destroyed first, because a start-up that finds them would keep them
// and succeed.
TEST_F(LayoutWindowTest, AWindowThatCannotBeMadeMakesTheStartUpFail) {
  TimelineWindows_Destroy();
  auto refusing = std::make_unique<RefusingWindows>();
  // The pointer is taken before the move, since the unique_ptr is empty afterwards.
  ws = refusing.get();
  FWSetWindowSystem(std::move(refusing));
  EXPECT_FALSE(TimelineWindows_Create());
  EXPECT_EQ(GetTWWindowLayout(), nullptr);
  EXPECT_EQ(LayoutWindowState::Get(), nullptr) << "no state left for the grid";
  EXPECT_EQ(FindTWWindowByKind(101), nullptr);
}

TEST_F(LayoutWindowTest, TheStandardPlacementIs550By300AndTheSmallOne350By120) {
  for (auto [variant, w, h] : {std::tuple{0, 550, 300}, std::tuple{1, 350, 120}}) {
    Window()->ResetPlacement(variant);
    EXPECT_EQ(Window()->GetClientRect().Width(), w) << variant;
    EXPECT_EQ(Window()->GetClientRect().Height(), h) << variant;
    // The view fills the content; the grid leaves room for the scroll bars.
    const FWRect content = Window()->GetContentRect();
    EXPECT_EQ(View()->GetFrame(), content);
    // The 16 units at the right and bottom are the thickness of the scroll bars, which the scroll
    // tests below find in exactly these strips.
    EXPECT_EQ(Grid()->grid.frame.right, content.right - 16);
    EXPECT_EQ(Grid()->grid.frame.bottom, content.bottom - 16);
  }
}

TEST_F(LayoutWindowTest, AClosedWindowIsHiddenNotDeleted) {
  Window()->Show();
  ASSERT_TRUE(Window()->IsVisible());
  // CanClose does the hiding itself and answers false, so the window survives the request and can
  // be shown again with its state.
  EXPECT_FALSE(Window()->CanClose());
  EXPECT_FALSE(Window()->IsVisible());
  EXPECT_EQ(GetTWWindowLayout(), Window());
}

// At least one user is asked for while the window lives, since an icon may have others too. After
// the window has gone the count must be exactly 0, or the view kept a hold on an image.
TEST_F(LayoutWindowTest, TheViewKeepsItsIconsLoadedAndLetsThemGoWithTheWindow) {
  const Atlas::FourCC cicn = Atlas::MakeFourCC("cicn");
  for (std::int32_t id : kLayoutViewIcons) EXPECT_GE(DiskImage::UserCount(id, cicn), 1u) << id;
  TimelineWindows_Destroy();
  for (std::int32_t id : kLayoutViewIcons) EXPECT_EQ(DiskImage::UserCount(id, cicn), 0u) << id;
  EXPECT_EQ(LayoutWindowState::Get(), nullptr);
  EXPECT_EQ(GetTWWindowLayout(), nullptr);
}

// Squares are 16 wide and their edges belong to no button. Button 1 spans 0 to 16, so 1 and 15 hit
// it and 16 hits nothing; button 11 ends at 176. A gap of 8 follows, then button 12 starts at 184
// and button 26 ends at 424.
TEST_F(LayoutWindowTest, ButtonsAreHitStrictlyInsideTheirSquares) {
  struct Case {
    std::int16_t h, v;
    std::int32_t button;
  };
  for (const Case& c : {Case{1, 8, 1}, Case{15, 8, 1}, Case{16, 8, 0}, Case{17, 8, 2}, Case{32, 8, 0},
                        Case{175, 8, 11}, Case{176, 8, 0}, Case{180, 8, 0}, Case{184, 8, 0}, Case{185, 8, 12},
                        Case{200, 8, 0}, Case{201, 8, 13}, Case{5, 0, 0}, Case{5, 16, 0}, Case{423, 8, 26},
                        Case{424, 8, 0}}) {
    // FWPoint takes the vertical coordinate first, the reverse of the order in the table.
    EXPECT_EQ(LayoutToolStrip_ButtonAt(FWPoint(c.v, c.h), nullptr), c.button) << c.h << "," << c.v;
  }
}

// The help strings for these three buttons are stored in another order than the buttons: 22 reads
// item 23, 23 reads 24 and 24 reads 22. The buttons on either side read the item of their own
// number.
TEST_F(LayoutWindowTest, HelpOfButtons22To24IsRotated) {
  for (auto [button, item] : {std::pair{1, 1}, {21, 21}, {22, 23}, {23, 24}, {24, 22}, {25, 25}, {26, 26}}) {
    const FWRect r = LayoutToolStrip_ButtonRect(button);
    FWDynamicString text, expected;
    ASSERT_TRUE(Window()->GetControlHelp(FWPoint(std::int16_t(r.top + 8), std::int16_t(r.left + 8)), text)) << button;
    expected.SetFromStringList(25605, std::int16_t(item));
    // Two empty strings would compare equal, so the expected text must exist first.
    EXPECT_GT(expected.Length(), 0) << item;
    EXPECT_STREQ(text.CString(), expected.CString()) << button;
  }
  FWDynamicString none;
  EXPECT_FALSE(Window()->GetControlHelp(FWPoint(8, 180), none)) << "the gap";
}

TEST_F(LayoutWindowTest, OrderModeThreeShowsItsIconAndPostsTheReordering) {
  choices = {3};
  LayoutToolStrip_Click(View(), 1, FWPoint());
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].menu, 523);
  // The mark shows the mode in force when the menu opened, before the choice changed it to 3.
  EXPECT_EQ(popups[0].marked, 2);
  EXPECT_EQ(State().orderMode, 3);
  EXPECT_EQ(LayoutToolStrip_Icon(1, State().orderMode, State().snapMode), 627);
  // The order of the posts is part of the check, and so is the value sent with each code.
  EXPECT_EQ(Posted(), (Posts{{25, 0}, {19, 0}, {26, 2}, {39, 0}}));
  // Closed without a choice, or the mode it has: nothing.
  for (std::int32_t choice : {0, 3}) {
    choices = {choice};
    LayoutToolStrip_Click(View(), 1, FWPoint());
    EXPECT_EQ(State().orderMode, 3);
    EXPECT_TRUE(Posted().empty()) << choice;
  }
}

class FilterDialogDouble : public ChannelFilterDialogServices {
 public:
  // Writes to the filter even when it is going to answer false. A caller that passed its real
  // filter instead of a copy would be left with 2000 after a cancel.
  bool ChannelFilterDialog_Run(LayoutChannelFilter& filter) override {
    ++runs;
    filter.word = 2000;
    return ok;
  }
  bool ok = false;
  int runs = 0;
};

// Runs the same choice twice, first cancelled and then confirmed. Neither the display mode nor the
// filter may change before the dialog says OK.
TEST_F(LayoutWindowTest, TheChannelFilterDialogCancelledKeepsTheModeAndOkStoresTheFilter) {
  FilterDialogDouble dialog;
  ChannelFilterDialog::Install(&dialog);
  choices = {2};
  LayoutToolStrip_Click(View(), 4, FWPoint());
  EXPECT_EQ(dialog.runs, 1);
  EXPECT_EQ(State().displayMode, 1);
  EXPECT_EQ(State().filter.word, 1000) << "the copy was edited, not the filter";
  EXPECT_TRUE(Posted().empty());
  dialog.ok = true;
  choices = {2};
  LayoutToolStrip_Click(View(), 4, FWPoint());
  EXPECT_EQ(State().displayMode, 2);
  EXPECT_EQ(State().filter.word, 2000);
  const std::vector<std::int32_t> codes = PostedCodes();
  EXPECT_NE(std::find(codes.begin(), codes.end(), 19), codes.end());
  EXPECT_NE(std::find(codes.begin(), codes.end(), 39), codes.end());
  // The double lives on this function's stack, so its pointer must not stay installed.
  ChannelFilterDialog::Install(nullptr);
}

// A press on the strip's fourth button, as the window hands it over, shows
// the display pop-up below the button; its item 2 runs the filter dialog.
TEST_F(LayoutWindowTest, APressOnTheDisplayButtonShowsItsPopUpAndItemTwoTheFilterDialog) {
  FilterDialogDouble dialog;
  ChannelFilterDialog::Install(&dialog);
  const FWRect button = LayoutToolStrip_ButtonRect(4);
  // The button's rectangle is relative to the view, so the view's corner is added, and 8 more
  // leads to the middle of the square.
  FWEvent e = Press(FWPoint(std::int16_t(View()->GetFrame().top + button.top + 8),
                            std::int16_t(View()->GetFrame().left + button.left + 8)));
  choices = {2};
  popups.clear();
  EXPECT_TRUE(View()->DoMouseDown(&e));
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups.back().menu, 525);
  EXPECT_EQ(dialog.runs, 1);
  ChannelFilterDialog::Install(nullptr);
}

// From item 3 on the label is the item number less 3: item 3 gives 0, which is no label, and item
// 5 gives label 2.
TEST_F(LayoutWindowTest, LabelItemThreeClearsTheSelectionsLabel) {
  Element* a = Add(kKindGroup);
  Element* b = Add(kKindLight);
  Element_SetLabel(a, 5);
  Element_SetLabel(b, 7);
  Selection_Add(a);
  Selection_Add(b);
  choices = {3};
  LayoutToolStrip_Click(View(), 11, FWPoint());
  EXPECT_EQ(popups.back().menu, 541);
  EXPECT_EQ(Element_GetLabel(a), 0);
  EXPECT_EQ(Element_GetLabel(b), 0);
  choices = {5};
  LayoutToolStrip_Click(View(), 11, FWPoint());
  EXPECT_EQ(Element_GetLabel(a), 2);
}

class PaletteDouble : public ToolsPaletteCommandServices {
 public:
  void ToolsPaletteClick(std::int32_t command) override { commands.push_back(command); }
  void SelectionRefreshKind8() override { ++refreshes; }
  void ToolsPalette_CycleAxis() override {}
  std::vector<std::int32_t> commands;
  int refreshes = 0;
};

TEST_F(LayoutWindowTest, ButtonsThirteenToTwentySixRepeatTheToolsPalettesCommands) {
  PaletteDouble palette;
  ToolsPaletteCommands::Install(&palette);
  // Starts one button earlier than the name says. Buttons 13 to 26 account for the 14 commands and
  // button 12 for the single refresh. The numbers do not simply run on: 13 to 19 give 8 to 14, 20
  // to 23 give 19 to 22, and 24 to 26 give 16, 23 and 24.
  for (std::int32_t b = 12; b <= 26; ++b) LayoutToolStrip_Click(View(), b, FWPoint());
  EXPECT_EQ(palette.commands, (std::vector<std::int32_t>{8, 9, 10, 11, 12, 13, 14, 19, 20, 21, 22, 16, 23, 24}));
  EXPECT_EQ(palette.refreshes, 1);
  ToolsPaletteCommands::Install(nullptr);
}

TEST_F(LayoutWindowTest, SnapModeChoicesSnapTheCurrentTime) {
  gProjectTime.currentTime = 0.51;  // between frames 15 and 16 at 30 fps
  // Mode 2 is the one in force at the start, so the test goes to mode 1 first to make choosing 2 a
  // real change.
  choices = {1};
  LayoutToolStrip_Click(View(), 3, FWPoint());
  EXPECT_EQ(State().snapMode, 1);
  EXPECT_EQ(LayoutToolStrip_Icon(3, State().orderMode, State().snapMode), 618);
  Drain();
  choices = {2};
  LayoutToolStrip_Click(View(), 3, FWPoint());
  // 0.51 s is frame 15.3 at 30 frames per second, which snaps to frame 15, or 0.5 s.
  EXPECT_NEAR(gProjectTime.currentTime, 15 / 30.0, 1e-9);
  // The time's own notices aside (36 from the frame), the strip's.
  std::vector<std::int32_t> codes = PostedCodes();
  std::erase(codes, 36);
  EXPECT_EQ(codes, (std::vector<std::int32_t>{35, 50, 39}));
}

TEST_F(LayoutWindowTest, ZoomingInThenOutRestoresTheSpanAndResetShowsTheWholeRange) {
  LayoutScrollState axis;
  axis.first = 0.5, axis.scale = 100, axis.timeStart = 0, axis.timeEnd = 4;
  const double centre = axis.first + 250 / axis.scale;
  LayoutZoom_Apply(axis, 500, -1);
  EXPECT_DOUBLE_EQ(axis.scale, 200);
  EXPECT_DOUBLE_EQ(axis.first + 250 / axis.scale, centre) << "about the centre";
  LayoutZoom_Apply(axis, 500, 1);
  EXPECT_DOUBLE_EQ(axis.scale, 100);
  EXPECT_DOUBLE_EQ(axis.first, 0.5);
  // Five steps in take the scale to 3200, so the reset starts far from its result.
  for (int n = 0; n < 5; ++n) LayoutZoom_Apply(axis, 500, -1);
  LayoutZoom_Apply(axis, 500, 0);
  EXPECT_DOUBLE_EQ(axis.first, 0);
  EXPECT_DOUBLE_EQ(axis.scale, 125) << "4 s over 500 pixels";
  // Dragging right adds to the scale evenly: 40 pixels give 200 and 80 give 300, not 400. Dragging
  // 40 to the left halves it.
  for (auto [d, scale] : {std::pair{0, 100.0}, {40, 200.0}, {-40, 50.0}, {80, 300.0}})
    EXPECT_DOUBLE_EQ(LayoutZoom_DragScale(100, d), scale) << d;
}

// A scale of 0 cannot place the centre, and a range from 3 to 3 has no length to fit into the
// width; each would lead to a division by zero.
TEST_F(LayoutWindowTest, AZoomOfADamagedAxisChangesNothing) {
  LayoutScrollState axis;
  axis.first = 1, axis.scale = 0, axis.timeStart = 3, axis.timeEnd = 3;
  LayoutZoom_Apply(axis, 500, -1);
  LayoutZoom_Apply(axis, 500, 0);
  EXPECT_EQ(axis.scale, 0);
  EXPECT_EQ(axis.first, 1);
}

// Zooming on and on in either direction, or resetting over a range of no
// usable length, leaves an axis the other zoom brings back.
TEST_F(LayoutWindowTest, ZoomingOnAndOnKeepsTheTimeAxisUsableAndReversible) {
  // isnormal rules out zero, subnormal, infinite and NaN scales in one test; the sign is checked
  // apart from it.
  auto usable = [](const LayoutScrollState& a) { return std::isnormal(a.scale) && a.scale > 0 && std::isfinite(a.first); };
  for (std::int32_t direction : {-1, 1}) {
    LayoutScrollState axis;
    axis.first = 0.5, axis.scale = 100, axis.timeStart = 0, axis.timeEnd = 4;
    // 1200 doublings go beyond the exponent range of a double, which ends near 2 to the power
    // 1024. Without a limit the scale would reach infinity one way and 0 the other, and no later
    // zoom could bring it back.
    for (int n = 0; n < 1200; ++n) LayoutZoom_Apply(axis, 500, direction);
    EXPECT_TRUE(usable(axis)) << direction << ": " << axis.scale << " " << axis.first;
    const double scale = axis.scale;
    LayoutZoom_Apply(axis, 500, -direction);
    // From the limit one step the other way must change the scale by exactly a factor of two, so
    // the limit swallows no step of the return.
    EXPECT_DOUBLE_EQ(axis.scale, direction < 0 ? scale / 2 : scale * 2) << direction;
    EXPECT_TRUE(usable(axis)) << direction;
  }
  // The first end is so small that 500 divided by it overflows, the second is infinity, and the
  // third is huge but finite.
  for (double end : {1e-320, 1e308 * 10, 1e308}) {
    LayoutScrollState axis;
    axis.first = 0.5, axis.scale = 100, axis.timeStart = 0, axis.timeEnd = end;
    LayoutZoom_Apply(axis, 500, 0);
    EXPECT_TRUE(usable(axis)) << end << ": " << axis.scale;
  }
}

TEST_F(LayoutWindowTest, HandScrollingWithXHeldMovesOnlyInTimeAndWithYOnlyOverRows) {
  for (int n = 0; n < 40; ++n) Add(kKindGroup);
  Layout_RebuildAll();
  LayoutPane& pane = Grid()->grid.panes[3];
  // Gives the time axis room to move; a range that fits the pane might leave nothing to scroll.
  pane.scroller.timeEnd = 10;
  for (auto [key, timeMoves, rowsMove] : {std::tuple{std::uint16_t('X'), true, false},
                                          std::tuple{std::uint16_t('Y'), false, true}}) {
    // Both axes go back to a known place for each key, because the test also checks that the other
    // axis stands still.
    pane.scroller.first = 0.5;
    Grid()->grid.topRow = 10;
    ws->InjectKeyDown(key);
    const FWPoint from(100, 300);
    // The pointer moves 54 up and 50 left, so both axes would move if the held key did not stop
    // one.
    Script(from, {FWPoint(100 - 54, 300 - 50)});
    FWEvent e = Press(from);
    View()->HandScroll(&e);
    // Released before the next pass, or X and Y would be held together.
    ws->InjectKeyUp(key);
    EXPECT_EQ(pane.scroller.first != 0.5, timeMoves) << char(key);
    EXPECT_EQ(Grid()->grid.topRow != 10, rowsMove) << char(key);
    if (timeMoves) {
      EXPECT_NEAR(pane.scroller.first, 1.0, 1e-9) << "50 pixels at 100 per second";
    }
    if (rowsMove) {
      // Rows scroll by whole rows: with 18-pixel rows, 54 pixels are 3 rows and the top row goes
      // from 10 to 13.
      EXPECT_EQ(Grid()->grid.topRow, 10 + 54 / Grid()->grid.rowHeight) << Grid()->grid.rowHeight;
    }
  }
}

// A plain arrow moves anchor and end together, and Shift moves the end alone. From column 5, Right
// gives 6 and 6, Shift+Right 6 and 7, Tab 7 and 8, and Left 6 and 7 again.
TEST_F(LayoutWindowTest, ArrowKeysMoveOrExtendTheTimePanesCellSelectionOnlyWhenThereIsOne) {
  for (int n = 0; n < 5; ++n) Add(kKindGroup);
  Layout_RebuildAll();
  EXPECT_FALSE(Key(29, 0)) << "no selection: not handled";
  LayoutSelection& s = Grid()->grid.panes[3].selection;
  s.anchorRow = s.endRow = 2;
  s.anchorColumn = s.endColumn = 5;
  EXPECT_TRUE(Key(29, 0));
  EXPECT_EQ(s.anchorColumn, 6);
  EXPECT_EQ(s.endColumn, 6);
  EXPECT_TRUE(Key(31, 0));
  EXPECT_EQ(s.anchorRow, 3);
  EXPECT_TRUE(Key(29, kShiftModifier));
  EXPECT_EQ(s.anchorColumn, 6) << "Shift extends";
  EXPECT_EQ(s.endColumn, 7);
  EXPECT_TRUE(Key(9, 0)) << "Tab moves right";
  EXPECT_EQ(s.anchorColumn, 7);
  EXPECT_TRUE(Key(28, 0));
  EXPECT_EQ(s.anchorColumn, 6);
  // With Control held the arrow is left unhandled, so it stays free for other uses.
  EXPECT_FALSE(Key(29, kControlModifier));
  // At the first row and column the selection stays inside the grid.
  s.anchorRow = s.endRow = 1;
  s.anchorColumn = s.endColumn = 1;
  // A move that cannot go further still counts as handled; the key must not fall through to
  // something else.
  EXPECT_TRUE(Key(30, 0));
  EXPECT_TRUE(Key(28, 0));
  EXPECT_EQ(s.anchorRow, 1);
  EXPECT_EQ(s.anchorColumn, 1);
}

// A selection extended up or left has its end before its anchor; moving it
// keeps the whole block inside the grid, and a selection read damaged from
// a project (ends far outside the grid) is moved without overflowing.
TEST_F(LayoutWindowTest, ArrowKeysKeepReversedAndDamagedSelectionsInsideTheGrid) {
  for (int n = 0; n < 5; ++n) Add(kKindGroup);
  Layout_RebuildAll();
  const std::int32_t rows = Grid()->grid.rowCount;
  // The block needs room to grow upwards and still sit clear of the first row.
  ASSERT_GE(rows, 3);
  LayoutSelection& s = Grid()->grid.panes[3].selection;
  s.anchorRow = s.endRow = s.currentRow = rows;
  s.anchorColumn = s.endColumn = s.currentColumn = 5;
  EXPECT_TRUE(Key(30, kShiftModifier));
  EXPECT_EQ(s.endRow, rows - 1) << "Shift+Up extends the selection upwards";
  EXPECT_TRUE(Key(31, 0));
  // The block keeps its shape: if only the end that still had room moved down, the two rows would
  // shrink to one.
  EXPECT_EQ(s.anchorRow, rows) << "at the last row the block cannot move down";
  EXPECT_EQ(s.endRow, rows - 1);
  EXPECT_TRUE(Key(28, kShiftModifier));
  EXPECT_TRUE(Key(28, kShiftModifier));
  EXPECT_EQ(s.endColumn, 3);
  // Turns the block round, with the anchor left of the end, so the moves are tried in both orders.
  s.anchorColumn = s.currentColumn = 1, s.endColumn = 3;
  EXPECT_TRUE(Key(29, 0));
  EXPECT_TRUE(Key(31, 0));
  EXPECT_LE(std::max(s.anchorRow, s.endRow), rows);
  EXPECT_GE(std::min(s.anchorColumn, s.endColumn), 1);

  // Row and column ends as a damaged project could hold them; the anchor row stays at 2 in each
  // case.
  struct Damage {
    std::int32_t endRow, anchorColumn, endColumn;
  };
  // At INT32_MIN and INT32_MAX a step of one, or the difference between the two ends, no longer
  // fits in 32 bits, so limiting has to come before the arithmetic. The last case is only slightly
  // outside.
  for (const Damage& d : {Damage{INT32_MIN, 1, 2}, Damage{2, 1, INT32_MIN}, Damage{2, INT32_MAX, 1},
                          Damage{2, 1, INT32_MAX}, Damage{-7, -3, 4}}) {
    for (int code : {28, 29, 30, 31}) {
      for (std::uint16_t modifiers : {std::uint16_t(0), std::uint16_t(kShiftModifier)}) {
        // Set again for each key, because the key before it has already brought the selection back
        // into the grid.
        s.anchorRow = s.currentRow = 2;
        s.endRow = d.endRow;
        s.anchorColumn = s.currentColumn = d.anchorColumn;
        s.endColumn = d.endColumn;
        EXPECT_TRUE(Key(code, modifiers));
        for (std::int32_t r : {s.anchorRow, s.endRow}) {
          EXPECT_GE(r, 1) << d.endRow << " " << code;
          EXPECT_LE(r, rows) << d.endRow << " " << code;
        }
        // Columns are held to a lower limit only, while rows are checked at both ends.
        for (std::int32_t c : {s.anchorColumn, s.endColumn}) EXPECT_GE(c, 1) << d.anchorColumn << " " << code;
      }
    }
  }
}

// Code 7 is the divider, found on the pane's right edge and one pixel beyond it. Five pixels
// inside the pane the answer is already 12.
TEST_F(LayoutWindowTest, TheCursorChoiceFindsTheDividersAndTheGrid) {
  const FWRect names = Grid()->grid.panes[2].rect;
  const std::int16_t v = std::int16_t(names.top + 20);
  EXPECT_EQ(Window()->HitCodeAt(FWPoint(v, names.right)), 7);
  EXPECT_EQ(Window()->HitCodeAt(FWPoint(v, std::int16_t(names.right + 1))), 7);
  EXPECT_EQ(Window()->HitCodeAt(FWPoint(v, std::int16_t(names.right - 5))), 12);
}


// The grid's scroll bars, the zoom button and the in-place editor's keys.
class LayoutScrollTest : public TimelineTest {
 protected:
  // Forty rows are more than the standard window can show, so the row scroller has a range. The
  // placement is fixed because the tests work with pixel positions.
  void SetUp() override {
    TimelineTest::SetUp();
    for (int n = 0; n < 40; ++n) Add(kKindGroup);
    Layout_RebuildAll();
    Window()->ResetPlacement(0);
    // The fixture's time pane, over ten seconds.
    Grid()->grid.panes[3].scroller.timeEnd = 10;
    Drain();
  }
  LayoutScrollBarState Bar(std::int32_t bar) {
    LayoutScrollBarState s;
    EXPECT_TRUE(LayoutScrollBar_Get(Grid(), bar, &s)) << bar;
    return s;
  }
  // The scripted pointer moves in global coordinates.
  FWPoint Global(FWPoint p) {
    Window()->LocalToGlobal(p);
    return p;
  }
  // Presses at `from` and drags to `to` in the view.
  void Drag(FWPoint from, FWPoint to, std::uint16_t modifiers = 0) {
    // The pointer's path is scripted before the press, since the click tracks the drag to its end
    // before it returns. The press itself is in the view's coordinates and the path in global
    // ones.
    Script(Global(from), {Global(to)});
    FWEvent e = Press(from, modifiers);
    EXPECT_TRUE(View()->HandleClick(&e));
  }
};

TEST_F(LayoutScrollTest, TheBarsLieAlongTheGridAndShowTheirAxes) {
  const LayoutGrid& grid = Grid()->grid;
  const LayoutScrollBarState rows = Bar(kLayoutRowScroller);
  EXPECT_EQ(rows.frame, FWRect(grid.frame.right, grid.panesArea.top, grid.frame.right + 16, grid.frame.bottom));
  // Bar values count from 0 and rows from 1, so the value is the top row less 1 and the maximum is
  // the row count less 1.
  EXPECT_EQ(rows.maximum, grid.rowCount - 1);
  EXPECT_EQ(rows.value, 0);
  const LayoutScrollBarState names = Bar(kLayoutPane2Bar);
  EXPECT_EQ(names.frame, FWRect(grid.panes[2].rect.left, grid.frame.bottom, grid.panes[2].rect.right, grid.frame.bottom + 16));
  // Pane 3's bar stops at the zoom button, which ends at the grow box.
  const LayoutScrollBarState time = Bar(kLayoutPane3Bar);
  const FWRect zoom = LayoutZoomButton_Rect(Grid());
  EXPECT_EQ(zoom, FWRect(grid.frame.right - 16, grid.frame.bottom, grid.frame.right, grid.frame.bottom + 16));
  EXPECT_EQ(time.frame.right, zoom.left);
  EXPECT_EQ(time.frame.left, grid.panes[3].rect.left);
  // 10 s less the visible span, in frames of 1/30 s.
  const double span = grid.panes[3].rect.Width() / 100.0;
  // If 3 s were visible, 7 s would remain, or 210 frames. A part of a frame rounds up so the end
  // can be reached, and the 1e-9 keeps rounding noise from turning an exact 210 into 211.
  EXPECT_EQ(time.maximum, std::int32_t(std::ceil((10 - span) * 30 - 1e-9)));
  // The numbers 4 and 0 name no bar and are refused, whether or not there is a place for the
  // result.
  EXPECT_FALSE(LayoutScrollBar_Get(Grid(), 4, nullptr));
  EXPECT_FALSE(LayoutScrollBar_Get(Grid(), 1 - 1, &const_cast<LayoutScrollBarState&>(rows)));
}

TEST_F(LayoutScrollTest, SettingABarScrollsItsAxisWithinItsRange) {
  LayoutScrollBar_Set(Grid(), kLayoutRowScroller, 5);
  EXPECT_EQ(Grid()->grid.topRow, 6);
  LayoutScrollBar_Set(Grid(), kLayoutRowScroller, 100000);
  EXPECT_EQ(Grid()->grid.topRow, Grid()->grid.rowCount) << "the last row at most";
  LayoutScrollBar_Set(Grid(), kLayoutRowScroller, -3);
  EXPECT_EQ(Grid()->grid.topRow, 1);
  // 15 frames of 1/30 s make 0.5 s.
  LayoutScrollBar_Set(Grid(), kLayoutPane3Bar, 15);
  EXPECT_DOUBLE_EQ(Grid()->grid.panes[3].scroller.first, 0.5);
  EXPECT_EQ(Bar(kLayoutPane3Bar).value, 15);
  EXPECT_EQ(Grid()->grid.panes[3].offsets[1], 0) << "the time pane scrolls by time, not by offset";
}

// Whatever the scale and first time hold, the bar must still report a maximum that is not negative
// and a value of 0, because drawing and tracking use both.
TEST_F(LayoutScrollTest, ADamagedTimeAxisShowsAnEmptyBar) {
  LayoutScrollState& s = Grid()->grid.panes[3].scroller;
  for (double scale : {0.0, -5.0, std::nan(""), HUGE_VAL}) {
    s.scale = scale;
    s.first = std::nan("");
    const LayoutScrollBarState bar = Bar(kLayoutPane3Bar);
    EXPECT_GE(bar.maximum, 0) << scale;
    EXPECT_EQ(bar.value, 0) << scale;
  }
  // The range now ends before it starts, so there is nothing to scroll and the maximum is 0 rather
  // than a negative number.
  s.scale = 100, s.first = 0, s.timeEnd = -1e300;
  EXPECT_EQ(Bar(kLayoutPane3Bar).maximum, 0);
  s.step = 0;  // a step of 0 would divide by zero
  s.timeEnd = 10;
  LayoutScrollBar_Set(Grid(), kLayoutPane3Bar, 30);
  // The step falls back to 1/30 s, so 30 steps are 1 s.
  EXPECT_DOUBLE_EQ(s.first, 1.0);
}

TEST_F(LayoutScrollTest, TinyWindowsAndEmptyGridsKeepTheBarsInsideTheView) {
  // The sizes go from a single pixel to very wide and flat, so each direction runs out of room on
  // its own as well as both together.
  for (auto [w, h] : {std::pair{120, 160}, {1, 1}, {40, 400}, {3000, 30}}) {
    Window()->SetSize(w, h);
    Window()->LayoutControls();
    const FWRect view = View()->GetFrame();
    for (std::int32_t bar = kLayoutRowScroller; bar <= kLayoutPane3Bar; ++bar) {
      LayoutScrollBarState s;
      // A bar without room is not reported at all; those that are must have a real area inside the
      // view.
      if (!LayoutScrollBar_Get(Grid(), bar, &s)) continue;
      EXPECT_GT(s.frame.Width(), 0) << w << "x" << h << " bar " << bar;
      EXPECT_GT(s.frame.Height(), 0) << w << "x" << h << " bar " << bar;
      EXPECT_LE(s.frame.right, view.right) << w << "x" << h << " bar " << bar;
      EXPECT_LE(s.frame.bottom, view.bottom) << w << "x" << h << " bar " << bar;
      // Scrolling past the maximum is tried at each size too, since the following draw uses the
      // position it leaves.
      LayoutScrollBar_Set(Grid(), bar, s.maximum + 5);
    }
    const FWRect zoom = LayoutZoomButton_Rect(Grid());
    if (!zoom.IsEmpty()) {
      EXPECT_LE(zoom.right, view.right) << w << "x" << h;
    }
    ImageBuffer image(Window()->GetContentRect());
    image.Allocate();
    View()->Draw(image.GetDrawContext());
  }
  EXPECT_FALSE(LayoutScrollBar_Get(nullptr, kLayoutRowScroller, nullptr)) << "no grid, no bars";
}

TEST_F(LayoutScrollTest, DraggingInTheRowScrollerAndPaneThreesBarScrolls) {
  Window()->Show();
  const LayoutScrollBarState rows = Bar(kLayoutRowScroller);
  const std::int16_t h = std::int16_t(rows.frame.left + 8);
  Drag(FWPoint(std::int16_t(rows.frame.top + 20), h), FWPoint(std::int16_t(rows.frame.top + 60), h));
  // The track is the bar without the 14 pixels of arrow at each end. The value is worked out from
  // where the drag ends, not from where it began.
  const FWRect track(rows.frame.left, rows.frame.top + 14, rows.frame.right, rows.frame.bottom - 14);
  const std::int32_t expected = ListScrollPositionToValue(track, false, 0, rows.maximum, rows.frame.top + 60);
  // Guards the next check: an expected 0 would also be met by a drag that did nothing.
  EXPECT_GT(expected, 0);
  EXPECT_EQ(Grid()->grid.topRow, expected + 1);
  const LayoutScrollBarState time = Bar(kLayoutPane3Bar);
  const std::int16_t v = std::int16_t(time.frame.top + 8);
  Drag(FWPoint(v, std::int16_t(time.frame.left + 30)), FWPoint(v, std::int16_t(time.frame.left + 90)));
  EXPECT_GT(Grid()->grid.panes[3].scroller.first, 0);
  // The first time must sit on a whole frame, the one the bar reports.
  EXPECT_DOUBLE_EQ(Grid()->grid.panes[3].scroller.first, Bar(kLayoutPane3Bar).value / 30.0);
}

// From a scale of 100 a plain click zooms out to 50 and Shift zooms in to 200. Alt shows the whole
// range and wins over Shift. Holding the button and dragging 40 pixels to the right gives 200, as
// LayoutZoom_DragScale does.
TEST_F(LayoutScrollTest, TheZoomButtonZoomsByItsModifiers) {
  WindowWaitDrag wait;
  TimeDragViews::Install(&wait);
  LayoutScrollState& s = Grid()->grid.panes[3].scroller;
  const FWPoint at = LayoutZoomButton_Rect(Grid()).Center();
  struct Case {
    std::uint16_t modifiers;
    bool moves;
    double scale;
  };
  const double whole = Grid()->grid.panes[3].rect.Width() / 10.0;
  for (const Case& c : {Case{0, false, 50}, {kShiftModifier, false, 200}, {kAltModifier, false, whole},
                        {kAltModifier | kShiftModifier, false, whole}, {0, true, 200}}) {
    // Each case starts from the same axis, as the one before has changed it.
    s.scale = 100, s.first = 1;
    Script(Global(at), {Global(c.moves ? FWPoint(at.v, std::int16_t(at.h + 40)) : at)});
    FWEvent e = Press(at, c.modifiers);
    EXPECT_TRUE(View()->HandleClick(&e));
    EXPECT_DOUBLE_EQ(s.scale, c.scale) << c.modifiers << " " << c.moves;
    EXPECT_FALSE(View()->ZoomButton()->IsOn()) << "released afterwards";
  }
  // Puts the fixture's own drag service back before the local one goes out of scope.
  TimeDragViews::Install(&drag);
}

TEST_F(LayoutScrollTest, OnlyAnActiveWindowsBarsShowTheirThumbs) {
  LayoutScrollBar_Set(Grid(), kLayoutRowScroller, 10);
  const FWRect bar = Bar(kLayoutRowScroller).frame;
  // Draws the view into an image and returns only the pixels between the bar's arrows and inside
  // its border. What differs between two pictures is then the track or the thumb.
  auto picture = [&] {
    const FWRect content = Window()->GetContentRect();
    ImageBuffer image(content);
    image.Allocate();
    View()->Draw(image.GetDrawContext());
    std::vector<std::uint32_t> pixels;
    for (int v = bar.top + 15; v < bar.bottom - 15; ++v)
      for (int h = bar.left + 1; h < bar.right - 1; ++h)
        pixels.push_back(reinterpret_cast<const std::uint32_t*>(
            image.GetPixels())[std::size_t(v - content.top) * std::size_t(image.GetRowBytes() / 4) +
                               std::size_t(h - content.left)]);
    return pixels;
  };
  Window()->Activate(false);
  const auto inactive = picture();
  Window()->Activate(true);
  EXPECT_TRUE(View()->IsActive());
  EXPECT_NE(picture(), inactive) << "the thumb shows";
  Window()->Activate(false);
  // Becoming inactive again must remove the thumb completely, not just stop updating it.
  EXPECT_EQ(picture(), inactive);
}

TEST_F(LayoutScrollTest, WhileACellIsEditedKeysGoToTheEditorAndAPauseCommitsIt) {
  Element* e = ElementRowsOfWindow().front();
  Element_SetName(e, FWStr<31>("Box"));
  const std::int32_t row = LayoutModel_FindChannelRow(Grid(), e, 0, 1);
  LayoutRow* names = LayoutGrid_Row(&Grid()->grid, 2, row);
  ASSERT_NE(names, nullptr);
  std::int32_t cell = 0;
  // Cells are numbered from 1 while the vector starts at 0, hence the n - 1. The zero that cell
  // starts with therefore means no name cell was found.
  for (std::int32_t n = 1; n <= names->CellCount(); ++n)
    if (names->cells[std::size_t(n - 1)].Type() == kCellElementName) cell = n;
  ASSERT_GT(cell, 0);
  ASSERT_NE(Grid()->editor, nullptr) << "the window made its editor";
  LayoutSelection& s = Grid()->grid.panes[3].selection;
  // The time pane gets a cell selection on purpose: without one the arrow key would have nothing
  // to move, and the check on column 5 would prove nothing.
  s.anchorRow = s.endRow = 2;
  s.anchorColumn = s.endColumn = 5;
  Grid()->edit.mode = 2;
  {
    // The context is needed only while the edit begins, so it is released before the keys and the
    // idle calls.
    FWDrawContext context(View());
    LayoutEdit_Begin(Grid(), &context, 2, row, cell, -1);
  }
  ASSERT_TRUE(Grid()->edit.active);
  auto key = [&](int code) {
    FWEvent ev(0, Window(), 0);
    ev.message = code;
    return View()->HandleKey(&ev);
  };
  auto* editor = static_cast<EditText*>(Grid()->editor);
  // A name's edit starts armed: Enter opens it with the whole text selected.
  EXPECT_TRUE(key(3));
  // The whole name is selected, so the L replaces "Box"; the arrow then moves the caret, and the d
  // lands behind it.
  EXPECT_TRUE(key('L'));
  EXPECT_TRUE(key(29));
  EXPECT_EQ(s.anchorColumn, 5) << "the arrow went to the editor";
  EXPECT_TRUE(key('d'));
  EXPECT_EQ(editor->TextBytes(), "Ld");
  // Typing paused under a second: nothing yet; past it, the name is written.
  View()->DoIdle();
  FWStr<255> name;
  Element_GetName(e, name);
  EXPECT_STREQ(name.CString(), "Box");
  // The clock is the test's own, so the pause of more than a second costs no real time.
  ws->AdvanceMs(1100);
  View()->DoIdle();
  Element_GetName(e, name);
  EXPECT_STREQ(name.CString(), "Ld");
}

}  // namespace
}  // namespace timeline_test

#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/scene/hierarchy.h"
#include "framework/tests/golden_image.h"

namespace timeline_test {
namespace {

// Camera Cam, light Key, group Box (position keyed at frames 0, 10 and 20
// on a TCB curve, scale X keyed once) and Box's child group Lid.
class LayoutProjectTest : public TimelineTest {
 protected:
  void SetUp() override {
    TimelineTest::SetUp();
    cam = Add(kKindCamera);
    key = Add(kKindLight);
    box = Add(kKindGroup);
    lid = Add(kKindGroup);
    for (auto [e, name] : {std::pair{cam, "Cam"}, {key, "Key"}, {box, "Box"}, {lid, "Lid"}})
      Element_SetName(e, FWStr<31>(name));
    // The parent is set directly, so the numbering and the cached order have to be brought up to
    // date before rows are built from them.
    Atlas::ObjectNodeSetParent(lid, box);
    Element_RenumberHierarchy();
    HierarchyOrder_Invalidate();
    Channel* position = ChannelOf(box, 1010);
    Channel_SetInterpolation(position, CurveTCB);
    for (std::int32_t f : {0, 10, 20}) {
      // The X position equals the frame number, which gives the curve the values 0, 10 and 20.
      const double v[3] = {double(f), 0, 0};
      ASSERT_TRUE(Channel_InsertKey(position, f / 30.0, ValueTypeThree, v));
    }
    const double one = 2;
    ASSERT_TRUE(Channel_InsertKey(ChannelOf(box, 1200), 5 / 30.0, ValueTypeDouble, &one));
    Layout_RebuildAll();
    // Posts the change and works it off here, so the rows are settled and a test begins with an
    // empty queue.
    Element_PostChange(25, nullptr, 0x4fffff0);
    WorkOffChanges();
    Drain();
  }
  // Channel 0 asks for the element's own row. A result below 1 means there is no such row, as for
  // the channels of a closed element.
  std::int32_t RowOf(Element* e, std::int32_t channel = 0) { return LayoutModel_FindChannelRow(Grid(), e, channel, 1); }
  // The left edge of the row's name cell in the names pane.
  int NameLeft(std::int32_t row) {
    LayoutRow* r = LayoutGrid_Row(&Grid()->grid, 2, row);
    for (std::int32_t n = 1; r && n <= r->CellCount(); ++n)
      if (r->cells[std::size_t(n - 1)].Type() == kCellElementName) return r->cells[std::size_t(n - 1)].rect.left;
    ADD_FAILURE() << "no name in row " << row;
    return 0;
  }
  Element *cam = nullptr, *key = nullptr, *box = nullptr, *lid = nullptr;
};

TEST_F(LayoutProjectTest, TheStandardWindowListsTheHierarchyWithBoxsChannelsOpen) {
  Window()->ResetPlacement(0);
  ASSERT_EQ(State().orderMode, 2);
  const std::vector<Element*> order = ElementRowsOfWindow();
  const auto at = std::find(order.begin(), order.end(), box);
  ASSERT_NE(at, order.end());
  // Lid follows directly only while Box is closed; once open, Box's channel rows come in between.
  EXPECT_EQ(RowOf(lid), RowOf(box) + 1) << "Lid right after Box";
  PlaceRows();
  EXPECT_EQ(NameLeft(RowOf(lid)) - NameLeft(RowOf(box)), 16) << "indented 16 units";
  EXPECT_LT(RowOf(box, 1010), 1) << "closed: no channel rows";
  const std::int32_t rows = Grid()->grid.rowCount;
  ASSERT_TRUE(LayoutModel_OpenRows(Grid(), RowOf(box)));
  EXPECT_GT(Grid()->grid.rowCount, rows);
  EXPECT_GT(RowOf(box, 1010), RowOf(box));
  EXPECT_GT(RowOf(box, 1200), RowOf(box));
  EXPECT_GT(RowOf(lid), RowOf(box, 1200)) << "Lid after Box's channels";
  const FWRect content = Window()->GetContentRect();
  ImageBuffer image(content);
  image.Allocate();
  View()->Draw(image.GetDrawContext());
  // The picture is taken with Box open, so it covers the channel rows and the indent together.
  EXPECT_TRUE(MatchesGolden("layout_window_project", image.GetPixels(), content.Width(), content.Height(),
                            image.GetRowBytes()));
}

TEST_F(LayoutProjectTest, OrderModeThreeListsTheElementsByName) {
  choices = {3};
  LayoutToolStrip_Click(View(), 1, FWPoint());
  // The click only posts the change of order; the rows are listed anew when the posts are worked
  // off.
  WorkOffChanges();
  std::vector<std::string> names;
  for (Element* e : ElementRowsOfWindow()) {
    FWStr<255> name;
    Element_GetName(e, name);
    names.emplace_back(name.CString());
  }
  // The order ignores the hierarchy: Lid comes after Key although it is a child of Box.
  EXPECT_EQ(names, (std::vector<std::string>{"Box", "Cam", "Key", "Lid"}));
}

}  // namespace
}  // namespace timeline_test
