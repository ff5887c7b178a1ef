// The callbacks shaders call back into the renderer with: memory, the light
// loop of the sample, the plain light walk with the group's exclusions, and
// rays.
#include <gtest/gtest.h>

#include <cstring>

#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/ShaderHostCallbacks.h"
#include "renderer/Source/UMemory.h"
#include "shader_fixture.h"

namespace {

// Three lights linked in index order 0, 1, 2, and a sample in a group whose ambient light is 0.1,
// 0.2, 0.3. The tests change single fields of these before they walk the lights.
class ShaderHostCallbacksTest : public ShaderTest {
 protected:
  void SetUp() override {
    ShaderTest::SetUp();
    for (int i = 0; i < 3; ++i) {
      lights_[i].index = i;
      lights_[i].next = i < 2 ? &lights_[i + 1] : nullptr;
    }
    gRenderScene.lights = &lights_[0];
    group_ = Group();
    v_.group = group_;
    v_.lightsOn = 1;
    for (int k = 0; k < 3; ++k) v_.ambient[k] = 0.1f * (k + 1);
  }
  void TearDown() override {
    // The lights are members of the fixture while the scene is global, so the pointer must not
    // outlive the test.
    gRenderScene.lights = nullptr;
    ShaderTest::TearDown();
  }
  // The walk of ShaderHostLightInfo from a null cursor.
  std::vector<void*> Walk() {
    std::vector<void*> out;
    void* cursor = nullptr;
    void* light = nullptr;
    // The first call only turns the null cursor into a starting position. Each later call hands
    // out one light and advances, and the cursor is null again once the last light is given: four
    // calls for three lights.
    ShaderHostLightInfo(&cursor, &light);
    while (cursor) {
      ShaderHostLightInfo(&cursor, &light);
      out.push_back(light);
    }
    return out;
  }

