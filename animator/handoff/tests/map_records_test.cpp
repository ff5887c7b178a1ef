// Map records inside group records and in map lists.
#include <gtest/gtest.h>

#include "animator/handoff/map_records.h"
#include "base/env_exception.h"
#include "record_test_support.h"
#include "renderer/services/fact_records/FactRecords.h"

namespace {

using namespace handoff_test;

// Sets up one rendered group and an image file, and MapsOver turns the group's lists over several
// frames into the map records of each frame. The tests describe maps with MapDesc, add them to an
// element and compare tags, lengths, bodies and option codes. Those that need a single block or a
// list map call the writer directly and step through the bytes.
class MapRecordsTest : public RecordTest {
 protected:
  void SetUp() override {
    RecordTest::SetUp();
    group_ = Make(kKindGroup);
    groups.flags[group_] = 1u << 2 | 1u << 1;  // rendered, with its reflections
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // test names it.
    std::ofstream(Scratch() + "wood.img") << "image";
  }
  MapDesc Image(std::int32_t type = 1) {
    MapDesc m;
    m.type = type;
    m.image = Loc(Scratch() + "wood.img");
    return m;
  }
  // The group's map records over `frames` frames, one group list per frame.
  std::vector<std::vector<OverrideRecord>> MapsOver(int frames) {
    Atlas::Strm_MemoryStream s;
    for (int frame = 0; frame < frames; ++frame) WriteGroupList(s, nullptr, {group_}, 7, frame, 0, 0);
    bytes_.assign(s.Data(), s.Data() + s.Size());
    ControlStreamReader reader(bytes_);
    std::vector<std::vector<OverrideRecord>> out;
    for (int frame = 0; frame < frames; ++frame) {
      std::vector<OverrideRecord> maps;
      const std::vector<ObjectRecord> list = reader.ReadGroupList();
      // A list holds the single group, and at(0) throws if it came back empty. Other records of
      // the group are dropped, so the sizes the tests check count maps only.
      for (const auto& r : list.at(0).records)
        if (r.tag == "TMMN" || r.tag == "RMMN" || r.tag == "SHAD") maps.push_back(r);
      out.push_back(maps);
    }
    return out;
  }
  Element* group_ = nullptr;
  std::vector<std::uint8_t> bytes_;
};

TEST_F(MapRecordsTest, AnUnanimatedOwnMapIsPooledOnceAndAForeignOneWrittenInline) {
  RecordPool pool(Loc(Scratch() + "pool.tmp"));
  SetCurrentRecordPool(&pool);
  Element* parent = Make(kKindGroup);
  maps.Add(group_, Image());
  MapDesc foreign = Image();
  foreign.mapClass = 3;  // inherits its owner's parent's maps
  maps.Add(group_, foreign);
  Atlas::ObjectNodeSetParent(group_, parent);
  maps.Add(parent, Image());
  groups.hidden.insert(parent);
  const auto frames = MapsOver(3);
  for (const auto& frame : frames) {
    // Three maps are set up but two records come out: the foreign entry stands for the parent's
    // map and writes none of its own. Hiding the parent does not stop its map from being taken
    // over.
    ASSERT_EQ(frame.size(), 2u);
    // From the last of the effective list to the first: the parent's first.
    EXPECT_EQ(frame[0].length, 256) << "a map of another element: inline every frame";
    EXPECT_LT(frame[1].length, 0);
    // A negative length marks a body kept in the pool, and the same value in each frame shows that
    // later frames refer to the first entry.
    EXPECT_EQ(frame[1].length, frames[0][1].length);
  }
  ByteReader body(frames[0][0].body);
  TMMNRecord inlined{};
  const unsigned char* cursor = frames[0][0].body.data();
  UnpackTMMN(&cursor, &inlined, 256);
  EXPECT_EQ(inlined.matrix1.m[3][2], 7) << "placed relative to the group";
  EXPECT_EQ(inlined.int374, ControlFileNames().FileTableAdd(Loc(Scratch() + "wood.img"), kUsageInput));
  EXPECT_EQ(inlined.int614, 1) << "the image frame";
}

TEST_F(MapRecordsTest, OptionRecordsAppearOnlyWhenTheyCarrySomething) {
  const struct Case {
    // Starts from a plain image map, for which HDRI is the only option, and HDRI stays last in the
    // other cases. A map of class 2 writes ROPA where a texture map writes TOPA, and flag bit 3
    // keeps the second image's TALP out.
    std::function<void(MapDesc&)> set;
    std::vector<std::string> options;
  } cases[] = {
      {[](MapDesc&) {}, {"HDRI"}},
      {[](MapDesc& m) { m.options.opacity = 0.5; }, {"TOPA", "HDRI"}},
      {[](MapDesc& m) { m.options.falloff[1] = 2; }, {"TFAL", "HDRI"}},
      {[](MapDesc& m) { m.blendValue = 4; }, {"ABLD", "HDRI"}},
      {[](MapDesc& m) { m.movie = true; }, {"TFRM", "HDRI"}},
      {[](MapDesc& m) { m.alt = Loc("/alpha.img"); }, {"TALP", "HDRI"}},
      {[](MapDesc& m) { m.alt = Loc("/alpha.img"), m.flags = 1u << 3; }, {"HDRI"}},
      {[](MapDesc& m) { m.type = 2; }, {"TCLP", "HDRI"}},
      {[](MapDesc& m) { m.options.displacement = 0.1; }, {"TDIS", "HDRI"}},
      {[](MapDesc& m) { m.mapClass = 2, m.options.opacity = 0.5; }, {"ROPA", "HDRI"}},
  };
  for (const Case& c : cases) {
    // Without this the map of the case before would still be listed and the single-record check
    // would fail.
    Element_SetTextureMaps(group_, nullptr);
    MapDesc m = Image();
    c.set(m);
    maps.Add(group_, m);
    const auto frames = MapsOver(1);
    ASSERT_EQ(frames[0].size(), 1u);
    EXPECT_EQ(frames[0][0].options, c.options);
  }
}

// The renderer divides by the tone curve's third value: one of 0 or below
// goes out as 0.01, the rest as the map holds them.
TEST_F(MapRecordsTest, TheHDRBlockCarriesTheToneValuesWithAFloorUnderTheThird) {
  const Atlas::ObjectNode* map = maps.Add(group_, Image());
  for (const float third : {0.0f, -2.0f, 0.5f}) {
    maps.hdr = MapHDRControlValues{};
    maps.hdr.value1 = 2;
    maps.hdr.real1 = 0.25f;
    maps.hdr.value2 = 1;
    maps.hdr.real2 = 1000000;
    maps.hdr.value3 = 3;
    maps.hdr.on = true;
    maps.hdr.real3 = third;
    maps.hdr.real4 = 1.5f;
    maps.hdr.stored = 2;
    Atlas::Strm_MemoryStream s;
    WriteMapHDRBlock(s, map, 0);
    const std::vector<std::uint8_t> bytes(s.Data(), s.Data() + s.Size());
    // 4 bytes of code, eight 4-byte values and one single byte: 4 + 32 + 1 = 37.
    ASSERT_EQ(bytes.size(), 37u) << third;
    ByteReader r(bytes);
    EXPECT_EQ(r.Word(), Atlas::MakeFourCC("HDRI"));
    EXPECT_EQ(r.Word(), 2u);
    EXPECT_EQ(r.Float(), 0.25f);
    EXPECT_EQ(r.Word(), 1u);
    EXPECT_EQ(r.Float(), 1000000.0f);
    EXPECT_EQ(r.Word(), 3u);
    EXPECT_EQ(r.Byte(), 1);
    EXPECT_EQ(r.Float(), third > 0 ? third : 0.01f) << third;
    EXPECT_EQ(r.Float(), 1.5f);
    EXPECT_EQ(r.Float(), 3.0f) << "the stored value goes out one above";
  }
}

TEST_F(MapRecordsTest, AMapThatHasNotStartedOrIsSwitchedOffWritesNothing) {
  MapDesc later = Image();
  later.startFrame = 2;
  maps.Add(group_, later);
  // Frames 0 to 2 are written and the start frame counts as started, so only frame 2 holds the
  // map.
  const auto frames = MapsOver(3);
  EXPECT_TRUE(frames[0].empty());
  EXPECT_TRUE(frames[1].empty());
  EXPECT_EQ(frames[2].size(), 1u);
  Atlas::Strm_MemoryStream s;
  // Only the reflection switch is passed, so the texture map is left out.
  WriteTextureMap(s, group_, Element_GetTextureMaps(group_), kSwitchReflectionMaps, 5, 0);
  EXPECT_EQ(s.Size(), 0u) << "texture maps are switched off";
}

TEST_F(MapRecordsTest, AReflectionImageThatCannotBePreparedNamesItself) {
  MapDesc m = Image();
  m.mapClass = 2;
  m.prepared = false;
  maps.Add(group_, m);
  groups.flags[group_] = 1u << 2 | 1u << 1;
  try {
    MapsOver(1);
    // Reached only when nothing was thrown; an exception of another type is not caught below and
    // fails the test through gtest.
    ADD_FAILURE() << "the map cannot be written";
  } catch (const MapImageMissingX& e) {
    EXPECT_NE(std::string(e.what()).find("wood.img"), std::string::npos);
  }
}

// Before the job writes anything, every reflection map of the job's groups
// is checked in one call, so one alert names them all; a failure stops the
// job as if the user had cancelled it, so no other error is reported over
// it.  Texture maps, and reflections switched off, are not checked; writing
// the maps checks nothing again.
TEST_F(MapRecordsTest, TheJobsReflectionImagesAreCheckedTogetherBeforeItStarts) {
  MapDesc wrong = Image(11);
  wrong.mapClass = 2;
  wrong.shapeFits = false;
  maps.Add(group_, wrong);
  MapDesc fits = Image(11);
  fits.mapClass = 2;
  maps.Add(group_, fits);
  MapDesc texture = Image(5);
  texture.shapeFits = false;
  maps.Add(group_, texture);
  MapDesc off = Image(11);
  off.mapClass = 2;
  off.enabled = false;
  maps.Add(group_, off);
  Element* hidden = Make(kKindGroup);
  groups.hidden.insert(hidden);
  // The hidden group's misfit is left out of the check: counting it would make three shapes
  // instead of two.
  maps.Add(hidden, wrong);
  const std::vector<Element*> job{group_, hidden};
  EXPECT_THROW(CheckGroupReflectionImages(job, kSwitchReflectionMaps | kSwitchTextureMaps), User_KeyCancelX);
  // shapesChecked holds one entry per call with the number of maps in it, and the braces make a
  // vector with the single entry 2.
  EXPECT_EQ(maps.shapesChecked, std::vector<std::size_t>{2}) << "one call, the two switched-on reflections";
  EXPECT_NO_THROW(CheckGroupReflectionImages(job, kSwitchTextureMaps));
  EXPECT_EQ(maps.shapeChecks, 1) << "reflections switched off ask nothing";
  // The two reflections and the texture map go out, misfits included; the disabled map does not.
  EXPECT_EQ(MapsOver(1)[0].size(), 3u) << "writing checks no shape";
  EXPECT_EQ(maps.shapeChecks, 1);
}

TEST_F(MapRecordsTest, ListMapsCarryTheirBodyInlineAndFlatImagesArePlacedForTheView) {
  Element* camera = Make(kKindCamera);
  MapDesc plate = Image(21);
  plate.projection = 1;
  plate.blendKind = 19;
  plate.rect = FWRect(8, 4, 40, 20);  // left 8, top 4: 32 x 16
  Atlas::ObjectNode* map = maps.Add(camera, plate);
  const RenderPass pass = Pass();
  Atlas::Strm_MemoryStream s;
  WriteListMap(s, map, 0, 0, &pass);
  bytes_.assign(s.Data(), s.Data() + s.Size());
  ByteReader r(bytes_);
  EXPECT_EQ(r.Code(), "RMMN");
  EXPECT_EQ(r.Int(), 256);
  TMMNRecord body{};
  // The body follows a four-byte code and a four-byte length. UnpackTMMN takes the cursor by
  // address, hence the local variable.
  const unsigned char* cursor = bytes_.data() + 8;
  UnpackTMMN(&cursor, &body, 256);
  // 64 x 48 over 32 x 16: sx = 2, sy = -3, centred at (0, 16); the image's
  // corner is added.
  EXPECT_FLOAT_EQ(std::bit_cast<float>(body.triple338[0]), 0.5f);
  // The record holds the inverse scales, 1 / 2 and 1 / -3, as bit patterns that bit_cast reads
  // back unconverted.
  EXPECT_FLOAT_EQ(std::bit_cast<float>(body.triple338[1]), -1.0f / 3);
  EXPECT_FLOAT_EQ(std::bit_cast<float>(body.triple302[0]), 8.0f);
  // The centre (0, 16) plus the corner (8, 4) gives (8, 20).
  EXPECT_FLOAT_EQ(std::bit_cast<float>(body.triple302[1]), 20.0f);
  // The reader still stands before the body, since UnpackTMMN worked on its own cursor.
  r.Skip(256);
  EXPECT_EQ(r.Code(), "ABLD");
  EXPECT_EQ(r.Word(), 2u) << "blend kind 19";
  EXPECT_EQ(r.Code(), "HDRI");
  // The HDR block is 37 bytes, and the 4 of its code have been read.
  r.Skip(33);
  EXPECT_TRUE(r.AtEnd());
}

TEST_F(MapRecordsTest, AShaderMapCarriesItsRecordAndParameterList) {
  MapDesc shader;
  // Projection 1000 makes this a shader map, written as SHAD instead of an image record.
  shader.projection = 1000;
  shader.parameters = {{Atlas::MakeFourCC("REAL"), {0, 0, 128, 63}}};
  maps.Add(group_, shader);
  const auto frames = MapsOver(1);
  ASSERT_EQ(frames[0].size(), 1u);
  EXPECT_EQ(frames[0][0].tag, "SHAD");
  EXPECT_EQ(frames[0][0].options, (std::vector<std::string>{"SHA2"}));
  const std::vector<std::uint8_t>& record = frames[0][0].body;
  // 84 fixed bytes are followed by 3 more, and the last fixed word, at 80, gives that 3. The file
  // index sits just before it, at 76.
  ASSERT_EQ(record.size(), 84u + 3u);
  EXPECT_EQ(std::int32_t(Atlas::LoadBE32(&record[76])),
            ControlFileNames().FileTableAdd(Loc("/shaders/wood.dat"), kUsageShaderData));
  EXPECT_EQ(Atlas::LoadBE32(&record[80]), 3u);
}

}  // namespace
