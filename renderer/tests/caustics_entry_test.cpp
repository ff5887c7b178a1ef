// The caustics entries: whether a frame needs caustics, the run over the
// frame's lights and the caustic light one light brings to a sample.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render_scene_fixture.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracer/CausticsTest.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/UMemory.h"

namespace {

// Hooks two chained lights and one light of the separate list into the global scene, so that a
// test only sets the lights' values and the groups' attributes.
class CausticsEntryTest : public RenderSceneTest {
 protected:
  void SetUp() override {
    RenderSceneTest::SetUp();
    lights_[0].next = &lights_[1];
    gRenderScene.lights = &lights_[0];
    gRenderScene.separateLights = &separate_;
  }
  void TearDown() override {
    // The lights are members of the fixture and die with it, while the scene is global and would
    // keep dangling pointers.
    gRenderScene.lights = gRenderScene.separateLights = nullptr;
    RenderSceneTest::TearDown();
  }
  LightRec lights_[2];
  LightRec separate_;
};

// Casting and receiving must meet in the same kind, though not in the same group. A NaN density
// counts as present, which a plain comparison with > 0 would miss.
TEST_F(CausticsEntryTest, CausticsArePresentWhenALightMakesThemAndOneKindIsCastAndReceived) {
  struct Case {
    const char* name;
    float light, separate;
    float a[4], b[4];
    bool present;
  } const cases[] = {
      {"no light makes caustics", 0, 0, {1, 1, 1, 1}, {1, 1, 1, 1}, false},
      {"one group casting, another receiving", 0.5f, 0, {1, 0, 0, 0}, {0, 1, 0, 0}, true},
      {"a light of the second list", 0, 0.5f, {1, 0, 0, 0}, {0, 1, 0, 0}, true},
      {"a NaN density counts", NAN, 0, {1, 0, 0, 0}, {0, 1, 0, 0}, true},
      {"cast one kind, received the other", 0.5f, 0, {1, 0, 0, 0}, {0, 0, 0, 1}, false},
      {"the second kind", 0.5f, 0, {0, 0, 1, 0}, {0, 0, 0, 1}, true},
      {"one group both casts and receives", 0.5f, 0, {1, 1, 0, 0}, {0, 0, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The density goes to the second light, so the check has to walk the list past its head.
    lights_[1].photonReals[0] = c.light;
    separate_.photonReals[0] = c.separate;
    GroupRec* a = MakeGroup();
    GroupRec* b = MakeGroup();
    const int words[4] = {65, 68, 69, 75};  // intensity and receive factor of either kind
    for (int k = 0; k < 4; ++k) a->attributes.word[words[k]] = c.a[k], b->attributes.word[words[k]] = c.b[k];
    EXPECT_EQ(CheckCausticsPresent(), c.present);
    // A group left over would count in the next case; those of the first case cast and receive
    // both kinds and would hide an expected false.
    DeleteGroup(a);
    DeleteGroup(b);
  }
}

TEST_F(CausticsEntryTest, AFrameWithoutCausticsBuildsNothingAndForgetsTheLastFramesMaps) {
  GroupRec* g = MakeGroup();
  g->attributes.word[65] = g->attributes.word[68] = 1;
  CPhotonMap stale;
  stale.Init(g, 1, &lights_[0], 1);
  EXPECT_EQ(gCausticMaps, &stale);
  // True means success here, not that caustics are present. The old map is a local object, so the
  // global list may only be dropped, not deleted.
  EXPECT_TRUE(InitCausticsTest());
  EXPECT_EQ(gCausticMaps, nullptr);
  EXPECT_EQ(gCausticFilter, nullptr);
}

TEST_F(CausticsEntryTest, TheMapsOfTheLightAddUpOnSurfacesThatAreNotBlack) {
  ASSERT_TRUE(InitFilter(-1.953));
  GroupRec* g = MakeGroup();
  g->attributes.word[65] = 1, g->attributes.word[67] = 1, g->attributes.word[68] = 1;
  // Two maps of the first light and one of the second, each one photon at
  // the origin with the power given, normalised to 1.
  auto map = [&](LightRec* light, float power) {
    auto* m = new CPhotonMap;
    m->Init(g, 1, light, 1);
    const double at[3] = {0, 0, 0};
    const float p[3] = {power, power, power};
    EXPECT_TRUE(m->Store(at, p));
    EXPECT_TRUE(m->Build());
    // Set after the build, so that each map gives back its photon's power unscaled.
    m->normalisation = 1;
    return m;
  };
  CPhotonMap* one = map(&lights_[0], 0.25f);
  CPhotonMap* other = map(&lights_[1], 8);
  CPhotonMap* two = map(&lights_[0], 0.5f);
  // The other light's map sits in the middle, so the walk must step over it and go on to the
  // third.
  PhotonMapNode nodes[3] = {{one, &nodes[1]}, {other, &nodes[2]}, {two, nullptr}};
  g->photonMaps = &nodes[0];
  GroupAttributes surface{};
  surface.word[0] = 1;
  surface.word[1] = 0.5f;
  ShaderVarsRec v{};
  v.group = g;
  v.attributes = &surface;
  float colour[3] = {0.1f, 0.1f, 0.1f};
  EXPECT_EQ(AddCausticsTest(&v, &lights_[0], colour), 1);
  // Only the first light's maps count: 0.25 + 0.5 is added to the 0.1 already there, and the other
  // light's 8 is left out.
  for (float c : colour) EXPECT_FLOAT_EQ(c, 0.1f + 0.75f);
  // A black surface gets no caustic light.
  surface.word[0] = surface.word[1] = 0;
  EXPECT_EQ(AddCausticsTest(&v, &lights_[0], colour), 0);
  EXPECT_FLOAT_EQ(colour[0], 0.85f);
  // The group outlives this test body's local nodes and the maps deleted next, so it is detached
  // first.
  g->photonMaps = nullptr;
  for (CPhotonMap* m : {one, other, two}) delete m;
  FinishCaustics();
}

}  // namespace
