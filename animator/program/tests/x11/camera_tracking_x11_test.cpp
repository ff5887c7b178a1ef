// The camera dialog's tracking page in the running program: Add makes track
// points in the list, a double click on a row renames the point, and the
// saved project holds the points under their names; Images... takes a
// numbered sequence, the page's preview shows its first picture, and a
// double click on the preview opens the tracker display on it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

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
// The list's row pitch.
constexpr int kListRowPitch = 19;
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

// The window's pixels as ImageMagick's txt lines give them, (h, v) to
// "R,G,B"; empty when the picture cannot be taken.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::array<int, 3>> pixels;
  const std::array<int, 3>& At(int h, int v) const { return pixels[std::size_t(v) * std::size_t(width) + std::size_t(h)]; }
};
// The window's place on the screen, from xwininfo.
std::array<int, 2> ScreenPlace(const std::string& window) {
  const std::string info =
      CommandOutput("DISPLAY=" + std::string(TestDisplay()) + " xwininfo -id " + window + " 2>/dev/null");
  std::array<int, 2> at = {0, 0};
  for (const auto& [key, index] : {std::pair{"Absolute upper-left X:", 0}, std::pair{"Absolute upper-left Y:", 1}})
    if (const std::size_t found = info.find(key); found != std::string::npos)
      at[std::size_t(index)] = std::atoi(info.c_str() + found + std::strlen(key));
  return at;
}

// The screen over the window (OpenGL draws the camera window's picture into
// a child window of its own, which the window's own picture leaves out).
Picture Grab(const std::string& window) {
  Picture p;
  const Placed at = PlacedWindow(window);
  if (!at.viewable) return p;
  const std::array<int, 2> place = ScreenPlace(window);
  const std::string crop = std::to_string(at.width) + "x" + std::to_string(at.height) + "+" +
                           std::to_string(place[0]) + "+" + std::to_string(place[1]);
  const std::string text = CommandOutput("DISPLAY=" + std::string(TestDisplay()) + " import -window root -crop " +
                                         crop + " -depth 8 txt:- 2>/dev/null", std::size_t(1) << 28);
  p.width = at.width, p.height = at.height;
  p.pixels.assign(std::size_t(p.width) * std::size_t(p.height), {0, 0, 0});
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    int h = 0, v = 0, r = 0, g = 0, b = 0;
    if (line.empty() || line[0] == '#') continue;
    if (std::sscanf(line.c_str(), "%d,%d: (%d,%d,%d", &h, &v, &r, &g, &b) != 5) continue;
    if (h < p.width && v < p.height) p.pixels[std::size_t(v) * std::size_t(p.width) + std::size_t(h)] = {r, g, b};
  }
  return p;
}

// The leftmost marker's square (side 7 for the page's marker size 3): its
// pure red pixels in the seven columns from the leftmost red one, so the
// name drawn right of it stays out; right < left when none shows.
struct Box {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  int H() const { return (left + right) / 2; }
  int V() const { return (top + bottom) / 2; }
  bool Found() const { return right >= left; }
};
Box MarkerBox(const Picture& p) {
  constexpr std::array<int, 3> kRed = {255, 0, 0};
  Box b;
  for (int v = 0; v < p.height; ++v)
    for (int h = 0; h < p.width; ++h)
      if (p.At(h, v) == kRed) b.left = std::min(b.left, h);
  if (b.left >= p.width) return b;
  for (int v = 0; v < p.height; ++v)
    for (int h = b.left; h < std::min(p.width, b.left + 7); ++h)
      if (p.At(h, v) == kRed) b.right = std::max(b.right, h), b.top = std::min(b.top, v), b.bottom = std::max(b.bottom, v);
  return b;
}

// The camera's dialog opened from the new project's main frame with
// plate0001.png of the home folder chosen as its footage: the dialog's
// window, empty with a failure when it did not come.
std::string OpenDialogOnPlates(ProgramProcess& program, const std::string& frame) {
  const std::string dialog = OpenCameraDialog(program, frame);
  const std::string open = dialog.empty() ? std::string() : OpenFootageChooser(dialog);
  if (open.empty()) {
    ADD_FAILURE() << "no camera dialog or image chooser: " << program.State();
    return {};
  }
  if (!TypeAndReturnWhile(open, (program.Home() / "plate0001.png").string(), 64,
                          [&] { return PlacedWindow(open).viewable; })) {
    ADD_FAILURE() << "the chooser stays: " << program.State();
    return {};
  }
  return dialog;
}

