// Map records beyond their life: the names of their types and their
// descriptions, their high-dynamic-range block and its
// channels, older type codes, projection changes and the shader-map kinds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/custom_channels.h"
#include "animator/files/map_record_chunks.h"
#include "animator/files/map_record_rules.h"
#include "animator/materials/maps/map_hdr_settings.h"
#include "animator/materials/maps/map_record_channels.h"
#include "animator/materials/maps/map_record_kinds.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/map_read_slot.h"
#include "animator/materials/maps/map_record_slots.h"
#include "animator/materials/maps/map_record_names.h"
#include "animator/files/map_read_services.h"
#include "animator/scene/map_record_defaults.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/scene/scene_start.h"
#include "base/fw_string.h"
#include "base/string_lists.h"
#include "base/files/resource_file.h"
#include "base/files/strm_memory_stream.h"
#include "base/substitute_params.h"
#include "base/tests/resource_test_files.h"

namespace {

// A record goes back through MapRecordFree, the counterpart of MapRecordCreate, so a test that
// stops early at a fatal assertion still releases its maps.
struct MapFree {
  void operator()(MapRecord* m) const { MapRecordFree(m); }
};
using Map = std::unique_ptr<MapRecord, MapFree>;

// MapRecordCreate wants the owner first; this helper puts it last so that most calls can leave it
// out. The null at the end is the starting position, which leaves the origin at its default.
Map NewMap(std::int16_t role, std::int16_t projection, std::int16_t type = 5, Element* owner = nullptr) {
  return Map(MapRecordCreate(owner, role, projection, type, 1, nullptr));
}

std::string Text(const FWString& s) { return std::string(s.Data(), s.Length()); }
// The expected wording comes from string list 25510 at run time, so the tests hold entry numbers
// and no text. The list is read from the resource file the fixture opens, so this belongs inside a
// test body.
std::string Entry(int item) {
  FWStr<255> s;
  GetIndStringToFWString(s, 25510, item);
  return Text(s);
}

// Scene_Start runs once before the first test of the suite, while the resource file is opened and
// closed around each test, because the type and channel names are looked up in it.
class MapRecordServicesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Scene_Start(); }
  void SetUp() override {
    resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath());
    // A fatal failure here makes googletest skip the test body, so no test goes on to compare
    // names read without the resource file.
    ASSERT_NE(resources_, 0);
  }
  void TearDown() override { CloseResourceFile(resources_); }
  int resources_ = 0;
};

// The type alone does not settle the name. Type 11 of role 2 gives entry 6 for projection 4, entry
// 7 for projection 5 and entry 4 for projection 1, while role 1 with type 11 gives entry 3. Both
// rows of role 3 give 8 whatever their type, and the rows of roles 0 and 4 give 3.
TEST_F(MapRecordServicesTest, EachTypeIsNamedByTheEntryOfItsRoleAndProjection) {
  struct Case {
    std::int16_t role, type, projection;
    int entry;
  } cases[] = {
      {1, 1, 1, 9},   {1, 2, 1, 10},  {1, 5, 1, 12},  {1, 6, 1, 13},  {1, 7, 1, 14},  {1, 8, 1, 15},
      {1, 9, 1, 17},  {1, 10, 1, 16}, {1, 12, 1, 5},  {1, 13, 1, 18}, {1, 14, 1, 19}, {1, 15, 1, 20},
      {1, 17, 1, 21}, {1, 24, 1, 28}, {1, 3, 1, 3},   {1, 11, 4, 3},  {2, 18, 1, 22}, {2, 19, 4, 23},
      {2, 20, 5, 24}, {2, 21, 1, 25}, {2, 22, 1, 26}, {2, 23, 1, 27}, {2, 11, 4, 6},  {2, 11, 5, 7},
      {2, 11, 1, 4},  {2, 24, 3, 4},  {3, 5, 1, 8},   {3, 21, 4, 8},  {0, 5, 1, 3},   {4, 1, 1, 3},
  };
  for (const Case& c : cases) {
    // The table lists role, type, projection, but this function takes type, role, projection and
    // NewMap takes role, projection, type. All are 16-bit integers, so the compiler does not
    // notice a swapped pair.
    EXPECT_EQ(MapTypeNameEntry(c.type, c.role, c.projection), c.entry) << c.role << " " << c.type;
    Map map = NewMap(c.role, c.projection, c.type);
    FWStr<255> name;
    MapRecordTypeName(name, map.get());
    EXPECT_EQ(Text(name), Entry(c.entry));
    // The comparison above reads the same list on both sides and would also hold for two empty
    // strings; this check makes sure that the entry exists.
    EXPECT_FALSE(Text(name).empty()) << c.entry;
  }
  FWStr<255> none;
  // A null record is a valid argument and gets entry 3, the same one as the rows for role 0 and
  // role 4.
  MapRecordTypeName(none, nullptr);
  EXPECT_EQ(Text(none), Entry(3));
}

