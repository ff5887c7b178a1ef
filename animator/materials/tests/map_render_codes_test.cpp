// The render word, the flag words and the predicates the hand-off, dialogs
// and views ask of a map record.
#include <gtest/gtest.h>

#include <memory>

#include "animator/materials/maps/map_owner_settings.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/map_render_codes.h"
#include "animator/scene/element.h"
#include "animator/views/TriD/trid_texture.h"
#include "framework/draw/image_buffer.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/scene_start.h"

namespace {

// Checks the 16-bit render word, the flag words and the yes/no questions computed from a map
// record, its owner element and that owner's group settings. Each test builds records through
// NewMap, sets their fields directly and compares the answers with literal values. Settings reach
// the code under test through an OwnerDouble that the fixture installs before each test and
// removes after it, so changing owners.settings between two calls changes what the next call sees.
// Records are held in a Map, whose deleter hands them to MapRecordFree.
struct MapFree {
  void operator()(MapRecord* m) const { MapRecordFree(m); }
};
using Map = std::unique_ptr<MapRecord, MapFree>;

// The channelUse argument is what the case comments below call the blend: 1, 2 or 3. Tests that
// don't care about it get 3.
Map NewMap(std::int16_t role, std::int16_t projection, std::int16_t type, std::int16_t channelUse = 3) {
  return Map(MapRecordCreate(nullptr, role, projection, type, channelUse, nullptr));
}

struct Owner {
  explicit Owner(std::uint16_t kind) { Element_InitFull(&element, kind); }
  Element element;
};

// What the groups would answer for one owner.
class OwnerDouble : public MapOwnerServices {
 public:
  // The element argument is ignored, so a group and a camera get the same settings. Where answers
  // differ between owners under unchanged settings, the difference comes from the element's kind.
  // Settings are returned by value, so a later edit shows up at the next call.
  MapOwnerSettings Group_GetMapSettings(const Element*) override { return settings; }
  MapOwnerSettings settings;
};

class MapRenderCodesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Scene_Start(); }
  // The installed pointer refers to a member of this fixture, which is destroyed after each test.
  // TearDown must uninstall it, or the next lookup would go through a dangling pointer.
  void SetUp() override { MapOwners::Install(&owners); }
  void TearDown() override { MapOwners::Install(nullptr); }
  OwnerDouble owners;
};

// Chooses between the two ways to a render word: clear gives the fixed word for the type, set
// builds the word from class, layer, blend and coordinates.
constexpr std::uint32_t kRenderClassBit = 1u << 2;

TEST_F(MapRenderCodesTest, TheFixedWordsHoldWhileOptionBit2IsClearWhateverTheOtherFlags) {
  // The words are decimal here: 1026 is 0x0402. Types can share a word, as 18 and 22 do with 261
  // (0x0105), and 5 and 23 with 514 (0x0202).
  const struct {
    std::int16_t type;
    std::uint16_t word;
  } cases[] = {{1, 1026}, {6, 1539}, {7, 1796}, {8, 2310}, {9, 2567}, {10, 2824}, {11, 2053}, {12, 2049},
               {17, 3338}, {18, 261}, {22, 261}, {24, 3595}, {5, 514}, {23, 514}};
  for (const auto& c : cases) {
    Map map = NewMap(1, 1, c.type);
    // Sets every option except bit 2, with all map flags and a sub-type on top, so any of them
    // leaking into the fixed word would show.
    map->options = ~kRenderClassBit;
    map->mapFlags = 0xFFFFFFFFu;
    map->multiplyLevel = 3;
    EXPECT_EQ(MapRenderWord(*map, nullptr), c.word) << "type " << c.type;
  }
}

