// The light dialog's colour buttons and its roll dial on the headless
// window system.
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/elements/light_dialog.h"
#include "animator/elements/light_dialog_parts.h"
#include "animator/elements/tests/light_dialog_test_support.h"
#include "animator/scene/undo_ring.h"
#include "animator/views/view_element.h"

#include <algorithm>
#include <cmath>
#include "framework/controls/color_button.h"
#include "framework/controls/control_access.h"
#include "framework/controls/graph_control.h"
#include "framework/controls/horizon_controls.h"
#include "framework/view_manager.h"

namespace {

using light_test::LightDialogTest;


TEST_F(LightDialogTest, EachColourButtonSetsItsChannelInOneUndoStep) {
  // Pairs of dialog item and the colour channel it edits. Every pair runs on a newly shown light,
  // and the undo depth is taken after that, so making the light does not count.
  const std::int32_t cases[][2] = {{24, 2050}, {83, 4030}, {99, 2060}, {100, 2070}, {114, 2110}, {115, 2120}};
  for (const auto& k : cases) {
    LightElement* l = Shown(kLightSpot);
    DFWDialogLight* d = LightDialog();
    std::uint32_t shown = 0;
    FWGetColorButtonColor(&shown, d, k[0]);
    EXPECT_EQ(shown, camera_test::ChannelColourWord(l, k[1])) << k[0];
    const std::uint32_t before = camera_test::ChannelColourWord(l, k[1]);
    const std::int32_t depth = Undo_Depth();
    Click(k[0]);  // the colour it shows: nothing to store
    EXPECT_EQ(Undo_Depth(), depth) << k[0];
    // This changes the button's own colour; the click that follows is what carries it to the
    // channel, as a single undo step.
    FWSetColorButtonColor(d, k[0], 0xFFFF8000, nullptr);
    Click(k[0]);
    EXPECT_EQ(camera_test::ChannelColourWord(l, k[1]), 0xFFFF8000u) << k[0];
    EXPECT_EQ(Undo_Depth(), depth + 1) << k[0];
    Undo_PerformStep();
    EXPECT_EQ(camera_test::ChannelColourWord(l, k[1]), before) << k[0];
  }
}

TEST_F(LightDialogTest, ARollDialDragKeysTheRollOnceAndTheDialFollowsTheRoll) {
  LightElement* l = Shown(kLightSpot);
  DFWDialogLight* d = LightDialog();
  auto* dial = FWFindControl<FWArtificialHorizon>(d, 1001);
  ASSERT_NE(dial, nullptr);
  EXPECT_EQ(dial->GetParent(), d->ViewMngr().FindViewById(1));
  const std::int32_t depth = Undo_Depth();
  // A whole drag has to end as one key and one undo step, however many moves it takes. Field 19
  // must agree with the stored roll and not with the 60 aimed at.
  camera_test::DragHorizon(ws_, d, 1001, 60);
  EXPECT_NEAR(Scalar(l, 1110), 60, 4);  // the small dial rounds its points to pixels
  EXPECT_NEAR(FieldValue(19), Scalar(l, 1110), 1e-3);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  // The current value is evaluated again after the undo, before it is read, so that it reflects
  // the restored channel.
  Channel_ReevaluateForTimeMode(ChannelById(l, 1110));
  EXPECT_NEAR(Scalar(l, 1110), 0, 1e-9);
  // Typing the roll turns the dial; a light without an aim shows 0.
  Type(19, "30");
  EXPECT_DOUBLE_EQ(dial->GetAngle(), 30);
  // Popup entries count from 0 and light types from 1, hence the - 1. The ambient light has no
  // aim, so the dial goes to 0 although 30 was typed before.
  Choose(2, kLightAmbient - 1);
  LightDialogRebuild();
  EXPECT_DOUBLE_EQ(dial->GetAngle(), 0);
}

}  // namespace

namespace {

TEST_F(LightDialogTest, ALightThatCanNoLongerBeLookedThroughGivesTheViewsTheFirstCamera) {
  LightElement* l = Shown(kLightSpot);
  Element* camera = Add(kKindCamera);
  ViewElement_Reset();
  ON_CALL(views_, GetViewElement()).WillByDefault(::testing::Return(l));
  // Drain empties the message queue, so each call counts the code 46 messages sent since the one
  // before. The plain Drain below throws away those from opening the dialog.
  auto posted46 = [&] {
    const std::vector<std::int32_t> codes = Codes(Drain());
    return std::count(codes.begin(), codes.end(), 46);
  };
  Drain();
  Choose(2, kLightInfinite - 1);  // still one to look through
  EXPECT_EQ(posted46(), 0);
  // Nothing was chosen in place of the light, because an infinite light can still be looked
  // through. The ambient type below can not, and then exactly one message goes out and the camera
  // takes over.
  EXPECT_EQ(GetViewElement(), nullptr);
  Choose(2, kLightAmbient - 1);
  EXPECT_EQ(posted46(), 1);
  EXPECT_EQ(GetViewElement(), camera);
  ViewElement_Reset();
  // The mock would otherwise go on handing out this test's light while the fixture is taken down.
  ON_CALL(views_, GetViewElement()).WillByDefault(::testing::Return(nullptr));
}

}  // namespace

