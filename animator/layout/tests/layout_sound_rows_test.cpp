// Sound rows: the press test, the span selection and the move drag.
#include "animator/layout/layout_sound_rows.h"

#include <vector>

#include <stdexcept>

#include "animator/channels/curves/project_time.h"
#include "animator/layout/layout_draw_grid.h"
#include "animator/layout/layout_rows.h"
#include "animator/layout/layout_ruler.h"
#include "animator/layout/layout_window_services.h"
#include "animator/layout/tests/layout_test_support.h"
#include "animator/scene/undo_ring.h"
#include "framework/window_system.h"

namespace layout_test {
namespace {

// Presses and drags on the time-bar row of a sound that runs from 0.5 s to 1.5 s, checked through
// a sound double that records its start, its selection and the switching of its facade. SetUp
// installs the double, adds the sound, rebuilds the rows and draws them once, and the points that
// the tests press are computed from the row as it was placed by that drawing. Press reports which
// part was hit and at what time; Drag queues a pointer path and runs the row's loop, whose result
// is read from the double and the undo ring. Presses on the strip select a span, and presses on
// the band above it move the sound.
class SoundRowsTest : public LayoutDragTest {
 protected:
  void SetUp() override {
    LayoutDragTest::SetUp();
    SoundElements::Install(&sounds);
    sounds.start = 0.5;
    sounds.length = 1;
    sound = Add(kKindSound);
    // The row is looked up by its element, so the sound has to be added and the rows rebuilt
    // before the search.
    Layout_RebuildAll();
    row = LayoutModel_FindChannelRow(Model(), sound, 0, 1);
    ASSERT_GT(row, 0);
    // Top reads the position stored in the row, so the row has to be placed before a test asks for
    // a point.
    Place();
  }
  void TearDown() override {
    // The double is a member of the fixture, so the installed pointer has to be cleared before the
    // fixture is destroyed.
    SoundElements::Install(nullptr);
    LayoutDragTest::TearDown();
  }
  void Place() {
    ImageBuffer image(FWRect(0, 0, 720, 320));
    image.Allocate();
    // The picture is thrown away: the rows are drawn for the positions that this leaves in them.
    LayoutDraw_PaneRows(Model(), *image.GetDrawContext(), 3, nullptr);
  }
  std::int16_t Top() {
    LayoutRow* r = Row(3, row);
    return std::int16_t(r->words[0] + r->cells[0].rect.top);
  }
  // A point inside the strip (below its inset top) at a time.
  FWPoint InStrip(double t) { return FWPoint(std::int16_t(Top() + 8), XOf(t)); }
  // One pixel below the cell's top is still in the move band; the strip begins further down.
  FWPoint InBand(double t) { return FWPoint(std::int16_t(Top() + 1), XOf(t)); }
  std::int32_t Press(FWPoint p, double* time, std::int16_t snap = kSnapFree) {
    return SoundRow_Press(Model(), 3, row, 1, snap, p, time);
  }
  // The time has to be of the kind that a press on that part reports: counted from the sound's
  // start for the strip, project time for the band.
  std::int32_t Drag(FWPoint from, std::initializer_list<FWPoint> through, std::int32_t result, double time) {
    Script(from, through);
    return SoundRow_Drag(Model(), nullptr, nullptr, kSnapFree, 3, row, 1, from, result, time);
  }

  SoundLayoutDouble sounds;
  Element* sound = nullptr;
  std::int32_t row = 0;
};

// The playback cursor's drawing reaches each shown time-bar row of the sound,
// in the window's coordinates with the pane's time scale, and nothing
// without a window.
TEST_F(SoundRowsTest, DrawingOverTheSoundsRowsGetsEachRowWithItsTimeScale) {
  struct Window : LayoutWindowServices {
    void LayoutWindow_Repaint(std::int32_t) override {}
    // Runs the callback at once on an image of its own and counts the call, so the count tells how
    // many contexts were handed out.
    void LayoutWindow_DrawNow(const std::function<void(FWDrawContext&)>& draw) override {
      ImageBuffer image(FWRect(0, 0, 720, 320));
      image.Allocate();
      draw(*image.GetDrawContext());
      ++draws;
    }
    int draws = 0;
  } window;
  struct Seen {
    FWRect row, clip;
    double first, scale;
  };
  std::vector<Seen> seen;
  const SoundRowDraw record = [&](FWDrawContext&, const FWRect& r, const FWRect& clip, double first, double scale) {
    seen.push_back({r, clip, first, scale});
  };
  EXPECT_FALSE(SoundRows_DrawOver(sound, record)) << "no window";
  LayoutWindowDrawing::Install(&window);
  ASSERT_TRUE(SoundRows_DrawOver(sound, record));
  // The window is local to this test, so it is taken out again before it goes out of scope.
  LayoutWindowDrawing::Install(nullptr);
  EXPECT_EQ(window.draws, 1) << "one context for all the rows";
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].row.top, Top());
  const LayoutPane* pane = Model()->grid.Pane(3);
  EXPECT_EQ(seen[0].clip, pane->rect);
  EXPECT_EQ(seen[0].first, pane->scroller.first);
  EXPECT_EQ(seen[0].scale, pane->scroller.scale);
  // An element without sound rows has nothing to draw over.
  LayoutWindowDrawing::Install(&window);
  EXPECT_FALSE(SoundRows_DrawOver(Element_FirstOfKind(kKindCamera), record));
  EXPECT_FALSE(SoundRows_DrawOver(nullptr, record));
  LayoutWindowDrawing::Install(nullptr);
  // The count is still 1, so an element without sound rows is turned away before the window is
  // asked for a context.
  EXPECT_EQ(window.draws, 1);
}

