// The Render menu's output presets and its items' rules without a project
// or without a camera window.
#include "animator/views/render_menu.h"

#include <gtest/gtest.h>

#include "animator/files/project_state.h"
#include "animator/media/image_output_spec.h"
#include "animator/shell/menu_dispatch.h"
#include "framework/op_menu.h"

namespace {

constexpr std::int16_t kMenuRender = 136;

class RenderMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetDefaultImageOutputSpec(&kept_);
    Project_State().open = true;
  }
  void TearDown() override {
    SetDefaultImageOutputSpec(kept_);
    Project_State() = ProjectState();
  }
  static std::uint32_t Flags() {
    ImageOutputSpec spec;
    GetDefaultImageOutputSpec(&spec);
    return spec.outputFlags;
  }
  static void SetFlags(std::uint32_t flags) {
    ImageOutputSpec spec;
    GetDefaultImageOutputSpec(&spec);
    spec.outputFlags = flags;
    SetDefaultImageOutputSpec(spec);
  }
  static bool Enabled(std::int16_t item) {
    FWUserOp op("item", MenuCommandNumber(kMenuRender, item), kOpDisabled);
    RenderMenu_Update(&op);
    return !(op.flags & kOpDisabled);
  }
  ImageOutputSpec kept_;
};

TEST_F(RenderMenuTest, DraftAndFinalOutputClearAndSetOnlyTheQualityBits) {
  // Bits 0, 3-6, 8-12, 15-19, 21, 22, 24 and 25.
  EXPECT_EQ(kRenderQualityBits, 0x1u | 0x78u | 0x1F00u | 0xF8000u | 0x600000u | 0x3000000u);
  SetFlags(0xFFFFFFFFu);
  RenderMenu_Command(kMenuRender, 5);
  EXPECT_EQ(Flags(), ~kRenderQualityBits);
  SetFlags(0);
  RenderMenu_Command(kMenuRender, 6);
  EXPECT_EQ(Flags(), kRenderQualityBits);

  // Without a project the items are off and their commands change nothing.
  Project_State().open = false;
  EXPECT_FALSE(Enabled(5));
  RenderMenu_Command(kMenuRender, 5);
  EXPECT_EQ(Flags(), kRenderQualityBits);
}

TEST_F(RenderMenuTest, TheItemsFollowTheProjectAndTheSnapshotsTheCameraWindow) {
  for (std::int16_t item : {5, 6, 10}) EXPECT_TRUE(Enabled(item)) << item;
  // No camera window was made.
  for (std::int16_t item : {11, 12}) EXPECT_FALSE(Enabled(item)) << item;
  RenderMenu_Command(kMenuRender, 11);  // nothing to take: no crash, no job
  Project_State().open = false;
  for (std::int16_t item : {5, 6, 10, 11, 12}) EXPECT_FALSE(Enabled(item)) << item;
  // Render Settings needs the dialog, which start-up makes (none here).
  Project_State().open = true;
  EXPECT_FALSE(Enabled(1));
  RenderMenu_Command(kMenuRender, 1);  // no dialog to show: nothing happens
  // Global Illumination needs its dialog and a world (neither here).
  EXPECT_FALSE(Enabled(2));
  RenderMenu_Command(kMenuRender, 2);
  // Items without a command keep their state.
  EXPECT_FALSE(Enabled(3));
}

}  // namespace
