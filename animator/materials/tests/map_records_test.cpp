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
#include "animator/materials/maps/image_frame_count_cache.h"
#include "animator/materials/maps/map_fact_records.h"
#include "animator/materials/maps/map_record_channel_ids.h"
#include "animator/scene/map_record.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/map_record_slots.h"
#include "animator/materials/maps/map_record_values.h"
#include "animator/materials/maps/map_render_codes.h"
#include "animator/scene/map_record_defaults.h"
#include "animator/views/TriD/trid_texture.h"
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

#include "animator/materials/tests/surface_test_group.h"

namespace {

using namespace MapChannels;
using Atlas::Matrix4;

// Records come from MapRecordCreate and must go back through MapRecordFree; the one test that
// links records into a list holds plain pointers and frees the list as a whole.
struct MapFree {
  void operator()(MapRecord* m) const { MapRecordFree(m); }
};
using Map = std::unique_ptr<MapRecord, MapFree>;

// The defaults make an ordinary map of type 5 without an owner. The pointer owns the record but
// not the element, so a test declares its group first and the map is then destroyed before it.
Map NewMap(std::int16_t role, std::int16_t projection, std::int16_t type = 5, Element* owner = nullptr) {
  return Map(MapRecordCreate(owner, role, projection, type, 1, nullptr));
}

using surface_test::Group;
// Without the surface tree.
surface_test::Group NewGroup() { return surface_test::NewGroup(false); }

// A scalar (or three-component) channel of the owner with a key at time 0
// and one at time 1.
void AddChannel(Element* owner, std::int32_t id, std::int16_t kind, const double* at0, const double* at1) {
  // The declaration ties the channel to the owner, and the value for time 0 also serves as the
  // default. Once appended at the end, the channel belongs to the owner's list and is found there
  // by its id.
  ChannelDeclaration d;
  d.valueKind = kind;
  d.id = id;
  d.element = owner;
  d.defaultValue = at0;
  Channel* c = Channel_Create(d);
  ASSERT_NE(c, nullptr);
  // The key's value type has to match the channel's kind: at0 and at1 point to three doubles for a
  // three-component channel and to one double otherwise.
  const std::int16_t type = kind == ChannelThree ? ValueTypeThree : ValueTypeDouble;
  // Fatal assertions need a function that returns void, and they leave this helper alone: the
  // calling test goes on and fails at its own checks.
  ASSERT_TRUE(Channel_InsertKey(c, 0.0, type, at0));
  ASSERT_TRUE(Channel_InsertKey(c, 1.0, type, at1));
  Channel* head = Element_GetChannels(owner);
  // The append call wants the present tail, so the list is walked to its end first. The head it
  // returns is stored again.
  Channel* tail = head;
  while (Channel_Next(tail)) tail = Channel_Next(tail);
  Element_SetChannels(owner, ChannelList_Append(head, c, tail));
}

// Compares the sixteen entries with an absolute tolerance of 1e-9, which allows for rounding in
// the sines and products but for no real difference.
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

// Starts from a record with role 0 and projection 0, then looks at what particular roles and
// projections change. The fields are spelled out because a new record's values also reach files
// and the renderer when nothing else sets them.
TEST_F(MapRecordsTest, NewRecordsTakeTheirDefaultsByRoleAndProjection) {
  Map blank(MapRecordCreateDefault(nullptr));
  EXPECT_EQ(Atlas::ObjectNodeKind(blank.get()), kObjectTextureMap);
  EXPECT_EQ(blank->role, 0);
  EXPECT_EQ(blank->projection, 0);
  // The option bits are kept in two groups because a planar reflection map, further down, has the
  // first group without the second.
  const std::uint32_t always = 1u << 2 | 1u << 9 | 1u << 10 | 1u << 13 | 1u << 14 | 1u << 15;
  const std::uint32_t image = 1u << 5 | 1u << 6 | 1u << 11 | 1u << 12;
  EXPECT_EQ(blank->options, always | image);
  EXPECT_EQ(blank->mapFlags, 1u << 11 | 1u << 31);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(blank->params.doubles[i], 1.0);
    EXPECT_EQ(blank->origin[i], 0.0);
  }
  EXPECT_EQ(blank->sequence.words[0], 1);
  EXPECT_EQ(blank->sequence.rate, 1.0);
  EXPECT_EQ(blank->opacity, 1.0);
  EXPECT_EQ(blank->mmapCount, 5);
  EXPECT_EQ(blank->colorScale, 0.5);
  EXPECT_EQ(blank->hdr.high.value, 1000000.0f);
  EXPECT_EQ(blank->hdr.low.measured, -1.0f);
  EXPECT_EQ(blank->repeatH, 3);
  EXPECT_EQ(blank->repeatV, 3);
  EXPECT_EQ(blank->writtenImageId, 0);
  EXPECT_EQ(blank->fileTableIndex, 0);
  ASSERT_NE(blank->displayTexture, nullptr);
  EXPECT_NE(blank->displayTexture->GetTexelFilter(), nullptr) << "each map's texture filters its own texels";
  // Two records are compared because a filter shared between their textures would pass the null
  // check above and still let one map's texels affect the other.
  Map other(MapRecordCreateDefault(nullptr));
  EXPECT_NE(other->displayTexture->GetTexelFilter(), blank->displayTexture->GetTexelFilter());
  {
    // The preferences' repeat modes, as the shell applies them.
    const MapRecordDefaults saved = MapRecord_Defaults();
    // The modes are read while the record is made, so the saved preferences go back straight after
    // the creation and before the checks.
    MapRecord_Defaults() = MapRecordDefaults{1, 2};
    Map preferred = NewMap(1, 1);
    MapRecord_Defaults() = saved;
    EXPECT_EQ(preferred->repeatH, 1);
    EXPECT_EQ(preferred->repeatV, 2);
  }
  // Projection 6 starts with a rendered image size of 1024, held both as a whole number and as a
  // double, and with 100 in its sixth parameter.
  Map camera = NewMap(1, 6);
  EXPECT_EQ(camera->params.words[0], 1024);
  EXPECT_EQ(camera->params.renderedSize[0], 1024.0);
  EXPECT_EQ(camera->params.doubles[5], 100.0);

