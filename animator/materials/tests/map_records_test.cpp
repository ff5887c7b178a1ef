// Texture map records: their defaults, copies and image frames, their values
// at a time from the owner's channels, and their FACT map records.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/scene/fact_records.h"
#include "animator/materials/maps/map_fact_records.h"
#include "animator/materials/maps/map_record_channel_ids.h"
#include "animator/materials/maps/map_record_fields.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/map_record_slots.h"
#include "animator/materials/maps/map_record_values.h"
#include "animator/media/vid_engines.h"
#include "animator/media/vid_registry.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/scene/material_attributes.h"
#include "animator/scene/scene_start.h"
#include "base/fw_string.h"
#include "base/math/matrix.h"
#include "base/tests/scratch_folder.h"

namespace {

using namespace MapField;
using Atlas::Matrix4;

struct MapFree {
  void operator()(TextureMapRecord* m) const { MapRecordFree(m); }
};
using Map = std::unique_ptr<TextureMapRecord, MapFree>;

Map NewMap(std::int16_t role, std::int16_t projection, std::int16_t type = 5, Element* owner = nullptr) {
  return Map(MapRecordCreate(owner, role, projection, type, 1, nullptr));
}

struct GroupFree {
  void operator()(GroupElement* g) const {
    ChannelList_FreeAll(Element_GetChannels(g));
    delete g;
  }
};
using Group = std::unique_ptr<GroupElement, GroupFree>;

Group NewGroup() {
  Group g(new GroupElement);
  Element_InitFull(g.get(), kKindGroup);
  return g;
}

// A scalar (or three-component) channel of the owner with a key at time 0
// and one at time 1.
void AddChannel(Element* owner, std::int32_t id, std::int16_t kind, const double* at0, const double* at1) {
  ChannelDeclaration d;
  d.valueKind = kind;
  d.id = id;
  d.element = owner;
  d.defaultValue = at0;
  Channel* c = Channel_Create(d);
  ASSERT_NE(c, nullptr);
  const std::int16_t type = kind == ChannelThree ? ValueTypeThree : ValueTypeDouble;
  ASSERT_TRUE(Channel_InsertKey(c, 0.0, type, at0));
  ASSERT_TRUE(Channel_InsertKey(c, 1.0, type, at1));
  Channel* head = Element_GetChannels(owner);
  Channel* tail = head;
  while (Channel_Next(tail)) tail = Channel_Next(tail);
  Element_SetChannels(owner, ChannelList_Append(head, c, tail));
}

bool Near(const Matrix4& a, const Matrix4& b) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (std::fabs(a.m[r][c] - b.m[r][c]) > 1e-9) return false;
  return true;
}

class MapRecordsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Scene_Start(); }
};

TEST_F(MapRecordsTest, NewRecordsTakeTheirDefaultsByRoleAndProjection) {
  Map blank(MapRecordCreateDefault(nullptr));
  EXPECT_EQ(Atlas::ObjectNodeKind(blank.get()), kObjectTextureMap);
  EXPECT_EQ(Role(*blank), 0);
  EXPECT_EQ(Projection(*blank), 0);
  const std::uint32_t always = 1u << 2 | 1u << 9 | 1u << 10 | 1u << 13 | 1u << 14 | 1u << 15;
  const std::uint32_t image = 1u << 5 | 1u << 6 | 1u << 11 | 1u << 12;
  EXPECT_EQ(Options(*blank), always | image);
  EXPECT_EQ(MapFlags(*blank), 1u << 11 | 1u << 31);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(blank->projection.doubles[i], 1.0);
    EXPECT_EQ(Origin(*blank)[i], 0.0);
  }
  EXPECT_EQ(blank->sequence.words[0], 1);
  EXPECT_EQ(blank->sequence.rate, 1.0);
  EXPECT_EQ(blank->settings.opacity, 1.0);
  EXPECT_EQ(blank->settings.mmapCount, 5);
  EXPECT_EQ(blank->settings.cscl, 0.5);
  EXPECT_EQ(blank->settings.hdri.levels[1].values[0], 1000000.0f);
  EXPECT_EQ(blank->settings.hdri.levels[0].values[1], -1.0f);

  Map planar = NewMap(2, 5);
  EXPECT_EQ(Options(*planar), always) << "a planar reflection map lacks the image option bits";
  Map cube = NewMap(2, 4);
  EXPECT_EQ(ImageRect(*cube).Width(), 320);
  EXPECT_EQ(CropRect(*cube).Height(), 320);
  EXPECT_FALSE(MapRecordHasImageFiles(*cube));
  Map environment = NewMap(2, 8);
  EXPECT_EQ(environment->projection.doubles[0], 180.0);
  Map sphere = NewMap(1, 3);
  EXPECT_EQ(sphere->projection.doubles[2], 180.0);
  const double at[3] = {1, 2, 3};
  Map placed(MapRecordCreate(nullptr, 1, 1, 5, 1, at));
  EXPECT_EQ(Origin(*placed)[2], 3.0);
}

