/*
 * Sends one ray that hits nothing through ShadeBackground and checks the colour it brings back and
 * how often the sky was looked up. The sky double answers green and the scene's background is
 * blue, so the colour tells which source was used. The kind bit of the ray, the sky groups and the
 * matte group are set anew for each case.
 */
#include <gtest/gtest.h>

#include "ray_tracer_fixture.h"
#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/ShadeBackground.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/TextureMap.h"
#include "sky_shading_double.h"

namespace {

class EscapingRayTest : public RayTracerTest {
 public:
  void SetUp() override {
    RayTracerTest::SetUp();
    FillByteToUnitTable();
    gSkyShading = SkyShadingDouble{};
    gSkyShading.colour[2] = 1;  // green
    map_.kind = kAttachReflectionMap;
    // The map itself serves as the head of the attachment list.
    sky_.attachments = reinterpret_cast<GroupAttachment*>(&map_);
    gRenderScene.background.colour = ARGB{255, 0, 0, 255};
    ray_.direction[2] = 1;
  }
  void TearDown() override {
    gSkyShading = SkyShadingDouble{};
    // The sky groups are global and point at this fixture's sky_, so they must be cleared before
    // it goes.
    for (GroupRec*& g : theBufferGI.mSkyGroup) g = nullptr;
    RayTracerTest::TearDown();
  }
  RayRecord ray_{};
  TextureMapRec map_{};
  GroupRec sky_{};
};

TEST_F(EscapingRayTest, WhatARayThatLeavesTheSceneSees) {
  struct Case {
    const char* name;
    std::uint32_t kind;
    bool environment, matte;
    float colour[3];
    int lookups;
  } cases[] = {
      {"a reflection takes the environment", 2, true, false, {0, 1, 0}, 1},
      {"a refraction takes the environment", 4, true, false, {0, 1, 0}, 1},
      {"a shadow ray never looks it up", 1, true, false, {0, 0, 1}, 0},
      {"nor does a GI ray", 8, true, false, {0, 0, 1}, 0},
      {"no environment: the background", 2, false, false, {0, 0, 1}, 0},
      {"a matte frame is black", 2, true, true, {0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    // The call list grows with each lookup; emptied here, its size counts this case alone.
    gSkyShading.calls.clear();
    theBufferGI.mSkyGroup[kGISkyReflection] = theBufferGI.mSkyGroup[kGISkyRefraction] = c.environment ? &sky_ : nullptr;
    // Any group number but 0 makes the frame a matte one, which wins over the environment in the
    // last case.
    gRenderScene.matteGroup = c.matte ? 3 : 0;
    ray_.kindMask = c.kind;
    ShadeBackground(&ray_);
    EXPECT_EQ(ray_.shade.alpha, 1) << c.name;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(ray_.shade.colour[k], c.colour[k]) << c.name;
    EXPECT_EQ(int(gSkyShading.calls.size()), c.lookups) << c.name;
  }
}

}  // namespace
