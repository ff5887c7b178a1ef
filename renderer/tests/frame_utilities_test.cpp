// Frame utilities: piecewise clears with their host polls, scan lists, slab
// row sizes, image stamps and the two byte-pixel operations.
#include <cstring>
#include <string>
#include <vector>

#include "base/ticks.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/FrameUtilities.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/text/PString.h"
#include "renderer_fixture.h"

namespace {

// Checks the helpers by what they leave behind: memory contents, host turns, allocator figures and
// stamp texts. The fixture clears the global scene and installs a counting host callback; tests
// that need a cancel, a fixed clock or the stamp texts put their own callbacks in place. Those
// callbacks get no context argument, so they report through file-level variables, which have to be
// reset before a test relies on them.
int gPolls = 0;
void CountPoll() { ++gPolls; }

// Reads a length-prefixed string: byte 0 holds the length and the characters follow, so no
// terminating zero is needed.
std::string Text(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

class FrameUtilitiesTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    // The scene is a global, so settings one test makes, such as LayeredTransparency, would
    // otherwise carry over into the next.
    gRenderScene = RenderScene{};
    gPolls = 0;
    HostRecordSet32(kHRProgressTick, 1);
    SetHostCallbacks(CountPoll, nullptr);
  }
  void TearDown() override {
    // The callback is removed before the base class tears down, so turns taken during that
    // clean-up no longer reach this file's counters.
    SetHostCallbacks(nullptr, nullptr);
    RendererTest::TearDown();
  }
};

TEST_F(FrameUtilitiesTest, ClearsPollBeforeEveryPieceAndClearNoMore) {
  struct Case {
    std::uint64_t words;
    int polls;
  };
  // A piece is 65536 words, and a last short piece has its own poll: 3 * 65536 + 5 words make
  // three full pieces and one of 5, so 4 polls. A clear of 0 words still polls once.
  for (const Case c : {Case{65536, 1}, Case{65537, 2}, Case{0, 1}, Case{3 * 65536 + 5, 4}}) {
    SCOPED_TRACE(c.words);
    // The extra word at the end is a guard: it must keep 0xA5A5A5A5, which shows that the clear
    // stops exactly at the count.
    std::vector<std::uint32_t> block(c.words + 1, 0xA5A5A5A5u);
    gPolls = 0;
    ZeroMemoryBlock(block.data(), c.words);
    EXPECT_EQ(gPolls, c.polls);
    for (std::uint64_t i = 0; i < c.words; ++i) ASSERT_EQ(block[i], 0u) << i;
    EXPECT_EQ(block[c.words], 0xA5A5A5A5u);
    gPolls = 0;
    FillMemoryBlock(block.data(), c.words, 0x01020304);
    EXPECT_EQ(gPolls, c.polls);
    for (std::uint64_t i = 0; i < c.words; ++i) ASSERT_EQ(block[i], 0x01020304u) << i;
    EXPECT_EQ(block[c.words], 0xA5A5A5A5u);
  }
}

// The host cancels at its second turn: the piece after that poll is the last.
int gCancelAt = 0;
// The equality makes the request at one turn alone; later turns still count but do not ask again.
void CancelAtTurn() {
  if (++gPolls == gCancelAt) HostRecordSet32(kHRAbortRequest, 1);
}

TEST_F(FrameUtilitiesTest, ACancelStopsAClearAfterThePieceThatFollowsThePoll) {
  // Four pieces, filled with 7 so that an untouched word differs from a cleared one.
  std::vector<std::uint32_t> block(4 * 65536, 7);
  SetHostCallbacks(CancelAtTurn, nullptr);
  gCancelAt = 2;
  ZeroMemoryBlock(block.data(), block.size());
  EXPECT_TRUE(UEAborted());
  // Turn 1 precedes piece 0 and turn 2, which cancels, precedes piece 1. Piece 1 is still cleared,
  // so the zeros end at word 2 * 65536 - 1 and piece 2 keeps its 7s.
  EXPECT_EQ(block[2 * 65536 - 1], 0u);
  EXPECT_EQ(block[2 * 65536], 7u);
  // With the abort flag set on entry nothing is cleared or filled.
  ZeroMemoryBlock(block.data(), block.size());
  FillMemoryBlock(block.data(), block.size(), 9);
  EXPECT_EQ(block[2 * 65536], 7u);
}

