// A smoke element reaches the picture as the shape of a light's glow: a
// project with a radial light whose glow a smoke element (its density
// keyed) shapes, saved, opened again and rendered by the renderer process,
// against the same project with the glow off and with the glow unshaped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "rendered_scene_fixture.h"
#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/elements/light_element.h"
#include "animator/elements/records/light_record.h"
#include "animator/elements/smoke_element.h"
#include "animator/files/project_operations.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"

namespace {

// Density: the smoke's threshold, which the renderer reads as its second
// real of the glow's shape.
constexpr std::int32_t kDensity = 2030;

class SmokeGlowRenderTest : public rendered_scene::RenderedSceneTest {
 protected:
  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "smoke.prj").c_str()))) << LastAlert();
    UseTestOutput();
    gProjectTime.rangeMode = 3;
    MapsOff();
    AimCameraAtOrigin();
  }
  void TearDown() override {
    FreeScene();
    RenderedSceneTest::TearDown();
  }
  static LightElement* Light() { return Light_Record(Element_FirstOfKind(kKindLight)); }
  // A radial light at the origin whose glow reaches 2 units out, shaped by
  // a new smoke element there whose density is keyed.
  static void GlowShapedBySmoke() {
    Element* light = Element_FirstOfKind(kKindLight);
    LightSetType(light, 3);
    SetThree(light, 1010, 0, 0, 0);
    SetDouble(light, 2080, 0);
    SetDouble(light, 2090, 2);
    Light()->flags[kLightGlowOn] = 1;
    Element* smoke = Smoke_Create(nullptr);
    ASSERT_NE(smoke, nullptr);
    Element_AddToScene(smoke);
    Channel* density = Channel_FindById(Element_GetChannels(smoke), kDensity);
    ASSERT_NE(density, nullptr);
    for (const auto& [frame, value] : {std::pair{1, 0.6}, std::pair{30, 0.1}})
      Channel_SetKeyAtFrame(density, frame, ValueTypeDouble, &value);
    Light()->glowSmoke = smoke;
  }
};

struct Difference {
  double inside = 0;     // mean of (a - b) over the inside pixels' channels
  double insideAbs = 0;  // mean of |a - b| there
  int outsideMax = 0;    // the largest |a - b| where the glow does not reach
  int insideCount = 0, outsideCount = 0;
};

// How much brighter `glow` is than `dark` at a pixel, in its brightest
// channel.
int Reach(const rendered_scene::Rgb& glow, const rendered_scene::Rgb& dark, int x, int y) {
  int reach = 0;
  for (int c = 0; c < 3; ++c) reach = std::max(reach, glow.At(x, y)[c] - dark.At(x, y)[c]);
  return reach;
}

// Inside: where `glow` is brighter than `dark` by more than 8 levels;
// outside: where it is not brighter within two pixels (the sampled smoke
// and the closed-form glow cut the sphere's edge a pixel apart).
Difference Compare(const rendered_scene::Rgb& a, const rendered_scene::Rgb& b, const rendered_scene::Rgb& glow,
                   const rendered_scene::Rgb& dark) {
  Difference d;
  double sum = 0, sumAbs = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const bool inside = Reach(glow, dark, x, y) > 8;
      bool outside = true;
      for (int v = std::max(0, y - 2); v <= std::min(a.height - 1, y + 2); ++v)
        for (int u = std::max(0, x - 2); u <= std::min(a.width - 1, x + 2); ++u)
          outside = outside && Reach(glow, dark, u, v) <= 0;
      for (int c = 0; c < 3; ++c) {
        const int delta = a.At(x, y)[c] - b.At(x, y)[c];
        if (inside) {
          sum += delta;
          sumAbs += std::abs(delta);
        } else if (outside) {
          d.outsideMax = std::max(d.outsideMax, std::abs(delta));
        }
      }
      d.insideCount += inside;
      d.outsideCount += outside;
    }
  if (d.insideCount) {
    d.inside = sum / (3.0 * d.insideCount);
    d.insideAbs = sumAbs / (3.0 * d.insideCount);
  }
  return d;
}

TEST_F(SmokeGlowRenderTest, ASavedAndReopenedSmokeShapesTheGlowInThePicture) {
  GlowShapedBySmoke();
  ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  FreeScene();
  ASSERT_TRUE(OpenProject()) << LastAlert();
  ASSERT_NE(Light(), nullptr);
  Element* smoke = Element_FirstOfKind(kKindSmoke);
  ASSERT_NE(smoke, nullptr) << "the project keeps the smoke";
  ASSERT_EQ(Light()->glowSmoke, smoke) << "and the light's glow names it";
  ASSERT_GE(Channel_MainKeyCount(Channel_FindById(Element_GetChannels(smoke), kDensity)), 2);

  const rendered_scene::Rgb shaped = RenderFrameZero();
  // A thinner density keyed at the rendered frame thins the smoke there.
  const double thin = 0.3;
  Channel_SetKeyAtFrame(Channel_FindById(Element_GetChannels(smoke), kDensity), 1, ValueTypeDouble, &thin);
  const rendered_scene::Rgb thinner = RenderFrameZero();
  Light()->glowSmoke = nullptr;
  const rendered_scene::Rgb plain = RenderFrameZero();
  Light()->flags[kLightGlowOn] = 0;
  const rendered_scene::Rgb dark = RenderFrameZero();
  ASSERT_FALSE(shaped.bytes.empty());
  ASSERT_FALSE(plain.bytes.empty());
  ASSERT_FALSE(dark.bytes.empty());

  const Difference lit = Compare(shaped, dark, plain, dark);
  ASSERT_GT(lit.insideCount, 100) << "the glow covers part of the picture";
  ASSERT_GT(lit.outsideCount, 10000) << "and leaves most of it";
  EXPECT_GE(lit.inside, 5) << "the smoke's glow brightens the picture where the glow reaches";
  EXPECT_LE(lit.outsideMax, 1) << "and nowhere else";
  const Difference shape = Compare(shaped, plain, plain, dark);
  EXPECT_GE(shape.insideAbs, 5) << "the smoke's density shapes the glow";
  EXPECT_LE(shape.outsideMax, 1);
  ASSERT_FALSE(thinner.bytes.empty());
  EXPECT_LE(Compare(thinner, shaped, plain, dark).inside, -5) << "the keyed density reaches the picture";
}

}  // namespace
