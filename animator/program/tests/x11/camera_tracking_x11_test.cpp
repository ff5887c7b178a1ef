// The camera dialog's tracking page in the running program: Add makes track
// points in the list, a double click on a row renames the point, and the
// saved project holds the points under their names; Images... takes a
// numbered sequence, the page's preview shows its first picture, and a
// double click on the preview opens the tracker display on it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "animator/program/tests/x11/camera_footage.h"
#include "animator/program/tests/x11/program_process.h"

namespace {

using namespace program_test;

// The layout window's rows and name pane, as its own test reads them.
constexpr int kFirstRowTop = 60, kRowPitch = 17, kBandHeight = 16, kNamesLeft = 48;
// The program draws the dialog's title bar above its layout.
constexpr int kTitle = 24;
// The page's Add button and the list's first row, in the dialog's
// window (the layout's frames below the title bar).
constexpr int kAdd[2] = {848, 184 + kTitle};
constexpr int kFirstRow[2] = {670, 182 + kTitle};
// The list's frame.
constexpr int kList[4] = {622, 174 + kTitle, 810, 282 + kTitle};

// Inside the list's frame, left of its scroll bar.
int ColoursInList(const std::string& dialog) {
  return ColoursIn(dialog, kList[0] + 2, kList[1], kList[2] - kList[0] - 20, kList[3] - kList[1]);
}

TEST(CameraTrackingOnDisplay, AddedPointsAreListedAndRenamedAndSavedWithTheProject) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  std::string frame;
  StartNewProject(program, "tracked.prj", frame);
  if (::testing::Test::HasFatalFailure()) return;
  const fs::path project = program.Home() / "tracked.prj";
  ASSERT_TRUE(Eventually([&] { return HoldsWholeChunks(project); })) << program.State();
  const std::string layout = OpenLayoutWindow(frame, "^tracked.prj$");
  ASSERT_FALSE(layout.empty()) << program.State();
  const std::string dialog = OpenCameraEditor(layout, kFirstRowTop, kRowPitch, kBandHeight, kNamesLeft);
  ASSERT_FALSE(dialog.empty()) << program.State();

  const auto grab = [&](const char* leaf) {
    if (const char* keep = std::getenv("SUITE_SCREENSHOT_DIR")) {
      const std::string command = "DISPLAY=" + std::string(TestDisplay()) + " import -window " + dialog + " png24:" +
                                  (fs::path(keep) / leaf).string() + " 2>/dev/null";
      std::system(command.c_str());
    }
  };
  grab("camera_tracking_opened.png");
  const int empty = ColoursInList(dialog);
  ASSERT_TRUE(ClickAt(dialog, kAdd[0], kAdd[1]));
  const bool drawn = Eventually([&] { return ColoursInList(dialog) > empty; });
  grab("camera_tracking_added.png");
  ASSERT_TRUE(drawn) << "a row drawn: " << program.State();
  ::usleep(300000);
  ASSERT_TRUE(ClickAt(dialog, kAdd[0], kAdd[1]));

  // A double click on the first row asks for its name.
  const std::vector<unsigned long> before = UntitledWindows(frame);
  std::string ask;
  ASSERT_TRUE(Eventually([&] {
    const std::string command = "DISPLAY=" + std::string(TestDisplay()) + " xdotool mousemove --window " + dialog +
                                " " + std::to_string(kFirstRow[0]) + " " + std::to_string(kFirstRow[1]) +
                                " click --repeat 2 --delay 80 1 2>/dev/null";
    if (std::system(command.c_str()) != 0) return false;
    for (int i = 0; i < 20; ++i) {
      const std::vector<unsigned long> added = UntitledWindowsAddedSince(before, frame);
      if (!added.empty()) {
        ask = std::to_string(added.front());
        return true;
      }
      ::usleep(100000);
    }
    return false;
  })) << program.State();
  ASSERT_TRUE(TypeAndReturnWhile(ask, "Corner", 16, [&] { return PlacedWindow(ask).viewable; })) << program.State();
  grab("camera_tracking_renamed.png");

  const FileStamp saved = Stamp(project);
  EXPECT_TRUE(SendKeysUntil(frame, "ctrl+s", [&] { return Rewritten(project, saved) && HoldsWholeChunks(project); }))
      << program.State();
  const std::string bytes = FileBytes(project);
  EXPECT_NE(bytes.find("Corner"), std::string::npos) << "the renamed point";
  EXPECT_NE(bytes.find("Target #1"), std::string::npos) << "the second point";
  EXPECT_EQ(bytes.find("Target #0"), std::string::npos) << "the first point's old name";
  EXPECT_TRUE(program.Running()) << program.State();
  SendKeys(frame, "ctrl+q");
  program.WaitForEnd();
}

TEST(CameraTrackingOnDisplay, ADoubleClickOnTheFootagesPreviewOpensTheTracker) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  std::string window;
  StartNewProject(program, "tracking.prj", window);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(WritePlates(program.Home(), 40, 30, 3));
  const std::string dialog = OpenCameraDialog(program, window);
  ASSERT_FALSE(dialog.empty()) << program.State();
  const int (&kPreview)[2] = kFootagePreview;
  const std::string open = OpenFootageChooser(dialog);
  ASSERT_FALSE(open.empty()) << program.State();
  ASSERT_TRUE(TypeAndReturnWhile(open, (program.Home() / "plate0001.png").string(), 64,
                                 [&] { return PlacedWindow(open).viewable; }))
      << program.State();
  EXPECT_TRUE(Eventually([&] { return PixelAt(dialog, kPreview[0], kPreview[1]) == kPlateColour; }))
      << "the preview shows the footage: " << PixelAt(dialog, kPreview[0], kPreview[1]);
  const std::string twice = "DISPLAY=" + std::string(TestDisplay()) + " xdotool mousemove --window " + dialog + " " +
                            std::to_string(kPreview[0]) + " " + std::to_string(kPreview[1]) +
                            " click --repeat 2 --delay 60 1 2>/dev/null";
  ASSERT_EQ(std::system(twice.c_str()), 0);
  std::string tracker;
  // The tracker display is titled with the footage's name and zoom.
  EXPECT_TRUE(Eventually([&] {
    return !(tracker = FirstWindowNamed(TestDisplay(), "^plate0001\\.png \\(1:1\\)$")).empty();
  })) << program.State();
  EXPECT_TRUE(PlacedWindow(tracker).viewable) << program.State();
  if (const char* keep = std::getenv("SUITE_SCREENSHOT_DIR")) {
    const std::string grab = "DISPLAY=" + std::string(TestDisplay()) + " import -window root png24:" +
                             (fs::path(keep) / "camera_tracking.png").string() + " 2>/dev/null";
    std::system(grab.c_str());
  }
  // The project changed: the program stays to ask about saving, and ends with the test.
}


}  // namespace
