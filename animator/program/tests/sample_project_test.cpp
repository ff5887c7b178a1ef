// The README's road from the built programs: the sample project the build
// writes opens through the program's project reader, and its render job
// renders through the front end without a window into frames that match the
// stored picture of frame 1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "animator/program/tests/rendered_scene_fixture.h"
#include "animator/program/tests/x11/saved_project.h"
#include "framework/image_codec/png_file.h"
#include "framework/tests/golden_image.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Radeda on the control file in a home of its own, without a display: its
// exit status (-1 when it could not start or ended on a signal).
int RenderWithTheFrontEnd(const fs::path& control, const fs::path& home, std::string& said) {
  fs::create_directories(home / "tmp");
  std::vector<std::string> env = {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
                                  "XDG_DATA_HOME=" + (home / "data").string(),
                                  "XDG_CACHE_HOME=" + (home / "cache").string(), "TMPDIR=" + (home / "tmp").string(),
                                  "PATH=/usr/bin:/bin"};
  for (char** e = environ; *e; ++e)
    for (const char* kept : {"ASAN_OPTIONS=", "LSAN_OPTIONS=", "UBSAN_OPTIONS="})
      if (std::string(*e).rfind(kept, 0) == 0) env.push_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  int status = -1;
  said = rendered_scene::RunFrontEnd(control, home / "radeda.txt", status, envp.data());
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SampleProject, OpensWithItsModelsAndRendersThroughTheFrontEndAsItsPictureShows) {
  const fs::path samples = SAMPLE_DIR;
  std::vector<std::array<double, 3>> groups;
  std::string why;
  ASSERT_TRUE(saved_project::GroupPositions(samples / "sample.prj", &groups, &why)) << why;
  EXPECT_EQ(groups.size(), 3u) << "the floor, the ball and the box";

  // The job writes its frames into the sample's "frames" folder.
  const fs::path frames = samples / "frames";
  for (const auto& e : fs::directory_iterator(frames)) fs::remove(e.path());
  const fs::path home = fs::temp_directory_path() / ("sample-render-" + std::to_string(::getpid()));
  fs::remove_all(home);
  // A finished job's control file is deleted: the copy goes, the build's stays.
  fs::create_directories(home);
  fs::copy_file(samples / "sample.ccn", home / "sample.ccn");
  std::string said;
  EXPECT_EQ(RenderWithTheFrontEnd(home / "sample.ccn", home, said), 0) << said;
  EXPECT_FALSE(fs::exists(home / "sample.ccn")) << "the finished job's control file";
  fs::remove_all(home);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(frames)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names, (std::vector<std::string>{"sample_0001.png", "sample_0002.png", "sample_0003.png",
                                             "sample_0004.png", "sample_0005.png"}))
      << said;

  FWDecodedImage frame;
  std::string error;
  ASSERT_TRUE(FWReadPng((frames / "sample_0001.png").string(), frame, error)) << error;
  // Within 6 levels a channel on 99 % of the pixels (an edge one pixel over
  // still matches): the same picture, whatever the compiler's rounding.
  EXPECT_TRUE(MostlyMatchesGolden("sample_frame_1", PixelsOf(frame), frame.Width(), frame.Height(), 6, 0.99));
}

}  // namespace
