// The 3-D windows' pop-up menus as a user meets them on the test display:
// the direction control of the Top window offers the six directions, with
// Top placed under the pointer, and choosing Front turns it into a Front
// window.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "animator/program/tests/x11/program_process.h"

namespace {

using namespace program_test;

// The direction control, first of the strip along the window's bottom; the
// menu's entries stand 14 pixels apart.
constexpr int kControlH = 9, kControlFromBottom = 7, kEntryStep = 14, kEntryH = 30;

TEST(ViewPopupsOnDisplay, TheDirectionControlTurnsTheTopWindowIntoAFrontWindow) {
  ProgramProcess program;
  ASSERT_TRUE(program.Started());
  std::string frame;
  StartNewProject(program, "direction.prj", frame);
  if (HasFatalFailure()) return;
  const std::string top = program.Window("^Top \\(direction.prj\\)$");
  ASSERT_FALSE(top.empty()) << program.State();
  ASSERT_TRUE(Eventually([&] { return PlacedWindow(top).viewable; }));
  const int v = PlacedWindow(top).height - kControlFromBottom;
  bool turned = false;
  for (int attempt = 0; attempt < 5 && !turned; ++attempt) {
    ClickAt(top, kControlH, v);
    ::usleep(800000);
    ClickAt(top, kEntryH, v + kEntryStep);
    turned = Eventually([&] { return FirstWindowNamed(TestDisplay(), "^Top \\(direction.prj\\)$").empty(); });
  }
  EXPECT_TRUE(turned) << program.State();
  EXPECT_EQ(CommandOutput("DISPLAY=" + std::string(TestDisplay()) + " xdotool getwindowname " + top + " 2>/dev/null"),
            "Front (direction.prj)\n");
}

// The camera window's mode control, fifth of its strip, offers the camera
// control modes with the current one (none) under the pointer; choosing
// Orbit, the entry below, shows the orbit mode's picture on the control.
TEST(ViewPopupsOnDisplay, TheCameraModeControlChoosesTheModeItsPictureShows) {
  ProgramProcess program;
  ASSERT_TRUE(program.Started());
  std::string frame;
  StartNewProject(program, "camera_mode.prj", frame);
  if (HasFatalFailure()) return;
  const std::string camera = program.Window("^Camera 1 \\(camera_mode\\.prj\\)$");
  ASSERT_FALSE(camera.empty()) << program.State();
  ASSERT_TRUE(Eventually([&] { return PlacedWindow(camera).viewable; }));
  constexpr int kModeControlH = kControlH + 4 * 15;
  const int v = PlacedWindow(camera).height - kControlFromBottom;
  const std::vector<std::string> before = PixelsOfRow(camera, kModeControlH - 6, v, 13);
  bool changed = false;
  for (int attempt = 0; attempt < 5 && !changed; ++attempt) {
    ClickAt(camera, kModeControlH, v);
    ::usleep(800000);
    ClickAt(camera, kModeControlH + 20, v + kEntryStep);
    changed = Eventually([&] { return PixelsOfRow(camera, kModeControlH - 6, v, 13) != before; });
  }
  EXPECT_TRUE(changed) << program.State();
}

// The camera window's view element control, seventh of its strip, opens
// its menu under the pointer (the new project's camera, with its icon);
// choosing that entry keeps the window looking through the camera.
TEST(ViewPopupsOnDisplay, TheViewElementControlOpensItsMenuOverTheCameraWindow) {
  ProgramProcess program;
  ASSERT_TRUE(program.Started());
  std::string frame;
  StartNewProject(program, "view_element.prj", frame);
  if (HasFatalFailure()) return;
  const std::string camera = program.Window("^Camera 1 \\(view_element\\.prj\\)$");
  ASSERT_FALSE(camera.empty()) << program.State();
  ASSERT_TRUE(Eventually([&] { return PlacedWindow(camera).viewable; }));
  constexpr int kViewElementControlH = kControlH + 6 * 15;
  const int v = PlacedWindow(camera).height - kControlFromBottom;
  const std::string display = "DISPLAY=" + std::string(TestDisplay()) + " xdotool";
  const auto underPointer = [&] {
    const std::string shell = CommandOutput(display + " getmouselocation --shell 2>/dev/null");
    const auto at = shell.find("WINDOW=");
    return at == std::string::npos ? 0ul : std::stoul(shell.substr(at + 7));
  };
  const unsigned long cameraId = std::stoul(camera, nullptr, 0), frameId = std::stoul(frame, nullptr, 0);
  unsigned long menu = 0;
  for (int attempt = 0; attempt < 5 && !menu; ++attempt) {
    ClickAt(camera, kViewElementControlH, v);
    Eventually([&] {
      const unsigned long w = underPointer();
      if (w != 0 && w != cameraId && w != frameId) menu = w;
      return menu != 0;
    });
  }
  ASSERT_NE(menu, 0ul) << "the window under the pointer: " << underPointer() << " " << program.State();
  ASSERT_EQ(std::system((display + " click 1 2>/dev/null").c_str()), 0);
  EXPECT_TRUE(Eventually([&] { return underPointer() != menu; })) << "the choice closes the menu";
  EXPECT_EQ(program.Window("^Camera 1 \\(view_element\\.prj\\)$"), camera) << program.State();
}

// The size of a rendered snapshot, the first whole picture in the programs
// folder whose name starts with `leaf`: the own image format's first frame
// header follows the 6-byte file header and holds the frame's time, then its
// rectangle (top, left, bottom, right), big-endian.  0 x 0 while none is there.
struct PictureSize {
  int width = 0, height = 0;
};

PictureSize SnapshotSize(const fs::path& folder, const std::string& leaf) {
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name != leaf && name.rfind(leaf + ".", 0) != 0) continue;
    const std::string bytes = FileBytes(it->path());
    if (bytes.size() < 6 + 12) continue;
    const auto be16 = [&](std::size_t at) {
      return std::int16_t((std::uint8_t(bytes[at]) << 8) | std::uint8_t(bytes[at + 1]));
    };
    const int top = be16(10), left = be16(12), bottom = be16(14), right = be16(16);
    if (right > left && bottom > top) return {right - left, bottom - top};
  }
  return {};
}

