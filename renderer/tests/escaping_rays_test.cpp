#include <gtest/gtest.h>

#include "ray_tracer_fixture.h"
#include "renderer/Source/GI/SecondaryGI.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/ShadeBackground.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/ShadeContext.h"

namespace {

// The frame's environment as the GI quads will give it: a double that
// counts its lookups and answers only when a test gives it a colour.
struct EnvironmentDouble {
  int lookups = 0;
  bool present = false;
  float colour[4] = {1, 0, 1, 0};
} gEnvironment;

}  // namespace

bool RayEnvironmentColor(RayRecord*, float colour[4]) {
  ++gEnvironment.lookups;
  if (!gEnvironment.present) return false;
  for (int k = 0; k < 4; ++k) colour[k] = gEnvironment.colour[k];
  return true;
}

namespace {

class EscapingRayTest : public RayTracerTest {
 public:
  void SetUp() override {
    RayTracerTest::SetUp();
    FillByteToUnitTable();
    gEnvironment = EnvironmentDouble{};
    gRenderScene.background.colour = ARGB{255, 0, 0, 255};
    ray_.direction[2] = 1;
  }
  void TearDown() override {
    gEnvironment = EnvironmentDouble{};
    RayTracerTest::TearDown();
  }
  RayRecord ray_{};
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
      {"no environment: the background", 2, false, false, {0, 0, 1}, 1},
      {"a matte frame is black", 2, true, true, {0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    gEnvironment = EnvironmentDouble{};
    gEnvironment.present = c.environment;
    gRenderScene.matteGroup = c.matte ? 3 : 0;
    ray_.kindMask = c.kind;
    ShadeBackground(&ray_);
    EXPECT_EQ(ray_.shade.alpha, 1) << c.name;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(ray_.shade.colour[k], c.colour[k]) << c.name;
    EXPECT_EQ(gEnvironment.lookups, c.lookups) << c.name;
  }
}

}  // namespace