TEST_F(MapRecordsTest, ACopyTakesTheContentsAndChannelIdsOnlyWhenAsked) {
  Group owner = NewGroup();
  Map source = NewMap(1, 2, 5, owner.get());
  source->settings.opacity = 0.25;
  MapFlags(*source) |= kMapFlagCameraList;
  source->projection.doubles[3] = 7;
  MapFolder(*source) = 1000010;
  ProjectionSlot(*source, 2) = 1000020;
  source->settings.hdri.levels[0].channel = 1000030;
  source->settings.legacyType = 0x0502;
  Map target = NewMap(1, 1);
  MapFolder(*target) = 42;
  MapRecordCopyInto(*source, *target, nullptr, false);
  EXPECT_EQ(target->settings.opacity, 0.25);
  EXPECT_EQ(Projection(*target), 2);
  EXPECT_EQ(target->projection.doubles[3], 7.0);
  EXPECT_FALSE(MapFlags(*target) & kMapFlagCameraList) << "the camera list mark never travels";
  EXPECT_EQ(MapFolder(*target), 42) << "the destination keeps its own ids";
  EXPECT_EQ(target->settings.hdri.levels[0].channel, 0);
  EXPECT_EQ(target->owner, nullptr);
  EXPECT_EQ(target->settings.legacyType, 0);
  MapRecordCopyInto(*source, *target, nullptr, true);
  EXPECT_EQ(MapFolder(*target), 1000010);
  EXPECT_EQ(ProjectionSlot(*target, 2), 1000020);
  EXPECT_EQ(target->settings.hdri.levels[0].channel, 1000030);
  const double at[3] = {9, 8, 7};
  MapRecordCopyInto(*source, *target, at, true);
  EXPECT_EQ(Origin(*target)[0], 9.0);

  Map shader = NewMap(1, kProjectionShaderMap);
  shader->projection.procedure = std::make_unique<ProcedureParameters>();
  shader->projection.procedure->parameters.resize(2);
  shader->projection.procedure->parameters[1].reals[0] = 3.5f;
  Map copy = NewMap(1, 1);
  MapRecordCopy(shader.get(), copy.get(), nullptr, false);
  ASSERT_NE(copy->projection.procedure, nullptr);
  EXPECT_NE(copy->projection.procedure.get(), shader->projection.procedure.get());
  EXPECT_EQ(copy->projection.procedure->parameters[1].reals[0], 3.5f);
  MapRecordCopy(nullptr, copy.get(), nullptr, false);  // nothing happens
  MapRecordCopy(shader.get(), nullptr, nullptr, false);
}

TEST_F(MapRecordsTest, ImageFramesFollowTheSequenceAndItsLoopMode) {
  struct Case {
    std::int32_t total, limit, mode;
    double rate;
    std::int32_t start, scene, frame;
  } cases[] = {
      {10, 0, 0, 1, 5, 5, 0},   {10, 0, 0, 1, 5, 14, 9}, {10, 0, 0, 1, 5, 15, 0},
      {10, 0, 1, 1, 5, 15, 8},  {10, 0, 2, 1, 5, 15, 9}, {10, 0, 0, 1, 5, 2, 0},
      {10, 0, 0, 0.5, 0, 3, 1}, {10, 0, 0, 0.5, 0, 4, 2}, {1, 0, 0, 1, 0, 7, 0},
      {10, 3, 0, 1, 0, 4, 1},   {10, 0, 0, 1, std::numeric_limits<std::int32_t>::min(), 2000000000, 7},
  };
  for (const Case& c : cases) {
    Map map = NewMap(1, 1);
    SequenceTotal(*map) = c.total;
    SequenceLimit(*map) = c.limit;
    map->sequence.last = c.mode;
    map->sequence.rate = c.rate;
    StartFrame(*map) = c.start;
    EXPECT_EQ(MapRecordFrameAt(map.get(), c.scene), c.frame) << c.total << " " << c.mode << " " << c.scene;
  }
  EXPECT_EQ(MapRecordFrameAt(nullptr, 3), 1);
}

