// File > Open of a LightWave scene in the running program: the scene is
// recognised, the new project's file asked for, and the project written with
// the scene's object converted beside it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>

#include "animator/program/tests/x11/program_process.h"
#include "animator/translators/tests/lightwave_writer.h"

namespace {

using namespace program_test;

const std::string kOpenDialog = "^Open a project or scene:$";

TEST(LightWaveSceneOnDisplay, FileOpenOfASceneMakesAProjectWithItsObject) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  const lightwave_test::Bytes lwo = lightwave_test::UvSquareLwo2();
  ProgramProcess program({}, {{"ship.lws", "LWSC\r\n3\r\n\r\nLoadObject C:\\Models\\hull.lwo\r\nPivotPoint 0 1 0\r\n"},
                              {"hull.lwo", std::string(lwo.begin(), lwo.end())}});
  ASSERT_TRUE(program.Started());
  const std::string window = program.MainFrame();
  ASSERT_FALSE(window.empty()) << "main frame: " << program.State();
  ASSERT_TRUE(SendKeys(window, "ctrl+o"));
  NewProjectNamed(program.Window(kOpenDialog), "ship.lws");
  NewProjectNamed(program.Window(kSaveDialog), "ship.prj");
  const fs::path object = program.Home() / "ship" / "Objects" / "hull_lwo.fac";
  EXPECT_TRUE(Eventually([&] { return fs::exists(object) && fs::exists(program.Home() / "ship.prj"); }))
      << program.State();
  EXPECT_TRUE(Eventually([&] { return FileBytes(program.Home() / "ship.prj").find("hull_lwo.fac") != std::string::npos; }));
  ASSERT_TRUE(SendKeys(window, "ctrl+q"));
  const int status = program.WaitForEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
