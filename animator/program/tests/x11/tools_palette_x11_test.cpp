// The tools palette as a user meets it on the test display: Window > Tools
// Palette shows it as a utility window of its own over the main frame; a
// click on its rotate button and the S key press their buttons; the saved
// project keeps it shown at its place.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <unistd.h>

#include "animator/program/tests/x11/program_process.h"

namespace {

using namespace program_test;

// The palette's buttons are 31-pixel cells inside its frame: the content
// starts 3 pixels in and below the 25-pixel title strip.
constexpr int kContentLeft = 3, kContentTop = 25, kCell = 31;
constexpr int kRotateButton = 2, kScaleButton = 3;
constexpr int kToolsPaletteItem = 1;

// A point near the corner of a button of the first row, clear of its glyph.
int ButtonCornerH(int button) { return kContentLeft + (button - 1) * kCell + 3; }
constexpr int kButtonCornerV = kContentTop + 3;

// Pressed buttons are drawn on the dark green of the palette's frame.
bool ShowsPressed(const std::string& palette, int button) {
  return PixelAt(palette, ButtonCornerH(button), kButtonCornerV) == "96,120,92";
}

std::string Property(const std::string& window, const std::string& name) {
  return CommandOutput("DISPLAY=" + std::string(TestDisplay()) + " xprop -id " + window + " " + name + " 2>/dev/null");
}

TEST(ToolsPaletteOnDisplay, TheWindowMenuShowsItOverTheFrameAndItsButtonsAndKeysChooseTheMode) {
  ProgramProcess program;
  ASSERT_TRUE(program.Started());
  std::string frame;
  StartNewProject(program, "palette.prj", frame);
  if (HasFatalFailure()) return;
  const std::string palette = ShowPaletteFromWindowMenu(program, frame, "^Tools$", kToolsPaletteItem);
  if (HasFatalFailure()) return;
  EXPECT_NE(Property(palette, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_UTILITY"), std::string::npos);
  const std::string owner = Property(palette, "WM_TRANSIENT_FOR");
  char frameId[32];
  std::snprintf(frameId, sizeof frameId, "0x%lx", std::stoul(frame, nullptr, 0));
  EXPECT_NE(owner.find(frameId), std::string::npos) << owner << " is not the main frame " << frameId;

  ASSERT_TRUE(Eventually([&] { return ShowsPressed(palette, 1); })) << "the move mode's button";
  EXPECT_FALSE(ShowsPressed(palette, kRotateButton));
  ClickAt(palette, ButtonCornerH(kRotateButton) + 12, kButtonCornerV + 12);
  EXPECT_TRUE(Eventually([&] { return ShowsPressed(palette, kRotateButton); })) << PixelAt(palette, 40, 28);
  EXPECT_FALSE(ShowsPressed(palette, 1));
  EXPECT_TRUE(SendKeysUntil(frame, "s", [&] { return ShowsPressed(palette, kScaleButton); }));
  EXPECT_FALSE(ShowsPressed(palette, kRotateButton));

  const fs::path file = program.Home() / "palette.prj";
  const FileStamp before = Stamp(file);
  ASSERT_TRUE(SendKeysUntil(frame, "ctrl+s", [&] { return Rewritten(file, before); })) << program.State();
  ASSERT_TRUE(Eventually([&] { return HoldsWholeChunks(file); }));
  const std::string record = PaletteWindowRecord(FileBytes(file), "spal");
  // Shown, layout 0, at its place (10, 40), its size stored.
  ASSERT_EQ(record.size(), 14u);
  EXPECT_EQ(record.substr(0, 9), std::string("\x01\x00\x00\x00\x01\x00\x0A\x00\x28", 9));
  EXPECT_EQ(record[9], '\x01');
}

}  // namespace
