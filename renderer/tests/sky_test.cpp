// The frame's sky: reading the composites, the blend of modes 1 and 2, and
// shading screen pixels and rays through shader and map components.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

#include "renderer/Source/ControlJob.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/MapColourBlend.h"
#include "renderer/Source/MapGroups.h"
#include "renderer/Source/Projection.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/TextureMap.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/Source/ShadeSky.h"
#include "shader_fixture.h"
#include "sky_shading_double.h"

namespace {

// Gives each test a fresh look-up double and the probe shader's file. A test keeps its sky group
// in sky_ because the frame's group list does not hold it, and TearDown deletes it from there.
class SkyTest : public ShaderTest {
 protected:
  void SetUp() override {
    ShaderTest::SetUp();
    gSkyShading = SkyShadingDouble{};
    file_ = ShaderFile("probe");
  }
  void TearDown() override {
    // Shaders are closed first, while the groups still exist: the walk needs the attachment lists
    // of groups that are deleted or released right after it.
    for (GroupRec* g : {sky_, GetGroupCompositeBack(), GetGroupCompositeFore()})
      for (GroupAttachment* a = g ? g->attachments : nullptr; a; a = a->next)
        if (a->kind == kAttachShader) ShaderClose(reinterpret_cast<ShaderInstance*>(a));
    if (sky_) DeleteGroup(sky_);
    ReleaseSkyComposites();
    gRenderScene.skyOption = false;
    gSkyShading = SkyShadingDouble{};
    ShaderTest::TearDown();
  }
  // A shader component that gives its direction as colour, in blend mode `blend`.
  ShaderInstance* DirectionShader(GroupRec* g, std::uint32_t blend) {
    ProbeParameters p = Probed(kShaderColourResult);
    p.mode = kProbeDirection;
    Override o;
    o.blend = blend;
    return Open(g, file_, p, o);
  }
  // The expected colour of a screen point given in sub-samples, not pixels. ScreenToCameraRay
  // replaces X and Y with the ray's own x and y, and the ray is then scaled to length 1.
  static std::array<float, 3> Direction(double X, double Y) {
    double z = 0;
    ScreenToCameraRay(&X, &Y, &z);
    const double l = std::sqrt(X * X + Y * Y + z * z);
    return {float(X / l), float(Y / l), float(z / l)};
  }
  // Reads the sky block `w` as a frame with the sky switched on (or off).
  void Read(const ByteWriter& w, bool sky = true) {
    if (gControlFile) Close();
    Open(w);
    // Has to be set before the read, which takes the block from the file only when the option is
    // on.
    gRenderScene.skyOption = sky;
    ReadBackForeComposite();
  }

