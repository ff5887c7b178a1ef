/*
 * Tests the ray helpers for Fresnel weights, position pushing, light lists and excluded portal
 * groups by calling them on small hand-filled records, without casting a ray. Results come back
 * through output arguments or through the links of global lists, which the tests compare pointer
 * by pointer. The steps of the light list test build on one another, so their order matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "ray_scene.h"
#include "ray_tracer_fixture.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RayTracer/RayUtilities.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/lights/LightFunctions.h"

namespace {

using RayUtilitiesTest = RayTracerTest;

TEST_F(RayUtilitiesTest, FresnelWeights) {
  GroupRec glass{};
  glass.attributes.word[37] = 1.5f;
  const double d0 = gRenderScene.background.scale;
  // Sets the group's index anew on each call, so no call depends on the one before. Entry 0 of the
  // volume list is the surroundings with the background's index; for a ray inside the object,
  // entry 1 is the glass itself and count becomes 1.
  auto weights = [&](const float normal[3], const float view[3], bool inside, float groupIndex) {
    glass.attributes.word[37] = groupIndex;
    ShaderVarsRec s{};
    s.group = &glass;
    std::memcpy(s.normal, normal, sizeof s.normal);
    std::memcpy(s.view, view, sizeof s.view);
    s.originVolumes.entry[0] = VolumeEntry{nullptr, static_cast<float>(d0)};
    if (inside) {
      s.originVolumes.count = 1;
      s.originVolumes.entry[1] = VolumeEntry{&glass, groupIndex};
    }
    // Neither weight can be -1, so an output that was not written fails the comparison.
    float r = -1, t = -1;
    CalcFresnelWeights(&s, &r, &t);
    return std::pair<float, float>{r, t};
  };
  const float up[3] = {0, 0, 1};
  const float straight[3] = {0, 0, 1};
  // Head-on reflectance is the square of (d0 - b) / (d0 + b). If d0 were 1, n would be -0.2,
  // giving 0.04 reflected and 0.96 transmitted.
  const double b = 1.5, n = (d0 - b) / (d0 + b);
  auto normal = weights(up, straight, false, 1.5f);
  EXPECT_NEAR(normal.first, n * n, 1e-6);
  EXPECT_NEAR(normal.second, 1 - n * n, 1e-6);
  // Inside the object, with equal indices: nothing reflected.
  EXPECT_EQ(weights(up, straight, true, 1.5f), (std::pair<float, float>{0, 1}));
  EXPECT_EQ(weights(up, straight, false, static_cast<float>(d0)), (std::pair<float, float>{0, 1}));
  // Grazing towards a denser medium reflects more than head on.
  const float grazing[3] = {0.98f, 0, 0.19899749f};
  // The grazing vector has unit length, as 0.98 squared plus 0.19899749 squared is 1, so only the
  // angle differs from the head-on call.
  EXPECT_GT(weights(up, grazing, false, 1.5f).first, normal.first);
  // Total internal reflection: from a dense medium (the list's last entry)
  // into a thin one at a steep angle.
  GroupRec water{};
  ShaderVarsRec s{};
  water.attributes.word[37] = 1.0f;
  s.group = &water;
  std::memcpy(s.normal, up, sizeof up);
  std::memcpy(s.view, grazing, sizeof grazing);
  GroupRec dense{};
  s.originVolumes.count = 1;
  // Going from index 2.0 to 1.0 at a sine of 0.98 asks for a refracted sine of 1.96, which no
  // angle has. The expected pair puts the whole weight on t.
  s.originVolumes.entry[1] = VolumeEntry{&dense, 2.0f};
  float r = -1, t = -1;
  CalcFresnelWeights(&s, &r, &t);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(t, 1);
}

TEST_F(RayUtilitiesTest, PushPositionMovesOnlyOffCurvedFacets) {
  RayScene scene;
  GroupRec* g = scene.AddGroup();
  g->normalOffset = 0;  // set below: normals live in a side table of coordinates
  Facet* f = scene.AddFacet(g, {{0, 0, -5}, {1, 0, -5}, {0, 1, -5}});
  scene.Finish();
  // Vertex normals stored behind each coordinate record.
  struct CoordWithNormal {
    Coord coord;
    float normal[3];
  };
  // Sized once and not grown afterwards, because the facet's vertex pointers lead into its
  // elements.
  std::vector<CoordWithNormal> coords(3);
  for (int i = 0; i < 3; ++i) {
    coords[i].coord = *f->vertex[i];
    f->vertex[i] = &coords[i].coord;
  }
  // The offset is in bytes from the start of a Coord to its normal, which works because coord is
  // the first member and the facet now points at these copies.
  g->normalOffset = offsetof(CoordWithNormal, normal);
  // Spread 0 gives all three corners the normal (0, 0, 1), a flat facet. Spread 0.3 tilts them
  // apart: corner 1 becomes (0.3, 0, 1) over its length, about (0.287, 0, 0.958).
  auto setNormals = [&](double spread) {
    const double c[3][2] = {{-1, -1}, {1, 0}, {0, 1}};
    for (int i = 0; i < 3; ++i) {
      double n[3] = {c[i][0] * spread, c[i][1] * spread, 1};
      const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      for (int k = 0; k < 3; ++k) coords[i].normal[k] = static_cast<float>(n[k] / l);
    }
  };
  std::uint64_t size = 0;
  ASSERT_TRUE(AllocPushPositionData(1, &size));
  EXPECT_EQ(size, sizeof(PushPositionCache));
  ShaderVarsRec s{};
  s.facet = f;
  s.group = g;
  // Both normals point along z, so a push along them leaves x and y unchanged.
  s.baseNormal[2] = 1;
  s.facetNormal[2] = 1;
  struct Case {
    const char* name;
    double spread;
    double direction[3];
    bool pushed;
  };
  const Case cases[] = {
      {"flat facet: v = 0", 0, {0, 0, 1}, false},
      {"curved, leaving", 0.3, {0, 0, 1}, true},
      {"curved, g above 0.25", 0.3, {0, 0.9, 0.3}, false},
  };
  for (const Case& c : cases) {
    setNormals(c.spread);
    // The cases share one facet whose normals change, so the cache's facet is cleared to keep a
    // case from meeting the previous one's entry.
    thePushPositionCaches[0].facet = nullptr;
    double x = 0.25, y = 0.25, z = -5;
    // A direction into the surface: g = D . N' < 0.
    double d[3] = {c.direction[0], c.direction[1], -c.direction[2]};
    // Holds for the third case only: d stays (0, 0.9, 0.3), whose dot product with (0, 0, 1) is
    // 0.3, above the 0.25 in its name.
    if (c.spread == 0.3 && c.direction[1] != 0) {
      d[2] = c.direction[2];
    }
    const bool pushed = CalcPushPosition(0, &s, &x, &y, &z, d);
    EXPECT_EQ(pushed, c.pushed) << c.name;
    if (pushed) {
      // Along the shading normal only.
      EXPECT_NE(z, -5) << c.name;
      EXPECT_DOUBLE_EQ(x, 0.25);
      EXPECT_DOUBLE_EQ(y, 0.25);
    } else {
      EXPECT_EQ(z, -5) << c.name;
    }
  }
}

TEST_F(RayUtilitiesTest, LightListsPortalsAndAmbient) {
  RayScene scene;
  GroupRec* portal = scene.AddGroup();
  GroupRec* plain = scene.AddGroup();
  GroupRec* dark = scene.AddGroup();
  scene.Finish();
  // Bits count from the top of the byte: light 0 would be 0x80, light 1 is 0x40.
  std::uint8_t portalBits[4] = {0x40, 0, 0, 0};  // light 1
  portal->lightPortals = portalBits;
  dark->attributeFlags = 0x1;
  dark->attributes.word[3] = 0;
  dark->attributes.word[4] = 0.5f;
  dark->attributes.word[5] = 0;
  LightRec l0, l1, gi;
  l0.index = 0;
  l1.index = 1;
  l0.next = &l1;
  gRenderScene.lights = &l0;
  gGILights = &gi;
  // The chain runs through rayBufferNext, the scene's lights first and the GI lights after them,
  // and leaves next alone.
  BuildRayBufferLightList();
  EXPECT_EQ(gRayBufferLights, &l0);
  EXPECT_EQ(l0.rayBufferNext, &l1);
  EXPECT_EQ(l1.rayBufferNext, &gi);
  EXPECT_EQ(gi.rayBufferNext, nullptr);
  gGILights = nullptr;

  SetMinimalAmbient();
  // Only the zero components of the flagged group rise to 1/256; its 0.5 is kept, and the plain
  // group stays at 0.
  EXPECT_FLOAT_EQ(dark->attributes.word[3], 1.0f / 256);
  EXPECT_FLOAT_EQ(dark->attributes.word[4], 0.5f);
  EXPECT_EQ(plain->attributes.word[3], 0);

  // A portal of an ordinary light stays in the group list.
  InitExcludedGroups();
  EXPECT_EQ(ExcludedGroups(), nullptr);
  EXPECT_EQ(gRenderScene.firstGroup, portal);
  // Of a light that gives no direct light, it leaves it, and the excluded
  // list leads into the group list.
  l1.secondFlags = kAreaNoDirectLight;
  InitExcludedGroups();
  EXPECT_EQ(ExcludedGroups(), portal);
  EXPECT_EQ(gRenderScene.firstGroup, plain);
  EXPECT_EQ(plain->previous, nullptr);
  // The join is one-way at this point: portal leads to plain, but plain has no previous.
  // LinkExcludedGroups adds the back link and UnlinkExcludedGroups removes it.
  EXPECT_EQ(portal->next, plain);
  EXPECT_EQ(LinkExcludedGroups(), portal);
  EXPECT_EQ(plain->previous, portal);
  UnlinkExcludedGroups();
  EXPECT_EQ(plain->previous, nullptr);
  // The light itself leaves the main list; the other stays.
  EXPECT_TRUE(InitLightPortals());
  EXPECT_EQ(gRenderScene.lights, &l0);
  EXPECT_EQ(l0.next, nullptr);
  // The light records live on this function's stack, so the scene must not keep a pointer to them.
  gRenderScene.lights = nullptr;
}

}  // namespace
