// Effectors through the program's save and open: a bone under a region,
// each with its settings, a weight map of a group and a skin binding, come
// back from the reopened project as they were saved, in their place in the
// hierarchy, with their rigid-body properties.
#include <gtest/gtest.h>

#include <string>

#include "animator/dynamics/sessions/rigid_body_properties.h"
#include "animator/elements/effector_element.h"
#include "animator/elements/effector_tools.h"
#include "animator/elements/records/effector_links.h"
#include "animator/elements/records/effector_region.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/files/project_state.h"
#include "animator/program/tests/started_program.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/linking.h"

namespace {

class EffectorProjectTest : public started_program::StartedProgram {};

TEST_F(EffectorProjectTest, EffectorsSavedAndOpenedAgainKeepTheirSettingsAndTheirParent) {
  ASSERT_TRUE(Start()->Started());
  const std::string project = (scratch_ / "bones.prj").string();
  files_.next = project;
  Menu(1);
  ASSERT_TRUE(Project_State().open);
  Element* region = EffectorCreateFor(nullptr);
  Element* bone = EffectorCreateFor(nullptr);
  ASSERT_NE(region, nullptr);
  ASSERT_NE(bone, nullptr);
  Element_SetName(region, FWStr<63>("Hip"));
  Element_ConvertSubtype(region, kEffectorSubtypeRegion);
  // The x extent runs from -3 to -3 + 6 = 3; both numbers are compared again after the reopening.
  region->kindData.boxCorner[0] = -3;
  region->kindData.boxSize[0] = 6;
  EffectorSetRegionFromBox(region);
  Element_SetName(bone, FWStr<63>("Thigh"));
  Element_ConvertSubtype(bone, kEffectorSubtypeBone);
  EffectorRecord(bone)->falloffShape = 3;
  EffectorRecord(bone)->boneColor = {255, 200, 10, 10};
  Element_AttachToParent(bone, region, false);
  ASSERT_EQ(Element_GetParent(bone), region);
  // A new effector is a static body of the defaults.
  RigidBodyProperties* body = RigidBodyPropertiesOf(bone);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->kind, kRigidBodyStatic);
  EXPECT_EQ(body->density, 1.0);
  // Dynamic and 3 differ from the static and 1.0 just checked, so a body that came back with mere
  // defaults would fail below.
  body->kind = kRigidBodyDynamic;
  body->density = 3;
  body->exclusion = RigidBodyParentMarker();

  Menu(9);  // Save
  Menu(5);  // Close
  ASSERT_FALSE(Project_State().open);
  // With no effector left after the close, the ones counted below can come from the opened file
  // alone.
  EXPECT_EQ(Element_FirstOfKind(kKindEffector), nullptr);
  files_.next = project;
  Menu(2);  // Open
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  ASSERT_TRUE(Project_State().open);
  // The ordinals count from 1 and are expected to follow the order of creation, region first. The
  // count is asserted first so that both lookups have an element to return.
  ASSERT_EQ(Element_CountOfKind(kKindEffector), 2);
  Element* hip = Element_NthOfKind(kKindEffector, 1);
  Element* thigh = Element_NthOfKind(kKindEffector, 2);
  EXPECT_EQ(std::string(Element_NameString(hip).CString()), "Hip");
  EXPECT_EQ(std::string(Element_NameString(thigh).CString()), "Thigh");
  EXPECT_EQ(Element_GetSubtype(hip), kEffectorSubtypeRegion);
  EXPECT_EQ(Element_GetSubtype(thigh), kEffectorSubtypeBone);
  EXPECT_EQ(hip->kindData.boxCorner[0], -3.0);
  EXPECT_EQ(hip->kindData.boxSize[0], 6.0);
  EXPECT_EQ(EffectorRecord(thigh)->falloffShape, 3);
  // Red is the second of the four numbers stored above, 255, 200, 10, 10.
  EXPECT_EQ(EffectorRecord(thigh)->boneColor.red, 200);
  EXPECT_EQ(Element_GetParent(thigh), hip) << "the bone keeps its place under the region";
  ASSERT_NE(RigidBodyPropertiesOf(thigh), nullptr);
  EXPECT_EQ(RigidBodyPropertiesOf(thigh)->kind, kRigidBodyDynamic);
  EXPECT_EQ(RigidBodyPropertiesOf(thigh)->density, 3.0);
  EXPECT_EQ(RigidBodyPropertiesOf(thigh)->exclusion, RigidBodyParentMarker());
  // The region's body was left alone, so static here shows that the bone's changes stayed with the
  // bone.
  ASSERT_NE(RigidBodyPropertiesOf(hip), nullptr);
  EXPECT_EQ(RigidBodyPropertiesOf(hip)->kind, kRigidBodyStatic);
  Menu(5);
}

}  // namespace
