// The icon and manipulator palettes as a user meets them on the test
// display: Edit > Palettes > Camera Icons shows the camera icon palette, and
// a size typed into it reaches the preferences file.
#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

#include "animator/program/tests/x11/program_process.h"

namespace {

using namespace program_test;

// The Edit menu, its Palettes item and the submenu's Camera Icons item, in
// the main frame's pixels; the submenu opens when the pointer rests on its
// item and moves right onto it.
constexpr int kEditMenu[] = {50, 10};
constexpr int kPalettesItem[] = {76, 168};
constexpr int kSubmenuEntry[] = {190, 169};
constexpr int kCameraIconsItem[] = {200, 197};
// The icon size's number field, inside the palette's frame.
constexpr int kSizeField[] = {3 + 200, 25 + 14};

void Pointer(const std::string& window, const int at[2], bool click) {
  const std::string command = "DISPLAY=" + std::string(TestDisplay()) + " xdotool mousemove --window " + window + " " +
                              std::to_string(at[0]) + " " + std::to_string(at[1]) + (click ? " click 1" : "") +
                              " 2>/dev/null";
  std::system(command.c_str());
  ::usleep(400000);
}

TEST(SizePalettesOnDisplay, EditPalettesShowsTheCameraIconsAndATypedSizeIsWrittenToThePreferences) {
  ProgramProcess program;
  ASSERT_TRUE(program.Started());
  std::string frame;
  StartNewProject(program, "icons.prj", frame);
  if (HasFatalFailure()) return;
  const std::string palette = program.Window("^Camera$");
  ASSERT_FALSE(palette.empty()) << program.State();
  EXPECT_FALSE(PlacedWindow(palette).viewable) << "palettes start hidden";
  bool shown = false;
  for (int attempt = 0; attempt < 10 && !shown; ++attempt) {
    Pointer(frame, kEditMenu, true);
    Pointer(frame, kPalettesItem, false);
    Pointer(frame, kSubmenuEntry, false);
    Pointer(frame, kCameraIconsItem, true);
    for (int i = 0; i < 20 && !(shown = PlacedWindow(palette).viewable); ++i) ::usleep(250000);
  }
  ASSERT_TRUE(shown) << program.State();

  const fs::path preferences = program.Home() / kPreferencesFile;
  const FileStamp before = Stamp(preferences);
  ClickAt(palette, kSizeField[0], kSizeField[1]);
  EXPECT_TRUE(SendKeysUntil(palette, "End BackSpace BackSpace BackSpace BackSpace 7 Return",
                            [&] { return Rewritten(preferences, before); }))
      << program.State();
}

}  // namespace
