// The spring question: pixel probes of its graph, its drags' limits and a
// run with typed values.
#include "animator/dialogs/spring_dialog.h"

#include "animator/dialogs/tests/small_dialog_fixture.h"
#include "animator/shell/long_operation_feedback.h"
#include "framework/draw/image_buffer.h"
#include "framework/view_manager.h"

namespace {

bool IsBlue(const ImageBuffer& image, int x, int y) { return (image.Row32(y)[x] & 0xFFFFFF) == 0x0000FF; }

// 104 x 54: an inner width of 100 and half height 25 about row 27.
constexpr int kMid = 27;

TEST(SpringGraph, WithoutFadesTheCurveIsASineOfHalfTheInnerHeight) {
  ImageBuffer image(FWRect(0, 0, 104, 54), 32);
  SpringValues v;
  v.cycles = 1;
  SpringGraph_Draw(&image, v);
  EXPECT_TRUE(IsBlue(image, 2, kMid));
  EXPECT_TRUE(IsBlue(image, 27, kMid - 25));
  EXPECT_TRUE(IsBlue(image, 77, kMid + 25));
  v.invert = true;
  SpringGraph_Draw(&image, v);
  EXPECT_TRUE(IsBlue(image, 27, kMid + 25));
  EXPECT_TRUE(IsBlue(image, 77, kMid - 25));
  EXPECT_FALSE(IsBlue(image, 27, kMid - 25));
}

// No cycles and a phase of 90: the curve is the fade itself.
TEST(SpringGraph, AnEaseInOfAQuarterWithExponentOneGrowsLinearly) {
  ImageBuffer image(FWRect(0, 0, 104, 54), 32);
  SpringValues v;
  v.cycles = 0;
  v.phase = 90;
  v.easeInLength = 0.25;
  SpringGraph_Draw(&image, v);
  for (int i : {0, 10, 20, 25, 50}) {
    const int rise = i >= 25 ? 25 : i;
    EXPECT_TRUE(IsBlue(image, 2 + i, kMid - rise)) << i;
  }
}

TEST(SpringGraph, TheMarkersAreHitNearTheirColumnsAndTheirDragsStopAtEachOther) {
  SpringValues v;
  v.easeInLength = 0.2;
  v.easeOutLength = 0.3;
  // Item from 0 to 101: w = 100, ease-in at 20, ease-out at 70.
  EXPECT_EQ(SpringGraph_HitTest(0, 101, 22, v), 1);
  EXPECT_EQ(SpringGraph_HitTest(0, 101, 68, v), 2);
  EXPECT_EQ(SpringGraph_HitTest(0, 101, 40, v), 3);
  EXPECT_DOUBLE_EQ(SpringGraph_DraggedEaseIn(v, 20, 1000, 100), 0.7);
  EXPECT_DOUBLE_EQ(SpringGraph_DraggedEaseIn(v, 20, -1000, 100), 0);
  EXPECT_DOUBLE_EQ(SpringGraph_DraggedEaseOut(v, 70, -1000, 100), 0.8);
  v.cycles = 2;
  EXPECT_NEAR(SpringGraph_DraggedPhase(v, 50, 25, 100), 180, 1e-9);  // left a quarter: half a turn per cycle
  EXPECT_EQ(SpringGraph_DraggedEaseIn(v, 20, 30, 0), 0.2);  // no width, no change
}

using SpringTest = SmallDialogTest;

TEST_F(SpringTest, ANegativePhaseIsKeptAndTheOtherFieldsAreNotNegative) {
  SpringValues v;
  v.amplitude = 2;
  Type("-1");  // amplitude: not negative
  Key(FWKey::kTab);
  Key(FWKey::kTab);
  Type("-90");  // the phase keeps its sign
  Key(FWKey::kReturn);
  EXPECT_TRUE(AskForSpring(FWDynamicString("Spring"), v));
  EXPECT_EQ(v.amplitude, 0);
  EXPECT_EQ(v.phase, -90);
  Type("7");
  Key(FWKey::kEscape);
  EXPECT_FALSE(AskForSpring(FWDynamicString("Spring"), v));
  EXPECT_EQ(v.amplitude, 0);
}

// Over the graph the cursor shows what a press would drag.
TEST_F(SpringTest, TheCursorFollowsTheZoneUnderTheMouse) {
  DialogClicker clicker;
  std::vector<std::int32_t> cursors;
  SpringValues v;
  v.easeInLength = 0.25;
  clicker.LookNext(
      [&](FWWindow* dialog) {
        FWView* graph = dialog->ViewMngr().FindViewById(kSpringGraph);
        ASSERT_NE(graph, nullptr);
        const FWRect f = graph->GetFrame();
        const std::int32_t easeIn = std::int32_t(f.left + (f.Width() - 1) * 0.25 + 0.5);
        for (FWPoint at : {FWPoint(f.top + 5, easeIn), FWPoint(f.top + 5, f.left + f.Width() / 2),
                           FWPoint(std::int16_t(f.bottom + 20), f.left)}) {
          const FWPixelPoint screen =
              ws->MapPoint(dialog->GetNativeWindow(), 0, {at.h + dialog->GetOriginH(), at.v + dialog->GetOriginV()});
          ws->SetCursorPosition(screen);
          dialog->DoIdle();
          cursors.push_back(DefaultCursorId());
        }
      },
      [&] { Key(FWKey::kEscape); });
  EXPECT_FALSE(AskForSpring(FWDynamicString("Spring"), v));
  EXPECT_EQ(cursors, (std::vector<std::int32_t>{3014, 3003, 1}));
}

TEST_F(SpringTest, DraggingTheEaseInMarkerLengthensTheFadeAndShowsIt) {
  DialogClicker clicker;
  SpringValues v;
  v.easeInLength = 0.25;
  v.easeOutLength = 0.7;
  clicker.LookNext(
      [&](FWWindow* dialog) {
        const FWRect f = dialog->ViewMngr().FindViewById(kSpringGraph)->GetFrame();
        const int easeIn = int(f.left + (f.Width() - 1) * 0.25 + 0.5);
        auto screen = [&](int h) {
          return ws->MapPoint(dialog->GetNativeWindow(), 0,
                              {h + dialog->GetOriginH(), f.top + 10 + dialog->GetOriginV()});
        };
        // Pressed on the marker, moved far right (past 1 - ease-out), let go.
        ws->ScriptPointer({{screen(easeIn), true}, {screen(easeIn + 200), true}, {screen(easeIn + 200), false}});
        ws->InjectButtonDown(dialog->GetNativeWindow(),
                             {easeIn + dialog->GetOriginH(), f.top + 10 + dialog->GetOriginV()});
      },
      [&] {
        ws->InjectButtonUp(FWGetFrontWindow()->GetNativeWindow(), {0, 0});
        Key(FWKey::kReturn);
      });
  EXPECT_TRUE(AskForSpring(FWDynamicString("Spring"), v));
  ws->EndPointerScript();
  EXPECT_NEAR(v.easeInLength, 0.3, 1e-9);  // stopped at 1 - ease-out
}

}  // namespace
