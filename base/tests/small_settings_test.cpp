/*
 * Checks key classification by code and a font size setting stored as two bytes, the flag first
 * and then the size. The fixture directs the preferences folder into a scratch folder and works
 * out the file's path there. Its tests either write raw bytes and load them through the functions
 * under test, or save a setting and compare the raw bytes.
 */
#include "base/small_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/files/atlas_modules.h"
#include "base/files/fs_folders.h"
#include "scratch_folder.h"

namespace {

// The rows with a high byte show that it is ignored: 28 + 256 is 0x011C, whose low byte 28 still
// makes it an arrow.
TEST(KeyCodes, ArrowAndNavigationKeysLookAtTheLowByteOnly) {
  const struct {
    std::uint16_t key;
    bool arrow, navigation;
  } cases[] = {
      {28, true, true},   {29, true, true},   {30, true, true},   {31, true, true}, {28 + 256, true, true},
      {1, false, true},   {4, false, true},   {11, false, true},  {12, false, true}, {12 + 0x2200, false, true},
      {13, false, false}, {27, false, false}, {32, false, false}, {0, false, false}, {9, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsArrowKey(c.key), c.arrow) << c.key;
    EXPECT_EQ(IsNavigationKey(c.key), c.navigation) << c.key;
  }
}

class MinimumFontSize : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come before the folder is resolved, so that file_ ends up under the scratch folder.
    setenv("XDG_CONFIG_HOME", scratch_.Path("config").c_str(), 1);
    FS_ModuleAcquire();
    Atlas::FS_Locator folder;
    Atlas::FS_ResolveFolder(Atlas::kFolderPreferences, folder);
    file_ = folder.PathString() + "/MinimumFontSize.prf";
    std::filesystem::remove(file_);
  }
  void TearDown() override { FS_ModuleRelease(); }
  void Write(const std::string& bytes) { std::ofstream(file_, std::ios::binary) << bytes; }
  std::string Read() {
    std::ifstream in(file_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  ScratchFolder scratch_;
  std::string file_;
};

TEST_F(MinimumFontSize, ReadsTheFlagAndTheSizeWithDefaultsForAMissingOrShortFile) {
  const struct {
    bool exists;
    std::string bytes;
    bool flag;
    int size;
  } cases[] = {
      {false, "", true, 9},
      {true, std::string("\x00\x09", 2), false, 9},
      {true, std::string("\x01\x0c", 2), true, 12},
      {true, std::string("\x02\x0b", 2), false, 11},  // on only when the byte is 1
      {true, std::string("\x00", 1), true, 9},        // short: the defaults
  };
  for (const auto& c : cases) {
    std::filesystem::remove(file_);
    if (c.exists) Write(c.bytes);
    // Both variables start out wrong, the flag inverted and the size 0, which no case expects, so
    // a load that sets nothing fails.
    bool flag = !c.flag;
    std::uint8_t size = 0;
    LoadMinimumFontSize(flag, size);
    EXPECT_EQ(flag, c.flag) << c.bytes.size();
    EXPECT_EQ(size, c.size) << c.bytes.size();
  }
}

TEST_F(MinimumFontSize, SaveWritesTwoBytesOverTheStartAndResetRestoresTheDefaults) {
  SaveMinimumFontSize(false, 14);
  EXPECT_EQ(Read(), std::string("\x00\x0e", 2));
  // The four bytes after the setting survive the save, so the file is overwritten in place and not
  // emptied first.
  Write(std::string("\x01\x09tail", 6));
  SaveMinimumFontSize(false, 10);
  EXPECT_EQ(Read(), std::string("\x00\x0atail", 6));
  ResetMinimumFontSize();
  bool flag = false;
  std::uint8_t size = 0;
  LoadMinimumFontSize(flag, size);
  EXPECT_TRUE(flag);
  EXPECT_EQ(size, 9);
}

}  // namespace
