#pragma once
// The image display tests' program: an application, the image engines and
// a scratch folder of pictures written by the tests.
#include <cstdint>
#include <filesystem>
#include <string>

#include "animator/shell/tests/shell_test_support.h"
#include "base/files/fs_locator.h"

class ImageDisplayTest : public shell_test::ShellTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A w x h PNG of one pixel value (0xAARRGGBB).
  Atlas::FS_Locator Png(const std::string& name, int w, int h, std::uint32_t pixel = 0);
  Atlas::FS_Locator In(const std::string& name) const { return Atlas::FS_Locator((folder / name).c_str()); }

  std::filesystem::path folder;
};
