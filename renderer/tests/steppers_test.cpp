// Steppers: values given at a facet's vertices, interpolated over it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "renderer/Source/FacetParams.h"
#include "renderer/Source/ShadeContext.h"

namespace {

// Each test starts with zeroed slots, because the framework builds a new fixture for it. The limit
// has to match the array's length: AddStepper appends to this array through ctx until the count
// reaches it.
struct StepperTest : ::testing::Test {
  Stepper steppers[4]{};
  ShadeContext ctx{};
  void SetUp() override {
    ctx.steppers = steppers;
    ctx.stepperLimit = 4;
  }
  float At(int k, bool triangle, float u, float v) { return EvalStepper(steppers[k], triangle, u, v); }
};

TEST_F(StepperTest, AQuadrilateralGivesItsFourValuesAtItsCorners) {
  EXPECT_EQ(AddStepper(&ctx, 4, 1.5f, 4, -2, 7), 1);
  EXPECT_EQ(ctx.stepperVaries, 1);
  EXPECT_FLOAT_EQ(At(0, false, 0, 0), 1.5f);
  EXPECT_FLOAT_EQ(At(0, false, 1, 0), 4);
  EXPECT_FLOAT_EQ(At(0, false, 1, 1), -2);
  EXPECT_FLOAT_EQ(At(0, false, 0, 1), 7);
  // A triangle's third value belongs to (0, 1), where a quadrilateral has its fourth; the fourth
  // argument plays no part.
  EXPECT_EQ(AddStepper(&ctx, 3, 1, 2, 5, 0), 1);
  EXPECT_FLOAT_EQ(At(1, true, 0, 0), 1);
  EXPECT_FLOAT_EQ(At(1, true, 1, 0), 2);
  EXPECT_FLOAT_EQ(At(1, true, 0, 1), 5);
  EXPECT_EQ(ctx.stepperCount, 2);
}

TEST_F(StepperTest, EqualValuesGiveAConstantAndANaNMakesItVary) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    int vertices;
    float q[4];
    int varies;
  };
  // Values beyond the vertex count don't matter, such as the 8 of the triangle. NaN is unequal
  // even to itself, so four NaNs still count as varying.
  const Case cases[] = {
      {1, {3, 9, 9, 9}, 0}, {3, {3, 3, 3, 8}, 0}, {4, {3, 3, 3, 3}, 0},
      {3, {3, nan, 3, 3}, 1}, {4, {nan, nan, nan, nan}, 1}, {2, {3, 3, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    ctx.stepperCount = 0;
    ctx.stepperVaries = 0;
    EXPECT_EQ(AddStepper(&ctx, c.vertices, c.q[0], c.q[1], c.q[2], c.q[3]), c.varies) << c.vertices;
    EXPECT_EQ(ctx.stepperVaries, c.varies);
    if (!c.varies) EXPECT_FLOAT_EQ(At(0, c.vertices == 3, 0.7f, 0.2f), 3);
  }
}

TEST_F(StepperTest, ALineWithDifferentEndsIsConstantWhateverTheSlotHeldBefore) {
  AddStepper(&ctx, 4, 0, 10, 20, 30);  // leaves a varying stepper in slot 0
  ctx.stepperCount = 0;
  ctx.stepperVaries = 0;
  EXPECT_EQ(AddStepper(&ctx, 2, 1, 2, 0, 0), 0);
  EXPECT_FLOAT_EQ(At(0, false, 1, 1), 1);
  EXPECT_EQ(ctx.stepperVaries, 0);
}

TEST_F(StepperTest, NothingIsAppendedBeyondTheLimit) {
  // Calls 4 and 5 find the slots full and are dropped, so slot 3 keeps the 3 it got from k = 3.
  for (int k = 0; k < 6; ++k) AddStepper(&ctx, 3, float(k), 1, 2, 0);
  EXPECT_EQ(ctx.stepperCount, 4);
  EXPECT_FLOAT_EQ(At(3, true, 0, 0), 3);
}

TEST_F(StepperTest, VectorsFollowTheFacetsFormAndNormalsComeOutUnit) {
  AddStepper(&ctx, 3, 0, 1, 0, 0);
  AddStepper(&ctx, 3, 0, 0, 1, 0);
  AddStepper(&ctx, 3, 1, 1, 1, 0);
  // The flag selects the triangle form, in which u = 0.5 and v = 0.25 come straight out. Blending
  // four corners would give 0.5 x 0.75 = 0.375 for the first component.
  ctx.facetParam.flags = kUVAffine;
  float n[3];
  EvalStepperVector(&ctx, 0, 0.5f, 0.25f, n);
  EXPECT_FLOAT_EQ(n[0], 0.5f);
  EXPECT_FLOAT_EQ(n[1], 0.25f);
  EXPECT_FLOAT_EQ(n[2], 1);
  NormalizeStepped(n);
  EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1, 1e-6);
  float zero[3] = {0, 0, 0};
  // A zero vector has no length to divide by; it comes out with z 1.
  NormalizeStepped(zero);
  EXPECT_EQ(zero[2], 1);
}

}  // namespace