namespace {

// Finds the control anew on every call and may return null, so the tests assert on it before they
// use it.
GraphControl* Graph() { return FWFindControl<GraphControl>(LightDialog(), 176); }

TEST_F(LightDialogTest, TheCurveGraphShowsTheCurveInOrderAndLeavesTheChannels) {
  LightElement* l = Shown(kLightSpot);
  ASSERT_NE(Graph(), nullptr);
  LightSetChannel(l, 5310, 0.8);  // x1 past x2
  LightSetChannel(l, 5330, 0.4);
  LightSetChannel(l, 5320, 0.9);  // y1 above y2
  LightSetChannel(l, 5340, 0.2);
  LightDialogRebuild();
  // The reference is kept across the reset and the second rebuild below, so both must refill this
  // same graph rather than replace it.
  const GraphData& g = Graph()->Graph();
  ASSERT_EQ(g.count, 4);
  // The crossed values are put in order for display alone: x1 comes down from 0.8 to x2's 0.4, and
  // y2 goes up from 0.2 to y1's 0.9. The channels keep what was stored.
  EXPECT_FLOAT_EQ(g.points[1].x, 0.4f);
  EXPECT_FLOAT_EQ(g.points[2].x, 0.4f);
  EXPECT_FLOAT_EQ(g.points[2].y, 0.9f);
  EXPECT_EQ(g.points[0].flags, kGraphXLocked | kGraphYLocked);
  EXPECT_EQ(g.points[1].flags, 0u);
  EXPECT_DOUBLE_EQ(Scalar(l, 5310), 0.8);
  EXPECT_DOUBLE_EQ(Scalar(l, 5340), 0.2);
  // Button 219 resets the shown curve and the graph follows.
  Click(219);
  EXPECT_FLOAT_EQ(g.points[1].x, 0.25f);
  EXPECT_FLOAT_EQ(g.points[2].y, 0.75f);
  // A damaged project's values that are no numbers show at the edge.
  LightSetChannel(l, 5310, std::nan(""));
  LightSetChannel(l, 5320, std::nan(""));
  LightDialogRebuild();
  // A NaN fails every ordered comparison, so a plain range check can let it through. It has to end
  // at the lower limits, 0.005 for x and 0 for y.
  EXPECT_FLOAT_EQ(g.points[1].x, 0.005f);
  EXPECT_FLOAT_EQ(g.points[1].y, 0.0f);
}

TEST_F(LightDialogTest, DraggedGraphPointsShowWhileMovingAndAreStoredOnReleaseInOneStep) {
  LightElement* l = Shown(kLightSpot);
  DFWDialogLight* d = LightDialog();
  ASSERT_NE(Graph(), nullptr);
  GraphData& g = Graph()->Graph();
  ASSERT_EQ(g.count, 4);
  const std::int32_t depth = Undo_Depth();
  // Writing to the points stands in for the drag. Phase 1 means still moving and phase 2 released,
  // and the number is passed where the handler expects its event.
  g.points[1].x = 0.3f;
  g.points[2].y = 0.6f;
  std::int32_t phase = 1;
  d->DoControlTracking(Graph(), reinterpret_cast<FWEvent*>(&phase));
  EXPECT_NEAR(FieldValue(52), 0.3, 1e-4);
  EXPECT_NEAR(FieldValue(55), 0.6, 1e-4);
  EXPECT_EQ(Undo_Depth(), depth);
  phase = 2;
  d->DoControlTracking(Graph(), reinterpret_cast<FWEvent*>(&phase));
  EXPECT_NEAR(Scalar(l, 5310), 0.3, 1e-6);
  EXPECT_NEAR(Scalar(l, 5340), 0.6, 1e-6);
  // Two points moved and two channels changed, yet the release makes one undo step.
  EXPECT_EQ(Undo_Depth(), depth + 1);
  // A release where nothing moved stores nothing.
  d->DoControlTracking(Graph(), reinterpret_cast<FWEvent*>(&phase));
  EXPECT_EQ(Undo_Depth(), depth + 1);
  // The second curve, once shown, takes the drags.
  Choose(50, 1);
  g.points[1].y = 0.1f;
  // The phase is still 2, a release. The same graph point now writes to channel 5370 of the second
  // curve instead of the first curve's channel.
  d->DoControlTracking(Graph(), reinterpret_cast<FWEvent*>(&phase));
  EXPECT_NEAR(Scalar(l, 5370), 0.1, 1e-6);
}

}  // namespace
