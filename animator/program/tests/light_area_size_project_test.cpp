// A light's area size, never keyed, through Save and Open in the running
// program: the channels the light's file record declares again hold the
// size the light was made with once the opened scene is at its time.
#include <gtest/gtest.h>

#include <string>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/shell/change_messages.h"
#include "started_program.h"

namespace {

double Held(Element* light, std::int32_t id) {
  double value = -1;
  EXPECT_TRUE(Channel_GetScalar(Channel_FindById(Element_GetChannels(light), id), &value)) << id;
  return value;
}

class LightAreaSizeProject : public started_program::StartedProgram {};

TEST_F(LightAreaSizeProject, AnUnkeyedAreaSizeIsHeldAgainAfterSaveAndOpen) {
  ASSERT_TRUE(Start()->Started());
  const std::string project = NewProjectNamed("area.prj");
  ASSERT_TRUE(Project_State().open);
  Element* light = Element_FirstOfKind(kKindLight);
  ASSERT_NE(light, nullptr) << "a new project has its light";
  ASSERT_EQ(Held(light, 5040), 10);
  ASSERT_TRUE(SaveCloseReopen(project));
  // The changes the open posted, as the event loop takes them after the
  // command.
  App_ProcessAllChangeMessages();
  Element* reopened = Element_FirstOfKind(kKindLight);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(Held(reopened, 5040), 10);
  EXPECT_EQ(Held(reopened, 5050), 10);
  Menu(5);
}

}  // namespace
