// The smoke in the started program: New Smoke from the Element menu and a
// click in a view, its dialog from the Element menu's editors item, the
// density and the texture scale typed and the switch turned off and undone
// there, the preview filled by the idle calls, and the project saved and
// opened again with the smoke's settings.
#include <gtest/gtest.h>

#include <string>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/timing.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/elements/smoke_dialog.h"
#include "animator/elements/smoke_element.h"
#include "animator/files/project_state.h"
#include "animator/program/tests/started_program.h"
#include "animator/program/tests/view_clicks.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/element_menu.h"
#include "animator/shell/tool_modes.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_tools.h"
#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"
#include "framework/headless/headless_window_system.h"
#include "framework/view_manager.h"

namespace {

constexpr std::int16_t kItemNewSmoke = 9;
constexpr std::int16_t kItemOpenEditors = 22;
constexpr std::int16_t kToolSmoke = 170;

class SmokeDialogRoad : public started_program::StartedProgram {
 protected:
  // The curve at time 0 (a reopened project's current values wait for the
  // scene's evaluation).
  static double Density(Element* e) {
    ChannelTiming t;
    t.mode = 2;
    double v = 0;
    Channel_Evaluate(Channel_FindById(Element_GetChannels(e), 2030), &t, ValueTypeDouble, &v);
    return v;
  }
  static void Type(DFWDialogSmoker* d, std::int32_t item, const char* text) {
    FWSetEditTextString(d, item, FWStr<255>(text), nullptr);
    d->HandleControl(d->ViewMngr().FindViewById(item));
  }
};

TEST_F(SmokeDialogRoad, ANewSmokeIsEditedInItsDialogUndoneAndKeptByTheProject) {
  ASSERT_TRUE(Start()->Started());
  const std::string project = (scratch_ / "smoke.prj").string();
  files_.next = project;
  Menu(1);
  ASSERT_TRUE(Project_State().open);

  ElementMenu_Command(kMenuElement, kItemNewSmoke);
  ASSERT_EQ(App_ToolState().current, kToolSmoke);
  TWWindowView* view = FindTWWindowViewByKind(1);
  ASSERT_NE(view, nullptr);
  program_test::ClickInViewMiddle(view);
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  Element* smoke = Element_FirstOfKind(kKindSmoke);
  ASSERT_NE(smoke, nullptr) << "the click made a smoke";
  Selection_Clear();
  Selection_Add(smoke);

  ElementMenu_Command(kMenuElement, kItemOpenEditors);
  DFWDialogSmoker* dialog = SmokeDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->IsVisible());
  ASSERT_EQ(dialog->ShownElement(), smoke);
  FWDynamicString name;
  Element_GetName(smoke, name);
  EXPECT_EQ(std::string(dialog->GetTitle().CString()), std::string(name.CString()));

  Type(dialog, 28, "0.8");
  EXPECT_EQ(Density(smoke), 0.8);
  Type(dialog, DFWDialogSmoker::kTextureScale, "2.5");
  FWSetCheckBoxValue(dialog, DFWDialogSmoker::kOption, false, nullptr);
  dialog->DoControl(dialog->ViewMngr().FindViewById(DFWDialogSmoker::kOption));
  EXPECT_EQ(SmokeRecord(smoke)->byteValue, 0);
  Undo_PerformStep();
  EXPECT_EQ(SmokeRecord(smoke)->byteValue, 1);
  EXPECT_EQ(SmokeRecord(smoke)->secondVector[1], 2.5) << "one step undone";
  EXPECT_EQ(Density(smoke), 0.8);
  // The program's idle calls fill the preview.
  for (int i = 0; i < 100 && !dialog->PreviewDone(); ++i) FWRunIdleProcesses();
  EXPECT_TRUE(dialog->PreviewDone());

  Menu(9);  // Save
  Menu(5);  // Close
  EXPECT_FALSE(dialog->IsVisible());
  EXPECT_EQ(SmokeDialogElement(), nullptr);
  files_.next = project;
  Menu(2);  // Open
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  ASSERT_TRUE(Project_State().open);
  Element* reopened = Element_FirstOfKind(kKindSmoke);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(Density(reopened), 0.8);
  EXPECT_EQ(SmokeRecord(reopened)->byteValue, 1);
  EXPECT_EQ(SmokeRecord(reopened)->secondVector[0], 2.5);
  EXPECT_EQ(SmokeRecord(reopened)->secondVector[1], 2.5);
  Menu(5);
}

}  // namespace
