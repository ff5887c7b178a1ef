// viewrun on the test display, where the OpenGL engine draws: an empty
// scene without the grid in each orthographic window is the background
// within one level, and a unit cube draws as its golden pictures show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "animator/views/tests/viewrun_run.h"

namespace {

TEST(ViewRunOnDisplayTest, AnEmptySceneDrawsOnlyTheBackgroundThroughOpenGL) {
  const char* display = std::getenv("SUITE_TEST_DISPLAY");
  if (!display) GTEST_SKIP() << "no test display (SUITE_TEST_DISPLAY)";
  const std::filesystem::path picture = std::filesystem::temp_directory_path() / "viewrun_gl_test.png";
  for (int kind = 1; kind <= 3; ++kind) {
    std::string out;
    const std::string arguments = std::to_string(kind) + " 320 240 2 8 " + picture.string() + " " + display;
    EXPECT_EQ(BackgroundMisses(arguments, picture, 1, &out), 0) << "kind " << kind;
    EXPECT_NE(out.find("engine 2\n"), std::string::npos) << "the OpenGL engine drew: " << out;
  }
  std::filesystem::remove(picture);
}

// The unit cube of a new project in the side window and the camera window,
// box (0), outline (3), lit outline (6) and lit faces (8) modes, through
// llvmpipe: 99 % of the draw area within 12 levels of the golden picture
// the z-buffer engine meets (written by the headless test), silhouettes
// within one pixel.  OpenGL has goldens of its own where the engines'
// rasterisers part (ViewRunGoldenOfOpenGL).
TEST(ViewRunOnDisplayTest, AUnitCubeThroughOpenGLMatchesItsGoldenPictures) {
  const char* display = std::getenv("SUITE_TEST_DISPLAY");
  if (!display) GTEST_SKIP() << "no test display (SUITE_TEST_DISPLAY)";
  const std::filesystem::path picture = std::filesystem::temp_directory_path() / "viewrun_gl_cube_test.png";
  for (int kind : {3, 4})
    for (int mode : {0, 3, 6, 8}) {
      const std::string shared = "viewrun_cube_" + std::to_string(kind) + "_mode" + std::to_string(mode);
      const std::string name = ViewRunGoldenOfOpenGL(shared, kind, mode);
      // The z-buffer engine writes the goldens the engines share.
      if (UpdatingGoldens() && name == shared) continue;
      FWDecodedImage image;
      int area[4] = {};
      const std::string arguments = "--cube " + std::to_string(kind) + " 320 240 2 " + std::to_string(mode) + " " +
                                    picture.string() + " " + display;
      if (!RunForDrawArea(arguments, picture, &image, area)) continue;
      const std::vector<std::uint32_t> shown = DrawAreaPixels(image, area);
      EXPECT_NE(std::count(shown.begin(), shown.end(), 0xFFCED1D8u), std::ptrdiff_t(shown.size()))
          << name << ": something besides the background";
      EXPECT_TRUE(MostlyMatchesGolden(name, shown, area[2] - area[0], area[3] - area[1], 12, 0.99));
      EXPECT_TRUE(SilhouettesMatchGolden(name, shown, area[2] - area[0], area[3] - area[1]));
    }
  std::filesystem::remove(picture);
}

// The camera window draws its 2-D overlay (the shade outside the image
// frame) over the OpenGL picture before the frame is shown: the overlay's
// surface takes the frame GL has just drawn, so the cube's white lines show
// inside the frame (taken from the picture the server showed, the frame was
// a flat grey).
TEST(ViewRunOnDisplayTest, TheCameraWindowsOverlayLiesOverTheFrameOpenGLHasJustDrawn) {
  const char* display = std::getenv("SUITE_TEST_DISPLAY");
  if (!display) GTEST_SKIP() << "no test display (SUITE_TEST_DISPLAY)";
  const std::filesystem::path picture = std::filesystem::temp_directory_path() / "viewrun_gl_camera_test.png";
  for (int mode : {3}) {
    FWDecodedImage image;
    int area[4] = {};
    const std::string arguments = "--cube 4 320 240 2 " + std::to_string(mode) + " " + picture.string() + " " + display;
    ASSERT_TRUE(RunForDrawArea(arguments, picture, &image, area)) << mode;
    const std::vector<std::uint32_t> shown = DrawAreaPixels(image, area);
    const auto white = std::count_if(shown.begin(), shown.end(), [](std::uint32_t p) {
      return ((p >> 16) & 0xFF) > 240 && ((p >> 8) & 0xFF) > 240 && (p & 0xFF) > 240;
    });
    EXPECT_GT(white, 200) << "mode " << mode << ": the cube's lines inside the image frame";
  }
  std::filesystem::remove(picture);
}

}  // namespace
