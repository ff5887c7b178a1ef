// The texture dialog as a user reaches it on the test display: the imported
// square's material dialog (Objects > Edit Material) takes a colour map
// from a picture through its Add button, a double click on the map's row
// opens the texture dialog, its projection popup makes the map a cylinder,
// and the project Control+S writes holds the cylinder with its channels; a
// cut picture chosen through the Image button is refused with a note.
// Once the program has quit, its saved projects are rendered here through
// Rezaro_64: the cylinder lays the stripes otherwise than the flat map did.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "animator/files/project_operations.h"
#include "animator/files/project_state.h"
#include "animator/program/tests/rendered_scene_fixture.h"
#include "animator/program/tests/x11/group_object_file.h"
#include "animator/program/tests/x11/program_process.h"
#include "animator/program/tests/x11/saved_project.h"
#include "animator/display/preview/dialog_preview_interaction.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "base/files/resource_file.h"
#include "base/tests/resource_test_files.h"
#include "framework/menu_resources.h"

namespace {

using namespace program_test;

// The Objects menu of the main frame and its Edit Material item.
constexpr int kObjectsMenu[] = {250, 10};
constexpr int kEditMaterialItem[] = {270, 149};
const std::string kTextureFileDialog = "^Open a texture image or shader:$";

std::string Xdotool(const std::string& arguments) {
  return "DISPLAY=" + std::string(TestDisplay()) + " xdotool " + arguments + " 2>/dev/null";
}

bool DoubleClickAt(const std::string& window, int h, int v) {
  const std::string at = "mousemove --window " + window + " " + std::to_string(h) + " " + std::to_string(v);
  return std::system(Xdotool(at + " sleep 0.1 click --repeat 2 --delay 80 1").c_str()) == 0;
}

// A 64 x 32 picture of red and blue stripes.
bool WriteStripes(const fs::path& file) {
  const std::string script =
      "import zlib,struct\n"
      "def c(t,d): return struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d)&0xffffffff)\n"
      "raw=b''.join(b'\\x00'+b''.join((b'\\xff\\x00\\x00' if x//8%2 else b'\\x00\\x00\\xff') for x in range(64))"
      " for _ in range(32))\n"
      "open('" + file.string() + "','wb').write(b'\\x89PNG\\r\\n\\x1a\\n'+c(b'IHDR',struct.pack('>IIBBBBB',64,32,8,2,0,0,0))"
      "+c(b'IDAT',zlib.compress(raw))+c(b'IEND',b''))\n";
  return std::system(("python3 -c \"" + script + "\"").c_str()) == 0 && fs::exists(file);
}

// The saved square's maps once Control+S has written the project anew.
std::vector<saved_project::SavedMap> SavedMaps(const std::string& frame, const fs::path& project) {
  const FileStamp before = Stamp(project);
  EXPECT_TRUE(SendKeysUntil(frame, "ctrl+s", [&] { return Rewritten(project, before); }));
  std::vector<saved_project::SavedMap> maps;
  std::string why;
  EXPECT_TRUE(saved_project::MapsOf(project, kKindGroup, &maps, &why)) << why;
  return maps;
}

// The entry of the preview's view menu that carries this name, 0 for none.
int ViewMenuEntry(const char* name) {
  const int resources = OpenResourceFileByName(resource_test::OwnResourceFilePath());
  int found = 0;
  for (int entry = 1; entry <= 7 && !found; ++entry) {
    FWStr<255> text;
    if (FWGetMenuResourceText(kPreviewProjectionMenu, entry, text) && text == name) found = entry;
  }
  CloseResourceFile(resources);
  return found;
}

void Screenshot(const char* name) {
  if (const char* keep = std::getenv("SUITE_SCREENSHOT_DIR")) {
    const std::string grab = "DISPLAY=" + std::string(TestDisplay()) + " import -window root png24:" +
                             (fs::path(keep) / name).string() + " 2>/dev/null";
    std::system(grab.c_str());
  }
}

class TextureDialogOnDisplay : public rendered_scene::RenderedSceneTest {
 protected:
  // Frame 0 of a project the program saved, opened here, seen from above
  // the square through Rezaro_64 with the maps on.
  rendered_scene::Rgb RenderSaved(const fs::path& project, const char* keptAs) {
    FreeScene();
    // Each read of the saved maps ran the services in a scope of its own,
    // which took them down at its end.
    saved_project::StartHeadlessProgram();
    if (!SetProjectLocator(Atlas::FS_Locator(project.c_str())) || !OpenProject()) {
      ADD_FAILURE() << "not opened: " << project << " " << LastAlert();
      return {};
    }
    UseTestOutput();
    SwitchMaps(true);
    gProjectTime.rangeMode = 3;  // the current frame alone
    AimCameraAtOrigin();
    SetThree(Element_FirstOfKind(kKindCamera), 1010, 0, 260, 1);
    rendered_scene::Rgb picture = RenderFrameZero();
    if (const char* keep = std::getenv("SUITE_SCREENSHOT_DIR"))
      for (const auto& e : fs::directory_iterator(folder_ / "out"))
        fs::copy_file(e.path(), fs::path(keep) / keptAs, fs::copy_options::overwrite_existing);
    return picture;
  }
};

// The pixels the map colours: its red and blue, or a blend of the two
// where they alternate finer than a pixel; the background is not one.
int MapColouredPixels(const rendered_scene::Rgb& picture) {
  int coloured = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const std::uint8_t* p = picture.At(x, y);
      coloured += p[1] < 30 && p[0] + p[2] > 150;
    }
  return coloured;
}