  Map planar = NewMap(2, 5);
  EXPECT_EQ(planar->options, always) << "a planar reflection map lacks the image option bits";
  // Role 2 with projection 4 has no image file to take a size from, so its image and crop
  // rectangles start at 320 by themselves.
  Map cube = NewMap(2, 4);
  EXPECT_EQ(cube->imageRect.Width(), 320);
  EXPECT_EQ(cube->cropRect.Height(), 320);
  EXPECT_FALSE(MapRecordHasImageFiles(*cube));
  // The angle of 180 sits in a different place by projection: first parameter for the environment
  // of projection 8, third for the sphere of projection 3.
  Map environment = NewMap(2, 8);
  EXPECT_EQ(environment->params.doubles[0], 180.0);
  Map sphere = NewMap(1, 3);
  EXPECT_EQ(sphere->params.doubles[2], 180.0);
  const double at[3] = {1, 2, 3};
  // A position passed at creation becomes the origin; NewMap passes null, which leaves it at zero.
  Map placed(MapRecordCreate(nullptr, 1, 1, 5, 1, at));
  EXPECT_EQ(placed->origin[2], 3.0);
}

// The same source is copied three times into one target: without channel ids, with them, and with
// a position of its own. The order matters, since the first copy has to leave the target's 42 in
// place before the second replaces it.
TEST_F(MapRecordsTest, ACopyTakesTheContentsAndChannelIdsOnlyWhenAsked) {
  Group owner = NewGroup();
  Map source = NewMap(1, 2, 5, owner.get());
  source->opacity = 0.25;
  source->mapFlags |= kMapFlagCameraList;
  source->params.doubles[3] = 7;
  source->channelFolder = 1000010;
  // Projection channel slots are counted from 1 and the array from 0, hence the form 2 - 1 for the
  // second slot.
  source->projectionChannels[2 - 1] = 1000020;
  source->hdr.low.channel = 1000030;
  source->legacyKind = 0x0502;
  Map target = NewMap(1, 1);
  // A number that no channel in this test uses shows whether the destination's folder id was kept,
  // cleared or overwritten.
  target->channelFolder = 42;
  MapRecordCopyInto(*source, *target, nullptr, false);
  EXPECT_EQ(target->opacity, 0.25);
  EXPECT_EQ(target->projection, 2);
  EXPECT_EQ(target->params.doubles[3], 7.0);
  EXPECT_FALSE(target->mapFlags & kMapFlagCameraList) << "the camera list mark never travels";
  EXPECT_EQ(target->channelFolder, 42) << "the destination keeps its own ids";
  EXPECT_EQ(target->hdr.low.channel, 0);
  EXPECT_EQ(target->owner, nullptr);
  EXPECT_EQ(target->legacyKind, 0);
  MapRecordCopyInto(*source, *target, nullptr, true);
  EXPECT_EQ(target->channelFolder, 1000010);
  EXPECT_EQ(target->projectionChannels[2 - 1], 1000020);
  EXPECT_EQ(target->hdr.low.channel, 1000030);
  const double at[3] = {9, 8, 7};
  // A position passed to the copy goes before the source's origin, so 9 is expected although the
  // source stands at 0.
  MapRecordCopyInto(*source, *target, at, true);
  EXPECT_EQ(target->origin[0], 9.0);

  Map shader = NewMap(1, kProjectionShaderMap);
  shader->params.shaderValues = std::make_unique<ShaderValueSet>();
  shader->params.shaderValues->values.resize(2);
  shader->params.shaderValues->values[1].value = 35;
  Map copy = NewMap(1, 1);
  MapRecordCopy(shader.get(), copy.get(), nullptr, false);
  ASSERT_NE(copy->params.shaderValues, nullptr);
  // Each record holds its values through a unique_ptr and frees them itself, so the copy needs a
  // set of its own. The 35 checked next shows that the contents came along.
  EXPECT_NE(copy->params.shaderValues.get(), shader->params.shaderValues.get());
  EXPECT_EQ(copy->params.shaderValues->values[1].value, 35u);
  MapRecordCopy(nullptr, copy.get(), nullptr, false);  // nothing happens
  MapRecordCopy(shader.get(), nullptr, nullptr, false);
}