TEST_F(MapRecordsTest, RepeatModesGoIntoTheOptionBitsAndComeBack) {
  for (std::int16_t h = 0; h < 4; ++h)
    for (std::int16_t v = 0; v < 4; ++v) {
      Map map = NewMap(1, 1);
      Options(*map) = MapRecordRepeatFlags(0xFFFFFFFFu, h, v);
      map->settings.repeat[0] = map->settings.repeat[1] = -1;
      MapRecordBody attributes;
      MapRecordToFACT(nullptr, map.get(), nullptr, nullptr, &attributes, nullptr, nullptr, std::nullopt);
      Map back(MapRecordCreateDefault(nullptr));
      MapRecordFromFACT(*back, attributes, nullptr, 1, 5, 1);
      EXPECT_EQ(back->settings.repeat[0], h);
      EXPECT_EQ(back->settings.repeat[1], v);
    }
  const std::uint32_t twoAndOne = MapRecordRepeatFlags(0, 2, 1);
  EXPECT_EQ(twoAndOne, 1u << 15 | 1u << 3);
  EXPECT_EQ(MapRecordRepeatFlags(1u << 10 | 1u << 9, 7, -1), 1u << 10 | 1u << 9) << "unknown modes keep their bits";
}

TEST_F(MapRecordsTest, AnimatedValuesComeFromTheOwnersChannelsAtTheTime) {
  Group owner = NewGroup();
  Map map = NewMap(1, 1, 5, owner.get());
  const double o0[3] = {0, 0, 0}, o1[3] = {2, 4, 6};
  AddChannel(owner.get(), 1000101, ChannelThree, o0, o1);
  const double a0 = 0.0, a1 = 1.0, s0 = 1.0, s1 = 3.0;
  AddChannel(owner.get(), 1000102, ChannelScalar, &a0, &a1);
  AddChannel(owner.get(), 1000103, ChannelScalar, &s0, &s1);
  AddChannel(owner.get(), 1000104, ChannelScalar, &s0, &s1);
  PlacementChannel(*map, kOffset) = 1000101;
  ParameterChannel(*map, kOpacity) = 1000102;
  ParameterChannel(*map, kDisplaceScale) = 1000103;
  ProjectionSlot(*map, 1) = 1000104;
  ParameterChannel(*map, kBumpScale) = 1000999;  // its channel has gone
  map->settings.fal[0] = 0.75;                    // no channel: kept
  MapRecordEvaluateAt(*map, 0.5);
  EXPECT_DOUBLE_EQ(map->settings.offset[1], 2.0);
  EXPECT_DOUBLE_EQ(map->settings.opacity, 0.5);
  EXPECT_DOUBLE_EQ(map->settings.dscl, 2.0);
  EXPECT_DOUBLE_EQ(map->settings.cscl, 2.0) << "colour and displacement scales share one channel";
  EXPECT_DOUBLE_EQ(map->projection.doubles[0], 2.0);
  EXPECT_EQ(map->settings.bscl, 0.0) << "a channel id whose channel has gone reads as 0";
  EXPECT_EQ(map->settings.fal[0], 0.75);
  MapFlags(*map) |= kMapFlagMmapZero;
  MapRecordEvaluateAt(*map, 1.0);
  EXPECT_EQ(map->settings.mmapValue, 0.0f);
  double placement[9];
  MapRecordPlacementAt(*map, 1.0, placement);
  EXPECT_DOUBLE_EQ(placement[0], 3.0);
  EXPECT_EQ(placement[1], 1.0) << "a size without a channel reads 1";
  EXPECT_DOUBLE_EQ(placement[5], 6.0);
}

