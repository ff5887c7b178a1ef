// The material box: the shaded ball's pixels, the idle budget of its
// progressive rendering, the restart on a new swatch, and drops handed to
// the owner's handler only when it takes them.
#include <gtest/gtest.h>

#include <cstdint>

#include "framework/controls/material_box.h"
#include "framework/drag_drop.h"
#include "framework/draw/image_buffer.h"
#include "framework/tests/controls_test_support.h"

namespace {

// Each reading of the clock moves it on by the step.
std::uint64_t clockNow = 0, clockStep = 0;
std::uint64_t SteppingClock() { return clockNow += clockStep; }

FWSwatchShading Red() {
  FWSwatchShading s;
  s.diffuse[0] = 1, s.diffuse[1] = 0, s.diffuse[2] = 0;
  return s;
}

std::uint8_t R(std::uint32_t p) { return std::uint8_t(p >> 16); }
std::uint8_t G(std::uint32_t p) { return std::uint8_t(p >> 8); }
std::uint8_t B(std::uint32_t p) { return std::uint8_t(p); }

TEST(MaterialBoxPixels, ARedBallIsRedInItsCentreAndTheCornersShowTheBackground) {
  const std::uint32_t back = 0xff2040a0u;
  const std::uint32_t centre = MaterialBoxPixel(Red(), back, 31, 31);
  EXPECT_GT(R(centre), 150);
  EXPECT_EQ(G(centre), 0);
  EXPECT_EQ(B(centre), 0);
  EXPECT_EQ(MaterialBoxPixel(Red(), back, 0, 0), back);
  EXPECT_EQ(MaterialBoxPixel(Red(), back, 62, 62), back);
  // Lit from the upper left: that side is brighter than the lower right.
  EXPECT_GT(R(MaterialBoxPixel(Red(), back, 18, 18)), R(MaterialBoxPixel(Red(), back, 44, 44)));
  // A clear surface shows the background through it.
  FWSwatchShading clear = Red();
  clear.transparency = 1;
  EXPECT_EQ(MaterialBoxPixel(clear, back, 31, 31) & 0xffffff, back & 0xffffff);
}

class MaterialBoxes : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    box = Add(new FWMaterialBox(control, FWRect(20, 20, 85, 85)));
    clockNow = 0;
    FWMaterialBox::SetClock(SteppingClock);
  }
  void TearDown() override {
    FWMaterialBox::SetClock(nullptr);
    ControlsTest::TearDown();
  }
  FWMaterialBox* box = nullptr;
};

TEST_F(MaterialBoxes, EachIdlePassStaysWithinItsBudgetAndTheBallIsFinishedOverSeveral) {
  clockStep = 10'000'000;  // 10 ms a row
  box->SetSwatch(Red(), 0xff808080u);
  int passes = 0;
  for (bool more = true; more && passes < 100; ++passes) {
    const std::uint64_t start = clockNow;
    more = box->RenderSlice(90);
    // The clock is read once before the pass and once after each row.
    EXPECT_LE(clockNow - start - clockStep, 90'000'000u) << "pass " << passes;
  }
  EXPECT_TRUE(box->IsComplete());
  EXPECT_EQ(passes, (kMaterialBoxSize + 8) / 9);
  const std::uint32_t centre = box->GetSwatchImage()->Row32(31)[31];
  EXPECT_GT(R(centre), 150);
  EXPECT_EQ(G(centre), 0);
}

TEST_F(MaterialBoxes, ANewSwatchStartsAgainFromTheFirstRow) {
  clockStep = 0;
  box->SetSwatch(Red(), 0xff808080u);
  EXPECT_FALSE(box->RenderSlice(90));  // a still clock would never end a pass: it ends with the ball
  FWSwatchShading blue;
  blue.diffuse[0] = 0, blue.diffuse[1] = 0, blue.diffuse[2] = 1;
  box->SetSwatch(blue, 0xff808080u);
  EXPECT_FALSE(box->IsComplete());
  EXPECT_EQ(box->GetSwatchImage()->Row32(31)[31], 0xff808080u);
  clockStep = 100'000'000;
  EXPECT_TRUE(box->RenderSlice(90));  // one row only
  EXPECT_FALSE(box->IsComplete());
}

struct RecordingDrop : FWMaterialBoxDrop {
  bool accept = false;
  int drops = 0;
  bool CanAccept(FWDragBundle*) override { return accept; }
  bool Drop(FWDragBundle*, FWView*) override { return ++drops, true; }
};

TEST_F(MaterialBoxes, ADropReachesTheHandlerOnlyWhenItAcceptsTheDrag) {
  RecordingDrop handler;
  box->SetDropHandler(&handler);
  FWDragBundle bundle;
  box->Drop(&bundle);
  EXPECT_EQ(handler.drops, 0);
  handler.accept = true;
  box->Drop(&bundle);
  EXPECT_EQ(handler.drops, 1);
  EXPECT_EQ(FWFindDropReceiver(FWPoint(50, 50), control), static_cast<FWDragReceiver*>(box));
}

}  // namespace