// A click on the Take Snapshot control at `controlH` in the window's strip,
// then on entry n (1 the first) of its menu, which opens with its first
// entry under the pointer.
void ChooseSnapshotEntry(const std::string& window, int controlH, int entry) {
  const int v = PlacedWindow(window).height - kControlFromBottom;
  ClickAt(window, controlH, v);
  ::usleep(800000);
  ClickAt(window, controlH + 20, v + (entry - 1) * kEntryStep);
}

// A drag from (120, 100) to (240, 200) in the window, as a user drags an
// area.
std::string AreaDrag(const std::string& window) {
  const std::string at = " mousemove --window " + window + " ";
  return "DISPLAY=" + std::string(TestDisplay()) + " xdotool" + at + "120 100 sleep 0.2 mousedown 1 sleep 0.2" + at +
         "180 150 sleep 0.2" + at + "240 200 sleep 0.2 mouseup 1 2>/dev/null";
}

// The picture of the snapshot the clicks (or drags) of `take` render, as
// `leaf`; each round takes it again, a lost click having rendered nothing.
template <typename Take>
PictureSize RenderedSnapshot(ProgramProcess& program, const std::string& leaf, Take take) {
  const fs::path programs = program.Home() / kProgramsFolder;
  PictureSize size;
  for (int attempt = 0; attempt < 5 && size.width == 0; ++attempt) {
    take();
    for (int wait = 0; wait < 300 && size.width == 0; ++wait, ::usleep(50000)) size = SnapshotSize(programs, leaf);
  }
  EXPECT_GT(size.width, 0) << "in the programs folder: " << FilesNamed(programs, "") << program.State();
  return size;
}

// The camera window's Take Snapshot control, third of its strip: "Snapshot
// of an Area" (entry 4) arms a snapshot, and an area dragged in the camera
// window starts the renderer with the snapshot's job, whose picture comes
// into the snapshot folder under the project's name.  The picture is the
// camera window's image frame, 20 inside the window at least, centred on
// the area: not the whole output.
TEST(ViewPopupsOnDisplay, AnAreaDraggedAfterTakeSnapshotRendersTheSnapshot) {
  ProgramProcess program;
  ASSERT_TRUE(program.Started());
  PlaceRenderer(program.Home());
  std::string frame;
  StartNewProject(program, "snap.prj", frame);
  if (HasFatalFailure()) return;
  const std::string camera = program.Window("^Camera 1 \\(snap\\.prj\\)$");
  ASSERT_FALSE(camera.empty()) << program.State();
  ASSERT_TRUE(Eventually([&] { return PlacedWindow(camera).viewable; }));
  constexpr int kSnapshotControlH = kControlH + 2 * 15;
  // A second choice disarms the snapshot: each round arms and drags again.
  const PictureSize size = RenderedSnapshot(program, "snap_1", [&] {
    ChooseSnapshotEntry(camera, kSnapshotControlH, 4);
    ::usleep(500000);
    ASSERT_EQ(std::system(AreaDrag(camera).c_str()), 0);
  });
  const Placed window = PlacedWindow(camera);
  EXPECT_LE(size.width, window.width - 40) << size.height;
  EXPECT_LE(size.height, window.height - 40) << size.width;
  EXPECT_TRUE(program.Running()) << program.State();
}