// The camera map gets values that differ from the target's in the fields that must not travel.
// That way a field copied by mistake shows, even where the expected result is a plain zero or
// null.
TEST_F(MapRecordsTest, ACopyLeavesTheDestinationsOwnStateAndDropsTheRenderedImage) {
  Map camera = NewMap(1, 6);
  camera->params.words[0] = 512;
  camera->params.renderedSize[0] = 640;
  camera->params.renderedSize[1] = 480;
  camera->params.renderedElement = 9;
  camera->params.renderedImage = std::make_unique<VideoImage::Vid_FileLocator>(Atlas::FS_Locator("/tmp/render.png"));
  camera->listMarks = kMapListMark;
  camera->legacyKind = 0x0302;
  camera->writtenImageId = 4;
  camera->fileTableIndex = 6;
  camera->importAdjust = std::make_unique<MapImportShader>();

  Map target = NewMap(1, 1);
  target->listMarks = 0;
  target->legacyKind = 0x0105;
  target->writtenImageId = -3;
  target->fileTableIndex = -1;
  // The address is noted to show that the target keeps its own display texture object through the
  // copy.
  const Engine3D::TriD_Texture* texture = target->displayTexture.get();
  MapRecordCopyInto(*camera, *target, nullptr, true);
  // The parameters are split: the size 512 is a setting and travels, but the rendered size,
  // element and image describe a finished render of the source, so the copy starts with 1 by 1, 0
  // and none.
  EXPECT_EQ(target->params.words[0], 512);
  EXPECT_EQ(target->params.renderedSize[0], 1.0);
  EXPECT_EQ(target->params.renderedSize[1], 1.0);
  EXPECT_EQ(target->params.renderedElement, 0);
  EXPECT_EQ(target->params.renderedImage, nullptr);
  // The list marks, the old kind and both file numbers are the target's own state, so they stay at
  // the values set above although channel ids are copied.
  EXPECT_EQ(target->listMarks, 0u);
  EXPECT_EQ(target->legacyKind, 0x0105);
  EXPECT_EQ(target->writtenImageId, -3);
  EXPECT_EQ(target->fileTableIndex, -1);
  EXPECT_EQ(target->importAdjust, nullptr);
  EXPECT_EQ(target->displayTexture.get(), texture);

  // A shader map copied without its channels: the values stay, their
  // channel ids do not.
  Map shader = NewMap(1, kProjectionShaderMap);
  shader->params.shaderValues = std::make_unique<ShaderValueSet>();
  shader->params.shaderValues->values.resize(2);
  shader->params.shaderValues->values[0].channel = 1000110;
  shader->params.shaderValues->values[1].value = 0x40200000;  // 2.5f
  Map copy = NewMap(1, 1);
  copy->channelFolder = 1000200;
  MapRecordCopyInto(*shader, *copy, nullptr, false);
  EXPECT_EQ(copy->channelFolder, 1000200);
  EXPECT_EQ(copy->params.shaderValues->values[0].channel, 0);
  EXPECT_EQ(copy->params.shaderValues->values[1].value, 0x40200000u);
  EXPECT_EQ(shader->params.shaderValues->values[0].channel, 1000110) << "the source keeps its own";
  // Asked for the channels this time, the copy does take 1000110; the zero before came from the
  // false argument and not from the copying of shader values as such.
  MapRecordCopyInto(*shader, *copy, nullptr, true);
  EXPECT_EQ(copy->params.shaderValues->values[0].channel, 1000110);
}

// Frames are counted from 0. For ten frames starting at 5, scene frame 14 gives 14 - 5 = 9. At 15
// the count is 10: looping gives 0, ping-pong 8 (a period of 18, and 18 - 10), and mode 2 stays on
// 9. Before the start the first frame shows.
TEST_F(MapRecordsTest, ImageFramesFollowTheSequenceAndItsLoopMode) {
  // A limit other than 0 shortens the run: with limit 3 the fourth frame gives 4 mod 3 = 1. The
  // rate multiplies the elapsed frames and the result is cut to a whole number, so 3 at rate 0.5
  // gives 1.
  struct Case {
    std::int32_t total, limit, mode;
    double rate;
    std::int32_t start, scene, frame;
    // Rows with seven values start at the first image. The field counts from 1 while the result
    // counts from 0, so 12 gives 11 and 10 gives 9.
    std::int32_t first = 1;
  } cases[] = {
      {10, 0, 0, 1, 5, 5, 0},   {10, 0, 0, 1, 5, 14, 9}, {10, 0, 0, 1, 5, 15, 0},
      {10, 0, 1, 1, 5, 15, 8},  {10, 0, 2, 1, 5, 15, 9}, {10, 0, 0, 1, 5, 2, 0},
      {10, 0, 0, 0.5, 0, 3, 1}, {10, 0, 0, 0.5, 0, 4, 2}, {1, 0, 0, 1, 0, 7, 0},
      {10, 3, 0, 1, 0, 4, 1},   {10, 0, 0, 1, std::numeric_limits<std::int32_t>::min(), 2000000000, 7},
      // A first frame past the total leaves no frames: always first - 1.
      {10, 0, 0, 1, 5, 5, 11, 12}, {10, 0, 1, 1, 5, 40, 11, 12}, {10, 0, 0, 1, 5, 2, 11, 12},
      {10, 0, 2, 1, 0, 1000, 11, 12},
      // One frame in range, in ping-pong: no period to divide by.
      {10, 1, 1, 1, 0, 0, 0}, {10, 1, 1, 1, 0, 7, 0}, {10, 0, 1, 1, 0, 25, 9, 10},
  };
  // The row with the smallest start frame has 4147483648 elapsed frames, more than 32 bits hold.
  // The expected 7 is what 2147483647 leaves modulo 10: the count stops at the largest value and
  // does not wrap to a negative one.
  for (const Case& c : cases) {
    Map map = NewMap(1, 1);
    map->sequence.words[2] = c.total;
    map->sequence.words[1] = c.limit;
    map->sequence.last = c.mode;
    map->sequence.rate = c.rate;
    map->startFrame = c.start;
    map->sequence.words[0] = c.first;
    EXPECT_EQ(MapRecordFrameAt(map.get(), c.scene), c.frame) << c.total << " " << c.mode << " " << c.scene;
  }
  // Without a record the answer is 1, not the 0 that a map at its first frame gives, so callers
  // can't treat the two alike.
  EXPECT_EQ(MapRecordFrameAt(nullptr, 3), 1);
}

// The sixteen pairs of modes are sent through the option bits, an attribute record and back into a
// new map.
TEST_F(MapRecordsTest, RepeatModesGoIntoTheOptionBitsAndComeBack) {
  for (std::int16_t h = 0; h < 4; ++h)
    for (std::int16_t v = 0; v < 4; ++v) {
      Map map = NewMap(1, 1);
      // Starting with every bit set forces the function to clear the bits of the other modes as
      // well as to set its own.
      map->options = MapRecordRepeatFlags(0xFFFFFFFFu, h, v);
      // The two fields are spoiled so that the modes in the attribute record must have come from
      // the option bits.
      map->repeatH = map->repeatV = -1;
      MapRecordBody attributes;
      MapRecordToFACT(nullptr, map.get(), nullptr, nullptr, &attributes, nullptr, nullptr, std::nullopt);
      Map back(MapRecordCreateDefault(nullptr));
      MapRecordFromFACT(*back, attributes, nullptr, 1, 5, 1);
      EXPECT_EQ(back->repeatH, h);
      EXPECT_EQ(back->repeatV, v);
    }
  const std::uint32_t twoAndOne = MapRecordRepeatFlags(0, 2, 1);
  EXPECT_EQ(twoAndOne, 1u << 15 | 1u << 3);
  // Modes 7 and -1 lie outside 0 to 3. The bits already there must stay, so a bad value from a
  // file does not change how the map repeats.
  EXPECT_EQ(MapRecordRepeatFlags(1u << 10 | 1u << 9, 7, -1), 1u << 10 | 1u << 9) << "unknown modes keep their bits";
}

