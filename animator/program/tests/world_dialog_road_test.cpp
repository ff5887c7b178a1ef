// The world dialog in the started program: opened on the selected world by
// the Element menu's editors item, the fog's end distance typed and its
// colour chosen (which switches fog on), Undo, and the project saved and
// opened again with the fog; and a glow layer made on its page, its radius
// set, deleted and brought back by Undo, kept by the project.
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
#include "animator/shell/glow_layers.h"
#include "animator/shell/element_menu.h"
#include "framework/controls/color_button.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/list_box_item.h"
#include "framework/controls/outline_view.h"
#include "framework/view_manager.h"

namespace {

constexpr std::int16_t kItemOpenEditors = 22;

class WorldDialogRoad : public started_program::StartedProgram {
 protected:
  // ValueTypeDouble and the double behind &v belong together: change one and the other must
  // follow.
  static double Curve(Element* e, std::int32_t id) {
    ChannelTiming t;
    t.mode = 2;
    double v = 0;
    Channel_Evaluate(Channel_FindById(Element_GetChannels(e), id), &t, ValueTypeDouble, &v);
    return v;
  }
  // The world of a new project, shown in its dialog.
  DFWDialogWorld* OpenWorldDialog(Element** world) {
    *world = Element_FirstOfKind(kKindWorld);
    // *world is written before this check, so the caller has the element even when the dialog part
    // fails and nullptr comes back.
    if (!*world) return nullptr;
    // The menu command is given item numbers and no element, so the world must be the whole
    // selection before it runs.
    Selection_Clear();
    Selection_Add(*world);
    ElementMenu_Command(kMenuElement, kItemOpenEditors);
    DFWDialogWorld* dialog = WorldDialog();
    // A visible dialog is not enough: it must show this very world, which matters on the second
    // call, after the project was reopened.
    return dialog && dialog->IsVisible() && dialog->ShownElement() == *world ? dialog : nullptr;
  }
  // Gives nullptr both when no view has the id and when the view is not a ListBox. Rows uses the
  // result unchecked, so the glow test asserts the list first.
  static ListBox* GlowList(DFWDialogWorld* d) {
    return dynamic_cast<ListBox*>(d->ViewMngr().FindViewById(DFWDialogWorld::kGlowList));
  }
  static std::int32_t Rows(DFWDialogWorld* d) {
    std::int32_t n = 0;
    for (ListNode<ListBoxItem>* r = GlowList(d)->Items().Head(); r; r = r->next) ++n;
    return n;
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
  // The same steps as OpenWorldDialog, but with an assertion for each, so a failure tells which
  // one broke.
  Selection_Clear();
  Selection_Add(world);
  ElementMenu_Command(kMenuElement, kItemOpenEditors);
  DFWDialogWorld* dialog = WorldDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->IsVisible());
  ASSERT_EQ(dialog->ShownElement(), world);

  FWSetEditTextString(dialog, DFWDialogWorld::kFogEnd, FWStr<255>("20"), nullptr);
  // Setting the text and handling the control are separate steps; the channel is read only after
  // the second, when "20" must have arrived as 20.0.
  dialog->HandleControl(dialog->ViewMngr().FindViewById(DFWDialogWorld::kFogEnd));
  EXPECT_EQ(Curve(world, 2110), 20.0);
  FWSetColorButtonColor(dialog, DFWDialogWorld::kFogColour, 0xFF808080, nullptr);
  dialog->DoControl(dialog->ViewMngr().FindViewById(DFWDialogWorld::kFogColour));
  EXPECT_TRUE(ElementFlagTest(world, 0)) << "the colour switches fog on";
  // One step must take back the flag that choosing the colour set. The end distance typed earlier
  // stays, as the 20.0 read after reopening shows.
  Undo_PerformStep();
  EXPECT_FALSE(ElementFlagTest(world, 0));
  // Undo left fog off, so a colour is chosen again; otherwise the flag expected after reopening
  // would not be in the saved project.
  FWSetColorButtonColor(dialog, DFWDialogWorld::kFogColour, 0xFF707070, nullptr);
  dialog->DoControl(dialog->ViewMngr().FindViewById(DFWDialogWorld::kFogColour));
  ASSERT_TRUE(ElementFlagTest(world, 0));