TEST_F(MapRecordsTest, AFlatMapsCentreAndHalfAxesTurnWithItAndFollowItsOwnerWhenAsked) {
  Group owner = NewGroup();
  Map map = NewMap(2, 1, 21, owner.get());
  const double size = 4.0;
  AddChannel(owner.get(), 1000104, ChannelScalar, &size, &size);
  ProjectionSlot(*map, 1) = 1000104;
  Origin(*map)[0] = 1, Origin(*map)[1] = 2, Origin(*map)[2] = 3;
  map->settings.offset[1] = 1;
  double at[9];
  MapRecordFlatAxes(*map, 0.0, at);
  const double upright[9] = {1, 3, 3, 2, 0, 0, 0, 0.5, 0};
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(at[k], upright[k], 1e-12) << k;

  // A quarter turn about y: the width lies along z, the height stays.
  map->settings.rotation[1] = 90;
  MapRecordFlatAxes(*map, 0.0, at);
  EXPECT_NEAR(at[3], 0, 1e-12);
  EXPECT_NEAR(std::fabs(at[5]), 2, 1e-12);
  EXPECT_NEAR(at[7], 0.5, 1e-12);
  EXPECT_NEAR(at[1], 3, 1e-12) << "the centre does not turn";

  // Moved with its owner only when it follows it.
  map->settings.rotation[1] = 0;
  Atlas::Matrix4 moved;
  moved.m[3][0] = 10;
  owner->transform.m[kWorldMatrixIndex] = moved;
  MapRecordFlatAxes(*map, 0.0, at);
  EXPECT_NEAR(at[0], 1, 1e-12);
  MapFlags(*map) |= kMapFlagFollowsOwner;
  MapRecordFlatAxes(*map, 0.0, at);
  EXPECT_NEAR(at[0], 11, 1e-12);
  EXPECT_NEAR(at[3], 2, 1e-12) << "a move leaves the axes";
}

TEST_F(MapRecordsTest, TheAttributeRecordCarriesTheMapsFields) {
  MapRecordBody defaults;
  MapExtraRecord extension;
  MaterialAttributes texture;
  MapRecordToFACT(nullptr, nullptr, nullptr, nullptr, &defaults, &extension, &texture, std::nullopt);
  EXPECT_EQ(defaults.frameIndex, 1);
  EXPECT_EQ(defaults.real618, 0.0f);
  EXPECT_EQ(defaults.minBlur, 1.0f);
  EXPECT_EQ(defaults.scale[1], 1.0);
  EXPECT_EQ(defaults.vectors628[1][2], 1.0);
  EXPECT_EQ(extension.reals[3], 0.0);
  EXPECT_EQ(extension.reals[0], 1.0);

  Map reflection = NewMap(2, 1001, 11);
  MapRecordBody a;
  MapRecordToFACT(nullptr, reflection.get(), nullptr, nullptr, &a, nullptr, nullptr, std::nullopt);
  EXPECT_EQ(a.projection, 4);
  Map texture1001 = NewMap(1, 1001);
  MapRecordToFACT(nullptr, texture1001.get(), nullptr, nullptr, &a, nullptr, nullptr, std::nullopt);
  EXPECT_EQ(a.projection, 1001);

  Map env = NewMap(2, 7, 11);
  env->projection.doubles[0] = 60;
  ImageRect(*env) = FWRect(0, 0, 400, 200);
  CropRect(*env) = FWRect(10, 10, 110, 60);
  MapRecordToFACT(nullptr, env.get(), nullptr, nullptr, &a, &extension, nullptr, std::nullopt);
  EXPECT_NEAR(a.centre[2], 0.5, 1e-6);
  EXPECT_EQ(a.rect[3], 110) << "the crop rectangle for projection 7";
  EXPECT_EQ(extension.reals[0], 60.0);
  EXPECT_EQ(extension.reals[1], 1.0);
  EXPECT_EQ(extension.reals[3], 0.0);
  Projection(*env) = 9;
  MapRecordToFACT(nullptr, env.get(), nullptr, nullptr, &a, nullptr, nullptr, std::nullopt);
  EXPECT_EQ(a.rect[3], 400) << "the whole image for projection 9";

  Map camera = NewMap(1, 6);
  MapRecordToFACT(nullptr, camera.get(), nullptr, nullptr, nullptr, &extension, nullptr, std::nullopt);
  EXPECT_EQ(extension.reals[0], 1.0) << "a camera projection exports the default sizes";

  Map named = NewMap(1, 1);
  ImageFile(*named).SetSource(Atlas::FS_Locator("/tmp/an-image-file-whose-name-is-longer-than-31.png"), false);
  named->settings.mmapCount = 12;
  MapRecordToFACT(nullptr, named.get(), nullptr, nullptr, &a, nullptr, nullptr, std::nullopt);
  EXPECT_EQ(a.name262[0], 31);
  EXPECT_EQ(a.name262[1], 'a');
  EXPECT_EQ(a.blurSamples, 12);
  EXPECT_EQ(a.mode, 10) << "a diffuse map of a file drives the renderer's diffuse colour";
}