// With keys at times 0 and 1, time 0.5 gives the middle: 0 to 4 becomes 2, 0 to 1 becomes 0.5, and
// 1 to 3 becomes 2. The rest covers a slot without an id, which keeps the record's value, and an
// id without a channel, which reads as 0.
TEST_F(MapRecordsTest, AnimatedValuesComeFromTheOwnersChannelsAtTheTime) {
  Group owner = NewGroup();
  Map map = NewMap(1, 1, 5, owner.get());
  const double o0[3] = {0, 0, 0}, o1[3] = {2, 4, 6};
  AddChannel(owner.get(), 1000101, ChannelThree, o0, o1);
  const double a0 = 0.0, a1 = 1.0, s0 = 1.0, s1 = 3.0;
  AddChannel(owner.get(), 1000102, ChannelScalar, &a0, &a1);
  AddChannel(owner.get(), 1000103, ChannelScalar, &s0, &s1);
  AddChannel(owner.get(), 1000104, ChannelScalar, &s0, &s1);
  map->placementChannels[kOffset] = 1000101;
  map->parameterChannels[kOpacity] = 1000102;
  map->parameterChannels[kDisplaceScale] = 1000103;
  map->projectionChannels[1 - 1] = 1000104;
  map->parameterChannels[kBumpScale] = 1000999;  // its channel has gone
  map->falloff[0] = 0.75;                    // no channel: kept
  MapRecordEvaluateAt(*map, 0.5);
  EXPECT_DOUBLE_EQ(map->offset[1], 2.0);
  EXPECT_DOUBLE_EQ(map->opacity, 0.5);
  EXPECT_DOUBLE_EQ(map->displaceScale, 2.0);
  EXPECT_DOUBLE_EQ(map->colorScale, 2.0) << "colour and displacement scales share one channel";
  EXPECT_DOUBLE_EQ(map->params.doubles[0], 2.0);
  EXPECT_EQ(map->bumpScale, 0.0) << "a channel id whose channel has gone reads as 0";
  EXPECT_EQ(map->falloff[0], 0.75);
  // At time 1 this flag wins over whatever the record or a channel would give: the value is forced
  // to 0.
  map->mapFlags |= kMapFlagMmapZero;
  MapRecordEvaluateAt(*map, 1.0);
  EXPECT_EQ(map->mmapValue, 0.0f);
  // The nine numbers start with the sizes, and the offset comes after them: entry 0 is the first
  // size, 3 at time 1, and entry 5 the offset's third component, 6.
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
  // Equal values at both keys keep the size at 4 whatever the time, so the checks see the geometry
  // and no animation.
  AddChannel(owner.get(), 1000104, ChannelScalar, &size, &size);
  map->projectionChannels[1 - 1] = 1000104;
  map->origin[0] = 1, map->origin[1] = 2, map->origin[2] = 3;
  map->offset[1] = 1;
  double at[9];
  MapRecordFlatAxes(*map, 0.0, at);
  // The nine numbers are the centre, half the width axis and half the height axis. The centre is
  // origin plus offset, (1, 2 + 1, 3); the width 4 gives 2 along x; the height has no channel,
  // reads 1 and gives 0.5 along y.
  const double upright[9] = {1, 3, 3, 2, 0, 0, 0, 0.5, 0};
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(at[k], upright[k], 1e-12) << k;

  // A quarter turn about y: the width lies along z, the height stays.
  map->rotation[1] = 90;
  MapRecordFlatAxes(*map, 0.0, at);
  EXPECT_NEAR(at[3], 0, 1e-12);
  // The sign is left open, because the axis may point either way along z and still describe the
  // same rectangle.
  EXPECT_NEAR(std::fabs(at[5]), 2, 1e-12);
  EXPECT_NEAR(at[7], 0.5, 1e-12);
  EXPECT_NEAR(at[1], 3, 1e-12) << "the centre does not turn";

  // Moved with its owner only when it follows it.
  map->rotation[1] = 0;
  // A new matrix is the identity and its last row holds the move, so this is a shift of 10 along
  // x. The centre's x goes from 1 to 11 once the flag is set, while the axes, being directions,
  // ignore the shift.
  Atlas::Matrix4 moved;
  moved.m[3][0] = 10;
  owner->transform.m[kWorldMatrixIndex] = moved;
  MapRecordFlatAxes(*map, 0.0, at);
  EXPECT_NEAR(at[0], 1, 1e-12);
  map->mapFlags |= kMapFlagFollowsOwner;
  MapRecordFlatAxes(*map, 0.0, at);
  EXPECT_NEAR(at[0], 11, 1e-12);
  EXPECT_NEAR(at[3], 2, 1e-12) << "a move leaves the axes";
}