// The list holds two patterns: entry 2 takes the type name and the file's leaf name, entry 1 the
// type name alone. Each expected text is built from its pattern, then compared with what
// MapRecordDescribe wrote.
TEST_F(MapRecordServicesTest, ADescriptionNamesTheFileOnlyOfAMapThatCarriesImageFiles) {
  const Atlas::FS_Locator file("/tmp/maps/wood.png");
  Map texture = NewMap(1, 1, 5);
  texture->imageFile = file;
  // This map has a file in its record on purpose: the description must go by whether the map's
  // kind carries image files, not by whether the field is filled.
  Map cube = NewMap(2, 4, 11);
  cube->imageFile = file;  // a cubic environment keeps no image
  Map bare = NewMap(1, 1, 1);

  FWStr<255> expected, type, leaf("wood.png");
  FWStr<255> out;
  MapRecordDescribe(out, texture.get());
  GetIndStringToFWString(expected, 25510, 2);
  MapTypeName(type, 5, 1, 1);
  // The parameters are put into the string in place, so the pattern in expected is used up and has
  // to be fetched again before the next comparison.
  FWSubstituteParams(expected, {&type, &leaf});
  EXPECT_EQ(Text(out), Text(expected));
  // Equality alone would still hold if the pattern had no place for the second parameter, so the
  // leaf name is looked for as well.
  EXPECT_NE(Text(out).find("wood.png"), std::string::npos);

  for (const MapRecord* m : {cube.get(), bare.get()}) {
    MapRecordDescribe(out, m);
    GetIndStringToFWString(expected, 25510, 1);
    MapRecordTypeName(type, m);
    FWSubstituteParams(expected, {&type});
    EXPECT_EQ(Text(out), Text(expected));
    EXPECT_EQ(Text(out).find("wood"), std::string::npos);
  }
}

