// viewrun on the test display, where the OpenGL engine draws: an empty
// scene without the grid in each orthographic window is the background
// within one level.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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

}  // namespace
