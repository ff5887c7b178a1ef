// A light's picture map as a user brings it into the camera window on the
// test display: a project whose spot light, high above the origin looking
// down, holds a planar map of a picture red above its middle row and blue
// below it (not yet its picture map) opened by the program; the camera
// window's view element control chooses the light, its rotoscope control
// the light's map ("Light Map: slide.png"), and the window shows the
// picture over the light's frame, red above and blue below; the saved
// project keeps the choice.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "animator/elements/records/light_record.h"
#include "animator/files/project_operations.h"
#include "animator/files/project_state.h"
#include "animator/program/tests/rendered_scene_fixture.h"
#include "animator/program/tests/x11/program_process.h"
#include "animator/program/tests/x11/saved_project.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"

namespace {

using namespace program_test;

// The camera window's strip: 15-pixel cells from 9 across, 7 above the
// window's bottom; the rotoscope control is the sixth, the view element
// control the seventh.  Menus open with their first entry under the
// pointer, their entries 14 pixels apart, 18 with icons.
constexpr int kControlH = 9, kControlFromBottom = 7, kEntryStep = 14, kIconEntryStep = 18;
constexpr int kRotoscopeH = kControlH + 5 * 15, kViewElementH = kControlH + 6 * 15;
// The draw area lies inside the frame's border (3) and title (25) and
// above the strip (15).
constexpr int kBorder = 3, kTitle = 25, kStrip = 15;

std::string Xdotool(const std::string& arguments) {
  return "DISPLAY=" + std::string(TestDisplay()) + " xdotool " + arguments + " 2>/dev/null";
}

// Pixels of a row that are the picture's red or blue, give or take what
// the display's blending leaves.
struct Colours {
  int red = 0, blue = 0;
};
Colours RedAndBlueOf(const std::string& window, int h, int v, int width) {
  Colours c;
  for (const std::string& rgb : PixelsOfRow(window, h, v, width)) {
    int r = -1, g = -1, b = -1;
    if (std::sscanf(rgb.c_str(), "%d,%d,%d", &r, &g, &b) != 3) continue;
    c.red += r > 220 && g < 40 && b < 40;
    c.blue += b > 220 && r < 40 && g < 40;
  }
  return c;
}

class LightBackdropOnDisplay : public rendered_scene::RenderedSceneTest {
 protected:
  // light.prj: New, its light a spot at (0.05, 20, 0.05) aimed at the
  // origin, with a planar map (the light dialog's slide) over slide.png in
  // its map list; its picture map stays unset.
  void MakeProject() {
    std::string error;
    ASSERT_TRUE(saved_project::WriteRedOverBluePng(folder_ / "slide.png", &error)) << error;
    ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "light.prj").c_str()))) << LastAlert();
    Element* light = Element_FirstOfKind(kKindLight);
    ASSERT_NE(Light_Record(light), nullptr);
    LightSetType(light, kLightSpot);
    SetThree(light, 1010, 0.05, 20, 0.05);
    SetThree(light, 1100, 0, 0, 0);
    saved_project::AddPictureMap(light, 2, 1, 23, folder_ / "slide.png");
    ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  }
  // The light's picture map in the project as saved: its index in the
  // light's map list, 0 for none, -1 when the project cannot be read.
  int SavedPictureMap(const fs::path& project) {
    FreeScene();
    if (!SetProjectLocator(Atlas::FS_Locator(project.c_str())) || !OpenProject()) return -1;
    return LightPictureMapIndex(Light_Record(Element_FirstOfKind(kKindLight)));
  }
};

TEST_F(LightBackdropOnDisplay, TheViewElementAndRotoscopeMenusShowTheLightsMapInTheCameraWindow) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  MakeProject();
  if (HasFatalFailure()) return;
  ProgramProcess program({"light.prj"}, {{"light.prj", FileBytes(folder_ / "light.prj")}});
  ASSERT_TRUE(program.Started());
  const std::string frame = program.MainFrame();
  ASSERT_FALSE(frame.empty()) << program.State();
  const std::string camera = program.Window("^Camera 1 \\(light\\.prj\\)$");
  ASSERT_FALSE(camera.empty()) << program.State();
  ASSERT_TRUE(Eventually([&] { return PlacedWindow(camera).viewable; }));
  const Placed placed = PlacedWindow(camera);
  const int v = placed.height - kControlFromBottom;
  const int drawTop = kTitle, drawHeight = placed.height - kTitle - kBorder - kStrip;
  const int width = placed.width - 2 * kBorder;
  const auto upper = [&] { return RedAndBlueOf(camera, kBorder, drawTop + drawHeight / 4, width); };
  const auto lower = [&] { return RedAndBlueOf(camera, kBorder, drawTop + drawHeight * 3 / 4, width); };
  EXPECT_EQ(upper().red + lower().blue, 0) << "no picture through the camera";

  // The view element menu: the camera, then the light.
  const std::string title = "^Light 1 \\(light\\.prj\\)$";
  bool throughLight = false;
  for (int attempt = 0; attempt < 5 && !throughLight; ++attempt) {
    ClickAt(camera, kViewElementH, v);
    ::usleep(800000);
    ClickAt(camera, kViewElementH, v + kIconEntryStep);
    throughLight = Eventually([&] { return !FirstWindowNamed(TestDisplay(), title).empty(); });
  }
  ASSERT_TRUE(throughLight) << "the camera window's title: "
                            << CommandOutput(Xdotool("getwindowname " + camera)) << program.State();
  EXPECT_EQ(upper().red + lower().blue, 0) << "the light shows no picture before one is chosen";

  // The rotoscope menu: "No Picture", then the light's map.
  bool shown = false;
  for (int attempt = 0; attempt < 5 && !shown; ++attempt) {
    ClickAt(camera, kRotoscopeH, v);
    ::usleep(800000);
    ClickAt(camera, kRotoscopeH + 20, v + kEntryStep);
    shown = Eventually([&] { return upper().red > width / 4 && lower().blue > width / 4; });
  }
  if (const char* keep = std::getenv("SUITE_SCREENSHOT_DIR"))
    std::system(("DISPLAY=" + std::string(TestDisplay()) + " import -window " + camera + " png24:" +
                 (fs::path(keep) / "light_backdrop.png").string() + " 2>/dev/null")
                    .c_str());
  ASSERT_TRUE(shown) << "upper row red " << upper().red << ", lower row blue " << lower().blue << " of " << width
                     << " " << program.State();
  EXPECT_EQ(upper().blue, 0) << "the picture's upper half over the frame's";
  EXPECT_EQ(lower().red, 0);

  // The choice is the project's: saved with it.
  const fs::path saved = program.Home() / "light.prj";
  const FileStamp before = Stamp(saved);
  ASSERT_TRUE(SendKeysUntil(frame, "ctrl+s", [&] { return Rewritten(saved, before) && HoldsWholeChunks(saved); }))
      << program.State();
  EXPECT_EQ(SavedPictureMap(saved), 1);
  EXPECT_TRUE(program.Running()) << program.State();
  SendKeys(frame, "ctrl+q");
  program.WaitForEnd();
}

}  // namespace
