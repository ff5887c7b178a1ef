// Map set-up: whether a map is made, where its pixels come from, its channel
// and modify mask, and its projection constants.
#include <cmath>
#include <limits>
#include <string>

#include "override_fixture.h"
#include "renderer/Source/JobDefaults.h"
#include "renderer/Source/MapSetup.h"
#include "renderer/Source/TextureMap.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/HDRI/HDRMapValues.h"

namespace {

class MapSetupTest : public OverrideTest {
 protected:
  void SetUp() override {
    OverrideTest::SetUp();
    image_ = File("brick.img");
    wipe_ = File("$WIPE$$WARP1$.img");
    tilde_ = File("~~hidden.img");
    percent_ = File("%%hidden.img");
    Open(ByteWriter{}, false);
    group_ = InitGroup(-1, nullptr, false);
    attributes_ = gJobDefaults.gatr;
    InitMapOptions(&options_);
  }
  // A new-style description on the given channel.
  MapDescription Description(std::uint32_t channel, std::int32_t file) {
    MapDescription d = gJobDefaults.tmap;
    d.value0 = 0x4;
    d.value2 = static_cast<std::int16_t>(channel);
    d.int374 = file;
    d.rect294 = SRect{0, 0, 64, 128};
    return d;
  }
  TextureMapRec* Setup(MapDescription d, bool texture = true, TextureMapRec* existing = nullptr) {
    GroupAttachment* last = group_->lastAttachment;
    SetupMap(group_, &d, &options_, texture ? &attributes_ : nullptr, existing);
    if (existing) return existing;
    return group_->lastAttachment != last ? reinterpret_cast<TextureMapRec*>(group_->lastAttachment) : nullptr;
  }

  std::int32_t image_, wipe_, tilde_, percent_;
  GroupRec* group_ = nullptr;
  GATRRecord attributes_;
  MapOptions options_;
};

TEST_F(MapSetupTest, ADescriptionHoldingNoMapMakesNoMapAndOpensNoFile) {
  MapDescription d = Description(2, 99);  // no such table entry
  d.value0 |= 1;
  EXPECT_EQ(Setup(d), nullptr);
  EXPECT_EQ(ErrorId(), "none");
  EXPECT_NE(Setup(Description(2, image_)), nullptr);
}

TEST_F(MapSetupTest, HiddenImageNamesMakeNoTextureMap) {
  EXPECT_EQ(Setup(Description(2, tilde_)), nullptr);
  EXPECT_EQ(Setup(Description(2, percent_)), nullptr);
  EXPECT_NE(Setup(Description(2, tilde_), false), nullptr);  // the rule is for texture maps
  EXPECT_EQ(ErrorId(), "none");
}

TEST_F(MapSetupTest, EffectsChannelNamesTakeTheirSourceOnlyWithEffectOutput) {
  gRenderScene.EfxOutput = true;
  gRenderScene.efxChannelRole[0] = 0;
  TextureMapRec* map = Setup(Description(2, wipe_));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->source, 2u);  // "$WARP1$" is tested after "$WIPE$"
  EXPECT_NE(map->buffer.file, nullptr);
  gRenderScene.EfxOutput = false;
  EXPECT_EQ(Setup(Description(2, wipe_)), nullptr);
  EXPECT_EQ(ErrorId(), "none");
}

TEST_F(MapSetupTest, AChannelTheFrameSwitchesOffIsRejected) {
  gRenderScene.modeEnables &= ~(1u << 28);  // S-c off
  EXPECT_EQ(Setup(Description(12, image_)), nullptr);
  gRenderScene.modeEnables |= 1u << 28;
  TextureMapRec* map = Setup(Description(12, image_));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->modifyMask, 1u << 1);
  EXPECT_EQ(map->kind, kAttachTextureMap);
  EXPECT_EQ(map->flags & (kMapActive | kMapHasAttributes), kMapActive);
}

TEST_F(MapSetupTest, AnEmptyRectangleMakesNoMap) {
  for (SRect r : {SRect{0, 10, 64, 10}, SRect{5, 0, 5, 128}}) {
    MapDescription d = Description(2, image_);
    d.rect294 = r;
    EXPECT_EQ(Setup(d), nullptr);
  }
}

TEST_F(MapSetupTest, AScaleOfZeroOrNaNBecomesOne) {
  MapDescription d = Description(2, image_);
  d.triple338[0] = 0;
  d.triple338[1] = std::numeric_limits<double>::quiet_NaN();
  d.triple338[2] = 4;
  d.triple302[0] = 32;
  SetupMap(group_, &d, &options_, &attributes_, nullptr);
  auto* map = reinterpret_cast<TextureMapRec*>(group_->lastAttachment);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(d.triple338[0], 1);
  EXPECT_EQ(d.triple338[1], 1);
  EXPECT_FLOAT_EQ(map->scaleU, 1.0f / 128);
  EXPECT_FLOAT_EQ(map->scaleV, 1.0f / 64);
  EXPECT_FLOAT_EQ(map->offsetU, 32.0f / 128);
  EXPECT_FLOAT_EQ(map->scaleW, 4);
}