TEST(CameraTrackingOnDisplay, ARowSelectedLightsItsPointInTheCameraWindowWhereAPressSelectsTheRowAndADragMovesIt) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  // The z-buffer engine draws the views, the same on any display.
  const std::string preferences = WithViewDisplay(FirstStartPreferences(), 6, 1);
  ASSERT_FALSE(preferences.empty());
  ProgramProcess program({}, {{kPreferencesFile, preferences}});
  std::string window;
  StartNewProject(program, "matched.prj", window);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(WritePlates(program.Home(), 100, 100, 3));
  const auto shot = [&](const char* leaf) {
    if (const char* keep = std::getenv("SUITE_SCREENSHOT_DIR"))
      std::system(("DISPLAY=" + std::string(TestDisplay()) + " import -window root png24:" +
                   (fs::path(keep) / leaf).string() + " 2>/dev/null").c_str());
  };
  const std::string dialog = OpenDialogOnPlates(program, window);
  ASSERT_FALSE(dialog.empty()) << program.State();
  ASSERT_TRUE(ClickAt(dialog, kAdd[0], kAdd[1]));
  // The dialogs lie over the camera window: the camera's goes lower down,
  // the light's (opened with it) out of the way.
  std::system(("DISPLAY=" + std::string(TestDisplay()) + " xdotool windowmove " + dialog + " 25 380 2>/dev/null").c_str());
  const std::string light = FirstWindowNamed(TestDisplay(), "^Light 1$");
  if (!light.empty())
    std::system(("DISPLAY=" + std::string(TestDisplay()) + " xdotool windowmove " + light + " 200 990 2>/dev/null").c_str());
  ::usleep(500000);
  shot("match_added.png");
  const std::string camera = program.Window("^Camera 1 \\(matched\\.prj\\)$");
  ASSERT_FALSE(camera.empty()) << program.State();
  Box marker;
  ASSERT_TRUE(Eventually([&] { return (marker = MarkerBox(Grab(camera))).Found(); }))
      << "the point drawn in the camera window: " << program.State();
  const auto filled = [&](const Box& b) {
    const Picture p = Grab(camera);
    return p.width > b.H() && p.height > b.V() && p.At(b.H(), b.V()) == std::array<int, 3>{255, 0, 0};
  };
  EXPECT_FALSE(filled(marker)) << "framed only while its row is not selected";
  // A selected row shows its name on the dark highlight.
  const auto rowLit = [&](int row) {
    int dark = 0;
    const std::vector<std::string> pixels = PixelsOfRow(dialog, kFirstRow[0] - 4, kFirstRow[1] + 5 + row * kListRowPitch, 40);
    for (const std::string& px : pixels) {
      int r = 255, g = 255, b = 255;
      std::sscanf(px.c_str(), "%d,%d,%d", &r, &g, &b);
      dark += r < 100 && g < 100 && b < 100;
    }
    return dark > 20;
  };
  EXPECT_FALSE(rowLit(0));

  // Pressed in the camera window and dragged: the point follows, lit, and
  // its row is selected.
  std::vector<DragPoint> path;
  for (int step = 0; step <= 4; ++step) path.push_back({marker.H() + 10 * step, marker.V() + 5 * step});
  Box moved;
  // The point follows the button as it is: held until the point is drawn at the end.
  EXPECT_TRUE(DragUntil(camera, path, 0.15, [&] {
    moved = MarkerBox(Grab(camera));
    // The sample keeps whole footage pixels, about 4 window pixels here.
    return moved.Found() && std::abs(moved.H() - (marker.H() + 40)) <= 5 && std::abs(moved.V() - (marker.V() + 20)) <= 5;
  })) << "moved to " << moved.H() << ", " << moved.V() << " from " << marker.H() << ", " << marker.V();
  shot("match_dragged.png");
  EXPECT_TRUE(filled(moved)) << "the pressed point is the selected one";
  EXPECT_TRUE(Eventually([&] { return rowLit(0); })) << "its row selected";

  // A second point, at the middle again; its row chosen in the list lights
  // it and puts the first one out.
  ASSERT_TRUE(ClickAt(dialog, kAdd[0], kAdd[1]));
  EXPECT_TRUE(Eventually([&] {
    const Picture p = Grab(camera);
    return p.width > marker.H() && p.At(marker.left, marker.V()) == std::array<int, 3>{255, 0, 0};
  })) << "the second point drawn where the first began";
  ::usleep(300000);
  ASSERT_TRUE(ClickAt(dialog, kFirstRow[0], kFirstRow[1] + kListRowPitch));
  EXPECT_TRUE(Eventually([&] { return filled(marker) && !filled(moved); })) << "the second row's point lit alone";
  EXPECT_TRUE(rowLit(1));
  EXPECT_FALSE(rowLit(0));
  shot("match_second.png");
  EXPECT_TRUE(program.Running()) << program.State();
}

}  // namespace
