// The camera dialog's tracking page in the running program: Add makes track
// points in the list, a double click on a row renames the point, and the
// saved project holds the points under their names; Images... takes a
// numbered sequence, the page's preview shows its first picture, and a
// double click on the preview opens the tracker display on it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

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

// Three 40 x 30 PNG frames of one colour, plate0001.png to plate0003.png.
bool WritePlates(const fs::path& folder) {
  const std::string script =
      "import zlib,struct\n"
      "def c(t,d): return struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d)&0xffffffff)\n"
      "raw=b''.join(b'\\x00'+b'\\x20\\xc0\\x40'*40 for _ in range(30))\n"
      "for n in (1,2,3):\n"
      "  open('" + folder.string() + "/plate%04d.png'%n,'wb').write(b'\\x89PNG\\r\\n\\x1a\\n'+c(b'IHDR',struct.pack('>IIBBBBB',40,30,8,2,0,0,0))"
      "+c(b'IDAT',zlib.compress(raw))+c(b'IEND',b''))\n";
  const std::string command = "python3 -c \"" + script + "\"";
  return std::system(command.c_str()) == 0 && fs::exists(folder / "plate0003.png");
}

TEST(CameraTrackingOnDisplay, ADoubleClickOnTheFootagesPreviewOpensTheTracker) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  std::string window;
  StartNewProject(program, "tracking.prj", window);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(WritePlates(program.Home()));
  const auto shown = [](const char* title) { return PlacedWindow(FirstWindowNamed(TestDisplay(), title)).viewable; };
  ASSERT_TRUE(SendKeysUntil(window, "ctrl+a ctrl+e", [&] { return !program.Running() || shown("^Camera 1$"); }))
      << program.State();
  const std::string dialog = FirstWindowNamed(TestDisplay(), "^Camera 1$");
  ASSERT_FALSE(dialog.empty()) << program.State();
  // The light's editor opened over it: the camera's title bar brings it up.
  ClickAt(dialog, 300, 10);
  ::usleep(300000);
  // Items in the dialog's layout, inside its frame (3) and title bar (25).
  constexpr int kImagesButton[] = {3 + 662, 25 + 62}, kPreview[] = {3 + 682, 25 + 123};
  std::string open;
  for (int attempt = 0; attempt < 10 && open.empty(); ++attempt) {
    ClickAt(dialog, kImagesButton[0], kImagesButton[1]);
    for (int i = 0; i < 20 && (open = FirstWindowNamed(TestDisplay(), "^Open an image:$")).empty(); ++i)
      ::usleep(100000);
  }
  ASSERT_FALSE(open.empty()) << program.State();
  ASSERT_TRUE(TypeAndReturnWhile(open, (program.Home() / "plate0001.png").string(), 64,
                                 [&] { return PlacedWindow(open).viewable; }))
      << program.State();
  EXPECT_TRUE(Eventually([&] { return PixelAt(dialog, kPreview[0], kPreview[1]) == "32,192,64"; }))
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
