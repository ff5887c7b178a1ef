// The depth fog curve.
#include <gtest/gtest.h>

#include <cmath>

#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RenderScene.h"

namespace {

// CalcFogFactor takes its fog from the global scene, so the fixture saves the whole background and
// puts it back after each test.
class FogFactorTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = gRenderScene.background; }
  void TearDown() override { gRenderScene.background = saved_; }
  static void Fog(std::int32_t kind, float start, float end, float a0, float a1) {
    BackgroundRec& b = gRenderScene.background;
    b.fogKind = kind;
    b.fogStart = start;
    b.fogStep = start == end;
    // One depth for start and end would divide by zero, so the inverse range becomes 0 and fogStep
    // marks the case.
    b.fogInverseRange = b.fogStep ? 0 : 1 / (end - start);
    b.fogStartAmount = a0;
    b.fogAmountRange = a1 - a0;
  }
  BackgroundRec saved_;
};

TEST_F(FogFactorTest, CurvesAtTheStartHalfwayAndTheEnd) {
  struct Case {
    std::int32_t kind;
    float start, halfway, end;
  } cases[] = {
      {1, 0.1f, 0.1f + 0.8f * 0.5f, 0.9f},
      {2, 0.1f, 0.1f + 0.8f * (1 - std::exp(-0.5f)), 0.1f + 0.8f * (1 - std::exp(-1.0f))},
      {3, 0.1f, 0.1f + 0.8f * std::pow(0.5f, 0.5f), 0.9f},
      {4, 0.1f, 0.1f + 0.8f * std::sqrt(0.75f), 0.9f},
  };
  // Depth 15 lies halfway between 10 and 20: kind 1 gives 0.1 + 0.8 * 0.5 = 0.5, kind 4 gives 0.1
  // + 0.8 * 0.866 = 0.793.
  for (const Case& c : cases) {
    Fog(c.kind, 10, 20, 0.1f, 0.9f);
    EXPECT_FLOAT_EQ(CalcFogFactor(5), c.start) << c.kind;
    EXPECT_FLOAT_EQ(CalcFogFactor(10), c.start) << c.kind;
    EXPECT_NEAR(CalcFogFactor(15), c.halfway, 1e-6) << c.kind;
    EXPECT_NEAR(CalcFogFactor(20), c.end, 1e-6) << c.kind;
  }
  // Depth cue beyond the end stays at the far amount.
  Fog(1, 10, 20, 0.1f, 0.9f);
  EXPECT_FLOAT_EQ(CalcFogFactor(40), 0.9f);
  // Start and end at one depth: a step to the far amount.
  Fog(2, 10, 10, 0, 1);
  EXPECT_FLOAT_EQ(CalcFogFactor(9), 0);
  // Past the step, kind 2 gives the value its curve has at the end of a range, about 0.632, not
  // the full amount of 1.
  EXPECT_NEAR(CalcFogFactor(11), 1 - std::exp(-1.0f), 1e-6);
}

}  // namespace
