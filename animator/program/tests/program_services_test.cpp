// The program's start-up puts the camera kind into the scene's tables and
// the slots through which earlier libraries reach cameras.
#include <gtest/gtest.h>

#include "animator/elements/camera_element.h"
#include "animator/elements/camera_primitive.h"
#include "animator/files/map_read_services.h"
#include "animator/handoff/camera_render_services.h"
#include "animator/materials/maps/map_owner_settings.h"
#include "animator/materials/maps/map_record_channels.h"
#include "animator/program/program_services.h"
#include "animator/scene/camera_light_services.h"
#include "animator/scene/cl_set_services.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_kind_routines.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/elements_services.h"
#include "animator/scene/kind_channel_tables.h"
#include "animator/scene/kind_pick_table.h"
#include "animator/scene/selection.h"
#include "animator/scene/selection_services.h"
#include "animator/shell/element_editor_services.h"
#include "animator/shell/prefs_owners.h"
#include "animator/shell/prefs_record.h"
#include "animator/shell/startup_sequence.h"
#include "animator/views/display_settings.h"
#include "animator/views/view_colours.h"
#include "animator/views/view_element.h"
#include "framework/headless/headless_window_system.h"
#include "framework/window_system.h"

namespace {

TEST(ProgramServices, TheCameraKindIsInstalled) {
  InstallProgramServices();
  EXPECT_EQ(Element_KindRoutines(kKindCamera), &Camera_KindRoutines());
  EXPECT_EQ(Kind_ChannelTable(kKindCamera), &Camera_ChannelTable());
  EXPECT_EQ(Kind_PickRoutines(kKindCamera), &Camera_PickRoutines());
  EXPECT_NE(CameraRender::Get(), nullptr);
  EXPECT_NE(CameraLights::Get(), nullptr);
  EXPECT_NE(Elements::Get(), nullptr);
  EXPECT_NE(CLSets::Get(), nullptr);
  EXPECT_NE(ElementEditors::Get(), nullptr);
  EXPECT_EQ(Kind_ChannelAt(kKindCamera, 5), 2000);
  // Rectangle selections and manipulator picks reach the selection list.
  EXPECT_EQ(Selection::Get(), &Selection_Service());
}

// The maps' questions to the layers above them are answered in the program,
// not only in tests: the project reader's, the owners' and the cameras'.
TEST(ProgramServices, TheMapServicesAreInstalled) {
  MapReading::Install(nullptr);
  MapOwners::Install(nullptr);
  DisplayedMaps::Install(nullptr);
  InstallProgramServices();
  EXPECT_NE(MapReading::Get(), nullptr);
  EXPECT_NE(MapOwners::Get(), nullptr);
  EXPECT_NE(DisplayedMaps::Get(), nullptr);
}

// The preferences reach the views' display settings and colours through
// the program, both ways.
TEST(ProgramServices, ThePreferencesViewDisplayBlockAndColoursReachTheViews) {
  InstallProgramServices();
  FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>(FWHeadlessScreen(1280, 1024)));
  DisplaySettings_Init();
  InitViewColors();
  PreferencesRecord& record = Prefs_Record();
  const PreferencesRecord kept = record;
  record.viewDisplay.displayQuality = 1;
  record.viewDisplay.optionD = true;
  record.colours[0] = PrefsColor{255, 12, 34, 56};  // view colour entry 5
  Prefs_ApplyRecord();
  EXPECT_EQ(GetDisplaySettings().defaultEngineKind, 1);
  EXPECT_TRUE(GetDisplaySettings().backingStore);
  EXPECT_EQ(GetViewColor(5), FWColor::RGB(12, 34, 56));

  GetDisplaySettings().defaultShadeMode = 3;
  SetViewColor(1, FWColor::RGB(200, 0, 0));  // 'colr' colour 3
  Prefs_GatherRecord();
  EXPECT_EQ(record.viewDisplay.displayMode, 3);
  EXPECT_EQ(record.colours[2].r, 200);
  record = kept;
  DisplaySettings_Init();
  InitViewColors();
  FWSetWindowSystem(nullptr);
}

// A new project's reset frees every element: the camera the views looked
// through is forgotten before it goes, not read after.
TEST(ProgramServices, AResetForgetsTheViewElementBeforeItsCameraIsFreed) {
  InstallProgramServices();
  FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>(FWHeadlessScreen(1280, 1024)));
  Element* camera = Element_Create(kKindCamera);
  ASSERT_NE(camera, nullptr);
  Element_AddToScene(camera);
  SetViewElement(camera);
  ASSERT_EQ(GetViewElement(), camera);
  App_ResetToNewProject();
  EXPECT_EQ(GetViewElement(), nullptr);
  FWSetWindowSystem(nullptr);
}

}  // namespace
