#pragma once
// The registry filled with the seven inventory doubles, the test file types,
// and a scratch folder; everything is torn down again after each test.
#include <gtest/gtest.h>

#include <string>

#include "animator/media/tests/tiny_format.h"
#include "animator/media/vid_cache_registry.h"
#include "animator/media/vid_registry.h"
#include "base/files/fs_file_types.h"
#include "base/tests/scratch_folder.h"

class MediaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Atlas::FS_CreateFileTypeRegistry();
    TinyFormat::RegisterTestFileTypes();
    TinyFormat::RegisterSevenInventories();
    TinyFormat::TheJournal() = TinyFormat::Journal();
  }
  void TearDown() override {
    VideoImage::Vid_CacheDisposeAll();
    VideoImage::Vid_DisposeInventories();
    Atlas::FS_ClearFileTypes();
  }

  // A tiny file in the scratch folder, and its locator (kind from the
  // extension).
  Atlas::FS_Locator Tiny(const std::string& name, const char* magic, std::uint32_t width, std::uint32_t height,
                         const std::vector<TinyFormat::Frame>& frames) {
    TinyFormat::Write(folder.Path(name), magic, width, height, frames);
    return folder.Locator(name);
  }
  // A one-frame image of one colour.
  Atlas::FS_Locator Solid(const std::string& name, const char* magic, std::uint32_t width, std::uint32_t height,
                          std::uint32_t pixel) {
    return Tiny(name, magic, width, height, {TinyFormat::Filled(width, height, pixel)});
  }

  ScratchFolder folder;
};
