// The caustics entries: whether a frame needs caustics, the run over the
// frame's lights and the caustic light one light brings to a sample.  The
// photon-map stage is stood in for by the doubles below.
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

struct PhotonStageDouble {
  std::vector<const LightRec*> built;  // lights in the order their maps were built
  const LightRec* failAt = nullptr;
  bool filterFails = false;
  double filterConstant = 0;
  std::uint32_t buffersLeft = 0;       // buffers the next Exec leaves in the manager
} gPhotons;

}  // namespace

bool InitFilter(double constant) {
  gPhotons.filterConstant = constant;
  return !gPhotons.filterFails;
}

bool CCausticsManager::Exec() {
  gPhotons.built.push_back(light);
  if (gPhotons.buffersLeft > 0 && !buffers) {
    buffers = static_cast<void**>(AllocateMemoryBlock(gPhotons.buffersLeft * sizeof(void*)));
    for (std::uint32_t i = 0; i < gPhotons.buffersLeft; ++i) buffers[i] = AllocateMemoryBlock(64);
    count = capacity = gPhotons.buffersLeft;
  }
  return light != gPhotons.failAt;
}

// Each map answers the colour its index gives, where x is not negative.
bool CPhotonMap::Eval(const GroupRec*, const double position[3], float colour[3], std::uint32_t) {
  if (position[0] < 0) return false;
  const float v = 0.125f * static_cast<float>(reinterpret_cast<std::uintptr_t>(this) & 0xF);
  colour[0] = colour[1] = colour[2] = v;
  return true;
}

namespace {

class CausticsEntryTest : public RenderSceneTest {
 protected:
  void SetUp() override {
    RenderSceneTest::SetUp();
    gPhotons = PhotonStageDouble{};
    lights_[0].next = &lights_[1];
    gRenderScene.lights = &lights_[0];
    gRenderScene.separateLights = &separate_;
  }
  void TearDown() override {
    gRenderScene.lights = gRenderScene.separateLights = nullptr;
    RenderSceneTest::TearDown();
  }
  LightRec lights_[2];
  LightRec separate_;
};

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
    lights_[1].photonReals[0] = c.light;
    separate_.photonReals[0] = c.separate;
    GroupRec* a = MakeGroup();
    GroupRec* b = MakeGroup();
    for (int k = 0; k < 4; ++k) a->caustics[k] = c.a[k], b->caustics[k] = c.b[k];
    EXPECT_EQ(CheckCausticsPresent(), c.present);
    DeleteGroup(a);
    DeleteGroup(b);
  }
}

TEST_F(CausticsEntryTest, TheRunBuildsEveryLightOfBothListsAndStopsAtTheFirstFailure) {
  lights_[0].photonReals[0] = 1;
  GroupRec* g = MakeGroup();
  g->caustics[0] = g->caustics[1] = 1;
  gPhotons.buffersLeft = 2;
  EXPECT_TRUE(InitCausticsTest());
  EXPECT_EQ(gPhotons.built, (std::vector<const LightRec*>{&lights_[0], &lights_[1], &separate_}));
  EXPECT_DOUBLE_EQ(gPhotons.filterConstant, -1.953);

  gPhotons.built.clear();
  gPhotons.failAt = &lights_[1];
  EXPECT_FALSE(InitCausticsTest());
  EXPECT_EQ(gPhotons.built, (std::vector<const LightRec*>{&lights_[0], &lights_[1]}));
  gPhotons.built.clear();
  gPhotons.failAt = nullptr;
  gPhotons.filterFails = true;
  EXPECT_FALSE(InitCausticsTest());
  EXPECT_TRUE(gPhotons.built.empty());
  EXPECT_EQ(Error().kind, 0);  // the callers report
}

TEST_F(CausticsEntryTest, AFrameWithoutCausticsBuildsNothing) {
  GroupRec* g = MakeGroup();
  g->caustics[0] = g->caustics[1] = 1;
  gCurrentPhotonMap = reinterpret_cast<PhotonMapNode*>(&gPhotons);
  EXPECT_TRUE(InitCausticsTest());
  EXPECT_TRUE(gPhotons.built.empty());
  EXPECT_EQ(gCurrentPhotonMap, nullptr);
}

TEST_F(CausticsEntryTest, TheMapsOfTheLightAddUpTimesTheSurfaceColour) {
  GroupRec* g = MakeGroup();
  alignas(16) unsigned char maps[48];
  auto* one = reinterpret_cast<CPhotonMap*>(maps + 2);     // answers 0.25
  auto* two = reinterpret_cast<CPhotonMap*>(maps + 16 + 4);  // answers 0.5
  auto* other = reinterpret_cast<CPhotonMap*>(maps + 32 + 8);
  PhotonMapNode nodes[3] = {{one, &lights_[0], &nodes[1]}, {other, &lights_[1], &nodes[2]}, {two, &lights_[0], nullptr}};
  g->photonMaps = &nodes[0];
  GroupAttributes surface{};
  surface.word[0] = 1;
  surface.word[1] = 0.5f;
  ShaderVarsRec v{};
  v.group = g;
  v.attributes = &surface;
  float colour[3] = {0.1f, 0.1f, 0.1f};
  EXPECT_EQ(AddCausticsTest(&v, &lights_[0], colour), 1);
  EXPECT_FLOAT_EQ(colour[0], 0.1f + 0.75f);
  EXPECT_FLOAT_EQ(colour[1], 0.1f + 0.375f);
  EXPECT_FLOAT_EQ(colour[2], 0.1f);
  // A black surface gets no caustic light.
  surface.word[0] = surface.word[1] = 0;
  EXPECT_EQ(AddCausticsTest(&v, &lights_[0], colour), 0);
  EXPECT_FLOAT_EQ(colour[0], 0.85f);
  g->photonMaps = nullptr;
}

}  // namespace
