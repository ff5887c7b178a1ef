// Image-based lighting as a user reaches it on the test display: Render >
// Environment... opens the environment dialog, its Preset Folder button
// shows the IBL palette on the standard preset folder, a double click on a
// preset's cell opens the load dialog, and Return loads the preset's
// lights into the project that Ctrl+S saves.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "animator/program/tests/x11/program_process.h"

namespace {

using namespace program_test;

// The Render menu of the main frame and its third item, Environment...
constexpr int kRenderMenu[] = {629, 10}, kEnvironmentItem[] = {640, 55};
// Layout 436: the Preset Folder button (item 12).
// Dialog contents start 3 pixels in and below the 25-pixel title strip.
constexpr int kPresetFolderButton[] = {3 + 109, 25 + 404};
// The palette's field of 128-unit cells inside its title strip and border:
// cell 1 is the first subfolder's.
constexpr int kFirstFolderCell[] = {3 + 128 + 64, 25 + 64};

const std::string kPresets = ".local/share/Radeda/TW Presets/Environment/TW IBL Presets/";

TEST(EnvironmentOnDisplay, RenderEnvironmentLoadsAPresetFromThePaletteIntoTheSavedProject) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program({}, {{kPresets + "Sunset/Sunset.ibl",
                               "[Header]\r\nName = \"Sunset\"\r\nNorth = 0\r\n"
                               "[Sun]\r\nSUNcolor = 255,200,100\r\nSUNmulti = 2\r\nSUNu = 0.25\r\nSUNv = 0.25\r\n"
                               "[Light1]\r\nLIGHTname = \"Fill\"\r\nLIGHTu = 0.75\r\nLIGHTv = 0.4\r\n"}});
  ASSERT_TRUE(program.Started());
  std::string frame;
  StartNewProject(program, "lit.prj", frame);
  if (HasFatalFailure()) return;

  const std::string dialog = program.Window("^Environment$");
  ASSERT_FALSE(dialog.empty()) << "made hidden at start-up: " << program.State();
  ASSERT_TRUE(Eventually([&] {
    if (!PlacedWindow(dialog).viewable) ChooseFromMenuBar(program, frame, kRenderMenu, kEnvironmentItem);
    return PlacedWindow(dialog).viewable;
  })) << program.State();

  std::string palette;
  ASSERT_TRUE(Eventually([&] {
    palette = ShownWindowNamed("^TW IBL Presets$");
    if (palette.empty()) ClickAt(dialog, kPresetFolderButton[0], kPresetFolderButton[1]);
    return !palette.empty();
  })) << program.State();

  std::string load;
  ASSERT_TRUE(Eventually([&] {
    load = ShownWindowNamed("^Load Sunset\\.ibl$");
    if (!load.empty()) return true;
    DoubleClickAt(palette, kFirstFolderCell[0], kFirstFolderCell[1]);
    ::usleep(300000);
    return false;
  })) << program.State();
  ASSERT_TRUE(SendKeysUntil(load, "Return", [&] { return ShownWindowNamed("^Load Sunset\\.ibl$").empty(); }));

  ASSERT_TRUE(SendKeys(frame, "ctrl+s"));
  const fs::path project = program.Home() / "lit.prj";
  EXPECT_TRUE(Eventually([&] {
    const std::string bytes = FileBytes(project);
    return bytes.find("IBL Lights Set") != std::string::npos && bytes.find("Fill") != std::string::npos;
  })) << program.State();
  EXPECT_TRUE(program.Running()) << program.State();
}

}  // namespace
