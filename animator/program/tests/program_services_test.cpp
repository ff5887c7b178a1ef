// The program's start-up puts the camera kind into the scene's tables and
// the slots through which earlier libraries reach cameras.
#include <gtest/gtest.h>

#include "animator/elements/camera_element.h"
#include "animator/elements/camera_light_services.h"
#include "animator/elements/camera_primitive.h"
#include "animator/elements/camera_render_services.h"
#include "animator/elements/cl_set_services.h"
#include "animator/elements/elements_services.h"
#include "animator/program/program_services.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_kind_routines.h"
#include "animator/scene/kind_channel_tables.h"
#include "animator/scene/kind_pick_table.h"
#include "animator/shell/element_editor_services.h"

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
}

}  // namespace
