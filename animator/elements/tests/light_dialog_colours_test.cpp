// The light dialog's colour buttons and its roll dial on the headless
// window system.
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/elements/light_dialog.h"
#include "animator/elements/tests/light_dialog_test_support.h"
#include "animator/scene/undo_ring.h"
#include "framework/controls/color_button.h"
#include "framework/controls/control_access.h"
#include "framework/controls/horizon_controls.h"
#include "framework/view_manager.h"

namespace {

using light_test::LightDialogTest;

// The value at the current time, evaluated again (an undo restores the
// keys, not the cached value).
std::uint32_t ChannelWord(Element* e, std::int32_t id) {
  std::uint8_t argb[4] = {0, 0, 0, 0};
  Channel* channel = Channel_FindById(Element_GetChannels(e), id);
  Channel_ReevaluateForTimeMode(channel);
  Channel_GetColor(channel, argb);
  return std::uint32_t(argb[0]) << 24 | std::uint32_t(argb[1]) << 16 | std::uint32_t(argb[2]) << 8 | argb[3];
}

TEST_F(LightDialogTest, EachColourButtonSetsItsChannelInOneUndoStep) {
  const std::int32_t cases[][2] = {{24, 2050}, {83, 4030}, {99, 2060}, {100, 2070}, {114, 2110}, {115, 2120}};
  for (const auto& k : cases) {
    LightElement* l = Shown(kLightSpot);
    DFWDialogLight* d = LightDialog();
    std::uint32_t shown = 0;
    FWGetColorButtonColor(&shown, d, k[0]);
    EXPECT_EQ(shown, ChannelWord(l, k[1])) << k[0];
    const std::uint32_t before = ChannelWord(l, k[1]);
    const std::int32_t depth = Undo_Depth();
    Click(k[0]);  // the colour it shows: nothing to store
    EXPECT_EQ(Undo_Depth(), depth) << k[0];
    FWSetColorButtonColor(d, k[0], 0xFFFF8000, nullptr);
    Click(k[0]);
    EXPECT_EQ(ChannelWord(l, k[1]), 0xFFFF8000u) << k[0];
    EXPECT_EQ(Undo_Depth(), depth + 1) << k[0];
    Undo_PerformStep();
    EXPECT_EQ(ChannelWord(l, k[1]), before) << k[0];
  }
}

TEST_F(LightDialogTest, ARollDialDragKeysTheRollOnceAndTheDialFollowsTheRoll) {
  LightElement* l = Shown(kLightSpot);
  DFWDialogLight* d = LightDialog();
  auto* dial = FWFindControl<FWArtificialHorizon>(d, 1001);
  ASSERT_NE(dial, nullptr);
  EXPECT_EQ(dial->GetParent(), d->ViewMngr().FindViewById(1));
  const std::int32_t depth = Undo_Depth();
  camera_test::DragHorizon(ws_, d, 1001, 60);
  EXPECT_NEAR(Scalar(l, 1110), 60, 4);  // the small dial rounds its points to pixels
  EXPECT_NEAR(FieldValue(19), Scalar(l, 1110), 1e-3);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  Channel_ReevaluateForTimeMode(ChannelById(l, 1110));
  EXPECT_NEAR(Scalar(l, 1110), 0, 1e-9);
  // Typing the roll turns the dial; a light without an aim shows 0.
  Type(19, "30");
  EXPECT_DOUBLE_EQ(dial->GetAngle(), 30);
  Choose(2, kLightAmbient - 1);
  LightDialogRebuild();
  EXPECT_DOUBLE_EQ(dial->GetAngle(), 0);
}

}  // namespace