  ASSERT_TRUE(SaveCloseReopen(project, [&] { EXPECT_FALSE(dialog->IsVisible()); }));
  // Looked up anew, because the pointer held from before belongs to the project that was closed.
  Element* reopened = Element_FirstOfKind(kKindWorld);
  ASSERT_NE(reopened, nullptr);
  EXPECT_TRUE(ElementFlagTest(reopened, 0));
  EXPECT_EQ(Curve(reopened, 2110), 20.0);
  Menu(5);
}

TEST_F(WorldDialogRoad, AGlowLayerMadeOnItsPageIsUndoneAndKeptByTheProject) {
  ASSERT_TRUE(Start()->Started());
  const std::string project = (scratch_ / "glow.prj").string();
  files_.next = project;
  Menu(1);
  ASSERT_TRUE(Project_State().open);
  Element* world = nullptr;
  DFWDialogWorld* dialog = OpenWorldDialog(&world);
  ASSERT_NE(dialog, nullptr);
  ASSERT_NE(GlowList(dialog), nullptr);

  // Must come before the button: the layer is expected as soon as DoControl returns, so the name
  // is asked for and answered inside that call.
  AnswerReturn();  // the name asked for: the default one
  dialog->DoControl(dialog->ViewMngr().FindViewById(DFWDialogWorld::kGlowNew));
  GlowLayer* layer = GlowLayers_Head();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(std::string(layer->name.Data(), layer->name.Length()), "Glow");
  EXPECT_EQ(Rows(dialog), 1);
  // The layer holds only a channel id; the radius channel itself is found among the world's
  // channels.
  ASSERT_NE(Channel_FindById(Element_GetChannels(world), layer->radiusChannel), nullptr);

  GlowList(dialog)->SelectItem(0);
  // The test passes the selection event itself, after selecting the row and before typing the
  // radius meant for that layer.
  dialog->GlowListEvent(kOutlineSelectionChanged);
  FWSetEditTextString(dialog, DFWDialogWorld::kGlowRadius, FWStr<255>("6"), nullptr);
  dialog->HandleControl(dialog->ViewMngr().FindViewById(DFWDialogWorld::kGlowRadius));
  EXPECT_DOUBLE_EQ(GlowLayer_RadiusAt(GlowLayers_Head(), 0), 6);

  // Deletes the row selected above; nothing has changed the selection since.
  dialog->DoControl(dialog->ViewMngr().FindViewById(DFWDialogWorld::kGlowDelete));
  EXPECT_EQ(GlowLayers_Head(), nullptr);
  EXPECT_EQ(Rows(dialog), 0);
  Undo_PerformStep();
  ASSERT_NE(GlowLayers_Head(), nullptr) << "the deleted layer is back";
  // The radius of 6 shows that Undo restored the edited layer and not a fresh one. The head is
  // fetched again, since the old pointer predates the deletion.
  EXPECT_DOUBLE_EQ(GlowLayer_RadiusAt(GlowLayers_Head(), 0), 6);

  // The callback must find no layers, so the one checked afterwards came from the file and was not
  // left over in memory.
  ASSERT_TRUE(SaveCloseReopen(project, [&] { EXPECT_EQ(GlowLayers_Head(), nullptr); }));
  layer = GlowLayers_Head();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(std::string(layer->name.Data(), layer->name.Length()), "Glow");
  EXPECT_DOUBLE_EQ(GlowLayer_RadiusAt(layer, 0), 6);
  dialog = OpenWorldDialog(&world);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Rows(dialog), 1);
  Menu(5);
}

}  // namespace