TEST_F(MapRecordsTest, TheAttributeRecordCarriesTheMapsFields) {
  MapRecordBody defaults;
  MapExtraRecord extension;
  MaterialAttributes texture;
  // With no map given, the call fills the records with defaults. Each output may be null, and the
  // calls below ask just for the ones they check.
  MapRecordToFACT(nullptr, nullptr, nullptr, nullptr, &defaults, &extension, &texture, std::nullopt);
  EXPECT_EQ(defaults.frameIndex, 1);
  EXPECT_EQ(defaults.real618, 0.0f);
  EXPECT_EQ(defaults.minBlur, 1.0f);
  EXPECT_EQ(defaults.scale[1], 1.0);
  EXPECT_EQ(defaults.vectors628[1][2], 1.0);
  EXPECT_EQ(extension.reals[3], 0.0);
  EXPECT_EQ(extension.reals[0], 1.0);

  // Projection 1001 is written as 4 for a reflection map but unchanged for a texture map, so the
  // number in the record depends on the role as well.
  Map reflection = NewMap(2, 1001, 11);
  MapRecordBody a;
  MapRecordToFACT(nullptr, reflection.get(), nullptr, nullptr, &a, nullptr, nullptr, std::nullopt);
  EXPECT_EQ(a.projection, 4);
  Map texture1001 = NewMap(1, 1001);
  MapRecordToFACT(nullptr, texture1001.get(), nullptr, nullptr, &a, nullptr, nullptr, std::nullopt);
  EXPECT_EQ(a.projection, 1001);

  Map env = NewMap(2, 7, 11);
  env->params.doubles[0] = 60;
  env->imageRect = FWRect(0, 0, 400, 200);
  // The rectangle's arguments are left, top, right, bottom, while the record's rect has the right
  // edge in its last place. That is why 110 is expected for the crop and 400 for the whole image.
  env->cropRect = FWRect(10, 10, 110, 60);
  MapRecordToFACT(nullptr, env.get(), nullptr, nullptr, &a, &extension, nullptr, std::nullopt);
  EXPECT_NEAR(a.centre[2], 0.5, 1e-6);
  EXPECT_EQ(a.rect[3], 110) << "the crop rectangle for projection 7";
  EXPECT_EQ(extension.reals[0], 60.0);
  EXPECT_EQ(extension.reals[1], 1.0);
  EXPECT_EQ(extension.reals[2], 1.0);
  EXPECT_EQ(extension.reals[3], 0.0);
  env->projection = 9;
  MapRecordToFACT(nullptr, env.get(), nullptr, nullptr, &a, nullptr, nullptr, std::nullopt);
  EXPECT_EQ(a.rect[3], 400) << "the whole image for projection 9";

  // The extension left over from the map above still holds 60, so the 1.0 shows that the defaults
  // really were written.
  Map camera = NewMap(1, 6);
  MapRecordToFACT(nullptr, camera.get(), nullptr, nullptr, nullptr, &extension, nullptr, std::nullopt);
  EXPECT_EQ(extension.reals[0], 1.0) << "a camera projection exports the default sizes";

  Map named = NewMap(1, 1);
  named->imageFile.SetSource(Atlas::FS_Locator("/tmp/an-image-file-whose-name-is-longer-than-31.png"), false);
  named->mmapCount = 12;
  MapRecordToFACT(nullptr, named.get(), nullptr, nullptr, &a, nullptr, nullptr, std::nullopt);
  // The name field starts with a length byte and holds at most 31 characters, so this longer file
  // name is cut there and its first letter stands at index 1.
  EXPECT_EQ(a.name262[0], 31);
  EXPECT_EQ(a.name262[1], 'a');
  EXPECT_EQ(a.blurSamples, 12);
  EXPECT_EQ(a.mode & 31, 10) << "a diffuse map of a file drives the renderer's diffuse colour";
}

// A map read from a file names its renderer channel by its type; the types
// are not the channels (a diffuse map, type 5, would otherwise drive the
// diffuse clip level, channel 5).
TEST_F(MapRecordsTest, EveryMapTypeOfAFileDrivesItsRenderersChannel) {
  // The position in the table is the map type and the value the renderer's channel: type 1 drives
  // channel 1, type 2 channel 3, and types 0 and 5 both channel 10.
  const int channels[26] = {10, 1,  3,  10, 10, 10, 12, 13, 4,  16, 22, 28, 14,
                            9,  17, 24, 4,  25, 28, 28, 28, 28, 28, 10, 26, 10};
  for (std::int16_t type = 0; type < 26; ++type) {
    Map map = NewMap(1, 1, type);
    // Without this option the word is a fixed one and ignores the type, as the diffuse map after
    // the loop shows; with it the type decides.
    map->options |= kMapOptionFromFile;
    map->channelUse = 1;
    // The channel sits in the lowest five bits of the word; the mask removes the other flags,
    // which this test does not look at.
    EXPECT_EQ(MapRenderWord(*map, nullptr) & 31, channels[type]) << "map type " << type;
  }
  Map diffuse = NewMap(1, 1, 5);
  diffuse->options &= ~kMapOptionFromFile;
  EXPECT_EQ(MapRenderWord(*diffuse, nullptr), 0x202) << "a map made here keeps its fixed word";
}

// A 4 x 4 PNG of one colour, or of one grey.
std::string WritePng(const ScratchFolder& folder, const char* name, bool grey) {
  // Both kinds of image have the value 128 in all samples, so they differ by pixel format and not
  // by how they look. A test that needs a colour image gets one whose file stores three
  // components.
  const std::string path = folder.Path(name);
  png_image png{};
  // The simplified libpng interface needs the version field set and the rest zeroed before use;
  // the size macro then works from width, height and format, giving 16 bytes for grey and 48 for
  // RGB.
  png.version = PNG_IMAGE_VERSION;
  png.width = png.height = 4;
  png.format = grey ? PNG_FORMAT_GRAY : PNG_FORMAT_RGB;
  const std::vector<std::uint8_t> pixels(std::size_t(PNG_IMAGE_SIZE(png)), 128);
  EXPECT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, pixels.data(), 0, nullptr)) << path;
  return path;
}