// A map read from a file names its renderer channel by its type; the types
// are not the channels (a diffuse map, type 5, would otherwise drive the
// diffuse clip level, channel 5).
TEST_F(MapRecordsTest, EveryMapTypeOfAFileDrivesItsRenderersChannel) {
  const int channels[26] = {10, 1,  3,  10, 10, 10, 12, 13, 4,  16, 22, 28, 14,
                            9,  17, 24, 4,  25, 28, 28, 28, 28, 28, 10, 26, 10};
  for (std::int16_t type = 0; type < 26; ++type) {
    Map map = NewMap(1, 1, type);
    Options(*map) |= kMapOptionFromFile;
    map->settings.channelCount = 1;
    EXPECT_EQ(MapAttributeTypeCode(*map, nullptr), channels[type]) << "map type " << type;
  }
  Map diffuse = NewMap(1, 1, 5);
  Options(*diffuse) &= ~kMapOptionFromFile;
  EXPECT_EQ(MapAttributeTypeCode(*diffuse, nullptr), 0x202) << "a map made here keeps its fixed word";
}

// A 4 x 4 PNG of one colour, or of one grey.
std::string WritePng(const ScratchFolder& folder, const char* name, bool grey) {
  const std::string path = folder.Path(name);
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = png.height = 4;
  png.format = grey ? PNG_FORMAT_GRAY : PNG_FORMAT_RGB;
  const std::vector<std::uint8_t> pixels(std::size_t(PNG_IMAGE_SIZE(png)), 128);
  EXPECT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, pixels.data(), 0, nullptr)) << path;
  return path;
}

// A file's bump map that its flags call a normal map drives the renderer's
// normal-map channel, but only with an image that holds colours: a grey
// image, a missing one, the flag off or a map that is no bump map keep
// their class.
TEST_F(MapRecordsTest, AFilesBumpMapOfAColourImageMarkedAsNormalMapDrivesTheNormalMapChannel) {
  ScratchFolder folder;
  VideoImage::Vid_RegisterEngines();
  const std::string colour = WritePng(folder, "normals.png", false), grey = WritePng(folder, "heights.png", true);
  // Names a hostile folder may hold: a pipe no one writes, a PNG cut after
  // its signature, bytes of no format.  Each is no colour image, and none
  // may hold the hand-off.
  const std::string pipe = folder.Path("pipe.png"), cut = folder.Path("cut.png"), junk = folder.Path("junk.png");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  {
    std::ifstream in(colour, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, 20);
    std::ofstream(junk, std::ios::binary) << std::string(300, '\xA5');
  }
  struct Case {
    const char* name;
    std::int16_t type, role;
    std::string image;
    bool normalFlag;
    int code;
  } cases[] = {
      {"a colour image", 1, 1, colour, true, 27},
      {"a map of the kind that has no image", 1, 3, colour, true, 1},
      {"a grey image", 1, 1, grey, true, 1},
      {"no such image", 1, 1, folder.Path("gone.png"), true, 1},
      {"no image", 1, 1, "", true, 1},
      {"a pipe", 1, 1, pipe, true, 1},
      {"a cut PNG", 1, 1, cut, true, 1},
      {"bytes of no format", 1, 1, junk, true, 1},
      {"the flag off", 1, 1, colour, false, 1},
      {"a diffuse map", 5, 1, colour, true, 10},
  };
  for (const Case& c : cases) {
    Map map = NewMap(c.role, 1, c.type);
    Options(*map) |= kMapOptionFromFile;
    map->settings.channelCount = 1;
    if (c.normalFlag) MapFlags(*map) |= kMapFlagNormalMap;
    if (!c.image.empty()) ImageFile(*map).SetSource(Atlas::FS_Locator(c.image.c_str()), false);
    EXPECT_EQ(MapAttributeTypeCode(*map, nullptr), c.code) << c.name;
  }
  VideoImage::Vid_DisposeInventories();
}