// Four stages follow: the defaults of a new record, a block cut back to version 1, a bounds box
// inside a chunk larger than itself, and a copy that takes the values but not the channel ids.
TEST_F(MapRecordServicesTest, TheHDRBlockReadsOlderVersionsAndCopiesWithoutItsChannels) {
  Map map = NewMap(1, 1);
  const MapHDRSettings& h = map->hdr;
  EXPECT_EQ(h.version, 2);
  EXPECT_EQ(h.low.value, 0.0f);
  EXPECT_EQ(h.high.value, 1000000.0f);
  EXPECT_EQ(h.low.measured, -1.0f);
  EXPECT_EQ(h.high.measured, -1.0f);
  EXPECT_EQ(std::vector<int>(h.low.colour, h.low.colour + 4), (std::vector<int>{0xC0, 0x00, 0x00, 0xFF}));
  EXPECT_EQ(std::vector<int>(h.high.colour, h.high.colour + 4), (std::vector<int>{0xC0, 0xFF, 0x00, 0xFF}));
  EXPECT_EQ(h.tone.enabled, 0);
  EXPECT_EQ(std::vector<float>(h.tone.values, h.tone.values + 3), (std::vector<float>{1, 2, 10}));

  // Version 1 ends after the high range; what was read is version 2.
  MapHDRSettings written;
  // These three values differ from the defaults checked above, so a value that was read can be
  // told from one that was merely reset.
  written.high.value = 40;
  written.tone.enabled = 1;
  written.tone.values[2] = 3.5f;
  Atlas::Strm_MemoryStream body;
  MapHDRSettingsWrite(written, body);
  std::vector<std::uint8_t> bytes(body.GetSize());
  body.SetPosition(0);
  body.Read(bytes.data(), std::uint32_t(bytes.size()));
  // The version leads the block, and its fourth byte changes from 2 to 1. The change is made in a
  // copy of the bytes, so body still holds a full version 2 block for the second read.
  bytes[3] = 1;
  Atlas::Strm_MemoryStream old;
  // The older stream gets the first 44 bytes, which include the high range but not the tone
  // settings.
  old.Write(bytes.data(), 44);
  old.SetPosition(0);
  MapHDRSettings read;
  // The destination starts with tone values that are not the defaults. Reading a version 1 block
  // must put them back to off and 1, 2, 10; a reader that just skipped the missing part would
  // leave the 1 and the 9.
  read.tone.enabled = 1;
  read.tone.values[0] = 9;
  MapHDRSettingsRead(read, old, 44);
  EXPECT_EQ(read.version, 2);
  EXPECT_EQ(read.high.value, 40.0f);
  EXPECT_EQ(read.tone.enabled, 0);
  EXPECT_EQ(std::vector<float>(read.tone.values, read.tone.values + 3), (std::vector<float>{1, 2, 10}));
  body.SetPosition(0);
  // With the whole block given, the same destination now takes the tone settings from the stream:
  // enabled is 1 and the third value 3.5.
  MapHDRSettingsRead(read, body, std::uint32_t(body.GetSize()));
  EXPECT_EQ(read.tone.enabled, 1);
  EXPECT_EQ(read.tone.values[2], 3.5f);

  // A custom box in a larger chunk: the rest is passed over.
  Atlas::Strm_MemoryStream box;
  MapBounds bounds;
  bounds.values[5] = 2.5f;
  // The third argument picks the direction, 1 for writing and 0 for reading; the last is the size
  // of the chunk, which matters when reading.
  MapBoundsTransfer(bounds, box, 1, 0);
  Atlas::Strm_Write32(box, 0xDEADBEEF);
  Atlas::Strm_Write32(box, 77);
  box.SetPosition(0);
  MapBounds back;
  // The box fills 24 bytes and the chunk claims 28, so the read has to step over the marker word
  // too. The next word in the stream is then 77, which shows that the position is at the chunk's
  // end.
  MapBoundsTransfer(back, box, 0, 28);
  EXPECT_EQ(back.values[5], 2.5f);
  EXPECT_EQ(Atlas::Strm_Read32(box), 77u);

  Map source = NewMap(1, 1);
  source->hdr.low.channel = 1000030;
  source->hdr.high.channel = 1000040;
  source->hdr.tone.channels[2] = 1000070;
  source->hdr.high.value = 12;
  Map copy = NewMap(1, 1);
  // The last argument says whether channel ids travel. With false the value 12 arrives, while the
  // copy keeps the zeros a new record starts with in place of 1000030, 1000040 and 1000070.
  MapRecordCopyInto(*source, *copy, nullptr, false);
  EXPECT_EQ(copy->hdr.high.value, 12.0f);
  EXPECT_EQ(copy->hdr.low.channel, 0);
  EXPECT_EQ(copy->hdr.high.channel, 0);
  EXPECT_EQ(copy->hdr.tone.channels[2], 0);
}

// A copied map takes the curves of the source's HDR channels into its own
// channels of the same places; a shader map has none to take.
TEST_F(MapRecordServicesTest, ACopiedMapTakesTheCurvesOfTheHDRChannels) {
  // Makes a channel that hangs in no element's list, with one key at time 1 if a value is given.
  // Since no element owns it, the test frees it itself.
  const auto scalar = [](std::int32_t id, const double* key) {
    ChannelDeclaration d;
    d.valueKind = ChannelScalar;
    d.id = id;
    Channel* c = Channel_Create(d);
    if (key) Channel_InsertKey(c, 1.0, ValueTypeDouble, key);
    return c;
  };
  const double five = 5;
  Channel* sources = scalar(1000030, &five);
  Channel* targets = scalar(1000090, nullptr);
  Channel* others = scalar(1000100, nullptr);
  Map source = NewMap(1, 1), target = NewMap(1, 1), shader = NewMap(1, kProjectionShaderMap);
  source->hdr.high.channel = 1000030;
  target->hdr.high.channel = 1000090;
  target->hdr.low.channel = 1000090;  // no source channel at this place: left alone
  shader->hdr.high.channel = 1000100;
  // Ids are looked up in the two lists passed in, not through the maps' owners, which are null
  // here. The source's high id 1000030 is found in sources and the target's 1000090 in targets,
  // and the key goes from one to the other.
  MapHDRSettingsCopyCurves(source->hdr, *target, sources, targets);
  // The shader map names a channel that exists in the list it is given, so an empty curve
  // afterwards can be put down to its projection and not to a failed lookup.
  MapHDRSettingsCopyCurves(source->hdr, *shader, sources, others);
  ASSERT_NE(Channel_GetMainCurve(targets), nullptr);
  EXPECT_NE(Channel_GetMainCurve(targets)->firstKey, nullptr);
  // A channel without a main curve and one whose curve has no keys both count as having received
  // nothing.
  EXPECT_TRUE(!Channel_GetMainCurve(others) || !Channel_GetMainCurve(others)->firstKey);
  for (Channel* c : {sources, targets, others}) Channel_Free(c);
}