// A numbered sequence of ten images.
TEST_F(MapRecordsTest, TheFrameTotalIsTheUsersCountElseTheFiles) {
  ScratchFolder folder;
  // Image files are read through the registered engines, so registration comes before the first
  // count and the inventories are disposed of at the end.
  VideoImage::Vid_RegisterEngines();
  for (int i = 1; i <= 10; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "walk%04d.png", i);
    WritePng(folder, name, false);
  }
  Map map = NewMap(1, 1);
  Atlas::FS_Locator first(folder.Path("walk0001.png").c_str());
  first.SetKind(Atlas::MakeFourCC("PNGf"));
  map->imageFile.SetSource(first, true);
  MapRecordUpdateFrameCount(map.get());
  EXPECT_EQ(map->sequence.words[2], 10);
  // The user's count wins over the files: ten images exist, yet the total becomes 12.
  map->frameCountOverride = 12;
  MapRecordUpdateFrameCount(map.get());
  EXPECT_EQ(map->sequence.words[2], 12);
  Map missing = NewMap(1, 1);
  missing->imageFile = Atlas::FS_Locator(folder.Path("none.png").c_str());
  // An old total of 7 is planted so that the 0 below must come from the failed count. With no
  // frames, any scene frame then gives frame 0 and no division by the total.
  missing->sequence.words[2] = 7;
  MapRecordUpdateFrameCount(missing.get());
  EXPECT_EQ(missing->sequence.words[2], 0);
  EXPECT_EQ(MapRecordFrameAt(missing.get(), 30), 0);
  // A null record is accepted here and by the alignment query, which answers 0 for it.
  MapRecordUpdateFrameCount(nullptr);
  EXPECT_EQ(MapRecordGetAlignment(nullptr), 0);
  map->alignment = 3;
  EXPECT_EQ(MapRecordGetAlignment(map.get()), 3);
  VideoImage::Vid_DisposeInventories();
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
  // Opening a pipe for reading waits until something writes to it, and here nothing does. The
  // check for a colour image has to find out what kind of file it is first, or this test would
  // never end.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  {
    std::ifstream in(colour, std::ios::binary);
    // The first 20 bytes hold the PNG signature, the start of the header chunk and the width, then
    // stop. The file passes a look at its signature but cannot be read as an image.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, 20);
    std::ofstream(junk, std::ios::binary) << std::string(300, '\xA5');
  }
  // The three results are 27 for the normal-map channel, 1 for an ordinary bump map and 10 for a
  // diffuse map. One row changes at a time against the first, so a failing row names the condition
  // that broke.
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
    map->options |= kMapOptionFromFile;
    map->channelUse = 1;
    if (c.normalFlag) map->mapFlags |= kMapFlagNormalMap;
    // The row with an empty name leaves the map's file unset, which is a different case from a
    // name whose file does not exist.
    if (!c.image.empty()) map->imageFile.SetSource(Atlas::FS_Locator(c.image.c_str()), false);
    EXPECT_EQ(MapRenderWord(*map, nullptr) & 31, c.code) << c.name;
  }
  VideoImage::Vid_DisposeInventories();
}

// Roles and projections treat the surrounding matrix differently, so flat, cylinder, reflection
// and role 4 maps are taken in turn, with the same base where one is given.
TEST_F(MapRecordsTest, PlacementMatricesByRoleAndProjection) {
  Matrix4 base;
  Atlas::MatrixRotateZ(base, 0.5);
  Atlas::MatrixTranslate(base, 5, 0, 0);
  Map flat = NewMap(1, 1);
  // The placement is the base moved back by the offset, hence the negative arguments below. The
  // texture matrix keeps just the base's rotation, so neither the 5 nor the offset may show in it.
  flat->offset[0] = 1, flat->offset[1] = 2, flat->offset[2] = 3;
  Matrix4 placement, texture;
  MapRecordPlacementMatrices(&base, &placement, &texture, nullptr, nullptr, *flat, std::nullopt);
  Matrix4 expected = base, rotation;
  Atlas::MatrixTranslate(expected, -1, -2, -3);
  EXPECT_TRUE(Near(placement, expected));
  Atlas::MatrixRotationPart(base, rotation);
  EXPECT_TRUE(Near(texture, rotation));

  // No base is given here, so what is left is the map's own turn: half a circle has the cosine -1.
  // A cylinder with the same negative third parameter stays unturned.
  flat->params.doubles[2] = -1;
  MapRecordPlacementMatrices(nullptr, &placement, &texture, nullptr, nullptr, *flat, std::nullopt);
  EXPECT_NEAR(placement.m[0][0], -1.0, 1e-6) << "a negative depth turns a flat map half round";
  Map cylinder = NewMap(1, 2);
  cylinder->params.doubles[2] = -1;
  MapRecordPlacementMatrices(nullptr, &placement, &texture, nullptr, nullptr, *cylinder, std::nullopt);
  EXPECT_NEAR(placement.m[0][0], 1.0, 1e-9);

  Map reflection = NewMap(2, 1, 11);
  // Offset, origin and base are set so that their absence can be seen. The result is a pure
  // quarter turn with sine 1 and no move; had the base's 0.5 radians been added, the entry would
  // be about 0.88.
  reflection->offset[0] = 50;
  reflection->origin[1] = 40;
  reflection->rotation[2] = 90;
  MapRecordPlacementMatrices(&base, &placement, &texture, nullptr, nullptr, *reflection, std::nullopt);
  EXPECT_TRUE(Near(placement, texture));
  EXPECT_EQ(placement.m[3][0], 0.0);
  EXPECT_NEAR(placement.m[0][1], 1.0, 1e-6);

  Map group = NewMap(4, 1);
  group->offset[0] = 9;
  Matrix4 untouched;
  // Both outputs start as the identity, and for role 4 the placement must still be the identity
  // afterwards, without a trace of the base or the offset of 9.
  placement = untouched, texture = untouched;
  MapRecordPlacementMatrices(&base, &placement, &texture, nullptr, nullptr, *group, std::nullopt);
  EXPECT_TRUE(Near(placement, Matrix4()));
}

