// viewrun on the test display, where the OpenGL engine draws: an empty
// scene without the grid in each orthographic window is the background
// within one level.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "animator/views/tests/viewrun_run.h"
#include "framework/image_codec/png_file.h"

namespace {

TEST(ViewRunOnDisplayTest, AnEmptySceneDrawsOnlyTheBackgroundThroughOpenGL) {
  const char* display = std::getenv("SUITE_TEST_DISPLAY");
  if (!display) GTEST_SKIP() << "no test display (SUITE_TEST_DISPLAY)";
  const std::filesystem::path picture = std::filesystem::temp_directory_path() / "viewrun_gl_test.png";
  for (int kind = 1; kind <= 3; ++kind) {
    int status = -1;
    const std::string out =
        RunViewRun(std::to_string(kind) + " 320 240 2 8 " + picture.string() + " " + display, &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out.find("alert"), std::string::npos) << out;
    EXPECT_NE(out.find("engine 2\n"), std::string::npos) << "the OpenGL engine drew: " << out;
    int left = 0, top = 0, right = 0, bottom = 0;
    const std::size_t at = out.find("draw ");
    ASSERT_NE(at, std::string::npos) << out;
    ASSERT_EQ(std::sscanf(out.c_str() + at, "draw %d %d %d %d", &left, &top, &right, &bottom), 4) << out;
    FWDecodedImage image;
    std::string error;
    ASSERT_TRUE(FWReadPng(picture, image, error)) << error;
    ASSERT_GE(image.Width(), right);
    ASSERT_GE(image.Height(), bottom);
    ASSERT_LT(left, right);
    int wrong = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        const std::uint32_t p = image.pixels[std::size_t(y) * image.Width() + x];
        const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
        wrong += std::abs(r - 206) > 1 || std::abs(g - 209) > 1 || std::abs(b - 216) > 1;  // 'bgcl'
      }
    EXPECT_EQ(wrong, 0) << "kind " << kind;
  }
  std::filesystem::remove(picture);
}

}  // namespace