TEST_F(FrameUtilitiesTest, ScanListsAreAllOrNothing) {
  EXPECT_EQ(AllocateScanList(0, 16), nullptr);
  EXPECT_EQ(AllocateScanList(4, 0), nullptr);
  std::uint64_t before;
  GetMemoryStats(nullptr, &before, nullptr, nullptr);
  // Four allocations succeed and the fifth, the last row, fails. The list and the three rows
  // already made must then be given back, which the equal memory figures before and after show.
  FailAllocationAfter(4);  // the list and three of four rows
  EXPECT_EQ(AllocateScanList(4, 64), nullptr);
  // Turns the forced failure off again, so that the list allocated further down can succeed.
  FailAllocationAfter(-1);
  std::uint64_t after;
  GetMemoryStats(nullptr, &after, nullptr, nullptr);
  EXPECT_EQ(after, before);

  unsigned char** list = AllocateScanList(3, 10);
  ASSERT_NE(list, nullptr);
  for (int i = 0; i < 3; ++i) std::memset(list[i], 0xEE, 10);
  ZeroScanList(list, 3, 10);
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < 8; ++k) EXPECT_EQ(list[i][k], 0) << i;
    EXPECT_EQ(list[i][8], 0xEE);  // the remainder of 2 bytes stays
    EXPECT_EQ(list[i][9], 0xEE);
  }
  ReleaseScanList(list, 3);
  // Releasing a null list is accepted and leaves the memory figure as it was.
  ReleaseScanList(nullptr, 3);
  GetMemoryStats(nullptr, &after, nullptr, nullptr);
  EXPECT_EQ(after, before);
}

TEST_F(FrameUtilitiesTest, SlabLineSizeCountsTheRowListsOfASubpixel) {
  // The window runs from -320 to 320, 640 across: 7680 is 640 * 12, and layered transparency
  // doubles it to 640 * 24 = 15360.
  gRenderScene.frameWindow = FrameWindow{-10, -320, 10, 320};
  EXPECT_EQ(SlabLineSize(), 7680);
  gRenderScene.LayeredTransparency = true;
  EXPECT_EQ(SlabLineSize(), 15360);
}

TEST_F(FrameUtilitiesTest, ImageStampTexts) {
  gJob.firstFrame = 10;
  gJob.frameStep = 2;
  gRenderScene.options.width = 320;
  gRenderScene.options.height = 240;
  struct Case {
    std::uint32_t frames, type;
    std::int32_t kind;
    bool png;
    std::int32_t level, bits;
    const char* framesText;
    const char* depthText;
  };
  // With first frame 10 and step 2, three frames end at 10 + 2 * 2 = 14. With pngFiles set the
  // text names a single frame instead, 12 for the same count of 3. For type 5 and kind 3 the depth
  // text follows the bits per pixel: 16, 24 or 32.
  const Case cases[] = {
      {3, 5, 3, false, 2, 24, "Frames 10 to 14 step 2", "Millions"},
      {3, 5, 3, true, 2, 16, "Frame 12", "Thousands"},
      {1, 5, 3, false, 2, 32, "Frame 10", "Millions+"},
      {2, 5, 7, false, 4, 32, "Frames 10 to 12 step 2", "Scr #7"},
      {2, 3, 0, false, 1, 32, "Frames 10 to 12 step 2", "Dev #3"},
      {2, 0, 0, false, 0, 32, "Frames 10 to 12 step 2", "B&W"},
      {2, 1, 0, false, 9, 32, "Frames 10 to 12 step 2", "Z Buffer"},
      {2, 6, 1, false, 3, 32, "Frames 10 to 12 step 2", "256 Shades"},
      {2, 4, 2, false, 3, 32, "Frames 10 to 12 step 2", "256 Colors"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.framesText);
    gJob.header.pngFiles = c.png;
    gRenderScene.shadingLevel = c.level;
    gRenderScene.options.bitsPerPixel = c.bits;
    CameraImageTexts t;
    BuildCameraImageTexts(c.frames, c.type, c.kind, 1, &t);
    EXPECT_EQ(Text(t.frames), c.framesText);
    EXPECT_EQ(Text(t.depth), c.depthText);
  }
  // A step of 1 is left out of the range text.
  gJob.frameStep = 1;
  gJob.header.pngFiles = false;
  gRenderScene.shadingLevel = 4;
  CameraImageTexts t;
  BuildCameraImageTexts(3, 5, 3, 1, &t);
  EXPECT_EQ(Text(t.frames), "Frames 10 to 12");
  // Millions+ comes from the 32 bits per pixel that the last case of the loop left in the scene
  // options. The fourth argument, 1, is the time in seconds and takes the singular.
  EXPECT_EQ(Text(t.info), "Ray Trace, 320x240, Millions+\rTime: 1 Second");
  // Level 7 has no name in the text, so its number stands there.
  gRenderScene.shadingLevel = 7;
  BuildCameraImageTexts(3, 5, 3, 1, &t);
  EXPECT_EQ(Text(t.info).substr(0, 3), "7, ");
}

// A tick clock the test drives.
std::uint64_t gNow = 0;
// Time moves only when a test changes gNow, so the elapsed seconds in the stamps are exact.
std::uint64_t DrivenNow() { return gNow; }
void NoSleep(std::uint64_t) {}
std::vector<std::string> gStamps;
void RecordStamp(UFFileRec*, const unsigned char* info, const unsigned char*, const unsigned char*) {
  gStamps.push_back(Text(info));
}

