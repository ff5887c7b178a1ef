// The Animation menu's curve fits (items 22 and 23): when they are offered,
// the frames they ask for, and that each fits in one undo step what it names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/channels/layout_grid.h"
#include "animator/files/project_state.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/animation_menu.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/tests/menu_test_support.h"
#include "animator/shell/tests/project_test_support.h"
#include "animator/shell/value_sheet_fit_services.h"
#include "animator/shell/view_change_services.h"
#include "framework/op_menu.h"

namespace {

// The layout's fits, which note what they were asked and whether a step was
// open.
class FitsDouble : public ValueSheetFitServices {
 public:
  // A null pane stands for a layout without a model, which has to keep item 22 disabled.
  LayoutPane* Layout_ThirdPane() override { return hasModel ? &pane : nullptr; }
  // The range 12 to 40 differs from the 20 and 5 that DialogDouble answers, so a test can tell
  // whether a fit was given the layout's frames or the user's.
  void Layout_GetFrameRange(std::int32_t* first, std::int32_t* last) override { *first = 12, *last = 40; }
  // The suffixes appear only when something is off, so a plain "sheet 20-5 2" also proves that the
  // fixture's pane was passed and that an undo step was open during the call.
  bool ValueSheet_CurveFit(LayoutPane* p, std::int32_t first, std::int32_t last, double tolerance) override {
    calls.push_back("sheet " + std::to_string(first) + "-" + std::to_string(last) + " " + std::to_string(int(tolerance)) +
                    (p == &pane ? "" : " other pane") + (Open() ? "" : " outside a step"));
    return true;
  }
  // Notes only whether an element was passed, not which one; a null element would add " none" to
  // the text.
  void Element_CurveFitChannels(Element* e, std::int32_t first, std::int32_t last, double tolerance) override {
    calls.push_back("element " + std::to_string(first) + "-" + std::to_string(last) + " " +
                    std::to_string(int(tolerance)) + (e ? "" : " none") + (Open() ? "" : " outside a step"));
  }
  bool ValueSheet_DeleteSelectedKeys(LayoutPane*) override { return false; }
  bool ValueSheet_HasSelectedCells(LayoutPane*) override { return false; }
  void Layout_MarkSelectedKeys(bool) override {}
  void Layout_MarkSelectedChannels(bool) override {}
  // With no undo service installed this answers false, so the call is noted as made outside a
  // step.
  static bool Open() { return Undo::Get() && Undo::Get()->Undo_IsRecording(); }
  LayoutPane pane;
  bool hasModel = true;
  std::vector<std::string> calls;
};

// The question answers with frames of its own, or is cancelled; it notes
// what it was offered.
class DialogDouble : public CurveFitDialogServices {
 public:
  // The offer is noted before the cancel is looked at, so a cancelled question still overwrites
  // what was offered.
  bool AskForCurveFit(std::int32_t& first, std::int32_t& last, double& tolerance) override {
    offered = std::to_string(first) + "-" + std::to_string(last) + " " + std::to_string(int(tolerance));
    if (cancel) return false;
    // The first frame lies after the last on purpose: the fits are expected to receive 20 and 5
    // just as answered, neither swapped nor clamped to 12-40.
    first = 20, last = 5, tolerance = 2;
    return true;
  }
  bool cancel = false;
  std::string offered;
};

class AnimationMenuFit : public shell_test::ProjectTest {
 protected:
  // Leaves the state in which item 22 is offered: project open, layout (101) in front, frame
  // editing in mode 3 and a cell anchored. Each test then takes away one condition at a time.
  // Nothing is selected, so item 23 starts disabled.
  void SetUp() override {
    ProjectTest::SetUp();
    shell_test::ProgramMenus_Install(&state);
    AnimationMenu_Install();
    ViewChanges::Install(&views);
    ValueSheetFits::Install(&fits);
    CurveFitDialog::Install(&dialog);
    Project_State().open = true;
    Selection_Reset();
    Time_ResetDefaults();
    light = Element_Create(kKindLight);
    Element_AddToScene(light);
    views.front = 101;
    // Set after Time_ResetDefaults so that the reset cannot replace the mode.
    gProjectTime.timeMode = 3;
    LayoutPane_SetAnchor(&fits.pane, 1, 1, 12);
  }
  // The doubles are members of the fixture, so the services must let go of them here, before the
  // fixture is destroyed.
  void TearDown() override {
    CurveFitDialog::Install(nullptr);
    ValueSheetFits::Install(nullptr);
    Selection_Reset();
    Time_ResetDefaults();
    ViewChanges::Install(nullptr);
    shell_test::ProgramMenus_Remove();
    ProjectTest::TearDown();
  }
  static bool Offered(std::int16_t item) { return App_FindEnabledCommand(kMenuAnimation, item) != nullptr; }
  // False means the item was not enabled, so an ASSERT_TRUE on this checks both that the item is
  // offered and that its command was started.
  static bool Run(std::int16_t item) {
    FWUserOp* op = App_FindEnabledCommand(kMenuAnimation, item);
    if (!op) return false;
    App_RunMenuCommand(op);
    return true;
  }

