/*
 * Checks label names and colours loaded from resources, the treatment of numbers outside the
 * table, the renumbering of labels from older files, and a load that fails. The fixture keeps the
 * program's resource file open around every test, and the tests that read names or colours call
 * Label_LoadTables first, because the tables are shared and a test may have changed them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/scene/labels.h"
#include "base/files/resource_file.h"
#include "base/files/resource_fork.h"
#include "base/fw_string.h"
#include "base/tests/resource_test_files.h"

namespace {

// The tests read the animation program's resources, compiled beside them.
class LabelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = OpenResourceFileByName(resource_test::OwnResourceFilePath());
    ASSERT_NE(file_, 0);
  }
  void TearDown() override { CloseResourceFile(file_); }
  int file_ = 0;
};

std::string LabelName(int32_t n) {
  // The preset text shows a refusal: for a number outside the table Label_GetName leaves the
  // string alone, so "unchanged" comes back.
  FWStr<63> name("unchanged");
  Label_GetName(n, name);
  return name.CString();
}

TEST_F(LabelsTest, NamesAndColoursComeFromTheResources) {
  ASSERT_TRUE(Label_LoadTables());
  EXPECT_EQ(LabelName(0), "None");
  EXPECT_EQ(LabelName(1), "Red");
  EXPECT_EQ(LabelName(19), "Black");
  // Red of 'LCOL' 128 is E5E5 3333 3333: the high bytes make the colour.
  EXPECT_EQ(Label_GetColor(1, false), 0xFFE53333u);
  // The flag selects a darker shade of the same label: E5 becomes A6 and 33 becomes 1A.
  EXPECT_EQ(Label_GetColor(1, true), 0xFFA61A1Au);
}

TEST_F(LabelsTest, NumbersOutsideTheTableAreRefusedOrTakeTheNearestEnd) {
  ASSERT_TRUE(Label_LoadTables());
  EXPECT_EQ(Label_GetColor(25, false), Label_GetColor(19, false));
  EXPECT_EQ(Label_GetColor(-3, true), Label_GetColor(0, true));
  EXPECT_EQ(LabelName(20), "unchanged");
  EXPECT_EQ(LabelName(-1), "unchanged");

  Label_SetName(-1, FWStr<31>("never"));
  Label_SetName(20, FWStr<31>("never"));
  Label_SetName(4, FWStr<63>("A name longer than thirty-one characters"));
  // The stored name is cut to 31 characters.
  EXPECT_EQ(LabelName(4), "A name longer than thirty-one c");
  for (int32_t n = 0; n < kLabelCount; ++n) EXPECT_NE(LabelName(n), "never");
}

TEST_F(LabelsTest, StoredLabelsOfOldFilesAreRenumberedIntoTheTable) {
  // The version decides the meaning of a stored number: 3 stays 3 at version 4500 but becomes 17
  // at 3000. The change falls at 3999, where 10 stays 10, while at 3998 it becomes 19.
  const struct {
    int32_t version, stored, expected;
  } cases[] = {
      {4500, 3, 3},   {3000, 3, 17},  {3000, 1, 6},   {3000, 2, 4},  {3000, 4, 19},
      {3000, 5, 15},  {3000, 6, 13},  {3000, 7, 9},   {3000, 8, 3},  {3000, 9, 1},
      {3000, 0, 0},   {3000, 12, 12}, {3999, 10, 10}, {3998, 10, 19},
      // Out of the table whatever the version: the nearest end.
      {4500, 57, 19}, {4500, -2, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Label_MapStored(c.version, c.stored), c.expected) << c.version << " " << c.stored;
}

TEST_F(LabelsTest, AColourTableTooShortLeavesBothTablesAsTheyWere) {
  ASSERT_TRUE(Label_LoadTables());
  const uint32_t before = Label_GetColor(5, false);
  // A file opened later is searched first: its short 'LCOL' 129 hides the
  // program's.
  const std::vector<Atlas::ResourceBlock> blocks = {{Atlas::MakeFourCC("LCOL"), 129, 0, {0, 1, 0, 2}}};
  const int shortFile = OpenResourceFileByName(
      resource_test::WriteScratchFile("short-lcol.rsrc", Atlas::BuildResourceFile("short.rsrc", blocks)));
  ASSERT_NE(shortFile, 0);
  EXPECT_FALSE(Label_LoadTables());
  EXPECT_EQ(Label_GetColor(5, false), before);
  CloseResourceFile(shortFile);
  // Makes the program's file the current one again after the short file is closed.
  UseResourceFile(file_);
}

}  // namespace
