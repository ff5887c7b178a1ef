// The world dialog in the started program: opened on the selected world by
// the Element menu's editors item, the fog's end distance typed and its
// colour chosen (which switches fog on), Undo, and the project saved and
// opened again with the fog.
#include <gtest/gtest.h>

#include <string>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/timing.h"
#include "animator/files/project_state.h"
#include "animator/program/tests/started_program.h"
#include "animator/rigging/commands/world_dialog.h"
#include "animator/rigging/world_element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/world_record.h"
#include "animator/shell/element_menu.h"
#include "framework/controls/color_button.h"
#include "framework/controls/edit_text.h"
#include "framework/view_manager.h"

namespace {

constexpr std::int16_t kItemOpenEditors = 22;

class WorldDialogRoad : public started_program::StartedProgram {
 protected:
  static double Curve(Element* e, std::int32_t id) {
    ChannelTiming t;
    t.mode = 2;
    double v = 0;
    Channel_Evaluate(Channel_FindById(Element_GetChannels(e), id), &t, ValueTypeDouble, &v);
    return v;
  }
};

TEST_F(WorldDialogRoad, FogSetInTheDialogIsUndoneAndKeptByTheProject) {
  ASSERT_TRUE(Start()->Started());
  const std::string project = (scratch_ / "world.prj").string();
  files_.next = project;
  Menu(1);
  ASSERT_TRUE(Project_State().open);
  Element* world = Element_FirstOfKind(kKindWorld);
  ASSERT_NE(world, nullptr);
  Selection_Clear();
  Selection_Add(world);
  ElementMenu_Command(kMenuElement, kItemOpenEditors);
  DFWDialogWorld* dialog = WorldDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->IsVisible());
  ASSERT_EQ(dialog->ShownElement(), world);

  FWSetEditTextString(dialog, DFWDialogWorld::kFogEnd, FWStr<255>("20"), nullptr);
  dialog->HandleControl(dialog->ViewMngr().FindViewById(DFWDialogWorld::kFogEnd));
  EXPECT_EQ(Curve(world, 2110), 20.0);
  FWSetColorButtonColor(dialog, DFWDialogWorld::kFogColour, 0xFF808080, nullptr);
  dialog->DoControl(dialog->ViewMngr().FindViewById(DFWDialogWorld::kFogColour));
  EXPECT_TRUE(ElementFlagTest(world, 0)) << "the colour switches fog on";
  Undo_PerformStep();
  EXPECT_FALSE(ElementFlagTest(world, 0));
  FWSetColorButtonColor(dialog, DFWDialogWorld::kFogColour, 0xFF707070, nullptr);
  dialog->DoControl(dialog->ViewMngr().FindViewById(DFWDialogWorld::kFogColour));
  ASSERT_TRUE(ElementFlagTest(world, 0));

  Menu(9);  // Save
  Menu(5);  // Close
  EXPECT_FALSE(dialog->IsVisible());
  files_.next = project;
  Menu(2);  // Open
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  ASSERT_TRUE(Project_State().open);
  Element* reopened = Element_FirstOfKind(kKindWorld);
  ASSERT_NE(reopened, nullptr);
  EXPECT_TRUE(ElementFlagTest(reopened, 0));
  EXPECT_EQ(Curve(reopened, 2110), 20.0);
  Menu(5);
}

}  // namespace