TEST_F(TextureDialogOnDisplay, AMaterialDialogsMapTurnedCylinderInTheTextureDialogIsSavedSo) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program({"square.fac"}, {{"square.fac", group_file::SquareObjectFileBytes(100, 0)}});
  ASSERT_TRUE(program.Started());
  const std::string frame = program.MainFrame();
  ASSERT_FALSE(frame.empty()) << program.State();
  const fs::path picture = program.Home() / "stripes.png";
  ASSERT_TRUE(WriteStripes(picture));
  NewProjectNamed(program.Window(kSaveDialog), "maps.prj");
  if (HasFatalFailure()) return;
  const fs::path project = program.Home() / "maps.prj";
  ASSERT_TRUE(Eventually([&] { return HoldsWholeChunks(project); })) << program.State();
  std::string top;
  Placed at;
  ASSERT_TRUE(Eventually([&] { return (at = PlacedWindow(top = program.Window("^Top \\(maps.prj\\)$"))).viewable; }));
  // The square lies round the middle of the top view; the camera and the
  // light sit at the origin, so the click keeps off it.
  ASSERT_TRUE(ClickAt(top, at.width / 2 + 35, at.height / 2 + 35));
  std::string material;
  ASSERT_TRUE(Eventually([&] {
    if (material.empty()) ChooseFromMenuBar(program, frame, kObjectsMenu, kEditMaterialItem);
    return !(material = WindowAtLeast(frame, 1200, 900)).empty();
  })) << "the material dialog did not open: " << program.State();
  ASSERT_EQ(std::system(Xdotool("windowmove " + material + " 0 25").c_str()), 0);
  ASSERT_TRUE(Eventually([&] { return PlacedWindow(material).y == 25; })) << program.State();

  // The colour slot's Add button (844 to 900 across, 282 to 302 down in the
  // content, which starts 3 across and 25 down in the framed window).
  std::string chooser;
  int polls = 0;
  ASSERT_TRUE(Eventually([&] {
    if (polls++ % 40 == 0) ClickAt(material, 3 + 872, 25 + 292);
    return !(chooser = ShownWindowNamed(kTextureFileDialog)).empty();
  })) << "no file was asked: " << program.State();
  ASSERT_TRUE(TypeAndReturnWhile(chooser, picture.string(), 64, [&] { return PlacedWindow(chooser).viewable; }))
      << program.State();
  std::vector<saved_project::SavedMap> maps;
  ASSERT_TRUE(Eventually([&] { return (maps = SavedMaps(frame, project)).size() == 1; })) << program.State();
  ASSERT_EQ(maps[0].projection, 1) << "a flat map";
  // The flat project kept for the render at the end.
  const fs::path flatProject = program.Home() / "flat.prj";
  fs::copy_file(project, flatProject);

  // The map's row, the first of the list (844 to 1026 across, 230 to 278 down).
  std::string texture;
  polls = 0;
  const bool opened = Eventually([&] {
    if (polls++ % 40 == 0) DoubleClickAt(material, 3 + 930, 25 + 238);
    if (!(texture = ShownWindowNamed("stripes")).empty()) return true;
    const std::vector<unsigned long> untitled = UntitledWindowsOfWidth(frame, 760);
    if (!untitled.empty()) texture = "untitled " + std::to_string(untitled.front());
    return !untitled.empty();
  });
  Screenshot("texture_dialog_after_double_click.png");
  if (!opened) Screenshot("texture_dialog_not_opened.png");
  ASSERT_TRUE(opened) << "the texture dialog did not open: " << program.State();
  Screenshot("texture_dialog_opened.png");

  // The first thumbnail (12 to 72 across, 284 to 344 down) shows the
  // picture once read: a red or blue stripe, not the dialog's grey.
  auto striped = [&] {
    int r = 0, g = 0, b = 0;
    if (std::sscanf(PixelAt(texture, 3 + 38, 25 + 314).c_str(), "%d,%d,%d", &r, &g, &b) != 3) return false;
    return g < 60 && ((r > 200 && b < 60) || (b > 200 && r < 60));
  };
  EXPECT_TRUE(Eventually(striped)) << PixelAt(texture, 3 + 38, 25 + 314);
  // The 3-D preview (12 to 252 across and down) shows the square and the
  // map's gizmo over the background: more than one colour along its middle.
  auto drawn = [&] {
    const std::vector<std::string> row = PixelsOfRow(texture, 3 + 14, 25 + 132, 236);
    for (const std::string& p : row)
      if (p != row.front()) return true;
    return false;
  };
  EXPECT_TRUE(Eventually(drawn)) << "the preview stayed one colour";

  // The projection button (148 to 172 across, 284 to 308 down) opens its
  // menu with the current view, the orbit (item 7), at its bottom edge and
  // items 14 pixels apart, over the preview's lower part.  Let go without
  // a choice, the menu leaves the preview as it was: the frame goes onto
  // the window again where the menu lay.
  const int button[] = {3 + 160, 25 + 296};
  const std::vector<std::string> lowRow = PixelsOfRow(texture, 3 + 14, 25 + 240, 236);
  const std::vector<unsigned long> shownBefore = UntitledWindows(frame);
  std::vector<unsigned long> menu;
  polls = 0;
  ASSERT_TRUE(Eventually([&] {
    if (polls++ % 40 == 0) ClickAt(texture, button[0], button[1]);
    for (unsigned long w : UntitledWindows(frame))
      if (std::find(shownBefore.begin(), shownBefore.end(), w) == shownBefore.end()) menu.push_back(w);
    return !menu.empty();
  })) << program.State();
  Screenshot("texture_dialog_menu_open.png");
  const std::string menuWindow = std::to_string(menu.front());
  ASSERT_TRUE(SendKeysUntil(menuWindow, "Escape", [&] { return !PlacedWindow(menuWindow).viewable; }));
  const bool repainted = Eventually([&] { return PixelsOfRow(texture, 3 + 14, 25 + 240, 236) == lowRow; });
  Screenshot("texture_dialog_menu_closed.png");
  EXPECT_TRUE(repainted) << "the menu stayed on the preview";

  // The square lies on the ground, edge on to the orbit's first view; the
  // menu offers the view from above by name.
  const int fromAbove = ViewMenuEntry("Top");
  ASSERT_GT(fromAbove, 0) << "no view named Top";
  const int above[] = {3 + 175, 25 + 308 - 14 * (7 - fromAbove)};
  ASSERT_TRUE(ChooseFromMenu(program, frame, texture, button, above)) << program.State();
  // The square seen from above carries the map's red and blue stripes.
  auto stripes = [&] {
    bool red = false, blue = false;
    for (const std::string& p : PixelsOfRow(texture, 3 + 14, 25 + 150, 236)) {
      int r = 0, g = 0, b = 0;
      if (std::sscanf(p.c_str(), "%d,%d,%d", &r, &g, &b) != 3) continue;
      red = red || (r > 120 && g < 60 && b < 60);
      blue = blue || (b > 120 && g < 60 && r < 60);
    }
    return red && blue;
  };
  const bool striped3D = Eventually(stripes);
  Screenshot("texture_dialog_from_above.png");
  EXPECT_TRUE(striped3D) << "the preview from above shows no stripes";

  // Popup 9 (354 to 504 across past its label, 12 to 32 down) opens its
  // menu from its left end with "Flat" under the pointer; "Cylinder" is
  // the item below, 14 pixels down.
  const int popup[] = {3 + 420, 25 + 22};
  const int cylinder[] = {3 + 386, 25 + 22 + 14};
  ASSERT_TRUE(ChooseFromMenu(program, frame, texture, popup, cylinder)) << program.State();
  Screenshot("texture_dialog_cylinder.png");
  ASSERT_TRUE(Eventually([&] {
    maps = SavedMaps(frame, project);
    return maps.size() == 1 && maps[0].projection == 2;
  })) << "the map stayed " << (maps.empty() ? -1 : maps[0].projection) << ": " << program.State();
  EXPECT_EQ(maps[0].projectionChannels, 3) << "a cylinder's three channels";
  EXPECT_TRUE(program.Running()) << program.State();
  // A PNG cut after its header, chosen through the Image button (12 to
  // 132 across, 352 to 372 down), is refused with a note: the map keeps
  // its picture, as the project saved again shows.
  const fs::path cut = program.Home() / "cut.png";
  fs::copy_file(picture, cut);
  fs::resize_file(cut, 40);
  std::string imageChooser;
  polls = 0;
  ASSERT_TRUE(Eventually([&] {
    if (polls++ % 40 == 0) ClickAt(texture, 3 + 72, 25 + 362);
    return !(imageChooser = ShownWindowNamed("^Open an image:$")).empty();
  })) << "no image was asked: " << program.State();
  const std::vector<unsigned long> beforeNote = UntitledWindows(frame);
  ASSERT_TRUE(TypeAndReturnWhile(imageChooser, cut.string(), 64, [&] { return PlacedWindow(imageChooser).viewable; }))
      << program.State();
  std::string note;
  ASSERT_TRUE(Eventually([&] {
    for (unsigned long w : UntitledWindowsAddedSince(beforeNote, frame))
      if (!(note = DescriptionOf(std::to_string(w))).empty()) return true;
    return false;
  })) << "no note: " << program.State();
  EXPECT_EQ(note, "That file is no picture or movie the program reads: the map keeps its image.");
  ASSERT_TRUE(SendKeysUntil(frame, "Return", [&] { return UntitledWindowsAddedSince(beforeNote, frame).empty(); }));
  maps = SavedMaps(frame, project);
  ASSERT_EQ(maps.size(), 1u);
  EXPECT_EQ(maps[0].file, "stripes.png");
  EXPECT_EQ(maps[0].projection, 2);
  EXPECT_TRUE(program.Running()) << program.State();
  SendKeys(frame, "ctrl+q");
  program.WaitForEnd();

  const rendered_scene::Rgb flat = RenderSaved(flatProject, "texture_dialog_render_flat.png");
  const rendered_scene::Rgb turned = RenderSaved(project, "texture_dialog_render_cylinder.png");
  ASSERT_EQ(flat.width, 320);
  ASSERT_EQ(turned.width, 320);
  // The square fills about a third of the frame either way.
  EXPECT_GT(MapColouredPixels(flat), 20000) << "the flat map is on the square";
  EXPECT_GT(MapColouredPixels(turned), 20000) << "the cylinder map is on the square";
  // The flat map's stripes run straight across the square; the cylinder is
  // fitted about an axis in the square's plane, which its angle meets edge
  // on, so the stripes do not come back and most of the square changes.
  int differing = 0;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) differing += std::memcmp(flat.At(x, y), turned.At(x, y), 3) != 0;
  EXPECT_GT(differing, 10000) << "the cylinder lays the picture otherwise on the square";
}

}  // namespace
