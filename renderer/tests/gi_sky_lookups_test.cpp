// The GI's sky look-ups: which sky group a ray that leaves the scene sees,
// and in which mode and with which weight its sky is shaded.
#include <gtest/gtest.h>

#include "renderer/Source/EffectsStage.h"
#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/FunctionsGI.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/TextureMap.h"
#include "renderer_fixture.h"
#include "sky_shading_double.h"

namespace {

// Every test starts with a fresh sky shading double that answers by direction and records its
// calls, so a test can see which map was shaded and how. All three maps carry the same kind tag
// and are told apart by address.
class GISkyLookupTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    gSkyShading = SkyShadingDouble{};
    gSkyShading.byDirection = true;
    for (TextureMapRec* m : {&map_, &reflectionMap_, &refractionMap_}) m->kind = kAttachReflectionMap;
    withMap_.attachments = Attachment(&map_);
  }
  void TearDown() override {
    // The sky groups can be locals of a test body, which are gone by now, so the buffer must not
    // keep pointers to them.
    for (GroupRec*& g : theBufferGI.mSkyGroup) g = nullptr;
    theBufferGI.settings.enabled = 0;
    RendererTest::TearDown();
  }
  // A group's attachment pointer can lead straight to a texture map, hence the cast; SetUp tags
  // the maps with their kind.
  static GroupAttachment* Attachment(TextureMapRec* m) { return reinterpret_cast<GroupAttachment*>(m); }
  TextureMapRec map_{}, reflectionMap_{}, refractionMap_{};
  GroupRec withMap_{}, withoutMap_{};
};

TEST_F(GISkyLookupTest, RaysLeavingTheSceneSeeTheSkyOfTheirKind) {
  GroupRec reflectionSky{}, refractionSky{};
  reflectionSky.attachments = Attachment(&reflectionMap_);
  refractionSky.attachments = Attachment(&refractionMap_);
  // A reflection ray is shaded in mode 11 with its own weight of 0.25, a refraction ray in mode 12
  // with weight 1 whatever its record holds. With both bits set, reflection wins.
  struct Case {
    const char* name;
    std::uint32_t kind;
    GroupRec* reflection;
    GroupRec* refraction;
    std::int32_t result;
    TextureMapRec* shaded;
    std::int32_t mode;
    float weight;
  } cases[] = {
      {"reflection", kRayReflection, &reflectionSky, &refractionSky, 1, &reflectionMap_, 11, 0.25f},
      {"refraction", kRayRefraction, &reflectionSky, &refractionSky, 1, &refractionMap_, 12, 1},
      {"both bits: reflection", kRayReflection | kRayRefraction, &reflectionSky, &refractionSky, 1, &reflectionMap_,
       11, 0.25f},
      {"neither bit", 0, &reflectionSky, &refractionSky, 0, nullptr, 0, 0},
      {"no group and no scene sky", kRayReflection, nullptr, &refractionSky, 0, nullptr, 0, 0},
      {"a group without a map", kRayRefraction, &reflectionSky, &withoutMap_, 0, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied for each case, so the count of one call below belongs to this case alone.
    gSkyShading.calls.clear();
    theBufferGI.mSkyGroup[kGISkyReflection] = c.reflection;
    theBufferGI.mSkyGroup[kGISkyRefraction] = c.refraction;
    RayRecord r{};
    r.kindMask = c.kind;
    r.direction[2] = 0.5;
    r.weightMax = 0.25f;
    float colour[4] = {-1, -1, -1, -1};
    EXPECT_EQ(CalcSkyRT(&r, colour), c.result);
    // A result of 0 also means that no sky was shaded at all.
    if (!c.result) {
      EXPECT_TRUE(gSkyShading.calls.empty());
      continue;
    }
    ASSERT_EQ(gSkyShading.calls.size(), 1u);
    EXPECT_EQ(gSkyShading.calls[0].map, c.shaded);
    EXPECT_EQ(gSkyShading.calls[0].mode, c.mode);
    EXPECT_EQ(gSkyShading.calls[0].weight, c.weight);
    // The direction's z of 0.5 comes back in the last element; the 0 in colour[1] shows that the
    // start value of -1 was overwritten.
    EXPECT_EQ(colour[3], 0.5f);
    EXPECT_EQ(colour[1], 0);
  }
}

TEST_F(GISkyLookupTest, TheIlluminationSkyIsBlackOrItsColour) {
  float colour[3] = {-1, -1, -1};
  // The double gives light for the direction with z = 1 and black for the one with z = 0.
  const float up[3] = {0, 0, 1}, flat[3] = {1, 0, 0};
  EXPECT_TRUE(CalcSkyMap(&withMap_, up, colour, 0, 0));
  EXPECT_EQ(colour[2], 1);
  EXPECT_EQ(gSkyShading.calls.back().mode, 11);
  EXPECT_EQ(gSkyShading.calls.back().weight, 1);
  colour[2] = -1;
  EXPECT_FALSE(CalcSkyMap(&withMap_, flat, colour, 0, 0));
  EXPECT_EQ(colour[2], -1);  // a black sky leaves the colour alone
}

}  // namespace