// Channels made in a list of its own: a folder or a value under its parent,
// failing on the nth.
class BuilderDouble : public MapChannelBuilder {
 public:
  // One entry for a successful Add, in call order, so a test can compare types, names and parents
  // by position.
  struct Made {
    std::int32_t type;
    std::string name;
    std::int32_t id, parent;
  };
  void Begin(Element*, std::int16_t, std::int16_t, std::int32_t, std::int16_t) override {}
  // The call is counted before the failure test, so failAt 1 refuses the very first channel, and a
  // refused call leaves no entry in made. Ids go up in tens: the first call returns 1000500, the
  // second 1000510. The entry holds the same id that is returned.
  std::int32_t Add(std::int32_t type, const char* name, bool, const void*, std::int32_t, std::int32_t parent) override {
    if (++calls == failAt) throw std::runtime_error("no channel");
    made.push_back({type, name, next, parent});
    return (next += 10) - 10;
  }
  void EndFolder() override { ++ends; }
  void End() override {}
  // With failAt left at 0 nothing is refused, because calls is already 1 when it is first
  // compared.
  int calls = 0, failAt = 0, ends = 0;
  std::int32_t next = 1000500;
  std::vector<Made> made;
};

// The program's name of a map channel.
std::string ChannelName(int item) {
  FWStr<255> name;
  GetIndStringToFWString(name, 26000, item);
  return std::string(name.Data(), name.Length());
}

// Makes the map's missing HDR channels through the builder.
bool EnsureWith(BuilderDouble& builder, MapRecord& map) {
  // The builder is a local of the calling test, so the installed pointer is taken out again before
  // returning. A refused channel comes back as false and not as an exception, so the second
  // Install is reached in that case too.
  MapChannelBuilders::Install(&builder);
  const bool made = MapHDRSettingsEnsureChannels(map);
  MapChannelBuilders::Install(nullptr);
  return made;
}

// An owner whose map has a parameters folder holding the displacement
// scale channel and an HDR folder holding the low channel.
struct Owner {
  Owner() {
    Element_InitFull(&group, kKindGroup);
    Channel* last = nullptr;
    // The pairs form a small tree: 1000010 at the top, folders 1000020 and 1000040 under it, the
    // scalar 1000030 in the first and 1000050 in the second. A parent has to stand before its
    // children, because it is looked up among the channels already added.
    for (auto [id, parent] : {std::pair{1000010, 0}, {1000020, 1000010}, {1000030, 1000020}, {1000040, 1000010},
                              {1000050, 1000040}}) {
      ChannelDeclaration d;
      d.valueKind = id == 1000030 || id == 1000050 ? ChannelScalar : ChannelFolder;
      d.id = id;
      d.element = &group;
      d.parent = parent ? Channel_FindById(Element_GetChannels(&group), parent) : nullptr;
      Channel* c = Channel_Create(d);
      // Append takes the current tail and returns the head, so the head is stored in the group on
      // each pass and last moves on to the channel just added.
      Element_SetChannels(&group, ChannelList_Append(Element_GetChannels(&group), c, last));
      last = c;
    }
  }
  // The channels belong to the group's list and are freed here. Tests declare the owner before the
  // maps that point to it, so the maps are destroyed first.
  ~Owner() { ChannelList_FreeAll(Element_GetChannels(&group)); }
  GroupElement group;
};

