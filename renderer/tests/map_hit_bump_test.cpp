// Bump maps at a ray hit: the hit's normal tilts by the slope of the map's
// heights, in the frame the map has at the hit.
#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "cache_fixture.h"
#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RayTracer/HitAttachments.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/TextureMap.h"
#include "renderer/services/math/Matrix.h"

namespace {

// A coordinate with one texture set and its bump frame behind it.
struct FramedCoord {
  Coord coord;
  float uvw[3];
  float frame[9];
};

// A triangle at z = 10 facing the eye, hit at (4, 4, 10); the map reads the
// model point (the eye's) with texel (4, 4) there, or the same place from
// the corners' texture set.
class HitBumpTest : public CacheTest {
 protected:
  void SetUp() override {
    CacheTest::SetUp();
    FillByteToUnitTable();
    StartJob();
    const double corners[3][2] = {{0, 0}, {12, 0}, {0, 12}};
    for (int i = 0; i < 3; ++i) {
      Coord& c = coords_[i].coord;
      c.position[0] = c.eyePosition[0] = corners[i][0];
      c.position[1] = c.eyePosition[1] = corners[i][1];
      c.position[2] = c.eyePosition[2] = 10;
      coords_[i].uvw[0] = float(corners[i][0]), coords_[i].uvw[1] = float(corners[i][1]);
      facet_.vertex[i] = &c;
    }
    group_.textureOffset[0] = group_.textureOffset[1] = offsetof(FramedCoord, uvw);
    group_.bumpOffset[0] = group_.bumpOffset[1] = offsetof(FramedCoord, frame);
    group_.uvScale[0] = group_.uvScale[1] = 1;
    facet_.flags = 2;
    facet_.group = &group_;
    facet_.plane[2] = -1, facet_.plane[3] = 10;
    group_.cameraToModel = kIdentityMatrix4;
  }
  void TearDown() override {
    for (TextureMapRec* m : maps_) m->threadStates = nullptr;  // the fixture's own
    CacheTest::TearDown();
  }
  // An 8 x 8 grey map whose texel x holds `grey(x)`, as a bump map.
  template <class Grey>
  TextureMapRec* BumpMap(const char* name, Grey grey) {
    OwnFrame f;
    f.right = f.bottom = 8;
    for (int k = 0; k < 64; ++k) {
      const std::uint8_t g = grey(k % 8);
      f.data.insert(f.data.end(), {g, g, g});
    }
    WriteBytes(Home() + name, OwnImageBytes({f}));
    TextureMapRec* map = NewMap(Home() + name);
    EXPECT_TRUE(LoadMap(map));
    map->kind = kAttachTextureMap;
    map->flags |= kMapNeedsBumpFrame | kMapNoDepthRange;
    map->threadStates = &state_;
    map->shaderMode = 10;
    map->opacity = map->value = 1;
    map->minBlur = 1;
    for (int k = 0; k < 16; ++k) map->transform[k] = k % 5 == 0 ? 1.0f : 0.0f;
    for (int k = 0; k < 9; ++k) map->eyeAxes[k] = k % 4 == 0 ? 1.0f : 0.0f;
    map->scaleU = map->scaleV = map->scaleW = 1;
    maps_.push_back(map);
    return map;
  }
  // The hit's normal after its maps, from (0, 0, -1).
  std::array<float, 3> NormalAfter(TextureMapRec* map) {
    auto r = std::make_unique<RayRecord>();
    r->hitFacet = &facet_;
    r->hitTriangle = 2;
    r->hitU = r->hitV = 1.0 / 3;  // (4, 4, 10)
    ShaderVarsRec& v = r->shade;
    v.group = &group_;
    v.normal[2] = v.facetNormal[2] = v.view[2] = -1;
    group_.attachments = reinterpret_cast<GroupAttachment*>(map);
    ShadeHitAttachments(r.get());
    group_.attachments = nullptr;
    return {v.normal[0], v.normal[1], v.normal[2]};
  }
  FramedCoord coords_[3]{};
  Facet facet_{};
  GroupRec group_{};
  MapThreadState state_{};
  std::vector<TextureMapRec*> maps_;
};

TEST_F(HitBumpTest, ARampTiltsTheHitsNormalAlongTheMapsAxisAtTheHit) {
  TextureMapRec* rising = BumpMap("rising.img", [](int x) { return std::uint8_t(x * 32); });
  TextureMapRec* falling = BumpMap("falling.img", [](int x) { return std::uint8_t(224 - x * 32); });
  const std::array<float, 3> up = NormalAfter(rising), down = NormalAfter(falling);
  EXPECT_EQ(ErrorId(), "none");
  EXPECT_GT(std::fabs(up[0]), 0.05f) << "the slope along u tilts the normal in x";
  EXPECT_NEAR(up[1], 0, 1e-6f);
  EXPECT_NEAR(up[0] * up[0] + up[1] * up[1] + up[2] * up[2], 1, 1e-5f);
  EXPECT_NEAR(down[0], -up[0], 1e-5f) << "the opposite slope tilts it the other way";
  // The map's u axis turned onto the eye's y: the same slope tilts in y.
  for (int k = 0; k < 9; ++k) rising->eyeAxes[k] = 0;
  rising->eyeAxes[1] = 1, rising->eyeAxes[3] = -1, rising->eyeAxes[8] = 1;
  const std::array<float, 3> turned = NormalAfter(rising);
  EXPECT_NEAR(turned[0], 0, 1e-6f);
  EXPECT_NEAR(std::fabs(turned[1]), std::fabs(up[0]), 1e-5f);
}

TEST_F(HitBumpTest, ATextureSetsBumpFramesTurnTheSlopeAtTheHit) {
  TextureMapRec* rising = BumpMap("rising.img", [](int x) { return std::uint8_t(x * 32); });
  for (int k = 0; k < 9; ++k) rising->modelAxes[k] = rising->modelToEye[k] = k % 4 == 0 ? 1.0f : 0.0f;
  const std::array<float, 3> own = NormalAfter(rising);
  group_.flags |= kGroupStoresTexture;
  group_.mapFlags |= 0x40000000;  // bump frames on the vertices
  // The corners' frames turn the map's u onto the eye's y.
  for (FramedCoord& c : coords_) {
    std::fill(std::begin(c.frame), std::end(c.frame), 0.0f);
    c.frame[1] = 1, c.frame[3] = -1, c.frame[8] = 1;
  }
  const std::array<float, 3> turned = NormalAfter(rising);
  EXPECT_EQ(ErrorId(), "none");
  EXPECT_GT(std::fabs(own[0]), 0.05f);
  EXPECT_NEAR(turned[0], 0, 1e-6f);
  EXPECT_NEAR(std::fabs(turned[1]), std::fabs(own[0]), 1e-5f) << "the interpolated frame carries the slope";
}

TEST_F(HitBumpTest, AFlatMapLeavesTheHitsNormal) {
  const std::array<float, 3> n = NormalAfter(BumpMap("flat.img", [](int) { return std::uint8_t(128); }));
  EXPECT_EQ(n[0], 0);
  EXPECT_EQ(n[1], 0);
  EXPECT_EQ(n[2], -1);
}

}  // namespace