// In these words the low byte holds the class plus bit 5 for coordinates. Bits 8 to 11 hold the
// sub-type minus one, and bit 15 marks a layer from 1 to 16. Sub-type 3 with blend 2 on class 10
// is 0x8000 | 0x2000 | 0x0200 | 0x0A = 0xA20A. Sub-type 16 fills the four bits just as sub-type 0
// does, but with bit 15 set; 17 leaves them and bit 15 clear.
TEST_F(MapRenderCodesTest, TheWordFromTheRenderClassTakesTheLayerBlendAndCoordinateSteps) {
  Owner group(kKindGroup), camera(kKindCamera);
  struct Case {
    const char* what;
    std::int16_t type, projection, channelUse;
    std::int32_t subType;
    std::uint32_t options, mapFlags;
    const Element* owner;
    bool ownCoordinates;
    std::int32_t mapSetting;
    std::uint16_t word;
  } cases[] = {
      // Blend 2: layer bits only; sub-type 0 sets all four and no layer bit.
      {"sub-type 0, blend 2", 5, 1, 2, 0, 0, 0, nullptr, true, 0, 0x2F0A},
      {"sub-type 3, blend 2", 5, 1, 2, 3, 0, 0, nullptr, true, 0, 0xA20A},
      {"sub-type 17, blend 2", 5, 1, 2, 17, 0, 0, nullptr, true, 0, 0x200A},
      // Blend 1: bit 12 from map flag 4, bits 13 and 14 clear.
      {"blend 1", 5, 1, 1, 16, 0, 1u << 4 | 1u << 5, nullptr, true, 0, 0x9F0A},
      // Blend 3: bit 14 from map flag 5.
      {"blend 3", 5, 1, 3, 1, 0, 1u << 5, nullptr, true, 0, 0xC00A},
      // Class 10 with map flag 4 and sub-type 1 is 11: bit 12 set, no layer.
      {"class 11", 5, 1, 1, 1, 0, 1u << 4, nullptr, true, 0, 0x100B},
      // A shader map: bit 13 from option 7, 14 from option 1.
      {"shader map", 5, 1000, 2, 2, 1u << 7 | 1u << 1, 0, nullptr, true, 0, 0xE10A},
      // Types 1 and 2 lay the layer bits again after blend 3.
      {"displacement map", 1, 1, 3, 0, 0, 0, nullptr, true, 0, 0x0F01},
      // Class 16 becomes 6 when the owning group's map setting word is 1.
      {"map setting 1", 9, 1, 1, 0, 0, 0, &group.element, true, 1, 0x0F06},
      {"map setting 0", 9, 1, 1, 0, 0, 0, &group.element, true, 0, 0x0F10},
      // Bit 5: map flag 9, a camera environment, a group without coordinates.
      {"map flag 9", 5, 1, 1, 0, 0, 1u << 9, nullptr, true, 0, 0x0F2A},
      {"camera environment", 5, 6, 1, 0, 0, 0, &camera.element, true, 0, 0x0F2A},
      {"group without coordinates", 5, 1, 1, 0, 0, 0, &group.element, false, 0, 0x0F2A},
  };
  for (const Case& c : cases) {
    Map map = NewMap(1, c.projection, c.type, c.channelUse);
    // The class bit is added here, so the options column lists just the extra bits a case needs.
    map->options = c.options | kRenderClassBit;
    map->mapFlags = c.mapFlags;
    map->multiplyLevel = c.subType;
    owners.settings.ownCoordinates = c.ownCoordinates;
    owners.settings.mapSetting = c.mapSetting;
    EXPECT_EQ(MapRenderWord(*map, c.owner), c.word) << c.what << ": " << std::hex << MapRenderWord(*map, c.owner);
  }
}

TEST_F(MapRenderCodesTest, ABumpMapOfAnOwnerWithAMapReferenceTakesLowByte15) {
  Owner group(kKindGroup);
  Map map = NewMap(1, 1, 8, 1);
  map->options = kRenderClassBit;
  map->multiplyLevel = 2;
  owners.settings.mapReference = true;
  // 0x810F is the layer mark, sub-type 2 stored as 1, and class 15. The two checks after it take
  // away one condition each: without a sub-type, or without the map reference, the class is 4.
  EXPECT_EQ(MapRenderWord(*map, &group.element), 0x810F);
  map->multiplyLevel = 0;
  EXPECT_EQ(MapRenderWord(*map, &group.element), 0x0F04) << "sub-type 0 keeps the class";
  owners.settings.mapReference = false;
  map->multiplyLevel = 2;
  EXPECT_EQ(MapRenderWord(*map, &group.element), 0x8104);
}