TEST_F(MapRecordsTest, PlacementMatricesByRoleAndProjection) {
  Matrix4 base;
  Atlas::MatrixRotateZ(base, 0.5);
  Atlas::MatrixTranslate(base, 5, 0, 0);
  Map flat = NewMap(1, 1);
  flat->settings.offset[0] = 1, flat->settings.offset[1] = 2, flat->settings.offset[2] = 3;
  Matrix4 placement, texture;
  MapRecordPlacementMatrices(&base, &placement, &texture, nullptr, nullptr, *flat, std::nullopt);
  Matrix4 expected = base, rotation;
  Atlas::MatrixTranslate(expected, -1, -2, -3);
  EXPECT_TRUE(Near(placement, expected));
  Atlas::MatrixRotationPart(base, rotation);
  EXPECT_TRUE(Near(texture, rotation));

  flat->projection.doubles[2] = -1;
  MapRecordPlacementMatrices(nullptr, &placement, &texture, nullptr, nullptr, *flat, std::nullopt);
  EXPECT_NEAR(placement.m[0][0], -1.0, 1e-6) << "a negative depth turns a flat map half round";
  Map cylinder = NewMap(1, 2);
  cylinder->projection.doubles[2] = -1;
  MapRecordPlacementMatrices(nullptr, &placement, &texture, nullptr, nullptr, *cylinder, std::nullopt);
  EXPECT_NEAR(placement.m[0][0], 1.0, 1e-9);

  Map reflection = NewMap(2, 1, 11);
  reflection->settings.offset[0] = 50;
  Origin(*reflection)[1] = 40;
  reflection->settings.rotation[2] = 90;
  MapRecordPlacementMatrices(&base, &placement, &texture, nullptr, nullptr, *reflection, std::nullopt);
  EXPECT_TRUE(Near(placement, texture));
  EXPECT_EQ(placement.m[3][0], 0.0);
  EXPECT_NEAR(placement.m[0][1], 1.0, 1e-6);

  Map group = NewMap(4, 1);
  group->settings.offset[0] = 9;
  Matrix4 untouched;
  placement = untouched, texture = untouched;
  MapRecordPlacementMatrices(&base, &placement, &texture, nullptr, nullptr, *group, std::nullopt);
  EXPECT_TRUE(Near(placement, Matrix4()));
}

TEST_F(MapRecordsTest, TextureVectorsByProjectionNeverBecomeInfinite) {
  Map cube = NewMap(1, 4);
  cube->projection.doubles[0] = 2, cube->projection.doubles[1] = 4, cube->projection.doubles[2] = 8;
  MapRecordBody a;
  MapAttributeRecordDefaults(&a);
  MapTextureVectors(*cube, 100, 50, 60, 35, &a);
  const double expected[10][3] = {{60, 35, 0}, {0.5, 0.25, 0.125},  {60, 35, 0}, {0.125, 0.25, 0.125},
                                  {60, 35, 0}, {0.125, 0.25, 0.125}, {60, 35, 0}, {0.5, 0.125, 0.125},
                                  {60, 35, 0}, {0.5, 0.125, 0.125}};
  for (int v = 0; v < 10; ++v)
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(a.vectors628[v][i], expected[v][i]) << v << " " << i;

  Map flat = NewMap(1, 1);
  flat->projection.doubles[0] = 0;
  flat->projection.doubles[2] = -4;
  MapTextureVectors(*flat, 100, 50, 0, 0, &a);
  EXPECT_TRUE(std::isfinite(a.scale[0]));
  EXPECT_LT(a.scale[0], 0) << "a negative depth mirrors the first scale";
  EXPECT_DOUBLE_EQ(a.scale[2], -0.25);
}

