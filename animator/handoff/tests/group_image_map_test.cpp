// A group with one image map, handed off through the program's own map
// records and set up by the renderer from the control file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "animator/handoff/group_records.h"
#include "animator/handoff/map_records.h"
#include "animator/scene/map_record.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/map_record_slots.h"
#include "record_test_support.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/GroupOverrides.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/JobDefaults.h"
#include "renderer/Source/MapSetup.h"
#include "renderer/Source/TextureMap.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/fact_records/FactRecords.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/files/UFile.h"

namespace {

using namespace handoff_test;

// Each test adjusts map_ and calls HandOff. The MapDescription it gets back is what the renderer's
// reader made of the bytes on disk, not a copy of map_.
class GroupImageMapTest : public RecordTest {
 protected:
  void SetUp() override {
    RecordTest::SetUp();
    MapRecords_Install();  // the program's map records, not the doubles
    group_ = Make(kKindGroup);
    groups.flags[group_] = 1u << 2;
    image_ = Scratch() + "brick.png";
    std::ofstream(image_) << "pixels";
    map_ = MapRecordCreate(group_, 1, 1, 5, 1, nullptr);
    map_->imageFile = Loc(image_);
    map_->imageRect = FWRect(0, 0, 128, 64);
    map_->cropRect = FWRect(0, 0, 128, 64);
    // Three different values, so that a swapped axis or a lost sign shows in the matrix checks.
    map_->offset[0] = 1, map_->offset[1] = 2, map_->offset[2] = 3;
    Element_SetTextureMaps(group_, map_);
    UEInitialize();
    InitMemory(64u << 20);
    UFInitialize();
  }
  void TearDown() override {
    UFReleaseFile(gControlFile);
    gControlFile = nullptr;
    PurgeMemoryBlocks(nullptr);
    // The group lets go of the map before the list is freed, so it never points at a freed record.
    Element_SetTextureMaps(group_, nullptr);
    MapRecordListFree(map_);
    Materials::Install(nullptr);
    RecordTest::TearDown();
  }

  // Hands the group off into a control file on disk and has the renderer
  // open it and read the first 'TMMN' record as it reads a group's maps;
  // false when the group list carries none.
  bool HandOff(MapDescription* d) {
    // A test may hand off several times under the same path, so the file opened by the last call
    // is released before it is written again.
    UFReleaseFile(gControlFile);
    gControlFile = nullptr;
    ImageOutputSpec spec;
    const std::string path = Scratch() + "job.ccn";
    const std::vector<std::uint8_t> bytes = WriteControlFile(path, spec, [&](Atlas::Strm_Stream& s) {
      WriteGroupList(s, nullptr, {group_}, 7, 0, 0, kPassImage);
    });
    const std::uint8_t tag[4] = {'T', 'M', 'M', 'N'};
    const auto at = std::search(bytes.begin() + 56, bytes.end(), tag, tag + 4);
    // Returning here leaves gControlFile null and `d` untouched.
    if (at == bytes.end()) return false;
    EXPECT_TRUE(UFGetPathFile(path.c_str(), &gControlFile));
    EXPECT_TRUE(UFSetupControlFile(gControlFile));
    EXPECT_TRUE(OpenInFile(gControlFile));
    // The reader expects to stand just past the four tag bytes: a tag found at byte 300 puts the
    // position at 304.
    SetInFilePos(gControlFile, (at - bytes.begin()) + 4);
    ReadOverrideTMAP(d, true);
    return !UEAborted();
  }

  Element* group_ = nullptr;
  MapRecord* map_ = nullptr;
  std::string image_;
};

TEST_F(GroupImageMapTest, TheRendererSetsTheMapUpOnTheImageItNames) {
  MapDescription d{};
  ASSERT_TRUE(HandOff(&d));
  EXPECT_EQ(d.value2 & 31, 10) << "a colour map drives the diffuse colour";
  EXPECT_NE(d.value0 & (1u << 2), 0u) << "the new-style type word";
  EXPECT_EQ(d.value36, 1);
  EXPECT_EQ(d.rect294.right, 128);
  EXPECT_EQ(d.rect294.bottom, 64);
  EXPECT_EQ(d.matrix1.m[3][0], -1) << "placed at minus its offset";
  EXPECT_EQ(d.matrix1.m[3][2], -3);
  // The crop runs from 0 to 128 across, so the centre is 128 / 2 = 64.
  EXPECT_EQ(d.triple302[0], 64) << "the crop's centre";

  HostRecordSet32(kHRThreadCount, 1);
  GroupRec* group = InitGroup(-1, nullptr, false);
  ASSERT_NE(group, nullptr);
  MapOptions options;
  InitMapOptions(&options);
  GATRRecord attributes = gJobDefaults.gatr;
  // SetupMap works from the description read back, so the path checked below has been through the
  // control file.
  SetupMap(group, &d, &options, &attributes, nullptr);
  EXPECT_FALSE(UEAborted());
  // The cast holds because the group is new and the map is the last thing attached to it.
  auto* made = reinterpret_cast<TextureMapRec*>(group->lastAttachment);
  ASSERT_NE(made, nullptr) << "the renderer made the map";
  ASSERT_NE(made->buffer.file, nullptr);
  EXPECT_EQ(std::string(made->buffer.file->path), image_);
  EXPECT_EQ(made->projection, 1u);
}

// HandOff writes frame 0, so a map that starts at frame 5 has not begun. The last call restores
// both fields and must succeed, which shows that the two refusals came from the option and the
// start frame and not from the setup.
TEST_F(GroupImageMapTest, ASwitchedOffOrNotYetStartedMapIsNotHandedOff) {
  MapDescription d{};
  map_->options |= kMapOptionOff;
  EXPECT_FALSE(HandOff(&d));
  map_->options &= ~kMapOptionOff;
  map_->startFrame = 5;
  EXPECT_FALSE(HandOff(&d));
  map_->startFrame = 0;
  EXPECT_TRUE(HandOff(&d));
}

}  // namespace