TEST_F(MapRenderCodesTest, PredicatesByRoleProjectionTypeAndOwner) {
  Owner world(kKindWorld), group(kKindGroup), camera(kKindCamera);
  Map reflection4 = NewMap(2, 4, 11), reflection7 = NewMap(2, 7, 11), noImage = NewMap(3, 1, 5);
  EXPECT_FALSE(MapIsImageKind(reflection4.get()));
  EXPECT_TRUE(MapIsImageKind(reflection7.get()));
  EXPECT_FALSE(MapIsImageKind(noImage.get()));
  EXPECT_FALSE(MapIsImageKind(nullptr));

  Map environment = NewMap(2, 1, 11), light = NewMap(1, 1, 20);
  // A role 2 record counts as a light type under the world but not under the group, while type 20
  // is one even with no owner.
  EXPECT_FALSE(MapIsLightType(environment.get(), &group.element));
  EXPECT_TRUE(MapIsLightType(environment.get(), &world.element));
  EXPECT_TRUE(MapIsLightType(light.get(), nullptr));
  EXPECT_FALSE(MapIsActiveLightType(light.get(), nullptr));
  // Being a light type isn't enough to be active; map flag 15 must be set as well.
  light->mapFlags |= 1u << 15;
  EXPECT_TRUE(MapIsActiveLightType(light.get(), nullptr));
  EXPECT_EQ(MapDisplayKind(light.get(), &camera.element), 15);
  // The same record gives 23 under a camera and 7 under a group, so the owner takes part in the
  // display kind.
  EXPECT_EQ(MapDisplayKind(reflection4.get(), &camera.element), 23);
  EXPECT_EQ(MapDisplayKind(reflection4.get(), &group.element), 7);

  Map shader = NewMap(1, 1000, 22), cameraShader = NewMap(1, 1000, 5), rotated = NewMap(1, 1, 21);
  EXPECT_TRUE(MapRecordIsShaderMapOfClass28(shader.get()));
  EXPECT_FALSE(MapRecordIsShaderMapOfClass28(cameraShader.get()));
  EXPECT_TRUE(MapIsCameraEnvironment(cameraShader.get(), &camera.element));
  EXPECT_FALSE(MapIsCameraEnvironment(shader.get(), &camera.element)) << "types 21 to 23 are the camera's images";
  EXPECT_FALSE(MapIsCameraEnvironment(cameraShader.get(), &group.element));
  EXPECT_TRUE(MapRecordIsRotatedFlat(rotated.get()));
  EXPECT_FALSE(MapIsNotRotatedFlat(rotated.get()));
  EXPECT_TRUE(MapIsNotRotatedFlat(nullptr));
  EXPECT_FALSE(MapIsOrdinaryProjection(shader.get()));
  EXPECT_FALSE(MapIsOrdinaryProjection(reflection7.get()));
  EXPECT_TRUE(MapIsOrdinaryProjection(nullptr));
  EXPECT_FALSE(MapIsFlatOnly(reflection7.get()));
  EXPECT_TRUE(MapIsFlatOnly(environment.get()));
  EXPECT_TRUE(MapIsFlatOnly(nullptr));

  EXPECT_FALSE(MapHasUsableType(environment.get()));
  EXPECT_FALSE(MapHasUsableType(rotated.get()));
  Map plain = NewMap(1, 1, 5);
  EXPECT_TRUE(MapHasUsableType(plain.get()));
  // Bits 16 and 17 are cleared together first, so the test doesn't depend on what a new record
  // holds there. Bit 16 alone is a plain layer; adding bit 17 ends that.
  plain->mapFlags = (plain->mapFlags & ~(3u << 16)) | 1u << 16;
  EXPECT_TRUE(MapIsPlainLayer(plain.get()));
  plain->mapFlags |= 1u << 17;
  EXPECT_FALSE(MapIsPlainLayer(plain.get()));

  plain->startFrame = 4;
  // The limit is inclusive: start frame 4 fails against 3 and passes against 4. MapMatches
  // likewise refuses this map when given 3, and accepts it with no limit.
  EXPECT_FALSE(MapWithinLimit(plain.get(), 3));
  EXPECT_TRUE(MapWithinLimit(plain.get(), 4));
  EXPECT_TRUE(MapMatches(plain.get(), 5, std::nullopt));
  EXPECT_FALSE(MapMatches(plain.get(), 5, 3));
  EXPECT_FALSE(MapMatches(plain.get(), 6, std::nullopt));
  plain->options |= 1u;
  EXPECT_FALSE(MapMatches(plain.get(), 5, std::nullopt)) << "a map switched off matches nothing";

  // Both start false, so the true values after the null call prove that it wrote them: no record
  // means tiling both ways. Map flag 13 then turns off v alone, even though this map is switched
  // off by now.
  bool u = false, v = false;
  MapTilingFlags(nullptr, &u, &v);
  EXPECT_TRUE(u && v);
  plain->mapFlags |= 1u << 13;
  MapTilingFlags(plain.get(), &u, &v);
  EXPECT_TRUE(u);
  EXPECT_FALSE(v);

  Map special = NewMap(1, 1, 9);
  EXPECT_FALSE(MapIsOwnerSpecial(special.get(), &group.element));
  // Type 9 needs both the setting and a suitable owner, as the camera is refused under the same
  // setting. Type 2 is special with no owner at all.
  owners.settings.mapSetting = 1;
  EXPECT_TRUE(MapIsOwnerSpecial(special.get(), &group.element));
  EXPECT_FALSE(MapIsOwnerSpecial(special.get(), &camera.element));
  EXPECT_TRUE(MapIsOwnerSpecial(NewMap(1, 1, 2).get(), nullptr));
}