// The sizes 2, 4 and 8 are powers of two, so their reciprocals 0.5, 0.25 and 0.125 are exact. The
// ten vectors are five pairs: the centre (60, 35, 0), then the reciprocals with the sizes that its
// side of the cube uses.
TEST_F(MapRecordsTest, TextureVectorsByProjectionNeverBecomeInfinite) {
  Map cube = NewMap(1, 4);
  cube->params.doubles[0] = 2, cube->params.doubles[1] = 4, cube->params.doubles[2] = 8;
  MapRecordBody a;
  MapAttributeRecordDefaults(&a);
  MapTextureVectors(*cube, 100, 50, 60, 35, &a);
  const double expected[10][3] = {{60, 35, 0}, {0.5, 0.25, 0.125},  {60, 35, 0}, {0.125, 0.25, 0.125},
                                  {60, 35, 0}, {0.125, 0.25, 0.125}, {60, 35, 0}, {0.5, 0.125, 0.125},
                                  {60, 35, 0}, {0.5, 0.125, 0.125}};
  for (int v = 0; v < 10; ++v)
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(a.vectors628[v][i], expected[v][i]) << v << " " << i;

  Map flat = NewMap(1, 1);
  // A size of 0 has no reciprocal, and an infinite scale must not reach the record. The depth of
  // -4 still has to turn the first scale negative, while its own scale is 1 / -4 = -0.25.
  flat->params.doubles[0] = 0;
  flat->params.doubles[2] = -4;
  MapTextureVectors(*flat, 100, 50, 0, 0, &a);
  EXPECT_TRUE(std::isfinite(a.scale[0]));
  EXPECT_LT(a.scale[0], 0) << "a negative depth mirrors the first scale";
  EXPECT_DOUBLE_EQ(a.scale[2], -0.25);
}

// Three things are covered: a map written and read back with its placement, rectangles and flags
// intact, a name field with a false length, and records whose mode word has to supply an old kind
// code.
TEST_F(MapRecordsTest, APairOfFactRecordsBecomesAMapAgain) {
  Map source = NewMap(1, 3, 5);
  source->offset[1] = 2;
  source->rotation[0] = 30;
  source->origin[2] = -1;
  source->params.doubles[3] = 12;
  source->cropRect = FWRect(1, 2, 3, 4);
  source->imageRect = FWRect(0, 0, 8, 9);
  source->mapFlags |= 1u << 17;
  source->bumpScale = 0.5;
  MapRecordBody a;
  MapExtraRecord e;
  MapRecordToFACT(nullptr, source.get(), nullptr, nullptr, &a, &e, nullptr, std::nullopt);
  Map back(MapRecordCreateDefault(nullptr));
  MapRecordFromFACT(*back, a, &e, 1, 5, 1);
  EXPECT_EQ(back->projection, 3);
  EXPECT_EQ(back->offset[1], 2.0);
  EXPECT_EQ(back->rotation[0], 30.0);
  EXPECT_EQ(back->origin[2], -1.0);
  EXPECT_EQ(back->params.doubles[3], 12.0);
  EXPECT_EQ(back->cropRect.right, 3);
  EXPECT_EQ(back->cropRect.bottom, 4);
  EXPECT_EQ(back->imageRect.bottom, 9);
  EXPECT_EQ(back->mapFlags, source->mapFlags);
  EXPECT_EQ(back->bumpScale, 0.5);

  // A name field whose length byte claims more than the field holds.
  MapRecordBody damaged;
  MapAttributeRecordDefaults(&damaged);
  // The field has room for 31 characters after its length byte, and those are filled with letters.
  // A length of 200 must therefore be held to 31 and no byte behind the field be read.
  damaged.name262[0] = 200;
  for (int i = 1; i < 32; ++i) damaged.name262[i] = 'x';
  Map named(MapRecordCreateDefault(nullptr));
  MapRecordFromFACT(*named, damaged, nullptr, 1, 5, 1);
  FWDynamicString leaf;
  named->imageFile.GetDisplayName(leaf);
  EXPECT_EQ(leaf.Length(), 31u);

  struct Legacy {
    std::uint16_t word;
    std::int16_t mapType;
    std::int16_t legacy;
  } legacy[] = {{1, 0, 2 * 256 + 2}, {3, 0, 10 * 256 + 2}, {7, 0, 13 * 256 + 2}, {0x402, 0, 0}, {1, 9, 0}};
  // A word below 256 without a map type becomes an old kind code, its type in the high byte and 2
  // in the low one: word 1 gives 2 * 256 + 2 = 514. The word 0x402 gives no code, and neither does
  // word 1 when type 9 is passed in.
  for (const Legacy& l : legacy) {
    MapRecordBody old;
    MapAttributeRecordDefaults(&old);
    old.mode = l.word;
    Map m(MapRecordCreateDefault(nullptr));
    MapRecordFromFACT(*m, old, nullptr, 1, l.mapType, 1);
    EXPECT_EQ(m->legacyKind, l.legacy) << l.word;
    if (l.word < 256 || l.mapType != 0) EXPECT_NE(m->mapType, 0) << l.word;
  }
}

TEST_F(MapRecordsTest, AnotherElementPlacesTheMapThroughBothWorldMatrices) {
  Group owner = NewGroup();
  Map map = NewMap(1, 1, 5, owner.get());
  Matrix4 out;
  // The owner needs no matrix to its own map, so the answer for it is false; another element gets
  // true.
  EXPECT_FALSE(MapRecordElementMatrix(*map, owner.get(), &out));
  Group other = NewGroup();
  Matrix4 marked;
  marked.m[3][0] = 77;
  // The move of 77 shows whether out was written. The role 3 map answers true without touching it;
  // the next call overwrites it with the identity, since two groups at the origin have no
  // placement between them.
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
  // The helper adds channels without parents, so the chain from leaf through inner to folder is
  // linked by hand. The search has to climb two steps to reach the map's folder.
  inner->parent = folder;
  leaf->parent = inner;
  // Plain pointers are used because these two records become one list, which a single call at the
  // end frees; a unique_ptr on either would free it twice.
  MapRecord* without = MapRecordCreate(owner.get(), 1, 1, 5, 1, nullptr);
  MapRecord* with = MapRecordCreate(owner.get(), 1, 3, 5, 1, nullptr);
  with->channelFolder = 1000200;
  // The map looked for is second in the list, so the search must go past a first map that has no
  // channel folder.
  Atlas::ObjectNodeInsertAfter(without, with);
  Element_SetTextureMaps(owner.get(), without);
  EXPECT_EQ(MapRecordFindByChannel(owner.get(), leaf), with) << "two folders deep";
  EXPECT_EQ(MapRecordFindByChannel(owner.get(), folder), with);
  // With the map's folder moved down to inner, the channel above it no longer leads to the map:
  // the climb goes from a channel to its parents and not down to its children.
  with->channelFolder = 1000201;
  EXPECT_EQ(MapRecordFindByChannel(owner.get(), folder), nullptr) << "a folder above the map's is not the map's";
  EXPECT_EQ(MapRecordFindByChannel(owner.get(), nullptr), nullptr);

  with->placementChannels[kRotationZ] = 7;
  with->parameterChannels[kDisplaceOffset] = 8;
  with->hdr.tone.channels[3] = 9;
  with->projectionFolder = 10;
  // Projection 3 has four slots, so ids 11 to 14 are set in them and the last one is checked.
  // Clearing goes by the projection's number of slots, which is none for the planar map below, and
  // so its 3 stays.
  for (int i = 1; i <= 4; ++i) with->projectionChannels[i - 1] = 10 + i;
  with->frameChannel = 20;
  MapRecordForgetChannels(*with);
  EXPECT_EQ(with->channelFolder, 0);
  EXPECT_EQ(with->placementChannels[kRotationZ], 0);
  EXPECT_EQ(with->parameterChannels[kDisplaceOffset], 0);
  EXPECT_EQ(with->hdr.tone.channels[3], 0);
  EXPECT_EQ(with->projectionFolder, 0);
  EXPECT_EQ(with->projectionChannels[4 - 1], 0) << "a sphere has four slots";
  EXPECT_EQ(with->frameChannel, 0);
  Map planar = NewMap(1, 5);
  planar->projectionChannels[1 - 1] = 3;
  MapRecordClearProjectionChannelIds(*planar);
  EXPECT_EQ(planar->projectionChannels[1 - 1], 3) << "a planar texture map has no projection channels";
  // The list is taken from the owner before it is freed, so the group does not point to freed
  // records when it goes out of scope.
  Element_SetTextureMaps(owner.get(), nullptr);
  MapRecordListFree(without);
}

