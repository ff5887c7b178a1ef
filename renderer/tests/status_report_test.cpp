// Status reporting into the job record.
#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "base/byte_order.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer_fixture.h"

namespace {

// Runs the status calls against the host record and checks the numbers, flags and texts they leave
// there. Each test fills the shared job, scene options or preview rectangle, makes the calls, then
// reads fields back by byte offset. Status reporting has to be on before most of the calls, so the
// fixture switches it on ahead of each test and off again afterwards. Job and scene are reset as
// well, because both are globals that would carry values from one test into the next.
class StatusTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    StatusEnable(1);
    ResetControlJob();
    gRenderScene = RenderScene{};
  }
  void TearDown() override {
    StatusEnable(0);
    RendererTest::TearDown();
  }
  static float Float(std::uint32_t offset) { return std::bit_cast<float>(HostRecordGet32(offset)); }
  // Item texts are stored with their length in the first byte and no reliance on a terminator: "64
  // bits" is a 7 followed by seven characters.
  static std::string Item(int k) {
    const unsigned char* t = HostRecordField(StatusItemTextOffset(k));
    return std::string(reinterpret_cast<const char*>(t + 1), t[0]);
  }
  // A colour takes six bytes, three 16-bit little-endian channels, so Channel(1, 2) reads at 6 + 4
  // = 10 bytes past kSRColours.
  static std::uint16_t Channel(int colour, int channel) {
    return Atlas::LoadLE16(HostRecordField(kSRColours + 6 * colour + 2 * channel));
  }
};

TEST_F(StatusTest, OneLevelBarMovesOnlyForward) {
  StatusSetup(PS("Rendering"), PS("Frame"), 1, 10, 1, 4, 1);
  EXPECT_FLOAT_EQ(Float(kSRLevel1), 0.25f);
  EXPECT_FLOAT_EQ(Float(kSRLevel2), 1.0f);
  EXPECT_EQ(HostRecordGet32(kSRProgressChanged), 1 | 2 | 4 | 8 | 16 | 32);
  // Clearing the flags that setup raised lets the next checks see only what the updates raise.
  // Repeating step 1 of 4 raises none.
  HostRecordSet32(kSRProgressChanged, 0);
  StatusUpdate(1, 1);
  EXPECT_EQ(HostRecordGet32(kSRProgressChanged), 0);
  // Step 8 of 4 would be 2.0, but the level stops at 1.0.
  StatusUpdate(8, 2);
  EXPECT_FLOAT_EQ(Float(kSRLevel1), 1.0f);
  EXPECT_EQ(HostRecordGet32(kSRProgressChanged), 1 | 32);
  StatusComplete();
  EXPECT_EQ(HostRecordGet32(kSRCurrentNumber), 10);
}

TEST_F(StatusTest, TwoLevelBarColours) {
  StatusSetupH(PS("a"), PS("b"), 0, 1, 0, 2, 4, 1, 0, 0, 4, 128, 0x00FF0000, 0, 300);
  EXPECT_EQ(Channel(0, 0), 0x8000);
  EXPECT_EQ(Channel(0, 2), 0x8000);
  EXPECT_EQ(Channel(1, 0), 0);
  // An 8-bit channel value lands in the high byte with a zero low byte, so full intensity reads
  // 0xFF00, not 0xFFFF.
  EXPECT_EQ(Channel(1, 1), 0xFF00);
  EXPECT_EQ(Channel(1, 2), 0);
  EXPECT_FLOAT_EQ(Float(kSRSubEnd), 1.0f);
  EXPECT_FLOAT_EQ(Float(kSRLevel1), 0.5f);
}

TEST_F(StatusTest, SwitchedOffTheBarsStayButPhasesWrite) {
  StatusEnable(0);
  StatusSetup(PS("Rendering"), PS("Frame"), 1, 10, 1, 4, 1);
  EXPECT_EQ(HostRecordGet32(kSRProgressChanged), 0);
  EXPECT_EQ(HostRecordGet32(kSRStartNumber), 0);
  // Phase items don't depend on the switch: the item flag and the summary flag are both set while
  // the bars stay untouched.
  SetStatusPhase(1);
  EXPECT_EQ(HostRecordGet32(StatusItemFlagOffset(154)), 1);
  EXPECT_EQ(HostRecordGet32(kSRAnyItemChanged), 1);
}

TEST_F(StatusTest, FrameNumbersOfTheJob) {
  gJob.firstFrame = 5;
  gJob.frameCount = 1;
  StartAnimationStatus();
  EXPECT_EQ(HostRecordGet32(kSRLastFrame), 5);
  // With more than one frame, StartAnimationStatus reports the last frame as unknown;
  // SetupAnimationStatus is the call that works it out from count and step.
  gJob.frameCount = 4;
  StartAnimationStatus();
  EXPECT_EQ(HostRecordGet32(kSRLastFrame), kUnknownLastFrame);
  gJob.frameStep = 3;
  SetupAnimationStatus();
  EXPECT_EQ(HostRecordGet32(kSRLastFrame), 5 + 3 * 3);
  // With fields, two rendered images make one frame: 4 images give 2 frames, so the last is 5 + 3
  // = 8. Index 3 likewise halves to 1 and reports frame 8.
  gRenderScene.options.fieldsRendered = true;
  SetupAnimationStatus();
  EXPECT_EQ(HostRecordGet32(kSRLastFrame), 5 + 1 * 3);
  gJob.frameIndex = 3;
  UpdateAnimationStatus();
  EXPECT_EQ(HostRecordGet32(kSRCurrentFrame), 5 + 1 * 3);
  EXPECT_EQ(HostRecordGet32(kSRFrameChanged), 1 | 2 | 4 | 8);
}