  shell_test::MenuStateDouble state;
  shell_test::FrontWindowDouble views;
  FitsDouble fits;
  DialogDouble dialog;
  Element* light = nullptr;
};

TEST_F(AnimationMenuFit, FitSelectedKeysNeedsTheLayoutInFrontEditingFramesWithCellsSelected) {
  EXPECT_TRUE(Offered(22));
  // Each row breaks one condition and keeps the others valid. Modes 3 and 4 are both accepted, as
  // the checks before and after the loop show, so a row may use either without being refused for
  // its mode.
  struct Case {
    const char* what;
    std::int32_t front;
    std::int16_t mode;
    bool selected, model, project;
  } refused[] = {{"a view in front", 1, 3, true, true, true},   {"key mode", 101, 1, true, true, true},
                 {"time mode", 101, 2, true, true, true},       {"no cell selected", 101, 4, false, true, true},
                 {"no layout model", 101, 4, true, false, true}, {"no project", 101, 4, true, true, false}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    views.front = c.front;
    gProjectTime.timeMode = c.mode;
    // Row 0 means that no cell is anchored; row 1 matches the anchor made in SetUp.
    fits.pane.selection.anchorRow = c.selected ? 1 : 0;
    fits.hasModel = c.model;
    Project_State().open = c.project;
    EXPECT_FALSE(Offered(22));
  }
  // With every condition restored the item must come back, which shows that the refusals came from
  // the rows and not from state left over by the loop.
  views.front = 101, gProjectTime.timeMode = 4, fits.pane.selection.anchorRow = 1, fits.hasModel = true;
  Project_State().open = true;
  EXPECT_TRUE(Offered(22));
  CurveFitDialog::Install(nullptr);
  EXPECT_FALSE(Offered(22)) << "nothing to ask the frames with";
  EXPECT_FALSE(Offered(23));
}

TEST_F(AnimationMenuFit, EachFitAsksFromTheLayoutsFramesAndFitsInOneStep) {
  // Steps are compared with this starting count, so edits made during the set-up do not matter.
  const int steps = undo_.steps;
  ASSERT_TRUE(Run(22));
  EXPECT_EQ(undo_.steps, steps + 1);
  // The question opens with the layout's range and a tolerance of 1, which the menu command
  // supplies itself.
  EXPECT_EQ(dialog.offered, "12-40 1");
  EXPECT_FALSE(Offered(23)) << "no selection";
  Selection_Add(light);
  ASSERT_TRUE(Run(23));
  // Item 22 fits the sheet and item 23 the selected element, both with the answered values and not
  // the offered 12-40.
  EXPECT_EQ(fits.calls, (std::vector<std::string>{"sheet 20-5 2", "element 20-5 2"}));
  EXPECT_EQ(undo_.steps, steps + 2);
  dialog.cancel = true;
  // Run still answers true here: the item is enabled and its command starts, but it must stop
  // after the question without opening a step.
  ASSERT_TRUE(Run(22));
  ASSERT_TRUE(Run(23));
  EXPECT_EQ(fits.calls.size(), 2u) << "a cancelled question fits nothing";
  EXPECT_EQ(undo_.steps, steps + 2);
}

}  // namespace