TEST_F(MapRecordServicesTest, AnOlderMapGetsTheHDRChannelsItLacksOrNoneAtAll) {
  Owner owner;
  Map map = NewMap(1, 1, 5, &owner.group);
  // This id places the new folder: 1000030 lies in folder 1000020, which is therefore the parent
  // expected below.
  map->parameterChannels[MapChannels::kDisplaceScale] = 1000030;
  {
    BuilderDouble builder;
    EXPECT_TRUE(EnsureWith(builder, *map));
    // The eight are the HDR folder, its low and high channels, the tone folder and the four tone
    // channels. The size is a fatal check because the lines below index into the list.
    ASSERT_EQ(builder.made.size(), 8u);
    EXPECT_EQ(builder.made[0].type, CustomLabel);
    EXPECT_EQ(builder.made[0].name, ChannelName(273));
    EXPECT_EQ(builder.made[0].parent, 1000020) << "beside the displacement scale";
    EXPECT_EQ(map->hdr.low.channel, builder.made[1].id);
    EXPECT_EQ(map->hdr.high.channel, builder.made[2].id);
    EXPECT_EQ(builder.made[3].name, ChannelName(276));
    EXPECT_EQ(builder.made[4].type, CustomBoolean);
    EXPECT_EQ(map->hdr.tone.channels[3], builder.made[7].id);
    EXPECT_EQ(builder.ends, 2);
  }
  {
    // A low channel without tone channels: the tone folder goes beside it.
    MapHDRSettingsClearChannels(map->hdr);
    map->hdr.low.channel = 1000050;
    BuilderDouble builder;
    EXPECT_TRUE(EnsureWith(builder, *map));
    // The five are the tone folder and its four channels. The parent is 1000040, the folder that
    // holds the low channel 1000050, and no longer the one with the displacement scale.
    ASSERT_EQ(builder.made.size(), 5u);
    EXPECT_EQ(builder.made[0].name, ChannelName(276));
    EXPECT_EQ(builder.made[0].parent, 1000040);
    EXPECT_EQ(map->hdr.low.channel, 1000050);
    BuilderDouble again;
    EXPECT_TRUE(EnsureWith(again, *map));
    EXPECT_TRUE(again.made.empty()) << "a complete set is left alone";
  }
  // The refused calls are the HDR folder (1), the high channel (3), the first tone channel (5) and
  // the last one (8). Even when seven channels were already made, the map must end with no HDR ids
  // at all, so a half-built set is not taken for a complete one.
  for (int failAt : {1, 3, 5, 8}) {
    // Ids left over from the block above would count as an existing set, and the builder might
    // then not be asked for the channel that is to fail.
    MapHDRSettingsClearChannels(map->hdr);
    BuilderDouble builder;
    builder.failAt = failAt;
    EXPECT_FALSE(EnsureWith(builder, *map));
    EXPECT_EQ(map->hdr.low.channel, 0) << failAt;
    EXPECT_EQ(map->hdr.high.channel, 0);
    for (std::int32_t id : map->hdr.tone.channels) EXPECT_EQ(id, 0);
  }
  Map shader = NewMap(1, kProjectionShaderMap, 5, &owner.group);
  BuilderDouble builder;
  EXPECT_TRUE(EnsureWith(builder, *shader));
  EXPECT_TRUE(builder.made.empty()) << "shader maps have no HDR channels";
}

// The codes pack two bytes, and both matter. With the high byte 2, a low byte of 1 gives type 3, a
// low byte of 5 type 11 and a low byte of 0x0B type 24; the last two also set flag bit 5. Code 0
// falls back to type 5 and use 1.
TEST_F(MapRecordServicesTest, OlderKindCodesGiveTypesThroughTheirTables) {
  struct Case {
    std::int16_t legacy;
    std::int16_t type, use;
    bool variant;
  } cases[] = {
      {0x0102, 5, 1, false},  {0x0103, 6, 1, false}, {0x0205, 11, 3, true}, {0x020B, 24, 3, true},
      {0x0201, 3, 2, false},  {0x0401, 1, 2, false}, {0x0E01, 24, 2, false}, {0x010C, 5, 1, false},
      {0x0000, 5, 1, false},  {0x0508, 10, 1, false},
  };
  for (const Case& c : cases) {
    // Type 0 marks the type as missing, which is what lets the old code decide; the map of type 7
    // further down keeps its own.
    Map map = NewMap(1, 1, 0);
    // The flags are emptied so that bit 5 can have come from nothing but the conversion.
    map->mapFlags = 0;
    map->legacyKind = c.legacy;
    MapRecordFixLegacyType(*map);
    EXPECT_EQ(map->mapType, c.type) << std::hex << c.legacy;
    EXPECT_EQ(map->channelUse, c.use) << std::hex << c.legacy;
    EXPECT_EQ((map->mapFlags & 1u << 5) != 0, c.variant) << std::hex << c.legacy;
  }
  Map typed = NewMap(1, 1, 7);
  typed->legacyKind = 0x0102;
  MapRecordFixLegacyType(*typed);
  EXPECT_EQ(typed->mapType, 7) << "only a missing type is derived";
  Map other = NewMap(1, 1, 0);
  other->legacyKind = 0x0D02;
  EXPECT_EQ(MapRecordTypeFromLegacy(*other), 17) << "the high byte's own type goes to the caller";
}

