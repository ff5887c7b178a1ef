// Glow layers through the program's save and open: a layer with its radius,
// intensity and a member element comes back from the reopened project, and
// closing the project lets it go.
#include <gtest/gtest.h>

#include <string>

#include "animator/elements/effector_tools.h"
#include "animator/files/project_state.h"
#include "animator/program/tests/started_program.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/shell/glow_layers.h"

namespace {

class GlowLayersProjectTest : public started_program::StartedProgram {};

TEST_F(GlowLayersProjectTest, AGlowLayerSavedAndOpenedAgainKeepsItsValuesAndItsMember) {
  ASSERT_TRUE(Start()->Started());
  const std::string project = (scratch_ / "glow.prj").string();
  files_.next = project;
  Menu(1);
  ASSERT_TRUE(Project_State().open);
  Element* member = EffectorCreateFor(nullptr);
  ASSERT_NE(member, nullptr);
  const FWStr<63> name("Neon");
  GlowLayer* layer = GlowLayer_New(&name, 6.5, 0.75);
  ASSERT_TRUE(GlowLayer_AddMember(layer, member));
  GlowLayers_Append(layer);

  Menu(9);  // Save
  Menu(5);  // Close
  ASSERT_FALSE(Project_State().open);
  EXPECT_EQ(GlowLayers_Head(), nullptr);
  files_.next = project;
  Menu(2);  // Open
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  ASSERT_TRUE(Project_State().open);
  GlowLayer* back = GlowLayers_Head();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Atlas::ObjectNodeNext(back), nullptr);
  FWDynamicString read;
  GlowLayer_GetName(back, read);
  EXPECT_EQ(std::string(read.CString()), "Neon");
  EXPECT_EQ(back->radius, 6.5);
  EXPECT_EQ(back->intensity, 0.75);
  ASSERT_EQ(GlowLayer_MemberCount(back), 1);
  EXPECT_EQ(back->members[0].element, Element_FirstOfKind(kKindEffector));
  Menu(5);
}

}  // namespace
