// The animation program on the test display: its main frame appears under
// the program's title and the window manager's close ends it with status 0.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "animator/program/tests/x11/program_process.h"
#include "framework/tests/x11/window_manager_messages.h"

namespace {

using namespace program_test;

const std::string kSaveDialog = "^Save the new project as:$";

// In the save dialog Control+N opened: `leaf` typed over the save dialog's name and Return.
void NewProjectNamed(const std::string& dialog, const std::string& leaf) {
  ASSERT_FALSE(dialog.empty()) << "no save dialog";
  std::string erase = "End";
  for (int i = 0; i < 64; ++i) erase += " BackSpace";
  ASSERT_TRUE(SendKeys(dialog, erase));
  const std::string type = "DISPLAY=" + std::string(TestDisplay()) + " xdotool type --window " + dialog + " '" +
                           leaf + "' 2>/dev/null";
  ASSERT_EQ(std::system(type.c_str()), 0);
  ASSERT_TRUE(SendKeys(dialog, "Return"));
}

TEST(ProgramOnDisplay, TheMainFrameCarriesTheTitleAndItsCloseQuits) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  ASSERT_TRUE(program.Started());
  const std::string window = program.MainFrame();
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(SendDeleteWindow(TestDisplay(), std::stoul(window)));
  const int status = program.WaitForEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(fs::is_directory(program.Home() / ".local/share/Radeda/TW Sockets"));
}

TEST(ProgramOnDisplay, WithNoProjectSaveWritesNothingAndQuitEndsTheProgram) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  ASSERT_TRUE(program.Started());
  const std::string window = program.MainFrame();
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(SendKeys(window, "ctrl+s"));
  ASSERT_TRUE(SendKeys(window, "ctrl+q"));
  const int status = program.WaitForEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  for (const auto& entry : fs::recursive_directory_iterator(program.Home()))
    EXPECT_NE(entry.path().extension(), ".prj") << entry.path();
}

}  // namespace

namespace {

// New makes the default scene (a world, a light and a camera) and writes it
// to the named file at once.
TEST(ProgramOnDisplay, NewWritesTheNamedProjectSaveRewritesItAndQuitEndsWithoutAsking) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  ASSERT_TRUE(program.Started());
  const std::string window = program.MainFrame();
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(SendKeys(window, "ctrl+n"));
  NewProjectNamed(program.Window(kSaveDialog), "first.prj");
  const fs::path file = program.Home() / "first.prj";
  ASSERT_TRUE(Eventually([&] { return fs::exists(file); }));
  const FileStamp before = Stamp(file);
  const std::string bytes = FileBytes(file);
  ASSERT_GE(bytes.size(), 10u);
  // 'vrsn', its size 2 and the version 4500 (0x1194).
  EXPECT_EQ(bytes.substr(0, 10), std::string("vrsn\0\0\0\x02\x11\x94", 10));
  std::vector<std::string> ids;
  for (const TopChunk& chunk : TopChunks(bytes)) ids.push_back(chunk.id);
  for (const char* wanted : {"caml", "litl", "wrll"})
    EXPECT_NE(std::find(ids.begin(), ids.end(), wanted), ids.end()) << wanted;

  ASSERT_TRUE(SendKeys(window, "ctrl+s"));
  EXPECT_TRUE(Eventually([&] { return Rewritten(file, before); }));
  ASSERT_TRUE(SendKeys(window, "ctrl+q"));
  const int status = program.WaitForEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The default scene New writes reads back whole: opened from the command
// line and saved, the file gets a new time and the same bytes.
TEST(ProgramOnDisplay, AProjectMadeByNewOpensFromTheCommandLineAndSavesToTheSameBytes) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  std::string made;
  {
    ProgramProcess program;
    ASSERT_TRUE(program.Started());
    const std::string window = program.MainFrame();
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(SendKeys(window, "ctrl+n"));
    NewProjectNamed(program.Window(kSaveDialog), "first.prj");
    const fs::path file = program.Home() / "first.prj";
    ASSERT_TRUE(Eventually([&] { return fs::exists(file); }));
    ASSERT_TRUE(SendKeys(window, "ctrl+q"));
    ASSERT_NE(program.WaitForEnd(), -1);
    made = FileBytes(file);
  }
  ASSERT_GT(made.size(), 10u);
  ProgramProcess program({"scene.prj"}, {{"scene.prj", made}});
  ASSERT_TRUE(program.Started());
  const std::string window = program.MainFrame();
  ASSERT_FALSE(window.empty());
  const fs::path file = program.Home() / "scene.prj";
  // Opening takes a moment; saves before it are refused and write nothing.
  const FileStamp before = Stamp(file);
  ASSERT_TRUE(Eventually([&] {
    SendKeys(window, "ctrl+s");
    return Rewritten(file, before);
  }));
  EXPECT_EQ(FileBytes(file), made);
  ASSERT_TRUE(SendKeys(window, "ctrl+q"));
  const int status = program.WaitForEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace

namespace {

// A project cut inside its camera list: the version, then a 'caml' FORM whose
// stated size runs past the end of the file.
const std::string kCutProject = std::string("vrsn\0\0\0\x02\x04\xAA", 10) +
                                std::string("FORM\0\0\0\x40" "camlCAMR\0\0\0\x30" "abc", 23);

TEST(ProgramOnDisplay, AProjectCutShortOnTheCommandLineIsAlertedOpensNothingAndKeepsItsBytes) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program({"cut.prj"}, {{"cut.prj", kCutProject}});
  ASSERT_TRUE(program.Started());
  const std::string window = program.MainFrame();
  ASSERT_FALSE(window.empty());
  // The read error comes as an alert over the main frame; Return dismisses it.
  std::vector<unsigned long> withAlert;
  ASSERT_TRUE(Eventually([&] { return (withAlert = UntitledWindows(window)).size() >= 2; }));
  for (unsigned long alert : withAlert) ASSERT_TRUE(SendKeys(std::to_string(alert), "Return"));
  EXPECT_TRUE(Eventually([&] { return UntitledWindows(window).size() < withAlert.size(); }));
  // No project is open: Save writes nothing, and Quit does not ask.
  ASSERT_TRUE(SendKeys(window, "ctrl+s"));
  ASSERT_TRUE(SendKeys(window, "ctrl+q"));
  const int status = program.WaitForEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(FileBytes(program.Home() / "cut.prj"), kCutProject);
  for (const auto& entry : fs::directory_iterator(program.Home()))
    if (entry.path().extension() == ".prj") EXPECT_EQ(entry.path().filename(), "cut.prj");
}

}  // namespace
