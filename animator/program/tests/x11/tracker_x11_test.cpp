// The tracker display in the running program: the camera dialog takes a
// numbered sequence and a track point, a double click on its preview opens
// the tracker on the footage, and a track dragged there on frame 3 moves
// the camera's point on that frame only, as the saved project holds it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "animator/program/tests/x11/camera_footage.h"
#include "animator/program/tests/x11/program_process.h"

namespace {

using namespace program_test;

// Smaller than the tracker's least image area, so shown whole and centred.
constexpr int kPlateWidth = 120, kPlateHeight = 90;
constexpr unsigned char kPlate[3] = {32, 192, 64};  // kPlateColour, as WritePlates writes it

// The window's picture as the display shows it.
struct Grab {
  int width = 0, height = 0;
  std::string rgb;
  bool Is(int h, int v, const unsigned char (&c)[3]) const {
    const std::size_t at = (std::size_t(v) * std::size_t(width) + std::size_t(h)) * 3;
    return std::memcmp(rgb.data() + at, c, 3) == 0;
  }
};

Grab GrabWindow(const std::string& window) {
  Grab g;
  const std::string ppm = CommandOutput("DISPLAY=" + std::string(TestDisplay()) + " import -window " + window +
                                            " -depth 8 ppm:- 2>/dev/null",
                                        16 << 20);
  int max = 0, used = 0;
  if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &g.width, &g.height, &max, &used) != 3 || max != 255) return {};
  const std::size_t bytes = std::size_t(g.width) * std::size_t(g.height) * 3;
  if (ppm.size() < std::size_t(used) + 1 + bytes) return {};
  g.rgb = ppm.substr(std::size_t(used) + 1, bytes);
  return g;
}

// The window point of the footage's top left pixel: the first pixel of a
// full row of the plate's colour.
bool FootageCorner(const Grab& g, int& h, int& v) {
  for (int y = 0; y + kPlateHeight <= g.height; ++y)
    for (int x = 0; x + kPlateWidth <= g.width; ++x) {
      if (!g.Is(x, y, kPlate)) continue;
      int run = 0;
      while (run < kPlateWidth && g.Is(x + run, y, kPlate)) ++run;
      if (run == kPlateWidth && g.Is(x, y + kPlateHeight - 1, kPlate)) {
        h = x, v = y;
        return true;
      }
      x += run;
    }
  return false;
}

// Whether the window shows a track's cross centred within a pixel of (h,
// v): both arms whole, of one colour that is not the footage's.
bool CrossNear(const Grab& g, int h, int v) {
  constexpr int kArm = 4;  // the tracker's cross size
  for (int y = v - 1; y <= v + 1; ++y)
    for (int x = h - 1; x <= h + 1; ++x) {
      if (x < kArm || y < kArm || x + kArm >= g.width || y + kArm >= g.height || g.Is(x, y, kPlate)) continue;
      unsigned char c[3];
      std::memcpy(c, g.rgb.data() + (std::size_t(y) * std::size_t(g.width) + std::size_t(x)) * 3, 3);
      bool whole = true;
      for (int d = -kArm; d <= kArm && whole; ++d) whole = g.Is(x + d, y, c) && g.Is(x, y + d, c);
      if (whole) return true;
    }
  return false;
}

std::string BigDouble(double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, 8);
  std::string out(8, '\0');
  for (int i = 0; i < 8; ++i) out[std::size_t(i)] = char(bits >> (56 - 8 * i));
  return out;
}