// The 0.5 passed as the size reaches the first parameter when going from 1 or 2 to a cylinder or a
// sphere, but from 3 to 2 the first parameter stays 1. Even 3 to 3 is not a no-op: a new sphere
// holds 180 in its third parameter and ends here with 1.
TEST_F(MapRecordServicesTest, AProjectionChangeStartsFromThatProjectionsParameters) {
  struct Case {
    std::int16_t from, to;
    std::vector<double> expected;  // the first four parameters
  } cases[] = {
      {1, 2, {0.5, 360, 1, 1}},  {1, 3, {0.5, 360, 180, 0}}, {2, 3, {0.5, 360, 180, 0}},
      {3, 2, {1, 360, 1, 1}},    {2, 1, {1, 1, 1, 1}},       {3, 3, {1, 1, 1, 0}},
      {1, 8, {180, 1, 1, 7}},    {2, 9, {180, 1, 1, 1}},     {1, 4, {1, 1, 1, 7}},
  };
  for (const Case& c : cases) {
    Map map = NewMap(1, c.from);
    // The 7 marks the fourth parameter of the maps that start from projection 1. It survives the
    // change to 8 and to 4, while a cylinder replaces it with 1 and a sphere with 0.
    map->params.doubles[3] = c.from == 1 ? 7 : map->params.doubles[3];
    // A value other than 0 is needed here, or the reset expected for the cylinder could not be
    // seen.
    map->params.shortValue = 2;
    MapRecordSetProjection(*map, c.to, 0.5);
    EXPECT_EQ(map->projection, c.to);
    EXPECT_EQ(std::vector<double>(map->params.doubles, map->params.doubles + 4), c.expected) << c.from << c.to;
    if (c.to == 2) {
      EXPECT_EQ(map->params.shortValue, 0) << "the cylinder's axis is found again by fitting";
    }
  }
}

// Neither answer follows from one field. Types 21 and 23 are rotated flat with projection 1 but
// type 20 is not, and type 11 is a spherical shader with projection 1000 but not with projection
// 3.
TEST_F(MapRecordServicesTest, FrameAndShaderKindsFollowProjectionAndType) {
  struct Case {
    std::int16_t projection, type;
    bool rotatedFlat, sphericalShader;
  } cases[] = {
      {1, 21, true, false},  {1, 23, true, false},  {1, 20, false, false}, {2, 22, false, false},
      {1000, 11, false, true}, {1000, 18, false, true}, {1000, 22, false, true}, {1000, 23, false, false},
      {1000, 5, false, false}, {3, 11, false, false},
  };
  for (const Case& c : cases) {
    Map map = NewMap(2, c.projection, c.type);
    EXPECT_EQ(MapRecordIsRotatedFlat(*map), c.rotatedFlat) << c.projection << " " << c.type;
    EXPECT_EQ(MapRecordIsSphericalShader(*map), c.sphericalShader) << c.projection << " " << c.type;
  }
  Map shader = NewMap(1, kProjectionShaderMap);
  auto values = std::make_unique<ShaderValueSet>();
  // The address is noted before the move empties values; the getter must return this same object,
  // so the record took it over without copying it.
  ShaderValueSet* kept = values.get();
  MapRecordSetShader(*shader, std::move(values));
  EXPECT_EQ(MapRecordGetShader(*shader), kept);
  Map flat = NewMap(1, 1);
  // A map of another projection does not keep the set it is handed: both the getter and the field
  // itself stay null.
  MapRecordSetShader(*flat, std::make_unique<ShaderValueSet>());
  EXPECT_EQ(MapRecordGetShader(*flat), nullptr);
  EXPECT_EQ(flat->params.shaderValues, nullptr);
}

