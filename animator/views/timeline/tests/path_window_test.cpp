// The path window and its view: showing and hiding, the zoom button's place
// and commands, the keys, the splitter's limits, the cursor and the help of
// the areas, and zooming to a band.
#include <gtest/gtest.h>

#include <cmath>

#include "animator/shell/tool_cursor_services.h"
#include "animator/shell/tool_modes.h"
#include "animator/views/timeline/layout_tool_strip.h"
#include "animator/views/timeline/tests/timeline_test_support.h"
#include "base/fw_string.h"
#include "framework/channel_tree.h"
#include "framework/controls/icon_buttons.h"
#include "framework/controls/outline_view.h"
#include "framework/window_system.h"

namespace timeline_test {
namespace {

// Both windows are already made and hidden when a test body starts, since the base fixture's SetUp
// creates them. Curves() hands out a reference to the view's live state, so a test can write a
// field there and the window works on from it; a test that needs the old figures must take a copy
// first.
class PathWindowTest : public TimelineTest {
 protected:
  TWWindowPath* Path() { return GetTWWindowPath(); }
  FCurveView& Curves() { return Path()->GetPathState(); }
};

TEST_F(PathWindowTest, ShowingTwiceShowsOnceAndHidingDropsTheBuffers) {
  Path()->Hide();
  EXPECT_FALSE(Path()->IsShown()) << "hiding a hidden window does nothing";
  Path()->Show();
  ASSERT_TRUE(Path()->IsShown());
  EXPECT_TRUE(Path()->IsVisible());
  EXPECT_TRUE(Curves().buffersBuilt);
  // The flag serves as a marker here: cleared by hand, it would come back true if the second Show
  // prepared the window again.
  Curves().buffersBuilt = false;
  Path()->Show();
  EXPECT_FALSE(Curves().buffersBuilt) << "a shown window is not prepared again";
  // Set again so that the false expected after Hide can only come from Hide itself.
  Curves().buffersBuilt = true;
  Path()->Hide();
  EXPECT_FALSE(Path()->IsShown());
  EXPECT_FALSE(Path()->IsVisible());
  EXPECT_FALSE(Curves().buffersBuilt);
  // The window refuses to close and is only hidden, which is why the global accessor still returns
  // the same object afterwards.
  EXPECT_FALSE(Path()->CanClose());
  EXPECT_EQ(GetTWWindowPath(), Path());
}

TEST_F(PathWindowTest, TheZoomButtonSitsClearOfTheGrowBox) {
  Path()->SetSize(500, 300);
  Path()->LayoutControls();
  const FWRect c = Path()->GetContentRect();
  const FWRect zoom = Path()->ZoomButton()->GetFrame();
  // The button is 15 by 15: 28 - 13 across, and 14 + 1 down, its lower edge one unit past the
  // content. The view ends at the button's top edge, so the two never overlap.
  EXPECT_EQ(zoom.left, c.right - 28);
  EXPECT_EQ(zoom.right, c.right - 13);
  EXPECT_EQ(zoom.top, c.bottom - 14);
  EXPECT_EQ(zoom.bottom, c.bottom + 1);
  EXPECT_EQ(Path()->View()->GetFrame().bottom, c.bottom - 14);
  FWDynamicString help, expected;
  ASSERT_TRUE(Path()->GetControlHelp(zoom.Center(), help));
  // The expected text is read from the same string list in the program's resources, so a reworded
  // help string does not break the test.
  expected.SetFromStringList(25600, 1);
  EXPECT_STREQ(help.CString(), expected.CString());
}

TEST_F(PathWindowTest, ZoomingInThenOutByKeyOrButtonRestoresTheScale) {
  Path()->SetSize(500, 300);
  Path()->LayoutControls();
  // Offsets other than zero make the round trip meaningful: a zoom that forgot to put them back
  // would go unnoticed at 0.
  Curves().timeOffset = 30, Curves().valueOffset = -12;
  // A copy, not a reference, so it keeps the figures from before the keys.
  const FCurveView before = Curves();
  Path()->HandleKey('[', false);
  EXPECT_DOUBLE_EQ(Curves().timeScale, before.timeScale * 2);
  Path()->HandleKey(']', false);
  EXPECT_DOUBLE_EQ(Curves().timeScale, before.timeScale);
  EXPECT_DOUBLE_EQ(Curves().valueScale, before.valueScale);
  EXPECT_NEAR(Curves().timeOffset, before.timeOffset, 1e-9);
  EXPECT_NEAR(Curves().valueOffset, before.valueOffset, 1e-9);
  Path()->HandleKey('[', true);
  EXPECT_DOUBLE_EQ(Curves().timeScale, before.timeScale) << "Control: not a zoom key";
  // The button: a plain press zooms in, Shift out, released without moving.
  for (auto [modifiers, factor] : {std::pair{std::uint16_t(0), 2.0}, {std::uint16_t(kShiftModifier), 0.5}}) {
    const double scale = Curves().timeScale;
    FWEvent e = Press(Path()->ZoomButton()->GetFrame().Center(), modifiers);
    // Press builds its event for the layout window, so the window has to be replaced before the
    // path window handles it.
    e.window = Path();
    Script(e.where, {});
    Path()->HandleZoomButton(&e);
    EXPECT_DOUBLE_EQ(Curves().timeScale, scale * factor) << modifiers;
    EXPECT_FALSE(Path()->ZoomButton()->IsOn()) << "shown released afterwards";
  }
  // Alt and Shift: the fit menu.
  FWEvent e = Press(Path()->ZoomButton()->GetFrame().Center(), kAltModifier | kShiftModifier);
  Path()->HandleZoomButton(&e);
  // The chooser records each menu before it answers. No choice was queued, so it answers 0 and the
  // test only learns which menu was asked for.
  ASSERT_FALSE(popups.empty());
  EXPECT_EQ(popups.back().menu, 552);
}

TEST_F(PathWindowTest, TheSplitterStopsAHundredUnitsFromEitherEdge) {
  const FWRect r(0, 0, 600, 300);
  // In a view 600 wide the position is held between 100 and 600 - 106 = 494: 99 is raised to 100,
  // 494 stays, and 495 comes back to 494.
  for (auto [asked, kept] : {std::pair{-500, 100}, {0, 100}, {99, 100}, {250, 250}, {494, 494}, {495, 494},
                             {5000, 494}}) {
    const std::int32_t at = PathView_ClampSplitter(r, asked);
    EXPECT_EQ(at, kept) << asked;
    const PathViewLayout l = PathView_Layout(r, at);
    // The layout is checked as well as the number: at 494 the curve area must start by 500, so the
    // six units beyond the hundred are room for what lies between the splitter position and the
    // curves.
    EXPECT_GE(l.list.right, r.left + 100);
    EXPECT_LE(l.curves.left, r.right - 100);
  }
  // Dragged with the mouse far left and far right.
  Path()->SetSize(600, 300);
  Path()->LayoutControls();
  TWWindowPathView* view = Path()->View();
  const FWRect f = view->GetFrame();
  for (auto [to, expected] : {std::pair{-400, 100}, {2000, f.Width() - 106}}) {
    // FWPoint takes the vertical coordinate first. The grab point is worked out from the current
    // splitter in each pass, since the first drag leaves it at 100 and the second has to take hold
    // of it there.
    const FWPoint grab(std::int16_t(f.top + 60), std::int16_t(f.left + view->State().splitter + 2));
    FWPoint target(grab.v, std::int16_t(to));
    // The event keeps window coordinates while the scripted pointer gets global ones, and
    // LocalToGlobal changes its argument in place, hence the copies.
    FWPoint g = grab, t = target;
    Path()->LocalToGlobal(g);
    Path()->LocalToGlobal(t);
    // The script lists horizontal before vertical, the reverse of FWPoint: button down at the grab
    // point, still down at the target, then released there.
    ws->ScriptPointer({{{g.h, g.v}, true}, {{t.h, t.v}, true}, {{t.h, t.v}, false}});
    FWEvent e = Press(grab);
    view->DoMouseDown(&e);
    EXPECT_EQ(view->State().splitter, expected) << to;
  }
}

TEST_F(PathWindowTest, TheCursorFollowsTheAreaTheKeysTheToolAndTheEditMode) {
  const PathViewLayout l = PathView_Layout(FWRect(0, 0, 600, 300), 100);
  const FWPoint curves = l.curves.Center(), list = l.list.Center(), split = l.splitter.Center();
  struct Case {
    FWPoint at;
    bool space, alt, shift;
    std::int32_t tool, mode, axis, cursor;
  };
  // The cases fix an order of precedence. The splitter has its own cursor, and Space counts over
  // the curves but not over the list. Over the curves Space beats Alt, and with tool 110 Alt and
  // Shift each pick a variant and the axis is ignored. With tool 0 the axis decides in mode 1,
  // whereas mode 2 gives 3054 even though an axis is set.
  for (const Case& c : {Case{split, false, false, false, 0, 1, 0, 3006}, Case{list, true, false, false, 0, 1, 0, 1},
                        Case{curves, true, true, false, 110, 1, 1, 3003}, Case{curves, false, true, false, 110, 1, 1, 3002},
                        Case{curves, false, false, true, 110, 1, 0, 3001}, Case{curves, false, false, false, 110, 1, 0, 3000},
                        Case{curves, false, false, false, 150, 1, 0, 3003}, Case{curves, false, false, false, 0, 1, 1, 3014},
                        Case{curves, false, false, false, 0, 1, 2, 3013}, Case{curves, false, false, false, 0, 1, 3, 3015},
                        Case{curves, false, false, false, 0, 1, 0, 1}, Case{curves, false, false, false, 0, 2, 1, 3054},
                        Case{curves, false, false, false, 0, 3, 0, 3055}}) {
    EXPECT_EQ(PathView_CursorFor(l, c.at, c.space, c.alt, c.shift, c.tool, c.mode, c.axis), c.cursor)
        << c.tool << " " << c.mode << " " << c.axis;
  }
  // The window answers hit code 8 over the curve area only.
  Path()->SetSize(600, 300);
  Path()->LayoutControls();
  const PathViewLayout w = Path()->View()->Layout();
  EXPECT_EQ(Path()->HitCodeAt(w.curves.Center()), 8);
  EXPECT_EQ(Path()->HitCodeAt(w.list.Center()), 0);
}

TEST_F(PathWindowTest, TheStripsHelpNamesEachButtonAndToggle) {
  const FWRect r(0, 0, 600, 300);
  // The height is fixed at 8, inside the strip; only the horizontal place varies.
  auto at = [](int x) { return FWPoint(8, std::int16_t(x)); };
  // The probes hit the middles of places 16 units wide: 152 is 8 + 9 x 16, the tenth button, and
  // 312 is 8 + 19 x 16, the last toggle. Item numbers do not simply follow the places: the second,
  // third and fourth buttons give 3, 4 and 2.
  EXPECT_EQ(PathView_HelpItem(r, at(8)), 1);
  EXPECT_EQ(PathView_HelpItem(r, at(24)), 3) << "button 2";
  EXPECT_EQ(PathView_HelpItem(r, at(40)), 4) << "button 3";
  EXPECT_EQ(PathView_HelpItem(r, at(56)), 2) << "button 4";
  EXPECT_EQ(PathView_HelpItem(r, at(152)), 10);
  EXPECT_EQ(PathView_HelpItem(r, at(16)), 0) << "a shared edge";
  EXPECT_EQ(PathView_HelpItem(r, at(168)), 0) << "between the groups";
  EXPECT_EQ(PathView_HelpItem(r, at(184)), 11);
  EXPECT_EQ(PathView_HelpItem(r, at(312)), 19);
  EXPECT_EQ(PathView_HelpItem(r, FWPoint(20, 8)), 0) << "below the strip";
}

TEST_F(PathWindowTest, ABandUnderFourByFourZoomsNothing) {
  Path()->SetSize(600, 300);
  Path()->LayoutControls();
  TWWindowPathView* view = Path()->View();
  const FWRect area = view->State().curveRect;
  // Both the area and the state are copies, because the second half of the test zooms the live
  // state and compares it with these.
  const FCurveView before = view->State();
  // A 3 x 3 drag: the tracker refuses it.
  const FWPoint from(std::int16_t(area.top + 50), std::int16_t(area.left + 50));
  const FWPoint to(std::int16_t(from.v + 3), std::int16_t(from.h + 3));
  FWPoint g = from, t = to;
  Path()->LocalToGlobal(g);
  Path()->LocalToGlobal(t);
  ws->ScriptPointer({{{g.h, g.v}, true}, {{t.h, t.v}, true}, {{t.h, t.v}, false}});
  FWEvent e = Press(from, kAltModifier);
  view->ZoomToBand(&e);
  EXPECT_EQ(view->State().timeScale, before.timeScale);
  EXPECT_EQ(view->State().valueScale, before.valueScale);
  EXPECT_TRUE(std::isfinite(view->State().timeOffset));
  // A band of half the area's width and a quarter of its height doubles the
  // time scale and quadruples the value scale.
  const FWRect band(area.left, area.top, area.left + area.Width() / 2, area.top + area.Height() / 4);
  // ZoomToRect takes a finished rectangle, so this part needs no pointer script.
  view->ZoomToRect(band);
  // The factor comes from the band's real width, as the integer division above may have cut it: an
  // area 401 wide gives a band of 200 and a factor of 2.005, not 2.
  EXPECT_NEAR(view->State().timeScale, before.timeScale * area.Width() / band.Width(), 1e-9);
  EXPECT_NEAR(view->State().valueScale, before.valueScale * area.Height() / band.Height(), 1e-9);
  double h = 0, v = 0;
  // The factor is the area's size divided by the band's, so a band without width or height has
  // none; the function reports that by returning false.
  EXPECT_FALSE(PathView_BandFactors(area, FWRect(), &h, &v));
  EXPECT_FALSE(PathView_BandFactors(area, FWRect(10, 10, 10, 40), &h, &v)) << "zero width";
}

TEST_F(PathWindowTest, FactorsThatAreNotPositiveAndFiniteZoomNothing) {
  FCurveView view;
  view.curveRect = FWRect(100, 20, 500, 220);
  view.timeOffset = 7, view.valueOffset = 3;
  // NaN needs its own case because every ordered comparison with it is false, so a plain test for
  // "zero or less" would let it through.
  for (double factor : {0.0, -2.0, std::nan(""), double(INFINITY)}) {
    FCurveView_Zoom(view, 0, factor, FWPoint(120, 300), kCurveAxesBoth);
    // 100 is the scale a fresh FCurveView starts with on both axes.
    EXPECT_EQ(view.timeScale, 100) << factor;
    EXPECT_EQ(view.valueScale, 100) << factor;
    EXPECT_EQ(view.timeOffset, 7) << factor;
  }
  // A zoom keeps the time under the point where it was.
  const FWPoint at(120, 300);
  // The point is 200 into the area, so its time is (200 - 7) / 100 = 1.93. At four times the scale
  // the offset has to become 200 - 1.93 x 400 = -572 for that time to stay under the point.
  const double before = (at.h - view.curveRect.left - view.timeOffset) / view.timeScale;
  FCurveView_Zoom(view, 0, 4, at, kCurveAxisTime);
  EXPECT_NEAR((at.h - view.curveRect.left - view.timeOffset) / view.timeScale, before, 1e-12);
  EXPECT_EQ(view.valueScale, 100) << "one axis only";
}

// Held zoom keys or band after band: each axis stops where its scale would
// no longer be a usable number, and the other way still answers.
TEST_F(PathWindowTest, ZoomingOnAndOnKeepsTheScalesUsableAndReversible) {
  FCurveView& view = Curves();
  view.curveRect = FWRect(100, 20, 500, 220);
  auto usable = [&] {
    for (double v : {view.timeScale, view.valueScale})
      if (!std::isnormal(v) || v <= 0) return false;
    return std::isfinite(view.timeOffset) && std::isfinite(view.valueOffset);
  };
  // Doubling 100 passes the largest double after a little over a thousand steps, so 1200 presses
  // are sure to run into the stop.
  for (int n = 0; n < 1200; ++n) Path()->HandleKey('[', false);
  EXPECT_TRUE(usable()) << view.timeScale << " " << view.timeOffset;
  double before = view.timeScale;
  Path()->HandleKey(']', false);
  EXPECT_DOUBLE_EQ(view.timeScale, before / 2) << "zooming out still works";
  // From the top of the range to the smallest normal double is about 2045 halvings; 2500 go past
  // it.
  for (int n = 0; n < 2500; ++n) Path()->HandleKey(']', false);
  EXPECT_TRUE(usable()) << view.timeScale;
  before = view.timeScale;
  Path()->HandleKey('[', false);
  EXPECT_DOUBLE_EQ(view.timeScale, before * 2) << "zooming in still works";
  // Back to ordinary figures, since the scales were just left at the bottom of their range and the
  // bands should climb from 100.
  view.timeScale = view.valueScale = 100, view.timeOffset = view.valueOffset = 0;
  // In an area of 400 by 200 this 4 by 4 band asks for factors of 100 and 50. Two hundred of them
  // would multiply the time scale by 10 to the 400th, far beyond a double.
  const FWRect band(300, 100, 304, 104);
  for (int n = 0; n < 200; ++n) Path()->View()->ZoomToRect(band);
  EXPECT_TRUE(usable()) << view.timeScale << " " << view.timeOffset;
}

// A splitter dragged far right in a wide window, then the window shrunk to
// its smallest: the splitter keeps its limits, so the curve area stays and
// the splitter can still be grabbed.
TEST_F(PathWindowTest, ShrinkingTheWindowKeepsTheSplitterInsideTheView) {
  Path()->SetSize(1200, 400);
  Path()->LayoutControls();
  TWWindowPathView* view = Path()->View();
  // Clamped for the wide window, so the position is valid now and becomes too large only when the
  // window shrinks.
  view->State().splitter = PathView_ClampSplitter(view->GetFrame(), 5000);
  ASSERT_GT(view->State().splitter, 1000);
  Path()->SetSize(350, 120);
  Path()->LayoutControls();
  const FWRect f = view->GetFrame();
  // Laying out the controls must clamp the stored position again: a view 350 wide brings it down
  // to 244.
  EXPECT_EQ(view->State().splitter, f.Width() - 106);
  const PathViewLayout l = view->Layout();
  EXPECT_LE(l.splitter.right, f.right);
  EXPECT_FALSE(view->State().curveRect.IsEmpty());
  // The stored curve rectangle has to match a freshly computed layout, or drawing and mouse hits
  // would use the old area.
  EXPECT_EQ(view->State().curveRect, l.curves);
}

// The folders are rows of the channel list's outline in the list's area;
// a row's notice asks for the curves again; rows moved about keep counting.
TEST_F(PathWindowTest, FoldersAreRowsOfTheChannelList) {
  TWWindowPathView* view = Path()->View();
  FWOutlineView* list = view->Channels().Outline();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetParent(), view);
  EXPECT_EQ(list->GetFrame(), view->Layout().list);
  EXPECT_EQ(list->GetRoot(), nullptr);
  // A null name makes the view choose one, so the test reads it back through FolderNames instead
  // of spelling it out.
  view->NewFolder(nullptr);
  view->NewFolder("Box");
  auto* first = dynamic_cast<FWChannelFolder*>(list->GetRoot());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::string(first->GetText().CString()), view->FolderNames()[0]);
  EXPECT_EQ(view->FolderNames()[1], "Box");
  EXPECT_EQ(list->GetRowCount(), 2);
  EXPECT_TRUE(first->CanRename());

