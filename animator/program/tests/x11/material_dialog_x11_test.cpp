// The material dialog as a user reaches it on the test display: a project
// holding a material linked to two groups opened by the program, the
// material's dialog opened from its row of the layout window, its base
// colour amount (field 12) typed as keys, the project saved; read back here,
// the material holds the amount and both groups render darker than before.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_reads.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/files/project_operations.h"
#include "animator/files/project_state.h"
#include "animator/materials/surfaces/material_element.h"
#include "animator/materials/surfaces/surface_links.h"
#include "animator/materials/surfaces/surface_records.h"
#include "animator/program/tests/linked_cubes_scene.h"
#include "animator/program/tests/x11/program_process.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"

namespace {

using namespace program_test;
using rendered_scene::Rgb;

// The layout window's rows (its own coordinates): the first band starts at
// 60 below the ruler, 17 pixels a row; the names from 48 across.
constexpr int kFirstRowTop = 60, kRowPitch = 17, kNamesLeft = 48;
// Field 12 of layout 410 spans 125 to 185 across and 86 to 105 down in the
// content, which starts 3 across and 25 down in the framed window.
constexpr int kAmountH = 3 + 155, kAmountV = 25 + 95;

std::string Xdotool(const std::string& arguments) {
  return "DISPLAY=" + std::string(TestDisplay()) + " xdotool " + arguments + " 2>/dev/null";
}

class MaterialDialogOnDisplay : public rendered_scene::LinkedCubesTest {};

TEST_F(MaterialDialogOnDisplay, AnAmountTypedAsKeysIsSavedAndDarkensBothLinkedGroups) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  // The project, made and rendered here with the program's own code.
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "scene.prj").c_str()))) << LastAlert();
  UseTestOutput();
  Element* material = MakeLinkedCubes();
  ASSERT_NE(material, nullptr);
  Element_SetName(material, FWStr<255>("Paint"));
  ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();

  // The program opens it on the display.
  std::vector<std::pair<std::string, std::string>> files;
  for (const char* leaf : {"scene.prj", "left.fact", "right.fact"}) files.emplace_back(leaf, FileBytes(folder_ / leaf));
  ProgramProcess program({"scene.prj"}, files);
  ASSERT_TRUE(program.Started());
  const std::string frame = program.MainFrame();
  ASSERT_FALSE(frame.empty()) << program.State();
  const std::string layout = OpenLayoutWindow(frame, "^scene.prj$");
  ASSERT_FALSE(layout.empty()) << program.State();
  // A right click on the material's row, then the menu's first item (its
  // editor); the rows of the other elements open theirs, so each row is
  // tried until the dialog titled with the material's name shows.
  std::string dialog;
  const auto shown = [&] {
    dialog = FirstWindowNamed(TestDisplay(), "^Material: Paint$");
    return !dialog.empty() && PlacedWindow(dialog).viewable;
  };
  for (int attempt = 0; attempt < 3 && !shown(); ++attempt)
    for (int band = 0; band < 7 && !shown(); ++band) {
      const int v = kFirstRowTop + band * kRowPitch + 8;
      ASSERT_EQ(std::system(Xdotool("mousemove --window " + layout + " " + std::to_string(kNamesLeft + 40) + " " +
                                    std::to_string(v) + " sleep 0.3 click 3 sleep 0.6 mousemove_relative 20 8" +
                                    " sleep 0.3 click 1")
                                .c_str()),
                0);
      for (int i = 0; i < 30 && !shown(); ++i) ::usleep(100000);
    }
  ASSERT_TRUE(shown()) << "the material dialog did not open: " << program.State();
  // Below the menu bar, so that its top rows show.
  ASSERT_EQ(std::system(Xdotool("windowmove " + dialog + " 0 25").c_str()), 0);
  ASSERT_TRUE(Eventually([&] { return PlacedWindow(dialog).y == 25; })) << program.State();

  // Field 12 clicked, its text erased and 0.5 typed; the field's notice
  // comes when the typing pauses.  Saved again until the file holds it.
  const fs::path saved = program.Home() / "scene.prj";
  const auto holdsHalf = [&] {
    if (!HoldsWholeChunks(saved)) return false;
    FreeScene();
    if (!SetProjectLocator(Atlas::FS_Locator(saved.c_str())) || !OpenProject()) return false;
    Element* m = Element_FirstOfKind(kKindMaterial);
    return m && std::abs(Amount(m) - 0.5) < 1e-6;
  };
  int round = 0;
  FileStamp stamp = Stamp(saved);
  ASSERT_TRUE(Eventually([&] {
    if (round++ % 60 == 0) {
      ClickAt(dialog, kAmountH, kAmountV);
      std::string keys = "End";
      for (int i = 0; i < 12; ++i) keys += " BackSpace";
      SendKeys(dialog, keys);
      std::system(Xdotool("type --window " + dialog + " 0.5").c_str());
    }
    if (round % 20 == 10) SendKeys(frame, "ctrl+s");
    if (!Rewritten(saved, stamp)) return false;
    stamp = Stamp(saved);
    return holdsHalf();
  })) << "the saved project never held 0.5: " << program.State();
  EXPECT_TRUE(program.Running()) << program.State();
  SendKeys(frame, "ctrl+q");
  program.WaitForEnd();

  // Opened here again: both links and the amount, and the render.
  Element* reopened = Element_FirstOfKind(kKindMaterial);
  ASSERT_NE(reopened, nullptr);
  EXPECT_NEAR(Amount(reopened), 0.5, 1e-6);
  EXPECT_EQ(GroupsLinkedTo(reopened), 2);
  UseTestOutput();
  ExpectBothDarker(RenderFrameZero(), "in the project the program saved");
}

}  // namespace