TEST_F(SoundRowsTest, PressesOnTheStripAndTheBandAbove) {
  double t = -1;
  EXPECT_EQ(Press(InStrip(0.8), &t), kSoundPressStrip);
  // A strip press is timed from the sound's start: 0.8 - 0.5 = 0.3 s. The band press below gives
  // the project time, 0.8 s, unchanged.
  EXPECT_NEAR(t, 0.3, 0.005);
  EXPECT_EQ(Press(InBand(0.8), &t), kSoundPressBand);
  EXPECT_NEAR(t, 0.8, 0.01);
  EXPECT_EQ(Press(InStrip(0.2), &t), kSoundPressNothing);
  // A sound that starts right of the visible times has no strip.
  sounds.start = 10;
  EXPECT_EQ(Press(FWPoint(std::int16_t(Top() + 8), 699), &t), kSoundPressNothing);
}

TEST_F(SoundRowsTest, ASelectionDragStaysInsideTheSound) {
  // The press at 0.9 s is 0.4 s into the sound. The pointer runs on to 2.0 s, but the span ends at
  // 0.5 + 1 = 1.5 s.
  ASSERT_EQ(Drag(InStrip(0.9), {InStrip(1.2), InStrip(2.0)}, kSoundPressStrip, 0.4), kSoundPressStrip);
  EXPECT_NEAR(sounds.selectionIn, 0.9, 0.01);
  EXPECT_NEAR(sounds.selectionOut, 1.5, 1e-9);  // stops at the sound's length
  // Dragged the other way, the press at 0.9 s becomes the out time and the moving end the in time,
  // held at 0.5 s.
  ASSERT_EQ(Drag(InStrip(0.9), {InStrip(0.6), InStrip(0.1)}, kSoundPressStrip, 0.4), kSoundPressStrip);
  EXPECT_NEAR(sounds.selectionIn, 0.5, 1e-9);  // stops at its start
  EXPECT_NEAR(sounds.selectionOut, 0.9, 0.01);
  EXPECT_FALSE(Undo_IsRecording());
  Undo_PerformStep();  // the first drag's span comes back
  EXPECT_NEAR(sounds.selectionIn, 0.9, 0.01);
  EXPECT_NEAR(sounds.selectionOut, 1.5, 1e-9);
}

TEST_F(SoundRowsTest, AShiftDragBeforeTheSpanKeepsItsOutTimeAndAShiftPressInsideChangesNothing) {
  sounds.selectionIn = 0.9;
  sounds.selectionOut = 1.1;
  ws->InjectKeyDown(FWKey::kShift);
  // The press at 1.0 s falls within the span 0.9 to 1.1, so even the move to 1.05 s leaves both
  // ends alone.
  ASSERT_EQ(Drag(InStrip(1.0), {InStrip(1.05)}, kSoundPressStrip, 0.5), kSoundPressStrip);
  EXPECT_DOUBLE_EQ(sounds.selectionIn, 0.9);
  EXPECT_DOUBLE_EQ(sounds.selectionOut, 1.1);
  // The press lies before the span, so the in time follows the pointer to 0.6 s and the out time
  // stays at 1.1 instead of becoming the pressed 0.7 s.
  ASSERT_EQ(Drag(InStrip(0.7), {InStrip(0.6)}, kSoundPressStrip, 0.2), kSoundPressStrip);
  ws->InjectKeyUp(FWKey::kShift);
  EXPECT_NEAR(sounds.selectionIn, 0.6, 0.01);
  EXPECT_DOUBLE_EQ(sounds.selectionOut, 1.1);
}

TEST_F(SoundRowsTest, AMoveDragSetsTheStartInOneStepWithTheFacadeOnForItsLength) {
  const std::int32_t depth = Undo_Depth();
  ASSERT_EQ(Drag(InBand(0.8), {InBand(1.0), InBand(1.3)}, kSoundPressBand, 0.8), kSoundPressBand);
  // The pointer travels from 0.8 s to 1.3 s, and the same 0.5 s is added to the old start of 0.5
  // s.
  EXPECT_NEAR(sounds.start, 1.0, 0.011);
  EXPECT_EQ(sounds.activations, 1);
  EXPECT_FALSE(sounds.active);
  // Two pointer moves make a single undo step, so one undo is enough to bring back the start.
  EXPECT_EQ(Undo_Depth(), depth + 1);
  EXPECT_FALSE(Undo_IsRecording());
  // A release before moving does nothing.
  Script(InBand(0.8), {});
  EXPECT_EQ(SoundRow_Drag(Model(), nullptr, nullptr, kSnapFree, 3, row, 1, InBand(0.8), kSoundPressBand, 0.8),
            kSoundPressBand);
  EXPECT_NEAR(sounds.start, 1.0, 0.011);
  // A press that never moved must not leave an empty step behind, or the undo below would use that
  // one up and the sound would stay at 1.0 s.
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  EXPECT_DOUBLE_EQ(sounds.start, 0.5) << "undo moves the sound back";
}

// A failure inside the move drag turns the facade off again and closes the
// step.
TEST_F(SoundRowsTest, AFailedMoveLeavesTheFacadeOffAndNoStepOpen) {
  sounds.failOnStart = true;
  Script(InBand(0.8), {InBand(1.0)});
  EXPECT_THROW(SoundRow_Drag(Model(), nullptr, nullptr, kSnapFree, 3, row, 1, InBand(0.8), kSoundPressBand, 0.8),
               std::runtime_error);
  // The facade had been turned on when the failure came, so finding it off shows that the drag
  // itself turned it off on the way out.
  EXPECT_EQ(sounds.activations, 1);
  EXPECT_FALSE(sounds.active);
  EXPECT_FALSE(Undo_IsRecording());
}

}  // namespace
}  // namespace layout_test
