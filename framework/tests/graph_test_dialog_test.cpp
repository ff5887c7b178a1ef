// The graph control's test dialog from its layout, driven headless: the
// popup sets the curve kind, the button resets the points, the check box
// lets the control take clicks or not.
#include "framework/controls/graph_test_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/controls/check_box.h"
#include "framework/controls/graph_control.h"
#include "framework/controls/popup.h"
#include "framework/tests/control_test_dialog_fixture.h"
#include "framework/view_manager.h"

namespace {

using GraphTestDialog = ControlTestDialogTest<CGraphTestDialog, GraphControl>;

TEST_F(GraphTestDialog, TheControlTakesTheGroupsPlace) {
  EXPECT_EQ(std::string(dialog->GetTitle().CString()), "Test Graph");
  EXPECT_EQ(dialog->ViewMngr().FindViewById(CGraphTestDialog::kGroup), control);
  EXPECT_EQ(control->GetFrame(), FWRect(10, 10, 244, 130));
  EXPECT_EQ(control->Graph().count, 2);
  EXPECT_FALSE(control->IsDisabled());
}

TEST_F(GraphTestDialog, PopupButtonAndBoxActOnTheGraph) {
  auto* popup = Item<Popup>(CGraphTestDialog::kKindPopup);
  ASSERT_NE(popup, nullptr);
  for (std::int32_t kind : {2, 1, 0}) {
    popup->SelectItem(kind);
    dialog->DoControl(popup);
    EXPECT_EQ(control->Graph().kind, kind);
  }

  // A point added and moved, then the button: the two default points again.
  GraphData& graph = control->Graph();
  std::int32_t at = -1;
  ASSERT_TRUE(graph.AddPoint(0.5f, &at));
  graph.points[std::size_t(at)].y = 0.9f;
  graph.points[0].y = 0.4f;
  ASSERT_EQ(graph.count, 3);
  dialog->DoControl(Item<FWView>(CGraphTestDialog::kResetButton));
  ASSERT_EQ(graph.count, 2);
  EXPECT_EQ(graph.points[0].x, 0);
  EXPECT_EQ(graph.points[0].y, 0);
  EXPECT_EQ(graph.points[1].x, 1);
  EXPECT_EQ(graph.points[1].y, 1);

  auto* box = Item<CheckBox>(CGraphTestDialog::kEnabledBox);
  ASSERT_NE(box, nullptr);
  box->SetValue(false);
  dialog->DoControl(box);
  EXPECT_TRUE(control->IsDisabled());
  box->SetValue(true);
  dialog->DoControl(box);
  EXPECT_FALSE(control->IsDisabled());
  EXPECT_FALSE(dialog->IsDone());

  // The hits went on to the dialog: OK still ends it.
  dialog->DoControl(dialog->ViewMngr().FindViewById(1));
  EXPECT_TRUE(dialog->IsDone());
}

}  // namespace
