#pragma once
// The image display tests' program: an application, the image engines and
// a scratch folder of pictures written by the tests.
#include <cstdint>
#include <filesystem>
#include <string>

#include "animator/shell/tests/shell_test_support.h"
#include "base/files/fs_locator.h"
#include "framework/window_system.h"

class TWDisplay;

class ImageDisplayTest : public shell_test::ShellTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A w x h PNG of one pixel value (0xAARRGGBB).
  Atlas::FS_Locator Png(const std::string& name, int w, int h, std::uint32_t pixel = 0);
  Atlas::FS_Locator In(const std::string& name) const { return Atlas::FS_Locator((folder / name).c_str()); }
  // What the window shows (0xRRGGBB) at its local point `p`: the painted
  // surface, not the display's buffer; 0x01020304 off the surface.
  std::uint32_t OnWindow(TWDisplay* d, FWPoint p) const;
  // The screen point of the window's local point `p`, for scripted pointers.
  static FWPixelPoint OnScreen(TWDisplay* d, FWPoint p);

  std::filesystem::path folder;
};