// What the project reader asks once a map is in: an older map of an owner
// with channels gets its HDR and displacement-offset channels, beside its
// displacement scale; without the program's reading service it keeps none.
TEST_F(MapRecordServicesTest, AnOlderMapReadForItsOwnerGetsTheChannelsItLacks) {
  Owner owner;
  Map older = NewMap(1, 1, 5, &owner.group);
  older->channelFolder = 1000010;
  older->parameterChannels[MapChannels::kDisplaceScale] = 1000030;
  Atlas::Strm_MemoryStream form;
  WriteMapRecord(form, ElementMapFormType(1), *older);
  MapRecords_Install();
  // The pass without the service comes first. It shows that the reader alone adds no channels, so
  // those of the second pass come from the service.
  for (bool installed : {false, true}) {
    SCOPED_TRACE(installed ? "installed" : "not installed");
    if (installed) MapReading_Install();
    else MapReading::Install(nullptr);
    // A new builder for each pass starts its count and its ids afresh, so the size checks below
    // need no offset.
    BuilderDouble builder;
    MapChannelBuilders::Install(&builder);
    // Reading starts behind the form's first 12 bytes, and the length passed is shortened by the
    // same 12.
    form.SetPosition(12);
    Map read(ReadMapRecord(form, form.GetSize() - 12, 1, &owner.group, kMapRecordVersion));
    // The builder is taken out before the checks, because a fatal assertion returns from the test
    // and would leave the installed pointer naming a dead local.
    MapChannelBuilders::Install(nullptr);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->parameterChannels[MapChannels::kDisplaceScale], 1000030);
    if (!installed) {
      EXPECT_TRUE(builder.made.empty());
      EXPECT_EQ(read->hdr.low.channel, 0);
      EXPECT_EQ(read->parameterChannels[MapChannels::kDisplaceOffset], 0);
      continue;
    }
    ASSERT_EQ(builder.made.size(), 9u) << "the HDR folder's eight and the offset";
    EXPECT_EQ(builder.made[0].parent, 1000020) << "beside the displacement scale";
    EXPECT_EQ(read->hdr.low.channel, builder.made[1].id);
    EXPECT_EQ(read->parameterChannels[MapChannels::kDisplaceOffset], builder.made[8].id);
    EXPECT_EQ(builder.made[8].parent, 1000020);
  }
  // A light stores its maps before its channels: read before the folder is
  // there, the map keeps the ids it was read with.
  GroupElement bare;
  Element_InitFull(&bare, kKindGroup);
  older->hdr.low.channel = 1000050;
  Atlas::Strm_MemoryStream early;
  WriteMapRecord(early, ElementMapFormType(1), *older);
  early.SetPosition(12);
  BuilderDouble builder;
  MapChannelBuilders::Install(&builder);
  // The owner has no channels at this point, so 1000050 cannot be found in it. That must not be
  // taken for a missing channel: the id stays as read and the builder is not called.
  Map read(ReadMapRecord(early, early.GetSize() - 12, 1, &bare, kMapRecordVersion));
  MapChannelBuilders::Install(nullptr);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->hdr.low.channel, 1000050);
  EXPECT_TRUE(builder.made.empty());
  MapReading::Install(nullptr);
}

// A texture map read from an older group takes its bump scale once, and only
// while the preferences switch it on, scaled by their factor.
TEST_F(MapRecordServicesTest, TheAutomaticBumpScaleFollowsThePreferences) {
  MapReading_Install();
  // The defaults are shared by the whole program, so the test puts back the complete set at its
  // end and the repeat modes of other tests stay as they were.
  const MapRecordDefaults saved = MapRecord_Defaults();
  for (bool on : {false, true}) {
    MapRecord_Defaults().autoBumpScale = on;
    MapRecord_Defaults().bumpScaleFactor = 2;
    Map map = NewMap(1, 1);
    map->cropRect.bottom = 200;
    map->cropRect.right = 400;
    // A new record starts with bit 11 set. It is the same bit that marks the scale as done, so it
    // has to be off for the adjustment to take place and to be seen.
    map->mapFlags &= ~((1u << 10) | (1u << 11));
    map->bumpScale = 1;
    MapReading::Get()->MapScaleAdjust(map.get());
    EXPECT_EQ((map->mapFlags & (1u << 11)) != 0, on);
    // With the preference on, the scale 1 becomes 2 / (400 + 200), about 0.0033, from the factor 2
    // and the crop's two sides; with it off, neither the scale nor the mark changes.
    EXPECT_NEAR(map->bumpScale, on ? 2.0 / 600 : 1.0, 1e-12);
  }
  MapRecord_Defaults() = saved;
  MapReading::Install(nullptr);
}

}  // namespace