TEST_F(MapSetupTest, ACubicReflectionMapHasSixFacesAndNoRepetition) {
  MapDescription d = Description(2, image_);
  d.value36 = 4;
  d.value0 |= (1 << 15) | (1 << 10) | (1 << 14);  // repeat modes 3 and 2
  TextureMapRec* reflection = Setup(d, false);
  ASSERT_NE(reflection, nullptr);
  EXPECT_EQ(reflection->buffer.faceCount, 6u);
  EXPECT_EQ(reflection->buffer.repeatU, 0);
  EXPECT_EQ(reflection->buffer.repeatV, 0);
  EXPECT_TRUE(reflection->flags & kMapReflection);
  TextureMapRec* texture = Setup(d);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->buffer.faceCount, 1u);
  EXPECT_EQ(texture->buffer.repeatU, 3);
  EXPECT_EQ(texture->buffer.repeatV, 2);
  EXPECT_TRUE(texture->flags & kMapAxisPerSample);
  // Projection 4 scales depth by half the rectangle's height.
  EXPECT_FLOAT_EQ(texture->scaleW, 1.0f / 32);
}

TEST_F(MapSetupTest, TheRepeatFlagsGiveTheReadersRepeatMode) {
  MapDescription d = Description(2, image_);
  d.value0 |= (1 << 4) | (1 << 3);  // repeat u, repeat v
  TextureMapRec* map = Setup(d);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->buffer.repeatU, 2) << "1 would clamp at the edge texel";
  EXPECT_EQ(map->buffer.repeatV, 2);
  TextureMapRec* plain = Setup(Description(2, image_));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->buffer.repeatU, 0);
  EXPECT_EQ(plain->buffer.repeatV, 0);
}

// The jittered grid of large footprints is n x n with n the description's
// sample count, 5 when it gives none; its scales and reach follow n.
TEST_F(MapSetupTest, TheBlurGridTakesTheMapsSampleCountOrFive) {
  struct Case {
    std::int32_t given;
    std::uint32_t n;
  } cases[] = {{0, 5}, {3, 3}, {8, 8}};
  for (const Case& c : cases) {
    MapDescription d = Description(2, image_);
    d.value626 = static_cast<decltype(d.value626)>(c.given);
    TextureMapRec* map = Setup(d);
    ASSERT_NE(map, nullptr) << c.given;
    const MapBuffer& b = map->buffer;
    EXPECT_EQ(b.blurSamples, c.n) << c.given;
    EXPECT_FLOAT_EQ(b.blurScale, 1.0f / float(c.n)) << c.given;
    EXPECT_FLOAT_EQ(b.blurScale2, 1.0f / float(c.n * c.n)) << c.given;
    EXPECT_FLOAT_EQ(b.blurReach, 1.5f * float(c.n * c.n)) << c.given;
  }
}

TEST_F(MapSetupTest, AnExistingMapThatIsNowRejectedStaysDisabled) {
  TextureMapRec* map = Setup(Description(2, image_));
  ASSERT_NE(map, nullptr);
  gRenderScene.modeEnables &= ~(1u << 27);  // S-e off: channel 13 is not rendered
  Setup(Description(13, image_), true, map);
  EXPECT_EQ(group_->lastAttachment, reinterpret_cast<GroupAttachment*>(map));
  EXPECT_TRUE(map->flags & kMapDisabled);
  EXPECT_FALSE(map->flags & kMapActive);
}

// Each frame's records set an existing map up again: the 'HDRI' options it
// took last time are released when new ones replace them.
TEST_F(MapSetupTest, NewHDROptionsReplaceAndReleaseTheOldOnes) {
  auto blocks = [] {
    std::uint64_t budget = 0, charged = 0, requested = 0, count = 0;
    GetMemoryStats(&budget, &charged, &requested, &count);
    return count;
  };
  auto newOptions = [] { return static_cast<HDROptions*>(AllocateMemoryBlock(sizeof(HDROptions))); };
  options_.hdri = newOptions();
  HDROptions* first = options_.hdri;
  TextureMapRec* map = Setup(Description(2, image_));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->buffer.hdri, first);
  EXPECT_EQ(options_.hdri, nullptr);
  // The same set-up without options, for the blocks it takes by itself.
  std::uint64_t before = blocks();
  Setup(Description(2, image_), true, map);
  const std::int64_t own = std::int64_t(blocks()) - std::int64_t(before);
  EXPECT_EQ(map->buffer.hdri, first);  // no record this time: the map keeps its options
  options_.hdri = newOptions();
  HDROptions* second = options_.hdri;
  before = blocks();
  Setup(Description(2, image_), true, map);
  EXPECT_EQ(map->buffer.hdri, second);
  EXPECT_EQ(std::int64_t(blocks()) - std::int64_t(before), own - 1) << "the first options were kept";
  ReleaseMemoryBlock(map->buffer.hdri);
  map->buffer.hdri = nullptr;
}

TEST_F(MapSetupTest, OldStyleModesAndTheAttributeSetGiveTheModifyMask) {
  MapDescription d = Description(0, image_);
  d.value0 = 1 << 8;           // old style, with its attribute set
  d.value2 = (6 << 8) | 3;     // RGB mode 6, alpha mode 3
  attributes_.flags0 = 1 << 14;  // the set changes attribute group 14 (words 3-5)
  attributes_.colour6 = ARGB{255, 10, 10, 10};
  TextureMapRec* map = Setup(d);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->shaderMode, 31u);
  EXPECT_EQ(map->modeHigh, 6u);
  EXPECT_TRUE(map->flags & kMapHasAttributes);
  EXPECT_EQ(map->modifyMask, 1u << 1);  // RGB 6 and alpha 3 both give bit 1; the set's change too
  d.value2 = (1 << 8) | 1;  // RGB 1 with alpha 1 shows nothing
  EXPECT_EQ(Setup(d), nullptr);
  d.value2 = (15 << 8) | 1;
  Setup(d);
  EXPECT_EQ(ErrorId(), "TRTN 6");
}

}  // namespace
