// Reflection maps at a sample and at a ray hit: the colour the reflected
// direction meets, the map's strength and blend, misses and screen maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cache_fixture.h"
#include "renderer/Source/MapShading.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/TextureMap.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

class ReflectionMapTest : public CacheTest {
 protected:
  void SetUp() override {
    CacheTest::SetUp();
    FillByteToUnitTable();
    StartJob();
    // 8 x 8, opaque: blue left of x = 4, green from there.
    OwnFrame f;
    f.right = f.bottom = 8;
    for (int k = 0; k < 64; ++k) f.data.insert(f.data.end(), {0, std::uint8_t(k % 8 < 4 ? 0 : 255), std::uint8_t(k % 8 < 4 ? 255 : 0)});
    WriteBytes(Home() + "halves.img", OwnImageBytes({f}));
    map_ = NewMap(Home() + "halves.img", "", 3);
    ASSERT_TRUE(LoadMap(map_));
    map_->kind = 1;
    map_->threadStates = &state_;
    map_->shaderMode = 28;
    map_->opacity = 1;
    map_->minBlur = 0.5f;
    for (int k = 0; k < 16; ++k) map_->transform[k] = k % 5 == 0 ? 1.0f : 0.0f;
    // A turn across the map's width, a half turn up it, centred.
    map_->scaleU = 8 / (2 * kPi), map_->offsetU = 4;
    map_->scaleV = 8 / kPi, map_->offsetV = 4;
    state_.weight = 1;
    v_.attributes = &attributes_;
    v_.currentMap = map_;
    v_.mapExposure = 1;
    v_.position[2] = -5;
    v_.view[2] = 1;
  }
  void TearDown() override {
    map_->threadStates = nullptr;  // the fixture's own, not a memory block
    CacheTest::TearDown();
  }
  // The sample at (0, 0, -5) seen along -z, its normal tilted in x by the
  // sign: the reflection leaves along +x or -x.
  void Tilt(float sign) {
    const float h = std::sqrt(0.5f);
    v_.normal[0] = sign * h, v_.normal[1] = 0, v_.normal[2] = h;
  }
  void AtSample() {
    state_.u = 0, state_.v = 0, state_.w = -5;
    CalcReflection(&v_, false, false);
  }
  void SetReflection(float c) { v_.reflection[0] = v_.reflection[1] = v_.reflection[2] = c; }
  TextureMapRec* map_ = nullptr;
  MapThreadState state_{};
  GroupAttributes attributes_{};
  ShaderVarsRec v_{};
};

TEST_F(ReflectionMapTest, TheReflectionTakesTheColourItsDirectionMeets) {
  struct Case {
    float tilt, opacity, green, blue;
  } cases[] = {{1, 1, 1, 0}, {-1, 1, 0, 1}, {1, 0.25f, 0.25f, 0}};
  for (const Case& c : cases) {
    map_->opacity = c.opacity;
    Tilt(c.tilt);
    SetReflection(0);
    AtSample();
    EXPECT_NEAR(v_.reflection[0], 0, 1e-6f) << c.tilt;
    EXPECT_NEAR(v_.reflection[1], c.green, 1e-6f) << c.tilt << " " << c.opacity;
    EXPECT_NEAR(v_.reflection[2], c.blue, 1e-6f) << c.tilt << " " << c.opacity;
    // A ray hit at the same point, coming along the same way.
    state_.weight = c.opacity;
    SetReflection(0);
    CalcReflectionRT(&v_);
    EXPECT_NEAR(v_.reflection[1], c.green, 1e-6f) << "at a hit " << c.tilt;
    EXPECT_NEAR(v_.reflection[2], c.blue, 1e-6f) << "at a hit " << c.tilt;
  }
}

TEST_F(ReflectionMapTest, AMapThatBlendsElsewhereAddsNothing) {
  Tilt(1);
  for (std::uint32_t blend : {1u, 2u}) {
    map_->blend = blend;
    SetReflection(0.5f);
    AtSample();
    EXPECT_FLOAT_EQ(v_.reflection[1], 0.5f) << blend;
    CalcReflectionRT(&v_);
    EXPECT_FLOAT_EQ(v_.reflection[1], 0.5f) << blend;
  }
}

TEST_F(ReflectionMapTest, ADirectionOffTheMapDarkensByTheMapsStrength) {
  // Projection 7 leaves the lower hemisphere empty: a normal tilted down
  // reflects the view below the horizon.
  map_->projection = 7;
  map_->opacity = 0.25f;
  const float h = std::sqrt(0.5f);
  v_.normal[0] = 0, v_.normal[1] = -h, v_.normal[2] = h;
  SetReflection(1);
  AtSample();
  for (float c : v_.reflection) EXPECT_FLOAT_EQ(c, 0.75f);
  // Tilted up a little instead: the reflection leaves along +x, above it.
  const float n[3] = {0.6931f, 0.196f, 0.6931f};
  std::copy(n, n + 3, v_.normal);
  SetReflection(0);
  AtSample();
  EXPECT_NEAR(v_.reflection[1], 0.25f, 1e-5f) << "the upper hemisphere is on the map";
}

TEST_F(ReflectionMapTest, AScreenAlignedMapIsReadAtTheSampleAndNeverAtAHit) {
  map_->projection = 5;
  map_->scaleU = map_->scaleV = 8, map_->offsetU = map_->offsetV = 0;
  v_.frameRect.left = v_.frameRect.top = 0;
  v_.frameRect.right = v_.frameRect.bottom = 64;
  v_.sampleY = 32;
  for (float x : {8.0f, 56.0f}) {
    v_.sampleX = x;
    SetReflection(0);
    AtSample();
    EXPECT_NEAR(v_.reflection[1], x > 32 ? 1 : 0, 1e-6f) << x;
    EXPECT_NEAR(v_.reflection[2], x > 32 ? 0 : 1, 1e-6f) << x;
  }
  SetReflection(0.5f);
  Tilt(1);
  CalcReflectionRT(&v_);
  for (float c : v_.reflection) EXPECT_FLOAT_EQ(c, 0.5f);
}

}  // namespace