// One map is changed step by step and asked again after each change, so later checks depend on the
// state left by earlier ones, such as the role being set back to 1 before the file is cleared.
TEST_F(MapRecordsTest, TheQueriesAnswerFromTheRecord) {
  MapQuerySlot queries;
  MapRenderSlot render;
  Map map = NewMap(1, 1);
  EXPECT_TRUE(queries.MapRecordEnabled(map.get()));
  map->options |= kMapOptionOff;
  EXPECT_FALSE(queries.MapRecordEnabled(map.get()));
  map->startFrame = 4;
  // The start frame itself counts as started: with 4, scene frame 3 is too early and 4 is not.
  EXPECT_FALSE(queries.MapRecordStartedAt(map.get(), 3));
  EXPECT_TRUE(queries.MapRecordStartedAt(map.get(), 4));
  Atlas::FS_Locator file;
  EXPECT_FALSE(queries.MapRecordImageFile(map.get(), 0, &file));
  queries.MapRecordSetFileRef(map.get(), Atlas::FS_Locator("/tmp/brick.png"));
  EXPECT_TRUE(queries.MapRecordImageFile(map.get(), 0, &file));
  EXPECT_EQ(file.PathString(), "/tmp/brick.png");
  map->role = 3;
  EXPECT_FALSE(queries.MapRecordImageFile(map.get(), 0, &file)) << "a map without images names none";
  map->role = 1;
  queries.MapRecordClearFileRefs(map.get());
  EXPECT_FALSE(queries.MapRecordImageFile(map.get(), 0, &file));
  map->mapFlags = 1u << 16 | 1u << 17;
  EXPECT_EQ(queries.MapRecordBlendValue(map.get(), nullptr), 12u);
  map->multiplyLevel = 18;
  EXPECT_EQ(render.MapRecordBlendKind(map.get()), 18);
  Map projector = NewMap(1, 6);
  EXPECT_FALSE(queries.MapRecordIsProjectorCandidate(projector.get()));
  // The setting alone makes a map a candidate. Being a projector also needs an image that exists,
  // and this map has none.
  projector->params.truths[0] = 1;
  EXPECT_TRUE(queries.MapRecordIsProjectorCandidate(projector.get()));
  EXPECT_FALSE(queries.MapRecordIsProjector(projector.get())) << "its image does not exist";

  // The displacement values are asked for after the map has been given type 1; height 0.3 and sea
  // level 0.1 must come out as they were stored.
  map->mapType = 1;
  map->displaceScale = 0.3;
  map->displaceOffset = 0.1;
  EXPECT_EQ(render.MapRecordOptions(map.get(), 0).displacement, 0.3);
  EXPECT_EQ(render.MapRecordOptions(map.get(), 0).seaLevel, 0.1);
  map->hdr.tone.values[2] = 0.0f;
  map->hdr.tone.values[1] = 4.0f;
  const MapHDRControlValues hdr = render.UpdateMapHDRSettings(map.get(), 0);
  EXPECT_EQ(hdr.value1, 2);
  EXPECT_EQ(hdr.real2, 1000000.0f);
  EXPECT_EQ(hdr.stored, 4.0f);
  map->sequence.words[2] = 0;
  // The file can't be read, so a total of 12 can come from the user's count alone, and that is
  // enough for the map to count as a movie.
  map->frameCountOverride = 12;
  queries.MapRecordSetFileRef(map.get(), Atlas::FS_Locator("/tmp/unreadable-movie.mov"));
  ImageFrameCountCache job;
  render.AssignFrameCount(job, map.get());
  EXPECT_TRUE(render.MapRecordIsMovie(map.get())) << "the user's count stands for the file's";
  EXPECT_EQ(map->sequence.words[2], 12);
  // The same cache is used for the second file. The total of 12 must not carry over: without the
  // user's count the missing still gives 0, and the map is no longer a movie.
  map->frameCountOverride = 0;
  queries.MapRecordSetFileRef(map.get(), Atlas::FS_Locator("/tmp/no-such-still.png"));
  render.AssignFrameCount(job, map.get());
  EXPECT_FALSE(render.MapRecordIsMovie(map.get())) << "a new image is counted anew";
  EXPECT_EQ(map->sequence.words[2], 0) << "a missing image has no frames";
}

}  // namespace
