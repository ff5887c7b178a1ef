// The material dialog's box dragged onto a folder of the materials palette,
// as a user does it on the test display: the material is stored as a
// ".mtr" file in that folder of the library under the name given.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "animator/program/tests/x11/group_object_file.h"
#include "animator/program/tests/x11/program_process.h"

namespace {

using namespace program_test;

// The Objects menu of the main frame: Edit Material (12) and Materials
// Palette (14).
constexpr int kObjectsMenu[] = {250, 10};
constexpr int kEditMaterialItem[] = {270, 149};
constexpr int kMaterialsPaletteItem[] = {270, 169};

std::string Xdotool(const std::string& arguments) {
  return "DISPLAY=" + std::string(TestDisplay()) + " xdotool " + arguments + " 2>/dev/null";
}

// The folder picture's yellow, not the palette's grey.
bool ShowsFolder(const std::string& palette, int h, int v) {
  int r = 0, g = 0, b = 0;
  return std::sscanf(PixelAt(palette, h, v).c_str(), "%d,%d,%d", &r, &g, &b) == 3 && r > 180 && g > 130 && b < 140;
}

// Presses at (h, v) in `from`, moves at a hand's pace to (th, tv) in `to`,
// and lets go once the palette frames the folder there as the drop's
// target: the dialog starts the drag only when it sees the pointer leave the
// box with the button down as it is then.
bool DragBetween(const std::string& from, int h, int v, const std::string& to, int th, int tv) {
  std::vector<DragPoint> path{{h, v}, {h + 8, v - 8}};
  for (int step = 3; step >= 0; --step) path.push_back({th + 30 * step, tv + 30 * step, to});
  // The folder's row across its cell and the frame drawn round it.
  const auto row = [&] { return PixelsOfRow(to, std::max(0, th - 45), tv, 90); };
  const std::vector<std::string> before = row();
  return DragUntil(from, path, 0.2, [&] { return row() != before; });
}

TEST(MaterialBoxDragOnDisplay, TheBoxDroppedOnAPaletteFolderStoresTheMaterialThere) {
  const std::string library = ".local/share/Radeda/Materials/";
  ProgramProcess program({"square.fac"}, {{"square.fac", group_file::SquareObjectFileBytes(100, 0)},
                                          {library + "Woods/notes.txt", "no material"}});
  ASSERT_TRUE(program.Started());
  const std::string frame = program.MainFrame();
  ASSERT_FALSE(frame.empty()) << program.State();
  NewProjectNamed(program.Window(kSaveDialog), "box.prj");
  if (HasFatalFailure()) return;
  const fs::path project = program.Home() / "box.prj";
  ASSERT_TRUE(Eventually([&] { return HoldsWholeChunks(project); })) << program.State();
  std::string top;
  Placed at;
  ASSERT_TRUE(Eventually([&] { return (at = PlacedWindow(top = program.Window("^Top \\(box.prj\\)$"))).viewable; }));
  // The imported square lies round the middle of the top view; the camera
  // and the light sit at the origin, so the click keeps off it.
  ASSERT_TRUE(ClickAt(top, at.width / 2 + 35, at.height / 2 + 35));
  std::string dialog;
  ASSERT_TRUE(Eventually([&] {
    if (dialog.empty()) ChooseFromMenuBar(program, frame, kObjectsMenu, kEditMaterialItem);
    return !(dialog = WindowAtLeast(frame, 1200, 900)).empty();
  })) << "the material dialog (1250 by 997) did not open: " << program.State();
  // The dialog is a window inside the frame, opened centred on it, and
  // taller than it: the frame takes the whole screen and the dialog moves
  // below the menu bar, so that its box shows.
  ASSERT_EQ(std::system(Xdotool("windowsize " + frame + " 1280 1024").c_str()), 0);
  ASSERT_TRUE(Eventually([&] { return PlacedWindow(frame).height == 1024; })) << program.State();
  ASSERT_EQ(std::system(Xdotool("windowmove " + dialog + " 0 25").c_str()), 0);
  ASSERT_TRUE(Eventually([&] {
    const Placed p = PlacedWindow(dialog);
    return p.x == 0 && p.y == 25;
  })) << program.State();
  const std::string palette = program.Window("^Materials$");
  ASSERT_FALSE(palette.empty()) << program.State();
  ASSERT_TRUE(ShowFromMenuBar(program, frame, kObjectsMenu, kMaterialsPaletteItem, palette)) << program.State();
  // The library's one entry, the folder, in the palette's first row (rows of
  // 66 units from the content's corner, 3 across and 25 down in the frame).
  const int folderH = 3 + 30, folderV = 25 + 30;
  ASSERT_TRUE(Eventually([&] { return ShowsFolder(palette, folderH, folderV); }))
      << PixelAt(palette, folderH, folderV);

  // The box (placeholder 128: 10 to 75 across, 897 to 962 down in the
  // content) dragged onto the folder; the palette asks the name.
  const std::vector<unsigned long> before = UntitledWindows(frame);
  ASSERT_TRUE(DragBetween(dialog, 3 + 42, 25 + 929, palette, folderH, folderV));
  std::string question;
  ASSERT_TRUE(Eventually([&] {
    for (unsigned long w : UntitledWindows(frame))
      if (std::find(before.begin(), before.end(), w) == before.end()) question = std::to_string(w);
    return !question.empty();
  })) << "no name was asked: " << program.State();
  ASSERT_TRUE(TypeAndReturnWhile(question, "Oak", 40, [&] { return PlacedWindow(question).viewable; }));

  const fs::path stored = program.Home() / library / "Woods" / "Oak.mtr";
  ASSERT_TRUE(Eventually([&] { return HoldsWholeChunks(stored); })) << program.State();
  std::vector<std::string> forms;
  for (const TopChunk& c : TopChunks(FileBytes(stored))) forms.push_back(c.id);
  ASSERT_GE(forms.size(), 2u);
  EXPECT_EQ(forms[0], "PRVW") << "the swatch first";
  EXPECT_EQ(forms[1], "MATR");
  EXPECT_FALSE(fs::exists(program.Home() / library / "Oak.mtr")) << "stored in the folder, not beside it";
  EXPECT_TRUE(program.Running()) << program.State();
}

}  // namespace