TEST_F(MapRecordsTest, APairOfFactRecordsBecomesAMapAgain) {
  Map source = NewMap(1, 3, 5);
  source->settings.offset[1] = 2;
  source->settings.rotation[0] = 30;
  Origin(*source)[2] = -1;
  source->projection.doubles[3] = 12;
  CropRect(*source) = FWRect(1, 2, 3, 4);
  ImageRect(*source) = FWRect(0, 0, 8, 9);
  MapFlags(*source) |= 1u << 17;
  source->settings.bscl = 0.5;
  MapRecordBody a;
  MapExtraRecord e;
  MapRecordToFACT(nullptr, source.get(), nullptr, nullptr, &a, &e, nullptr, std::nullopt);
  Map back(MapRecordCreateDefault(nullptr));
  MapRecordFromFACT(*back, a, &e, 1, 5, 1);
  EXPECT_EQ(Projection(*back), 3);
  EXPECT_EQ(back->settings.offset[1], 2.0);
  EXPECT_EQ(back->settings.rotation[0], 30.0);
  EXPECT_EQ(Origin(*back)[2], -1.0);
  EXPECT_EQ(back->projection.doubles[3], 12.0);
  EXPECT_EQ(CropRect(*back).right, 3);
  EXPECT_EQ(CropRect(*back).bottom, 4);
  EXPECT_EQ(ImageRect(*back).bottom, 9);
  EXPECT_EQ(MapFlags(*back), MapFlags(*source));
  EXPECT_EQ(back->settings.bscl, 0.5);

  // A name field whose length byte claims more than the field holds.
  MapRecordBody damaged;
  MapAttributeRecordDefaults(&damaged);
  damaged.name262[0] = 200;
  for (int i = 1; i < 32; ++i) damaged.name262[i] = 'x';
  Map named(MapRecordCreateDefault(nullptr));
  MapRecordFromFACT(*named, damaged, nullptr, 1, 5, 1);
  FWDynamicString leaf;
  ImageFile(*named).GetDisplayName(leaf);
  EXPECT_EQ(leaf.Length(), 31u);

  struct Legacy {
    std::uint16_t word;
    std::int16_t mapType;
    std::int16_t legacy;
  } legacy[] = {{1, 0, 2 * 256 + 2}, {3, 0, 10 * 256 + 2}, {7, 0, 13 * 256 + 2}, {0x402, 0, 0}, {1, 9, 0}};
  for (const Legacy& l : legacy) {
    MapRecordBody old;
    MapAttributeRecordDefaults(&old);
    old.mode = l.word;
    Map m(MapRecordCreateDefault(nullptr));
    MapRecordFromFACT(*m, old, nullptr, 1, l.mapType, 1);
    EXPECT_EQ(m->settings.legacyType, l.legacy) << l.word;
    if (l.word < 256 || l.mapType != 0) EXPECT_NE(Type(*m), 0) << l.word;
  }
}

TEST_F(MapRecordsTest, AnotherElementPlacesTheMapThroughBothWorldMatrices) {
  Group owner = NewGroup();
  Map map = NewMap(1, 1, 5, owner.get());
  Matrix4 out;
  EXPECT_FALSE(MapRecordElementMatrix(*map, owner.get(), &out));
  Group other = NewGroup();
  Matrix4 marked;
  marked.m[3][0] = 77;
  out = marked;
  Map entry = NewMap(3, 1, 5, owner.get());
  EXPECT_TRUE(MapRecordElementMatrix(*entry, other.get(), &out));
  EXPECT_EQ(out.m[3][0], 77.0) << "a map without an image needs no matrix";
  EXPECT_TRUE(MapRecordElementMatrix(*map, other.get(), &out));
  EXPECT_TRUE(Near(out, Matrix4())) << "two groups at the origin";
}

TEST_F(MapRecordsTest, ForgottenChannelIdsAreClearedAndAChannelFindsItsMapThroughItsFolders) {
  Group owner = NewGroup();
  const double zero = 0;
  AddChannel(owner.get(), 1000200, ChannelScalar, &zero, &zero);  // stands for a map's folder
  AddChannel(owner.get(), 1000201, ChannelScalar, &zero, &zero);
  AddChannel(owner.get(), 1000202, ChannelScalar, &zero, &zero);
  Channel* folder = Channel_FindById(Element_GetChannels(owner.get()), 1000200);
  Channel* inner = Channel_FindById(Element_GetChannels(owner.get()), 1000201);
  Channel* leaf = Channel_FindById(Element_GetChannels(owner.get()), 1000202);
  inner->parent = folder;
  leaf->parent = inner;
  TextureMapRecord* without = MapRecordCreate(owner.get(), 1, 1, 5, 1, nullptr);
  TextureMapRecord* with = MapRecordCreate(owner.get(), 1, 3, 5, 1, nullptr);
  MapFolder(*with) = 1000200;
  Atlas::ObjectNodeInsertAfter(without, with);
  Element_SetTextureMaps(owner.get(), without);
  EXPECT_EQ(MapRecordFindByChannel(owner.get(), leaf), with) << "two folders deep";
  EXPECT_EQ(MapRecordFindByChannel(owner.get(), folder), with);
  MapFolder(*with) = 1000201;
  EXPECT_EQ(MapRecordFindByChannel(owner.get(), folder), nullptr) << "a folder above the map's is not the map's";
  EXPECT_EQ(MapRecordFindByChannel(owner.get(), nullptr), nullptr);

  PlacementChannel(*with, kRotationZ) = 7;
  ParameterChannel(*with, kDisplaceOffset) = 8;
  with->settings.hdri.channels[3] = 9;
  ProjectionFolder(*with) = 10;
  for (int i = 1; i <= 4; ++i) ProjectionSlot(*with, i) = 10 + i;
  FrameChannel(*with) = 20;
  MapRecordForgetChannels(*with);
  EXPECT_EQ(MapFolder(*with), 0);
  EXPECT_EQ(PlacementChannel(*with, kRotationZ), 0);
  EXPECT_EQ(ParameterChannel(*with, kDisplaceOffset), 0);
  EXPECT_EQ(with->settings.hdri.channels[3], 0);
  EXPECT_EQ(ProjectionFolder(*with), 0);
  EXPECT_EQ(ProjectionSlot(*with, 4), 0) << "a sphere has four slots";
  EXPECT_EQ(FrameChannel(*with), 0);
  Map planar = NewMap(1, 5);
  ProjectionSlot(*planar, 1) = 3;
  MapRecordClearProjectionChannelIds(*planar);
  EXPECT_EQ(ProjectionSlot(*planar, 1), 3) << "a planar texture map has no projection channels";
  Element_SetTextureMaps(owner.get(), nullptr);
  MapRecordListFree(without);
}

