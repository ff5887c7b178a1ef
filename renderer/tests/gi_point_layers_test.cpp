// The layer slots of GI points: bytes until a layer number needs more, then
// the shared layer-index store, read and written from many threads.
#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <vector>

#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/IrradiancePoint.h"
#include "renderer/Source/GI/PointGI.h"
#include "renderer/Source/UMemory.h"
#include "renderer_fixture.h"

namespace {

class GIPointLayersTest : public RendererTest {
 protected:
  void TearDown() override {
    ResetLayerIndex();
    RendererTest::TearDown();
  }
};

TEST_F(GIPointLayersTest, LayerNumbersAbove255MoveTheSlotsToTheStoreForGood) {
  CAPoint p{};
  ASSERT_TRUE(SetLayer(&p, 0, 7));
  ASSERT_TRUE(SetLayer(&p, 1, 2, 255));
  EXPECT_EQ(p.flags & kPointLayerIndex, 0u);
  EXPECT_EQ(p.layers, 0x00FFFF07u);
  EXPECT_EQ(LayerIndexCount(), 0u);
  ASSERT_TRUE(SetLayer(&p, 3, 256));
  EXPECT_EQ(p.flags & kPointLayerIndex, kPointLayerIndex);
  EXPECT_EQ(LayerIndexCount(), 1u);
  const std::vector<std::uint16_t> slots{GetLayer(&p, 0), GetLayer(&p, 1), GetLayer(&p, 2), GetLayer(&p, 3)};
  EXPECT_EQ(slots, (std::vector<std::uint16_t>{7, 255, 255, 256}));
  // Small values stay in the store now.
  ASSERT_TRUE(SetLayer(&p, 0, 1));
  EXPECT_EQ(GetLayer(&p, 0), 1);
  EXPECT_EQ(LayerIndexCount(), 1u);
  // A store that cannot grow refuses, and the point keeps its bytes.
  CAPoint q{};
  ASSERT_TRUE(SetLayer(&q, 2, 9));
  ResetLayerIndex();
  FailAllocationAfter(0);
  EXPECT_FALSE(SetLayer(&q, 0, 300));
  FailAllocationAfter(-1);
  EXPECT_EQ(q.flags & kPointLayerIndex, 0u);
  EXPECT_EQ(GetLayer(&q, 2), 9);
}

TEST_F(GIPointLayersTest, ThreadsMovingPointsAtOnceEachGetTheirOwnSlots) {
  std::vector<CAPoint> points(20000);
  std::vector<int> ok(points.size(), 0);
#pragma omp parallel for num_threads(8) schedule(dynamic, 16)
  for (int i = 0; i < int(points.size()); ++i) {
    ok[i] = SetLayer(&points[i], i % 4, std::uint16_t(256 + i % 1000)) &&
            GetLayer(&points[i], i % 4) == std::uint16_t(256 + i % 1000);
  }
  for (int i = 0; i < int(points.size()); ++i) ASSERT_TRUE(ok[i]) << i;
  EXPECT_EQ(LayerIndexCount(), points.size());
}

TEST(GIPointLightTest, ColourDifferencesCountTheGlossyColourOnlyWhenItIsOn) {
  struct GlossyPoint {
    CRPoint p;
    float glossy[3];
  } a{}, b{};
  a.p.irradiance[1] = 0.5f;
  b.p.irradiance[1] = 0.2f;
  b.p.irradiance[2] = -0.1f;
  a.glossy[0] = 0.25f;
  EXPECT_FLOAT_EQ(ColorDiff(&a.p, &b.p), 0.3f);
  gGlossyGI = true;
  EXPECT_FLOAT_EQ(ColorDiff(&a.p, &b.p), 0.55f);
  gGlossyGI = false;
}

TEST(GIPointLightTest, GlossyPointsJoinOnlyWhenTheirViewsAgree) {
  struct Case {
    double cosine;
    float weight;
  } cases[] = {{-1, 0}, {0.965925826289068, 0}, {0.982658326654082, 0.5f}, {0.999390827019096, 1}, {1, 1}};
  for (const Case& c : cases) EXPECT_NEAR(GlossyDotWeight(c.cosine), c.weight, 1e-6) << c.cosine;
}

// The cache points' tests under a colour limit of 0.2 (glossy limit 0.1).
TEST(GIPointLightTest, CachePointsJoinByTheirColoursAndGlossyViews) {
  gIrradColorLimit = 0.2f;
  gIrradGlossyLimit = 0.1f;
  struct Case {
    const char* name;
    float irradiance, glossy;  // of the second point; the first has 0 and 0
    bool glossyOn;
    bool big;
  } cases[] = {
      {"irradiance within", 0.2f, 0.5f, false, false},   {"irradiance beyond", 0.21f, 0, false, true},
      {"glossy beyond its limit", 0, 0.11f, true, true}, {"glossy within", 0, 0.1f, true, false},
      {"the two beyond together", 0.15f, 0.08f, true, true},
  };
  for (const Case& c : cases) {
    CIPoint a{}, b{};
    b.irradiance[2] = c.irradiance;
    b.glossy[1] = -c.glossy;
    gGlossyGI = c.glossyOn;
    EXPECT_EQ(IsBigColorDiff(&a, &b), c.big) << c.name;
    EXPECT_EQ(IsBigColorDiff(&b, &a), c.big) << c.name;
  }
  // Glossy views count once a computed point's glossy light exceeds a
  // quarter of the glossy limit; the cosine of 2 degrees is a full match.
  CIPoint a{}, b{};
  a.view[2] = 1;
  b.view[0] = 0.2924f;  // 17 degrees apart: no match
  b.view[2] = 0.9563f;
  a.glossy[0] = 0.03f;
  gGlossyGI = true;
  EXPECT_EQ(GlossyCompatible(&a, &b), 1) << "no computed point";
  a.flags = kPointComputed;
  EXPECT_EQ(GlossyCompatible(&a, &b), 0);
  a.glossy[0] = 0.02f;
  EXPECT_EQ(GlossyCompatible(&a, &b), 1) << "below a quarter of the limit";
  a.glossy[0] = 0.03f;
  gGlossyGI = false;
  EXPECT_EQ(GlossyCompatible(&a, &b), 1) << "glossy off";
  EXPECT_FLOAT_EQ(GlossyThreshold(0), 0.1f);
  EXPECT_FLOAT_EQ(GlossyThreshold(1), 0.025f);
  gIrradColorLimit = gIrradGlossyLimit = 0;
}

// A cache point's box spans its octagon's four axis ends around its position.
TEST(GIPointLightTest, ACachePointsBoxReachesItsOctagonsAxisEnds) {
  CIPoint p{};
  p.position[0] = 1;
  p.position[1] = 2;
  p.position[2] = 3;
  p.octagon.U[0] = 1;  // U along x, V along y
  p.octagon.V[1] = 1;
  const float radii[8] = {0.5f, 9, 0.25f, 9, 2, 9, 4, 9};  // odd slots are no axis ends
  std::copy(radii, radii + 8, p.octagon.radii);
  COctBox box;
  p.GetBox(&box);
  EXPECT_EQ(box.min[0], -1);
  EXPECT_EQ(box.max[0], 1.5f);
  EXPECT_EQ(box.min[1], -2);
  EXPECT_EQ(box.max[1], 2.25f);
  EXPECT_EQ(box.min[2], 3);
  EXPECT_EQ(box.max[2], 3);
}

TEST(GIPointLightTest, ABumpedNormalTakesLessOfThePointsLight) {
  const double savedSin = gSinHalfCone;
  gSinHalfCone = 0.1;  // every normal within the cone gets the full share
  struct Case {
    const char* name;
    float normal[3];  // shading normal; the point's is +z
    float light[3];   // the point's light direction
    float factor;
  } cases[] = {
      {"the point's own normal", {0, 0, 1}, {0, 0, 1}, 1},
      {"no light direction", {0.8f, 0, 0.6f}, {0, 0, 0}, 1},
      {"turned 60 degrees from the light", {0.8660254f, 0, 0.5f}, {0, 0, 1}, 0.5f},
      {"a weak light direction counts less", {0.8660254f, 0, 0.5f}, {0, 0, 0.5f}, 0.75f},
      {"facing away from the point", {0, 0, -1}, {0, 0, 0}, 0.5f},
  };
  struct GlossyPoint {
    CRPoint p;
    float glossy[3];
  } g{};
  g.p.normal[2] = 1;
  g.p.irradiance[0] = 0.8f;
  g.glossy[1] = 0.4f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::copy(c.light, c.light + 3, g.p.lightDirection);
    float out[3], glossy[3];
    BumpLgt(&g.p, c.normal, out, glossy);
    EXPECT_NEAR(out[0], 0.8f * c.factor, 1e-5);
    EXPECT_NEAR(glossy[1], 0.4f * c.factor, 1e-5);
  }
  float out[3];
  BumpLgt(&g.p, nullptr, out, nullptr);
  EXPECT_EQ(out[0], 0.8f);
  gSinHalfCone = savedSin;
}

}  // namespace