// Render > Snapshot of an Area, chosen on the menu bar, arms the camera
// window's snapshot as its strip's menu does: the area dragged there
// renders, inside the window's image frame.
TEST(ViewPopupsOnDisplay, TheRenderMenusAreaSnapshotRendersTheAreaDraggedInTheCameraWindow) {
  ProgramProcess program;
  ASSERT_TRUE(program.Started());
  PlaceRenderer(program.Home());
  std::string frame;
  StartNewProject(program, "menusnap.prj", frame);
  if (HasFatalFailure()) return;
  const std::string camera = program.Window("^Camera 1 \\(menusnap\\.prj\\)$");
  ASSERT_FALSE(camera.empty()) << program.State();
  ASSERT_TRUE(Eventually([&] { return PlacedWindow(camera).viewable; }));
  // The Render menu on the main frame; its thirteenth item 170 down.
  constexpr int kRenderMenu[] = {629, 10}, kAreaSnapshot[] = {640, 170};
  const PictureSize size = RenderedSnapshot(program, "menusnap_1", [&] {
    ClickAt(frame, kRenderMenu[0], kRenderMenu[1]);
    ::usleep(500000);
    ClickAt(frame, kAreaSnapshot[0], kAreaSnapshot[1]);
    ::usleep(500000);
    ASSERT_EQ(std::system(AreaDrag(camera).c_str()), 0);
  });
  const Placed window = PlacedWindow(camera);
  EXPECT_LE(size.width, window.width - 40) << size.height;
  EXPECT_LE(size.height, window.height - 40) << size.width;
  EXPECT_TRUE(program.Running()) << program.State();
}

// The Top window's Take Snapshot control, fourth of its strip: "Snapshot"
// (entry 1) renders the Top window as it shows, through its own view: a
// picture of its draw area, not the camera window's frame.
TEST(ViewPopupsOnDisplay, ATopWindowSnapshotIsItsDrawAreaNotTheCamerasPicture) {
  ProgramProcess program;
  ASSERT_TRUE(program.Started());
  PlaceRenderer(program.Home());
  std::string frame;
  StartNewProject(program, "topsnap.prj", frame);
  if (HasFatalFailure()) return;
  const std::string top = program.Window("^Top \\(topsnap\\.prj\\)$");
  const std::string camera = program.Window("^Camera 1 \\(topsnap\\.prj\\)$");
  ASSERT_FALSE(top.empty() || camera.empty()) << program.State();
  ASSERT_TRUE(Eventually([&] { return PlacedWindow(top).viewable && PlacedWindow(camera).viewable; }));
  const PictureSize topPicture =
      RenderedSnapshot(program, "topsnap_1", [&] { ChooseSnapshotEntry(top, kControlH + 3 * 15, 1); });
  // The draw area lies inside the frame's border (3) and title (25) and
  // above the strip (15).
  const Placed window = PlacedWindow(top);
  EXPECT_EQ(topPicture.width, window.width - 2 * 3);
  EXPECT_EQ(topPicture.height, window.height - 25 - 3 - 15);
  const PictureSize cameraPicture =
      RenderedSnapshot(program, "topsnap_2", [&] { ChooseSnapshotEntry(camera, kControlH + 2 * 15, 1); });
  EXPECT_TRUE(cameraPicture.width != topPicture.width || cameraPicture.height != topPicture.height)
      << cameraPicture.width << " x " << cameraPicture.height;
  EXPECT_TRUE(program.Running()) << program.State();
}

// The Top window's shading control, third of its strip, opens the shading
// menu with the current mode ("Textured and Lit", the ninth) under the
// pointer; "Wireframe", six entries above, becomes the Top window's mode,
// which the saved project keeps for it (the first window's 'dspS').
TEST(ViewPopupsOnDisplay, TheShadingControlGivesTheTopWindowTheChosenMode) {
  ProgramProcess program;
  ASSERT_TRUE(program.Started());
  std::string frame;
  StartNewProject(program, "shading.prj", frame);
  if (HasFatalFailure()) return;
  const fs::path file = program.Home() / "shading.prj";
  ASSERT_TRUE(Eventually([&] { return HoldsWholeChunks(file); })) << program.State();
  const auto shadeMode = [&] {
    const std::string bytes = FileBytes(file);
    const std::size_t at = bytes.find("dspS");
    return at == std::string::npos || at + 12 > bytes.size() ? -1 : std::int32_t(Big32(bytes, at + 8));
  };
  ASSERT_EQ(shadeMode(), 8) << "a new project's Top window textured and lit";
  const std::string top = program.Window("^Top \\(shading\\.prj\\)$");
  ASSERT_FALSE(top.empty()) << program.State();
  ASSERT_TRUE(Eventually([&] { return PlacedWindow(top).viewable; }));
  constexpr int kShadingControlH = kControlH + 2 * 15;
  const int v = PlacedWindow(top).height - kControlFromBottom;
  bool saved = false;
  for (int attempt = 0; attempt < 5 && !saved; ++attempt) {
    ClickAt(top, kShadingControlH, v);
    ::usleep(800000);
    ClickAt(top, kShadingControlH + 20, v - 6 * kEntryStep);
    ::usleep(300000);
    const FileStamp before = Stamp(file);
    ASSERT_TRUE(SendKeysUntil(frame, "ctrl+s", [&] { return Rewritten(file, before); })) << program.State();
    ASSERT_TRUE(Eventually([&] { return HoldsWholeChunks(file); }));
    saved = shadeMode() == 2;
  }
  EXPECT_TRUE(saved) << "the Top window's mode: " << shadeMode() << " " << program.State();
}

}  // namespace