TEST_F(StatusTest, FrameNumbersFromTheControlFileWrapAround) {
  // First frame, count and step are the control file's; their products wrap
  // as 32-bit numbers instead of overflowing.
  auto wrapped = [](std::uint32_t first, std::uint32_t index, std::uint32_t step) {
    // Unsigned arithmetic wraps by definition where signed overflow would be undefined. For index
    // 2 the sum is 0x17FFFFFFD, which keeps its low 32 bits, 0x7FFFFFFD.
    return static_cast<std::int32_t>(first + index * step);
  };
  gJob.firstFrame = 0x7FFFFFFF;
  gJob.frameStep = 0x7FFFFFFF;
  gJob.frameCount = 3;
  SetupAnimationStatus();
  EXPECT_EQ(HostRecordGet32(kSRLastFrame), wrapped(0x7FFFFFFF, 2, 0x7FFFFFFF));
  gJob.frameIndex = 2;
  UpdateAnimationStatus();
  EXPECT_EQ(HostRecordGet32(kSRCurrentFrame), wrapped(0x7FFFFFFF, 2, 0x7FFFFFFF));
  // Even count - 1 wraps here: 0x80000000 less one is 0x7FFFFFFF, the index expected below.
  gJob.frameCount = static_cast<std::int32_t>(0x80000000u);
  SetupAnimationStatus();
  EXPECT_EQ(HostRecordGet32(kSRLastFrame), wrapped(0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF));
}

TEST_F(StatusTest, ThePreviewThumbnailIsCentredInTheArea) {
  const std::int32_t area[4] = {0, 0, 240, 180};
  for (int i = 0; i < 4; ++i) HostRecordSet32(kHRPreviewRect + 4 * i, area[i]);
  HostRecordSet32(kHRPreviewBase, 1);
  gRenderScene.options.width = 1280;
  gRenderScene.options.height = 720;
  SetStatusPhase(4);
  // The whole area was painted: 228 x 128 thumbnail inside the 6-pixel inset.
  EXPECT_EQ(HostRecordGet32(kHRPreviewDirty + 8), 240);
  EXPECT_EQ(HostRecordGet32(kHRPreviewDirty + 12), 180);
  // Zero right and bottom make the changed area empty. The next send must then replace it, since
  // merging with a corner at 0, 0 would leave left and top at 0 instead of 6 and 26.
  HostRecordSet32(kHRPreviewDirty + 8, 0);
  HostRecordSet32(kHRPreviewDirty + 12, 0);
  std::vector<unsigned char> row(1280 * 4, 0);
  // All 720 row pointers share one zeroed row, as only the position of the thumbnail matters. Its
  // height is 228 * 720 / 1280 = 128.25, cut to 128.
  std::vector<const unsigned char*> rows(720, row.data());
  SendPreviewRows(rows.data(), 0, 720);
  EXPECT_EQ(HostRecordGet32(kHRPreviewDirty), 6);        // left
  EXPECT_EQ(HostRecordGet32(kHRPreviewDirty + 4), 26);   // top: 6 + (168 - 128) / 2
  EXPECT_EQ(HostRecordGet32(kHRPreviewDirty + 8), 234);  // right
  EXPECT_EQ(HostRecordGet32(kHRPreviewDirty + 12), 154); // bottom
}

TEST_F(StatusTest, APreviewAreaBeyondThe32BitRangeIsNotPainted) {
  // The host's area spans more than a 32-bit width: nothing is sent for it
  // and the changed area stays as it was.
  const std::int32_t area[4] = {-2000000000, 0, 2000000000, 4};
  for (int i = 0; i < 4; ++i) HostRecordSet32(kHRPreviewRect + 4 * i, area[i]);
  HostRecordSet32(kHRPreviewBase, 1);
  HostRecordSet32(kHRPreviewRowBytes, 16);
  PaintPreviewFrame();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(HostRecordGet32(kHRPreviewDirty + 4 * i), 0) << i;
  // Nor does an area at the end of the range, or one turned inside out, make a thumbnail.
  gRenderScene.options.width = 640;
  gRenderScene.options.height = 480;
  // The first area is 2 pixels wide, less than the two 6-pixel insets, and adding 6 to its left
  // edge would overflow. In the second, right minus left is -2,147,483,747, just below the 32-bit
  // minimum.
  const std::int32_t edges[][4] = {{0x7FFFFFFD, 0, 0x7FFFFFFF, 40}, {100, 100, -0x7FFFFFFF, -0x7FFFFFFF}};
  for (const auto& edge : edges) {
    for (int i = 0; i < 4; ++i) HostRecordSet32(kHRPreviewRect + 4 * i, edge[i]);
    SetStatusPhase(4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(HostRecordGet32(kHRPreviewDirty + 4 * i), 0) << i;
  }
}

TEST_F(StatusTest, FreeMemoryAndTheStatusLine) {
  UpdateFreeMemoryInfo();
  EXPECT_TRUE(FreeMemoryInfoUpdated());
  gJob.frameCount = 1;
  SetStatusPhase(1);
  SetStatusPhase(5);  // the job's first call: threads and architecture
  EXPECT_EQ(Item(206), "64 bits");
  SetStatusPhase(2);
  EXPECT_EQ(Item(191), "Status: Rendering Map");
  // The device code changes the wording of phase 2, and the phase is set again because the text is
  // written during that call.
  gRenderScene.options.deviceCode = 1;
  SetStatusPhase(2);
  EXPECT_EQ(Item(191), "Status: Rendering Z Buffer");
}

}  // namespace
