// viewrun as a user runs it: an empty scene in each orthographic window,
// with either engine kind, draws nothing but the background.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "animator/views/tests/viewrun_run.h"
#include "framework/image_codec/png_file.h"
#include "framework/tests/golden_image.h"

namespace {

TEST(ViewRunTest, AnEmptySceneDrawsOnlyTheBackgroundInEveryOrthographicWindow) {
  const std::filesystem::path picture = std::filesystem::temp_directory_path() / "viewrun_test.png";
  for (int kind = 1; kind <= 3; ++kind) {
    for (int engine = 1; engine <= 2; ++engine) {
      std::string out;
      const std::string arguments =
          std::to_string(kind) + " 320 240 " + std::to_string(engine) + " 8 " + picture.string();
      EXPECT_EQ(BackgroundMisses(arguments, picture, 0, &out), 0) << "kind " << kind << " engine " << engine;
    }
  }
  std::filesystem::remove(picture);
}

// viewrun of one window at 320 x 240 with engine 1 and shading mode 8: the
// picture and the draw area in it.
void DrawnWindow(int kind, const std::filesystem::path& picture, FWDecodedImage* image, int area[4]) {
  int status = -1;
  const std::string out = RunViewRun(std::to_string(kind) + " 320 240 1 8 " + picture.string(), &status);
  ASSERT_EQ(status, 0) << out;
  ASSERT_EQ(std::sscanf(out.c_str(), "draw %d %d %d %d", &area[0], &area[1], &area[2], &area[3]), 4) << out;
  std::string error;
  ASSERT_TRUE(FWReadPng(picture, *image, error)) << error;
}

TEST(ViewRunTest, TheCameraWindowShadesWhatLiesOutsideItsImageFrame) {
  const std::filesystem::path picture = std::filesystem::temp_directory_path() / "viewrun_camera_test.png";
  FWDecodedImage image;
  int area[4] = {};
  DrawnWindow(4, picture, &image, area);
  if (::testing::Test::HasFatalFailure()) return;
  const int left = area[0], top = area[1], right = area[2], bottom = area[3];
  auto at = [&image](int x, int y) { return image.pixels[std::size_t(y) * image.Width() + x] & 0xFFFFFFu; };
  const int midY = (top + bottom) / 2, midX = (left + right) / 2;
  EXPECT_EQ(at(midX, midY), 0xCED1D8u) << "inside the 4:3 frame: the background";
  const std::uint32_t side = at(left + 2, midY);
  EXPECT_LT(side & 0xFFu, 0xD8u * 60 / 100) << "left of the frame: shaded";
  EXPECT_EQ(at(right - 3, midY), side) << "right of it the same";
  std::filesystem::remove(picture);
}

// The control strip under the draw area of each window kind, as a user
// sees it with the pointer outside the window.
TEST(ViewRunTest, EachWindowsStripMatchesItsGoldenPicture) {
  const std::filesystem::path picture = std::filesystem::temp_directory_path() / "viewrun_strip_test.png";
  for (int kind = 1; kind <= 4; ++kind) {
    FWDecodedImage image;
    int area[4] = {};
    DrawnWindow(kind, picture, &image, area);
    if (::testing::Test::HasFatalFailure()) return;
    const int left = area[0], right = area[2], bottom = area[3];
    constexpr int kStrip = 15;
    ASSERT_GE(image.Height(), bottom + kStrip);
    const auto* strip = reinterpret_cast<const std::uint8_t*>(&image.pixels[std::size_t(bottom) * image.Width() + left]);
    EXPECT_TRUE(MatchesGolden("view_strip_" + std::to_string(kind), strip, right - left, kStrip,
                              std::ptrdiff_t(image.Width()) * 4));
  }
  std::filesystem::remove(picture);
}

TEST(ViewRunTest, BadArgumentsAreRefused) {
  for (const char* arguments : {"", "5 320 240 1 8 x.png", "1 320 240 3 8 x.png", "1 -5 240 1 8 x.png",
                                "1 320 240 1 8"}) {
    int status = -1;
    RunViewRun(arguments, &status);
    EXPECT_NE(status, 0) << arguments;
  }
  int status = -1;
  const std::string out = RunViewRun("1 320 240 1 8 /nonexistent-folder/x.png", &status);
  EXPECT_NE(status, 0) << "a failed write is reported: " << out;
}

}  // namespace
