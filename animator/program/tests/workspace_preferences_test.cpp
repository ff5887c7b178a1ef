// The workspace a project carries, through the program's own File menu:
// a grid, a view colour, a field chart switch and a label name changed,
// saved, changed again, and back as they were left when the project opens.
#include <gtest/gtest.h>

#include "animator/files/project_preferences.h"
#include "animator/files/project_state.h"
#include "animator/files/grid_display_services.h"
#include "animator/layout/layout_entry.h"
#include "animator/layout/layout_model.h"
#include "animator/program/tests/started_program.h"
#include "animator/scene/labels.h"
#include "animator/shell/prefs_record.h"
#include "animator/views/view_colours.h"
#include "base/field_chart.h"
#include "base/fw_string.h"

namespace {

class WorkspacePreferencesRoad : public started_program::StartedProgram {};

struct Workspace {
  double gridSpacing;
  std::int16_t gridLines;
  FWColor background;
  std::uint32_t chartCross;
  std::string label;
};

void Set(const Workspace& w) {
  ProjectGrid& g = ProjectPreferences_Current().gridA;
  g.scale[0] = g.scale[1] = g.scale[2] = w.gridSpacing;
  g.lines = w.gridLines;
  SetViewColor(3, w.background);
  FieldChart_SetOption(kFieldChartCross, w.chartCross);
  Label_SetName(4, FWDynamicString(w.label.c_str()));
}

void ExpectShown(const Workspace& w) {
  // What the views draw with.
  const GridDisplaySettings shown = GridDisplay::Require("grid").GetGridDisplaySettings();
  EXPECT_EQ(shown.scale[1], w.gridSpacing);
  EXPECT_EQ(shown.lines, w.gridLines);
  const FWColor c = GetViewColor(3);
  EXPECT_EQ(c.red, w.background.red);
  EXPECT_EQ(c.green, w.background.green);
  EXPECT_EQ(c.blue, w.background.blue);
  EXPECT_EQ(FieldChart_GetOption(kFieldChartCross), w.chartCross);
  FWDynamicString name;
  Label_GetName(4, name);
  EXPECT_STREQ(name.CString(), w.label.c_str());
}

TEST_F(WorkspacePreferencesRoad, ASavedWorkspaceComesBackWithItsProject) {
  TWApp* app = Start();
  ASSERT_TRUE(app->Started());
  files_.next = (scratch_ / "workspace.prj").string();
  Menu(1);
  ASSERT_TRUE(Project_State().open);

  const Workspace left{25, 40, FWColor::RGB(10, 200, 30), 1, "Props"};
  Set(left);
  Menu(9);  // Save
  Menu(5);  // Close
  ASSERT_FALSE(Project_State().open);
  Set(Workspace{100, 10, FWColor::RGB(1, 2, 3), 0, "Other"});

  files_.next = (scratch_ / "workspace.prj").string();
  Menu(2);  // Open
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  ASSERT_TRUE(Project_State().open);
  ExpectShown(left);
  // Opening changed nothing of the project itself.
  EXPECT_EQ(Project_State().changeCount, 0);

  // With the keep-colours switch on the program's own colours stay; the
  // grid still comes from the project.
  Menu(5);
  Set(Workspace{100, 10, FWColor::RGB(1, 2, 3), 0, "Other"});
  Prefs_Record().project.optionC = true;
  Menu(2);
  ASSERT_TRUE(Project_State().open);
  ExpectShown(Workspace{25, 40, FWColor::RGB(1, 2, 3), 1, "Props"});
  Prefs_Record().project.optionC = false;
  Menu(5);
}

// The layout window comes back with its panes' widths and the time bar's
// zoom; the record is read only into an open layout window.
TEST_F(WorkspacePreferencesRoad, TheLayoutWindowComesBackAsItWasLeft) {
  TWApp* app = Start();
  ASSERT_TRUE(app->Started());
  LayoutViewState* view = Layout_ViewState();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->model, nullptr);
  files_.next = (scratch_ / "layout.prj").string();
  Menu(1);
  ASSERT_TRUE(Project_State().open);
  auto set = [&](std::int16_t namesWidth, double scale, double first) {
    LayoutGrid& grid = view->model->grid;
    LayoutPane& names = grid.panes[kPaneNames];
    names.rect.right = std::int16_t(names.rect.left + namesWidth);
    LayoutScrollState& time = grid.panes[kPaneTimeBar].scroller;
    time.scale = scale;
    time.first = first;
  };
  set(150, 37.5, 2.25);
  Menu(9);  // Save
  Menu(5);  // Close
  set(90, 100, 0);
  files_.next = (scratch_ / "layout.prj").string();
  Menu(2);  // Open
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  ASSERT_TRUE(Project_State().open);
  ASSERT_EQ(Layout_ViewState(), view);
  // The rows come from the project's grid form, the rest from the record.
  const LayoutGrid& grid = view->model->grid;
  EXPECT_EQ(grid.panes[kPaneNames].rect.Width(), 150);
  EXPECT_EQ(grid.panes[kPaneTimeBar].scroller.scale, 37.5);
  EXPECT_EQ(grid.panes[kPaneTimeBar].scroller.first, 2.25);
  Menu(5);
}

}  // namespace