  view->SetRedrawPending();
  // The idle step uses up the pending redraw first; otherwise the flag seen after SelectOnly could
  // be left over.
  view->DoIdle();
  ASSERT_FALSE(view->RedrawPending());
  first->SelectOnly();
  EXPECT_TRUE(view->RedrawPending());

  // The first folder dragged into the second: the list starts at "Box".
  auto* box = dynamic_cast<FWChannelFolder*>(first->TreeNode<FWChannelNode>::NextPeer());
  ASSERT_NE(box, nullptr);
  first->MoveToFirstChildOf(box);
  EXPECT_EQ(view->Channels().TopLevel(), (std::vector<FWChannelNode*>{box}));
  // The names are listed parent first, then what is inside it, so the moved folder now follows
  // "Box".
  EXPECT_EQ(view->FolderNames(), (std::vector<std::string>{"Box", std::string(first->GetText().CString())}));
  view->NewFolder("Cam");
  // The count includes nested folders: three in all, of which only "Box" and "Cam" are at the top
  // level.
  EXPECT_EQ(view->FolderCount(), 3);
  EXPECT_EQ(view->Channels().TopLevel().size(), 2u);

  view->State().splitter = 220;
  // Setting the frame the view already has must still lay out its children, which carries the new
  // splitter position to the outline.
  view->SetFrame(view->GetFrame());
  EXPECT_EQ(list->GetFrame(), view->Layout().list);
  Path()->ResetContent();
  EXPECT_EQ(list->GetRoot(), nullptr);
  EXPECT_EQ(CurrentChannelNode(), nullptr);  // the selected folder went with the list
}

TEST_F(PathWindowTest, ResetEmptiesTheViewAndPutsTheSplitterBack) {
  TWWindowPathView* view = Path()->View();
  // Splitter and focus are moved off the values a reset gives, so finding 100 and the list focus
  // later proves that the reset set them.
  view->State().splitter = 300;
  view->State().focus = kCurveFocusCurves;
  view->NewFolder(nullptr);
  view->NewFolder("Box");
  EXPECT_EQ(view->FolderCount(), 2);
  Path()->ResetContent();
  EXPECT_EQ(view->State().splitter, 100);
  EXPECT_EQ(view->State().focus, kCurveFocusList);
  EXPECT_EQ(view->FolderCount(), 0);
}

}  // namespace
}  // namespace timeline_test
