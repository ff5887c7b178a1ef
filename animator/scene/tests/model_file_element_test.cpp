/*
 * Tests the defaults written into scene records, and model file elements with their groups, file
 * spec and channel mask. The fixture registers its own kind routines for model files, so that
 * every test built on it starts with one model already in the scene, and groups are tied to a
 * model by link values with an index rather than by parenting. The last test writes a small file
 * and loads it through a double of the strength map services, which is installed for that test and
 * taken out in TearDown.
 */
#include "animator/scene/model_file_element.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "animator/scene/strength_map_services.h"
#include "animator/scene/element_access.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/record_defaults.h"
#include "animator/scene/tests/scene_test_support.h"
#include "base/files/strm_stream.h"

namespace {

using scene_test::SceneTest;

TEST(RecordDefaults, ProjectionParametersByProjection) {
  struct Case {
    std::int32_t projection;
    double expected[4];
  } cases[] = {
      {3, {1, 360, 180, 0}},
      {2, {1, 360, -9, 1}},
      {0, {1, 1, 1, -9}},
      {5, {1, 1, 1, -9}},
      {7, {-9, -9, -9, -9}},
  };
  for (const Case& c : cases) {
    ProjectionRecord record;
    record.head[0] = record.head[95] = 0xAA;
    // Every parameter starts at -9, so a -9 in the expected row marks a slot the initialiser
    // leaves alone: projection 2 sets slots 0, 1 and 3 but not 2, and projection 7 sets none.
    for (double& p : record.parameters) p = -9;
    InitProjectionRecord(&record, c.projection);
    EXPECT_EQ(record.head[0], 0);
    EXPECT_EQ(record.head[95], 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(record.parameters[i], c.expected[i]) << c.projection << " " << i;
  }
}

TEST(RecordDefaults, HeaderStampAndMapDefaults) {
  // The clock is read before and after the call because the second may change in between; the
  // stamp in modeWord has to lie between the two readings.
  const std::uint32_t before = std::uint32_t(std::time(nullptr));
  GroupInfoRecord header;
  header.coordinateCount = 5;
  header.matrix3.m[0][1] = 2;
  InitObjectHeaderRecord(&header);
  const std::uint32_t after = std::uint32_t(std::time(nullptr));
  EXPECT_GE(std::uint32_t(header.modeWord), before);
  EXPECT_LE(std::uint32_t(header.modeWord), after);
  EXPECT_EQ(header.coordinateCount, 0);
  EXPECT_EQ(header.flags, 0x40000000u);
  EXPECT_TRUE(header.matrix3.Equals(Atlas::Matrix4()));

  MaterialAttributes unset;
  InitMaterialAttributesUnset(&unset);
  EXPECT_EQ(unset.flags1, 0x7fff);
  EXPECT_EQ(unset.real14, 200.0f);

  MapRecordBody map;
  InitObjectExtraRecord(&map);
  EXPECT_EQ(map.value, 1.0);
  EXPECT_EQ(map.frameIndex, 1);
  EXPECT_EQ(map.scale[1], 1.0);
  for (int block = 0; block < 5; ++block) {
    EXPECT_EQ(map.vectors628[2 * block][2], 0.0);
    EXPECT_EQ(map.vectors628[2 * block + 1][0], 1.0);
  }
}

class ModelFileTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    Element_SetKindRoutines(kKindModelFile, &routines_);
    model_ = Element_Create(kKindModelFile);
    Element_AddToScene(model_);
  }
  // The MapDouble is a local of its test body and already gone when this runs, so the pointer to
  // it is dropped before the scene is taken down.
  void TearDown() override {
    StrengthMaps::Install(nullptr);
    SceneTest::TearDown();
  }
  Element* Group(std::int32_t index, Element* model) {
    Element* g = Add(kKindGroup);
    Element_AssignLinkValues(g, &model, nullptr, &index, nullptr);
    return g;
  }
  std::vector<Element*> Groups(Element* model) {
    ElementStack stack;
    std::vector<Element*> out;
    for (Element* g = ModelFile_FirstGroup(model, stack); g; g = TreeWalk_Next(stack)) out.push_back(g);
    return out;
  }
  // Registered by address, so it has to outlive the elements of its kind; as a member it is
  // destroyed only after TearDown.
  ModelFileKindRoutines routines_;
  Element* model_ = nullptr;
};

TEST_F(ModelFileTest, GroupsComeByTheirIndexInTheFileOnceEach) {
  Element* other = Element_Create(kKindModelFile);
  Element_AddToScene(other);
  // Indices come in the order 3, 1, 3, 2 to show that the walk sorts by index and not by creation.
  // Of the two groups with index 3 the one made first is listed, and the group linked to other is
  // not.
  Element* third = Group(3, model_);
  Element* first = Group(1, model_);
  Group(1, other);
  Element* repeat = Group(3, model_);
  Element* second = Group(2, model_);
  EXPECT_EQ(Groups(model_), (std::vector<Element*>{first, second, third}));
  (void)repeat;

  // An empty walk afterwards means the repeat with index 3 was deleted too; had it been left, it
  // would now be the one listed.
  ModelFile_DeleteGroups(model_);
  EXPECT_TRUE(Groups(model_).empty());
  EXPECT_EQ(Groups(other).size(), 1u);
}