TEST_F(MapRecordsTest, TheQueriesAnswerFromTheRecord) {
  MapQuerySlot queries;
  MapRenderSlot render;
  Map map = NewMap(1, 1);
  EXPECT_TRUE(queries.MapRecordEnabled(map.get()));
  Options(*map) |= kMapOptionOff;
  EXPECT_FALSE(queries.MapRecordEnabled(map.get()));
  StartFrame(*map) = 4;
  EXPECT_FALSE(queries.MapRecordStartedAt(map.get(), 3));
  EXPECT_TRUE(queries.MapRecordStartedAt(map.get(), 4));
  Atlas::FS_Locator file;
  EXPECT_FALSE(queries.MapRecordImageFile(map.get(), 0, &file));
  queries.MapRecordSetFileRef(map.get(), Atlas::FS_Locator("/tmp/brick.png"));
  EXPECT_TRUE(queries.MapRecordImageFile(map.get(), 0, &file));
  EXPECT_EQ(file.PathString(), "/tmp/brick.png");
  Role(*map) = 3;
  EXPECT_FALSE(queries.MapRecordImageFile(map.get(), 0, &file)) << "a map without images names none";
  Role(*map) = 1;
  queries.MapRecordClearFileRefs(map.get());
  EXPECT_FALSE(queries.MapRecordImageFile(map.get(), 0, &file));
  MapFlags(*map) = 1u << 16 | 1u << 17;
  EXPECT_EQ(queries.MapRecordBlendValue(map.get(), nullptr), 12u);
  map->settings.cmul = 18;
  EXPECT_EQ(render.MapRecordBlendKind(map.get()), 18);
  Map projector = NewMap(1, 6);
  EXPECT_FALSE(queries.MapRecordIsProjectorCandidate(projector.get()));
  projector->projection.truths[0] = 1;
  EXPECT_TRUE(queries.MapRecordIsProjectorCandidate(projector.get()));
  EXPECT_FALSE(queries.MapRecordIsProjector(projector.get())) << "its image does not exist";

  map->settings.usageType = 1;
  map->settings.dscl = 0.3;
  map->settings.dsea = 0.1;
  EXPECT_EQ(render.MapRecordOptions(map.get(), 0).displacement, 0.3);
  EXPECT_EQ(render.MapRecordOptions(map.get(), 0).seaLevel, 0.1);
  map->settings.hdri.values[2] = 0.0f;
  map->settings.hdri.values[1] = 4.0f;
  const MapHDRSettings hdr = render.UpdateMapHDRSettings(map.get(), 0);
  EXPECT_EQ(hdr.value1, 2);
  EXPECT_EQ(hdr.real2, 1000000.0f);
  EXPECT_EQ(hdr.stored, 4.0f);
  SequenceTotal(*map) = 0;
  FrameCountOverride(*map) = 12;
  queries.MapRecordSetFileRef(map.get(), Atlas::FS_Locator("/tmp/unreadable-movie.mov"));
  EXPECT_TRUE(render.MapRecordIsMovie(map.get())) << "the user's count stands for the file's";
  EXPECT_EQ(SequenceTotal(*map), 12);
  FrameCountOverride(*map) = 0;
  queries.MapRecordSetFileRef(map.get(), Atlas::FS_Locator("/tmp/no-such-still.png"));
  EXPECT_FALSE(render.MapRecordIsMovie(map.get())) << "a new image is counted anew";
  EXPECT_EQ(SequenceTotal(*map), 1) << "an unreadable image counts one frame and is not probed again";
}

}  // namespace