  LightRec lights_[3];
  GroupRec* group_ = nullptr;
  ShaderVarsRec v_{};
};

// Exclusion swaps a light for the neutral one instead of skipping it, so the walk still has three
// entries and the shader sees a black light in the second place.
TEST_F(ShaderHostCallbacksTest, AnExcludedLightIsWalkedAsTheNeutralLight) {
  group_->lightExclusion = static_cast<std::uint8_t*>(AllocateMemoryBlock(4));
  std::memset(group_->lightExclusion, 0, 4);
  // Bits run from the highest down: 0x80 would be index 0, 0x40 is index 1.
  group_->lightExclusion[0] = 0x40;  // the second light (index 1)
  // The callbacks take no sample argument. They find it through this scope, which makes v_ the
  // current sample of thread 0 until it ends.
  ShaderCallScope scope(nullptr, &v_, 0);
  const std::vector<void*> walk = Walk();
  ASSERT_EQ(walk.size(), 3u);
  EXPECT_EQ(walk[0], &lights_[0]);
  EXPECT_EQ(walk[1], NullShaderLight());
  EXPECT_EQ(walk[2], &lights_[2]);
  const LightRec* neutral = NullShaderLight();
  EXPECT_EQ(neutral->index, -1);
  EXPECT_EQ(neutral->flags, 0x60000000u);
  EXPECT_EQ(neutral->colour[0], 0);
  EXPECT_EQ(neutral->matrix[0].m[3][3], 1);
}

// A light whose index lies past the group's exclusion set is not excluded.
TEST_F(ShaderHostCallbacksTest, ALightPastTheExclusionSetIsNotExcluded) {
  // Four bytes hold 32 lights, all excluded here. Index 4000 would need byte 500, so that light
  // must be judged by the size of the set, not by what lies in memory behind it.
  group_->lightExclusion = static_cast<std::uint8_t*>(AllocateMemoryBlock(4));
  std::memset(group_->lightExclusion, 0xFF, 4);
  lights_[1].index = 4000;
  ShaderCallScope scope(nullptr, &v_, 0);
  const std::vector<void*> walk = Walk();
  ASSERT_EQ(walk.size(), 3u);
  EXPECT_EQ(walk[0], NullShaderLight());
  EXPECT_EQ(walk[1], &lights_[1]);
}

// With the GI buffer pass on, or with no current sample, the light loop ends on its first call:
// null cursor, neither diffuse nor specular, value 1 and a zero direction.
TEST_F(ShaderHostCallbacksTest, WithoutLightsTheLoopAnswersAtOnce) {
  struct Case {
    const char* name;
    bool giPass;
    bool sample;
  } const cases[] = {{"GI buffer pass", true, true}, {"no sample", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gRenderScene.gGatherGI = c.giPass;
    ShaderCallScope scope(nullptr, c.sample ? &v_ : nullptr, 0);
    void* cursor = &lights_[0];
    // The outputs start at values the callback would not answer, which shows that it writes them
    // and does not just leave them alone.
    std::int32_t diffuse = 7, specular = 7;
    float value = 0, d[3] = {5, 5, 5}, colour[3] = {5, 5, 5};
    ShaderHostLight(&cursor, &diffuse, &specular, &value, &d[0], &d[1], &d[2], &colour[0], &colour[1], &colour[2]);
    EXPECT_EQ(cursor, nullptr);
    EXPECT_EQ(diffuse, 0);
    EXPECT_EQ(specular, 0);
    EXPECT_FLOAT_EQ(value, 1);
    EXPECT_FLOAT_EQ(d[0], 0);
    void* info = &lights_[0];
    void* light = &lights_[0];
    ShaderHostLightInfo(&info, &light);
    // The plain walk differs between the cases: the GI pass clears both cursor and light, while a
    // missing sample does not clear both.
    EXPECT_EQ(info == nullptr && light == nullptr, c.giPass);
  }
  gRenderScene.gGatherGI = false;
}

// A null cursor asks for the ambient term first, so the colour is that of the sample (blue 0.1 * 3
// = 0.3) and no light has been used yet. The cursor already points to the next light to visit, and
// bit 0x8 of secondFlags makes it pass over the first one.
TEST_F(ShaderHostCallbacksTest, TheLoopStartsWithTheAmbientLightAndSkipsLightsHiddenFromShaders) {
  lights_[0].secondFlags = 0x8;
  ShaderCallScope scope(nullptr, &v_, 0);
  void* cursor = nullptr;
  std::int32_t diffuse = 0, specular = 0;
  float value = 0, d[3], colour[3] = {0, 0, 0};
  ShaderHostLight(&cursor, &diffuse, &specular, &value, &d[0], &d[1], &d[2], &colour[0], &colour[1], &colour[2]);
  EXPECT_FLOAT_EQ(colour[2], 0.3f);
  EXPECT_FLOAT_EQ(value, 1);
  EXPECT_EQ(cursor, &lights_[1]);
}

// The shader's flags hold only the colour result, so no ray is cast. Colour and distance are still
// written, replacing the 1 and 5 set beforehand.
TEST_F(ShaderHostCallbacksTest, ARayFromAShaderThatDoesNotCastRaysIsBlackAtNoDistance) {
  ShaderInstance* s = Open(group_, ShaderFile("probe"), Probed(kShaderColourResult));
  ASSERT_NE(s, nullptr);
  ShaderCallScope scope(s, &v_, 0);
  float colour[3] = {1, 1, 1};
  double distance = 5;
  ShaderHostCastRay(colour, &distance, 0, 0, 0, 0, 0, -1);
  EXPECT_EQ(colour[0], 0);
  EXPECT_EQ(colour[2], 0);
  EXPECT_EQ(distance, 0);
}

TEST_F(ShaderHostCallbacksTest, ShaderMemoryComesFromTheBudget) {
  std::uint64_t before = 0, after = 0;
  // The fourth figure is the number of live blocks, so one allocation raises it by exactly one and
  // the free brings it back.
  GetMemoryStats(nullptr, nullptr, nullptr, &before);
  void* block = ShaderHostMalloc(100);
  ASSERT_NE(block, nullptr);
  GetMemoryStats(nullptr, nullptr, nullptr, &after);
  EXPECT_EQ(after, before + 1);
  EXPECT_EQ(GetBlockSize(block), 100u);
  ShaderHostFree(block);
  GetMemoryStats(nullptr, nullptr, nullptr, &after);
  EXPECT_EQ(after, before);
  // A negative size is refused and not turned into a huge unsigned one.
  EXPECT_EQ(ShaderHostMalloc(-1), nullptr);
}

}  // namespace