TEST_F(MapRenderCodesTest, FlagWordsForTheRendererAndTheLights) {
  Owner camera(kKindCamera);
  Map map = NewMap(1, 1, 5);
  // Map flags 16 to 21 land fourteen bits lower: 16 goes to bit 2, 18 to bit 4 and 21 to bit 7.
  // Bits 2 and 3 open the way for the upper ones, so flags 18 and 19 alone give 0.
  map->mapFlags = 1u << 16 | 1u << 18 | 1u << 21 | 1u << 1 | 1u << 30;
  EXPECT_EQ(MapLightFlags(map.get(), nullptr), 1u << 2 | 1u << 4 | 1u << 7 | 1u << 8);
  map->mapFlags = 1u << 18 | 1u << 19;
  EXPECT_EQ(MapLightFlags(map.get(), nullptr), 0u) << "bits 4 to 7 only with bit 2 or 3";
  map->mapFlags = 1u << 17;
  EXPECT_EQ(MapLightFlags(map.get(), nullptr), 1u << 3);

  map->mapFlags = 0x12345678u;
  // An ordinary map passes its flags through unchanged. A role 2 map gets the default flags
  // instead, and a camera environment just bit 1.
  EXPECT_EQ(MapRenderFlags(map.get(), nullptr), 0x12345678u);
  Map reflection = NewMap(2, 1, 11);
  EXPECT_EQ(MapRenderFlags(reflection.get(), nullptr), MapDefaultFlags());
  Map environment = NewMap(1, 6, 5);
  EXPECT_EQ(MapRenderFlags(environment.get(), &camera.element), 1u << 1);
}

// A generated environment (projection 6 with its flag) has a file once the
// hand-off has named the image it makes; a map switched off is none.  A map
// has a display image once its texture holds one.
TEST_F(MapRenderCodesTest, AGeneratedEnvironmentsFileAndADisplayImage) {
  Map environment = NewMap(1, 6, 5);
  EXPECT_FALSE(MapIsGeneratedEnvironment(environment.get()));
  // Projection 6 isn't enough on its own; this truth value makes the environment a generated one.
  environment->params.truths[0] = 1;
  EXPECT_TRUE(MapIsGeneratedEnvironment(environment.get()));
  EXPECT_FALSE(MapHasGeneratedEnvironmentFile(environment.get())) << "no image named yet";
  environment->params.renderedImage = std::make_unique<VideoImage::Vid_FileLocator>();
  EXPECT_FALSE(MapHasGeneratedEnvironmentFile(environment.get())) << "an empty reference";
  // Naming a path is enough for the answer to become true; nothing in this test creates a file
  // there.
  environment->params.renderedImage->SetSource(Atlas::FS_Locator("/tmp/render/environment.img"), false);
  EXPECT_TRUE(MapHasGeneratedEnvironmentFile(environment.get()));
  environment->options |= 1u;
  EXPECT_FALSE(MapHasGeneratedEnvironmentFile(environment.get()));
  EXPECT_FALSE(MapHasGeneratedEnvironmentFile(nullptr));

  Map map = NewMap(1, 1, 5);
  // An assert rather than an expect, because the lines below dereference the texture.
  ASSERT_NE(map->displayTexture, nullptr);
  EXPECT_FALSE(MapHasDisplayImage(map.get()));
  map->displayTexture->SetImage(Engine3D::TriD_ImageSource(), std::make_unique<ImageBuffer>(FWRect(0, 0, 4, 4), 32));
  EXPECT_TRUE(MapHasDisplayImage(map.get()));
  map->displayTexture->DropImage();
  EXPECT_FALSE(MapHasDisplayImage(map.get()));
  EXPECT_FALSE(MapHasDisplayImage(nullptr));
}

}  // namespace