TEST_F(ModelFileTest, FileSpecAndChannelTable) {
  EXPECT_FALSE(ModelFile_HasFileSpec(model_));
  Atlas::FS_Locator file("/models/robot.fac");
  file.SetKind(Atlas::MakeFourCC("FACT"));
  ModelFile_SetFileSpec(model_, &file);
  EXPECT_TRUE(ModelFile_HasFileSpec(model_));
  Atlas::FS_Locator back;
  ModelFileSpecs specs;
  EXPECT_TRUE(specs.ModelFile_GetFileSpec(model_, &back));
  EXPECT_TRUE(back.Equals(file));
  EXPECT_EQ(back.Kind(), file.Kind());
  ModelFile_GetFileSpec(nullptr, &back);
  EXPECT_TRUE(back.IsEmpty());
  ModelFile_SetFileSpec(model_, nullptr);
  EXPECT_FALSE(ModelFile_HasFileSpec(model_));

  EXPECT_EQ(ModelFile_ChannelName(kModelFileChannel), 199);
  EXPECT_EQ(ModelFile_ChannelName(1010), 0);
  EXPECT_EQ(ModelFile_ChannelAt(1), kModelFileChannel);
  EXPECT_EQ(ModelFile_ChannelAt(2), 0);
  // The full second byte must not count: FirstEnabled still gives 0. An id outside the table, such
  // as 1010, sets no bit in the first byte either.
  std::uint8_t mask[2] = {0, 0xFF};
  EXPECT_EQ(ModelFile_FirstEnabled(mask), 0);
  ModelFile_SetEnabled(mask, 1010, true);
  EXPECT_EQ(mask[0], 0);
  ModelFile_SetEnabled(mask, kModelFileChannel, true);
  EXPECT_TRUE(ModelFile_IsEnabled(mask, kModelFileChannel));
  EXPECT_TRUE(ModelFile_FirstChannelEnabled(mask));
  EXPECT_EQ(ModelFile_FirstEnabled(mask), kModelFileChannel);
  EXPECT_FALSE(ModelFile_IsEnabled(mask, 1010));
}

class MapDouble : public StrengthMapServices {
 public:
  bool StrengthMap_Read(Atlas::Strm_Stream& stream, StrengthMapData* out) override {
    const std::uint32_t n = Atlas::Strm_Read32(stream);
    out->positions.assign(3 * n, 0.0f);
    // With valid false there is one weight too many, so a read that reports success still yields a
    // map to be refused. For the test's bytes 0, 0, 0, 2 the count n is 2, giving 6 position
    // floats and 2 weights.
    out->weights.assign(valid ? n : n + 1, 0.5f);
    return true;
  }
  void StrengthMap_Prepare(Element* context, Atlas::ObjectNode*) override { prepared = context; }
  void StrengthMap_Apply(Atlas::ObjectNode*, const StrengthMapData& map, std::int32_t mode) override {
    applied.push_back(mode);
    weights = map.weights.size();
  }
  bool valid = true;
  Element* prepared = nullptr;
  std::vector<std::int32_t> applied;
  std::size_t weights = 0;
};

TEST_F(ModelFileTest, StrengthMapFilesApplyOnlyInModesZeroAndOne) {
  const std::string path = std::string(TEST_BINARY_DIR) + "/strength.map";
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const unsigned char count[4] = {0, 0, 0, 2};
    std::fwrite(count, 1, 4, f);
    std::fclose(f);
  }
  Atlas::FS_Locator file(path.c_str());
  MapDouble maps;
  StrengthMaps::Install(&maps);
  Atlas::ObjectNode target;
  EXPECT_EQ(StrengthMap_LoadFile(model_, file, 2, &target), 1);
  EXPECT_TRUE(maps.applied.empty());
  EXPECT_EQ(StrengthMap_LoadFile(model_, file, 1, &target), 0);
  EXPECT_EQ(maps.applied, (std::vector<std::int32_t>{1}));
  EXPECT_EQ(maps.prepared, model_);
  EXPECT_EQ(maps.weights, 2u);
  maps.valid = false;
  // Every refusal gives 1, be it mode 2, mismatched weights or a file that does not open, and none
  // of them reaches Apply, so applied keeps the single entry of mode 1.
  EXPECT_EQ(StrengthMap_LoadFile(model_, file, 0, &target), 1);
  EXPECT_EQ(StrengthMap_LoadFile(model_, Atlas::FS_Locator("/no/such/file.map"), 0, &target), 1);
  EXPECT_EQ(maps.applied.size(), 1u);
  std::remove(path.c_str());
}

}  // namespace