  std::int32_t file_ = 0;
  GroupRec* sky_ = nullptr;
};

TEST_F(SkyTest, ModesOneAndTwoBlendByTheComponentsAlpha) {
  struct Case {
    const char* name;
    float component[4];
    float running[4];
    std::uint32_t mode;
    bool grey;
    float expected[4];
  } cases[] = {
      {"mode 1 over opaque: f C + (1 - f) R", {0.25f, 1, 0, 0}, {1, 0, 0, 1}, 1, false, {1, 0.25f, 0, 0.75f}},
      {"mode 1 over transparent: the component", {0.5f, 0, 1, 0}, {0, 0.3f, 0.3f, 0.3f}, 1, false, {0.5f, 0, 1, 0}},
      {"mode 2 over opaque: behind, scaled", {0.25f, 1, 0, 0}, {1, 0, 0, 1}, 2, false, {1, 0.25f, 0, 0.75f}},
      {"mode 2 over half: alpha f + (1 - f) a", {0.5f, 1, 0, 0}, {0.5f, 0, 0, 1}, 2, false, {0.75f, 2.0f / 3, 0, 1.0f / 3}},
      {"grey luminance", {1, 1, 0, 0}, {1, 0, 0, 0}, 1, true, {1, 0.299f, 0.299f, 0.299f}},
      {"grey weights", {1, 0, 1, 1}, {1, 0, 0, 0}, 1, true, {1, 0.701f, 0.701f, 0.701f}},
      {"alpha 0 changes nothing", {0, 1, 1, 1}, {1, 0.5f, 0.5f, 0.5f}, 1, false, {1, 0.5f, 0.5f, 0.5f}},
      {"mode 0 is not this blend", {1, 1, 1, 1}, {1, 0.5f, 0.5f, 0.5f}, 0, false, {1, 0.5f, 0.5f, 0.5f}},
      {"mode 3 is not either", {1, 1, 1, 1}, {1, 0.5f, 0.5f, 0.5f}, 3, false, {1, 0.5f, 0.5f, 0.5f}},
  };
  for (const Case& c : cases) {
    float r[4] = {c.running[0], c.running[1], c.running[2], c.running[3]};
    ApplyResult(c.component, r, c.mode, c.grey);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(r[k], c.expected[k], 1e-5f) << c.name << " channel " << k;
  }
  // The component counts as grey here, 0.299 + 0.587 = 0.886. Alpha becomes 0.5 + 0.5 x 0.5 =
  // 0.75, but the colour is a plain mix by the component's alpha without a division by the new
  // one: blue is 0.5 x 0.886 + 0.5 x 1 = 0.943.
  float colour[4] = {0.5f, 0, 0, 1};
  const float half[4] = {0.5f, 1, 1, 0};
  BlendMapColour(colour, half, 0x1000);
  EXPECT_NEAR(colour[0], 0.75f, 1e-6f);
  EXPECT_NEAR(colour[1], 0.5f * 0.886f, 1e-5f);
  EXPECT_NEAR(colour[3], 0.5f * 0.886f + 0.5f, 1e-5f);
}

TEST_F(SkyTest, TheSkyBlockIsReadOnlyWhenTheFrameAsksForIt) {
  ByteWriter w;
  // The block is the sample count, then the number of background components with their records,
  // then the same for the foreground. The 7 must still be the next value when the option is off.
  w.BE32(7).BE32(0).BE32(0);
  Read(w, false);
  EXPECT_EQ(ReadLong(gControlFile), 7);  // nothing read
  EXPECT_EQ(GetGroupCompositeBack(), nullptr);
  EXPECT_EQ(ErrorId(), "none");
  Close();

  struct Case {
    const char* name;
    std::function<void(ByteWriter&)> block;
    std::int32_t samples;
    const char* error;
  } cases[] = {
      {"no components", [](ByteWriter& b) { b.BE32(3).BE32(0).BE32(0); }, 3, "none"},
      {"100 samples are cut to 64", [](ByteWriter& b) { b.BE32(100).BE32(0).BE32(0); }, 64, "none"},
      {"a negative count is none", [](ByteWriter& b) { b.BE32(1).BE32(0xFFFFFFFFu).BE32(0); }, 1, "none"},
      {"an unknown record", [](ByteWriter& b) { b.BE32(1).BE32(1).Text("WHAT").BE32(0); }, 1, "SKY  12"},
      {"cut after the count", [](ByteWriter& b) { b.BE32(1).BE32(2); }, 1, "SKY  12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts the error state afresh, so that an error left by the case before cannot pass for this
    // one's.
    UEInitialize();
    ByteWriter b;
    c.block(b);
    Read(b);
    EXPECT_EQ(SkySampleCount(), c.samples);
    EXPECT_EQ(ErrorId(), c.error);
    EXPECT_EQ(GetShaderCompositeFore(), nullptr);
    Close();
  }
}

// With a single scene group, first and last both point to it and its next is null, so a sky group
// linked in by mistake would show in one of the three. Deleting the sky group must not touch those
// links either.
TEST_F(SkyTest, SkyGroupsStayOutOfTheFramesList) {
  GroupRec* scene = Group();
  sky_ = NewMapGroup();
  ASSERT_NE(sky_, nullptr);
  EXPECT_EQ(sky_->shadingMode, 3);
  EXPECT_EQ(gRenderScene.firstGroup, scene);
  EXPECT_EQ(gRenderScene.lastGroup, scene);
  EXPECT_EQ(scene->next, nullptr);
  // Releasing the sky leaves the scene's list as it was.
  DeleteGroup(sky_);
  sky_ = nullptr;
  EXPECT_EQ(gRenderScene.firstGroup, scene);
  EXPECT_EQ(gRenderScene.lastGroup, scene);
}

TEST_F(SkyTest, AShaderComponentShadesScreenSubSamples) {
  sky_ = NewMapGroup();
  ASSERT_NE(DirectionShader(sky_, 1), nullptr);
  const double s = gRenderScene.SubsampleCount;
  ByteWriter one;
  one.BE32(1).BE32(0).BE32(0);
  Read(one);
  float colour[4] = {1, 0, 0, 0};
  std::uint32_t sampling = 0;
  ShadeSkyScreen(3, 2, sky_, colour, 0, &sampling);
  const auto corner = Direction(3 * s, 2 * s);  // one sample: the pixel's top left corner
  EXPECT_EQ(colour[0], 1);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(colour[k + 1], corner[k], 1e-5f) << k;
  EXPECT_EQ((probe_.flags & kShaderCallCodeMask) >> 4, 9u);
  Close();

  ByteWriter two;
  two.BE32(2).BE32(0).BE32(0);
  Read(two);
  const int before = probe_.shadeCalls;
  float mean[3] = {0, 0, 0};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      // Two samples a side are s / 2 apart from the pixel's corner, without centring: x at 3s and
      // 3.5s, y at 2s and 2.5s. Each of the four normalised directions weighs a quarter, and their
      // mean is not normalised again.
      const auto d = Direction(3 * s + i * s / 2, 2 * s + j * s / 2);
      for (int k = 0; k < 3; ++k) mean[k] += d[k] / 4;
    }
  float averaged[4] = {1, 0, 0, 0};
  ShadeSkyScreen(3, 2, sky_, averaged, 0, &sampling);
  EXPECT_EQ(probe_.shadeCalls - before, 4);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(averaged[k + 1], mean[k], 1e-5f) << k;
  Close();
}

TEST_F(SkyTest, RaysLeavingTheSceneSeeTheComposite) {
  float colour[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  // `up` has length 2, so a blue of 1 below shows that the ray was normalised before shading.
  const float up[3] = {0, 0, 2}, side[3] = {1, 0, 0};
  ShadeSkyRT(nullptr, up, colour, 11, 0, nullptr, 0, 0, 1);
  EXPECT_EQ(colour[0], 0.5f);  // no group: unchanged
  sky_ = NewMapGroup();
  ShadeSkyRT(sky_, up, colour, 11, 0, nullptr, 0, 0, 1);
  EXPECT_EQ(colour[0], 1);  // no components: opaque black
  EXPECT_EQ(colour[1] + colour[2] + colour[3], 0);

  ASSERT_NE(DirectionShader(sky_, 0), nullptr);
  ShadeSkyRT(sky_, up, colour, 12, 0, nullptr, 0, 0, 1);
  EXPECT_EQ((probe_.flags & kShaderCallCodeMask) >> 4, 12u);
  EXPECT_EQ(colour[0], 1);
  EXPECT_EQ(colour[3], 1);  // the normalised ray direction
  ShadeSkyRT(sky_, up, colour, 11, 0, side, 0, 0, 1);
  EXPECT_EQ(colour[1], 1);  // the second direction wins
  EXPECT_EQ(colour[3], 0);
  ShadeSkyRT(sky_, up, colour, 11, 5, side, 0, 0, 1);
  EXPECT_EQ(colour[3], 1);  // except for ray kind 5 with a ray direction
}

// Ray kind 0 looks along its own direction, kinds 1 and 3 along the one mirrored in the horizon,
// so z 0.8 becomes -0.8, and kinds 2 and 6 make no look-up. The last argument, 0.5, reaches the
// look-up unchanged.
TEST_F(SkyTest, MapComponentsAreLookedUpByRayKind) {
  sky_ = NewMapGroup();
  TextureMapRec map{};
  map.kind = kAttachReflectionMap;
  // Sets elements 0, 4 and 8, the diagonal of a 3 x 3 identity.
  for (int k = 0; k < 3; ++k) map.normalTransform[4 * k] = 1;  // the horizon is the x-y plane
  sky_->attachments = reinterpret_cast<GroupAttachment*>(&map);
  gSkyShading.colour[0] = 1, gSkyShading.colour[1] = 0.25f;
  const float d[3] = {0.6f, 0, 0.8f};
  struct Case {
    std::int32_t rayKind;
    std::size_t lookups;
    float z;
  } cases[] = {{0, 1, 0.8f}, {1, 1, -0.8f}, {3, 1, -0.8f}, {2, 0, 0}, {6, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rayKind);
    gSkyShading.calls.clear();
    float colour[4] = {0, 0, 0, 0};
    ShadeSkyRT(sky_, d, colour, 11, c.rayKind, nullptr, 0, 0, 0.5f);
    ASSERT_EQ(gSkyShading.calls.size(), c.lookups);
    if (c.lookups == 0) continue;
    EXPECT_NEAR(gSkyShading.calls[0].direction[2], c.z, 1e-6f);
    EXPECT_EQ(gSkyShading.calls[0].weight, 0.5f);
    EXPECT_EQ(colour[1], 0.25f);
  }
  // The map is a local variable, so it has to leave the group before TearDown walks the
  // attachments and deletes the group.
  sky_->attachments = nullptr;
}

// The screen point is scaled and then shifted: u = 6 x 0.5 + 1 = 4 and v = 3 x 2 - 1 = 5. Opacity
// scales the image's alpha before the blend, so opaque red at 0.5 over blue gives half of each
// while the result stays opaque, in mode 0 as in mode 1.
TEST_F(SkyTest, AFlatImageComponentSamplesItsScreenPoint) {
  sky_ = NewMapGroup();
  TextureMapRec map{};
  map.kind = kAttachReflectionMap;
  map.projection = 1;
  map.scaleU = 0.5f, map.offsetU = 1, map.scaleV = 2, map.offsetV = -1;
  sky_->attachments = reinterpret_cast<GroupAttachment*>(&map);
  gSkyShading.colour[0] = 1, gSkyShading.colour[1] = 1, gSkyShading.colour[2] = gSkyShading.colour[3] = 0;  // red
  struct Case {
    const char* name;
    std::uint32_t blend;
    float opacity;
    float expected[4];
  } cases[] = {
      {"opacity 0 in mode 1 leaves the colour", 1, 0, {1, 0, 0, 1}},
      {"half opacity in mode 1", 1, 0.5f, {1, 0.5f, 0, 0.5f}},
      {"half opacity in mode 0", 0, 0.5f, {1, 0.5f, 0, 0.5f}},
  };
  for (const Case& c : cases) {
    map.blend = c.blend;
    map.opacity = c.opacity;
    float colour[4] = {1, 0, 0, 1};
    std::uint32_t sampling = 0;
    ShadeSkyScreen(6, 3, sky_, colour, 0, &sampling);
    EXPECT_EQ(gSkyShading.planar[0], 4) << c.name;
    EXPECT_EQ(gSkyShading.planar[1], 5) << c.name;
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(colour[k], c.expected[k], 1e-6f) << c.name << " channel " << k;
  }
  sky_->attachments = nullptr;
}

}  // namespace