TEST(TrackerOnDisplay, ATrackDraggedOnFrameThreeMovesTheCamerasPointThere) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  std::string frame;
  StartNewProject(program, "tracker.prj", frame);
  if (::testing::Test::HasFatalFailure()) return;
  const fs::path project = program.Home() / "tracker.prj";
  ASSERT_TRUE(Eventually([&] { return HoldsWholeChunks(project); })) << program.State();
  ASSERT_TRUE(WritePlates(program.Home(), kPlateWidth, kPlateHeight, 4));
  const std::string dialog = OpenCameraDialog(program, frame);
  ASSERT_FALSE(dialog.empty()) << program.State();
  const int(&kPreview)[2] = kFootagePreview;
  const int(&kAdd)[2] = kTrackAddButton;
  const std::string open = OpenFootageChooser(dialog);
  ASSERT_FALSE(open.empty()) << program.State();
  // The numbered files as one sequence ("Use Multi-file frames"), then the
  // name field.
  constexpr int kSequenceBox[] = {553, 131}, kNameField[] = {213, 260};
  ::usleep(800000);
  const int unticked = ColoursIn(open, kSequenceBox[0] - 4, kSequenceBox[1] - 4, 9, 9);
  ClickAt(open, kSequenceBox[0], kSequenceBox[1]);
  // Clicked once: another click would take the tick away again.
  ASSERT_TRUE(Eventually([&] { return ColoursIn(open, kSequenceBox[0] - 4, kSequenceBox[1] - 4, 9, 9) > unticked; }))
      << "the box is ticked";
  ClickAt(open, kNameField[0], kNameField[1]);
  ASSERT_TRUE(TypeAndReturnWhile(open, (program.Home() / "plate0001.png").string(), 64,
                                 [&] { return PlacedWindow(open).viewable; }))
      << program.State();
  ASSERT_TRUE(Eventually([&] { return PixelAt(dialog, kPreview[0], kPreview[1]) == kPlateColour; }))
      << "the preview shows the footage: " << PixelAt(dialog, kPreview[0], kPreview[1]);
  // One track point, made in the middle of a 100 x 100 frame: (50, 50).
  ::usleep(300000);
  ASSERT_TRUE(ClickAt(dialog, kAdd[0], kAdd[1]));
  ::usleep(500000);

  const std::string twice = "DISPLAY=" + std::string(TestDisplay()) + " xdotool mousemove --window " + dialog + " " +
                            std::to_string(kPreview[0]) + " " + std::to_string(kPreview[1]) +
                            " click --repeat 2 --delay 60 1 2>/dev/null";
  std::string tracker;
  ASSERT_TRUE(Eventually([&] {
    if (!(tracker = FirstWindowNamed(TestDisplay(), "^plate.*\\(1:1\\)$")).empty()) return true;
    std::system(twice.c_str());
    ::usleep(1000000);
    return !(tracker = FirstWindowNamed(TestDisplay(), "^plate.*\\(1:1\\)$")).empty();
  })) << program.State();
  ASSERT_TRUE(Eventually([&] { return PlacedWindow(tracker).viewable; })) << program.State();

  int left = 0, top = 0;
  ASSERT_TRUE(Eventually([&] { return FootageCorner(GrabWindow(tracker), left, top); }))
      << "the footage is shown whole at 1:1";
  if (const char* keep = std::getenv("SUITE_SCREENSHOT_DIR")) {
    const std::string grab = "DISPLAY=" + std::string(TestDisplay()) + " import -window " + tracker + " png24:" +
                             (fs::path(keep) / "tracker_opened.png").string() + " 2>/dev/null";
    std::system(grab.c_str());
  }
  // Frame 3: two steps on from the first.
  ClickAt(tracker, left + 5, top + 5);
  ::usleep(300000);
  SendKeys(tracker, "w w");
  ::usleep(500000);
  const int h = left + 50, v = top + 50;
  // The tracker reads the button as it is now: it is held until the window
  // shows the cross where the drag ends, (57, 45), on the middle of its pixel.
  ASSERT_TRUE(DragUntil(tracker, {{h, v}, {h + 3, v - 2}, {h + 7, v - 5}}, 0.3,
                        [&] { return CrossNear(GrabWindow(tracker), h + 8, v - 4); }))
      << "the cross is drawn where the mouse is before the button is let go";

  const FileStamp saved = Stamp(project);
  ASSERT_TRUE(SendKeysUntil(frame, "ctrl+s", [&] { return Rewritten(project, saved) && HoldsWholeChunks(project); }))
      << program.State();
  // The point's samples: four doubles and a word a frame, frame 1 first.
  const std::string bytes = FileBytes(project);
  const std::size_t target = bytes.find("mtar");
  ASSERT_NE(target, std::string::npos) << "the camera's track point is saved";
  const std::string unmoved = BigDouble(50) + BigDouble(50);
  const std::size_t first = bytes.find(unmoved, target);
  ASSERT_NE(first, std::string::npos);
  constexpr std::size_t kSample = 4 * 8 + 4;
  EXPECT_EQ(bytes.substr(first + kSample, 16), unmoved) << "frame 2 stays";
  EXPECT_EQ(bytes.substr(first + 2 * kSample, 16), BigDouble(57) + BigDouble(45)) << "frame 3 moved";
  EXPECT_EQ(bytes.substr(first + 3 * kSample, 16), unmoved) << "frame 4 stays";
  EXPECT_TRUE(program.Running()) << program.State();
  SendKeys(frame, "ctrl+q");
  program.WaitForEnd();
}

}  // namespace