TEST_F(FrameUtilitiesTest, StampTimesPerFrameFilesFromTheLastStampAndOthersFromTheJobStart) {
  const FWTickSource previous = FWSetTickSource({DrivenNow, NoSleep});
  SetHostImageInfoCallback(RecordStamp);
  gStamps.clear();
  gNow = 1000ull * 1000000000ull;
  // Read after the tick source is swapped, so the job start lies on the driven clock, at 1000
  // seconds.
  gJob.startTicks = FWTickCount();
  gJob.firstFrame = 1;
  gJob.frameStep = 1;
  gJob.header.pngFiles = true;
  gNow += 5ull * 1000000000ull;
  // The clock stands 5 seconds after the job start here and 8 after it for the later calls. The
  // second per-frame stamp counts from the first, 8 - 5 = 3 seconds, while the stamp without
  // pngFiles counts the full 8.
  StampCameraImage(nullptr, 1, 5, 3);
  gNow += 3ull * 1000000000ull;
  StampCameraImage(nullptr, 2, 5, 3);
  gJob.header.pngFiles = false;
  StampCameraImage(nullptr, 2, 5, 3);
  UESetAborted(true);
  // After an abort no stamp is made, so three texts are recorded for four calls.
  StampCameraImage(nullptr, 3, 5, 3);
  // The clock and the callback are restored before the first ASSERT, which would return from the
  // test and leave them in place.
  FWSetTickSource(previous);
  SetHostImageInfoCallback(nullptr);
  ASSERT_EQ(gStamps.size(), 3u);
  EXPECT_NE(gStamps[0].find("Time: 5 Seconds"), std::string::npos) << gStamps[0];
  EXPECT_NE(gStamps[1].find("Time: 3 Seconds"), std::string::npos) << gStamps[1];
  EXPECT_NE(gStamps[2].find("Time: 8 Seconds"), std::string::npos) << gStamps[2];
}

TEST_F(FrameUtilitiesTest, TransparentBackgroundCombination) {
  struct Case {
    unsigned char colour[4], filter[4], expected[4];
  };
  // Byte 0 is the coverage, m the filter's largest colour byte and e the pixel's. First case: (200
  // + 200 * 128) >> 8 = 100. Fourth: k = max(255 - 200, 100) = 100, and 65280 / 100 = 652 takes
  // 100 to (100 * 652) >> 8 = 254 and 50 to 127.
  const Case cases[] = {
      // A black filter changes only the coverage: (a + a t0) >> 8.
      {{200, 10, 20, 30}, {128, 0, 0, 0}, {100, 10, 20, 30}},
      // ... and with t0 = 255 a covered pixel stays.
      {{200, 10, 20, 30}, {255, 0, 0, 0}, {200, 10, 20, 30}},
      // Black colour behind a filter: h = (t0 + (255 - m) t0) >> 8.
      {{255, 0, 0, 0}, {255, 0, 100, 0}, {155, 0, 0, 0}},
      // Colour scaled by 65280 / k with k = max(255 - m, e), coverage by k.
      {{255, 100, 50, 0}, {255, 200, 0, 0}, {100, 254, 127, 0}},
      // A coverage that rounds to 0 empties the word.
      {{1, 9, 9, 9}, {1, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    unsigned char p[4];
    std::memcpy(p, c.colour, 4);
    // The pixel is changed in place, so the call works on a copy and the case table stays
    // constant.
    CalcTransBackground(p, c.filter);
    EXPECT_EQ(std::vector<int>(p, p + 4), std::vector<int>(c.expected, c.expected + 4));
  }
}

TEST_F(FrameUtilitiesTest, GlowAddsToPixels) {
  struct Case {
    unsigned char pixel[4], glow[4], expected[4];
  };
  // Glow is added to the colour weighted by coverage, then divided by the new coverage. In the
  // last case 100 at coverage 10 weighs 3, and 3 + 200 = 203 exceeds 10, so it becomes the
  // coverage and the colour reaches 255. In the second case 50 + 50 stays under 128, so the
  // coverage holds and the colour is 100 * 255 / 128 = 199. The glow's own byte 0 has no effect:
  // the 9 in the first case leaves no trace.
  const Case cases[] = {
      {{0, 0, 0, 0}, {9, 128, 64, 0}, {128, 255, 127, 0}},
      {{128, 100, 100, 100}, {0, 50, 50, 50}, {128, 199, 199, 199}},
      {{255, 200, 10, 0}, {0, 100, 10, 0}, {255, 255, 20, 0}},
      {{60, 10, 20, 30}, {0, 0, 0, 0}, {60, 10, 20, 30}},
      // A bright glow over a faint pixel raises the coverage.
      {{10, 100, 0, 0}, {0, 200, 0, 0}, {203, 255, 0, 0}},
  };
  for (const Case& c : cases) {
    unsigned char p[4];
    std::memcpy(p, c.pixel, 4);
    AddGlowPixel(p, c.glow);
    EXPECT_EQ(std::vector<int>(p, p + 4), std::vector<int>(c.expected, c.expected + 4));
  }
}

}  // namespace
