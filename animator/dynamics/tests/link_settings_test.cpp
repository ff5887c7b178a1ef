// The link dialog's settings: each edit is undone whole, the flag boxes
// follow their bits and locks, and a setting copies onto another element.
#include "animator/dynamics/link_settings.h"

#include <gtest/gtest.h>

#include "animator/dynamics/sessions/rigid_body_properties.h"
#include "animator/dynamics/simulation/bullet_simulation.h"
#include "animator/scene/linking.h"
#include "animator/dynamics/tests/dynamics_test_fixture.h"
#include "animator/rigging/ik_handle_record.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_records.h"
#include "animator/scene/group_element.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/scene/scene_undo_step.h"
#include "animator/scene/undo_ring.h"
#include "base/object_list.h"

namespace {

// An edit that is to be undone runs in an inner block, so that its SceneUndoStep has ended before
// Undo_PerformStep is called.
class LinkSettingsTest : public dynamics_test::DynamicsTest {};

TEST_F(LinkSettingsTest, UndoOfAModeChangeBringsBackTheModeAndItsPage) {
  Element* e = TransformedEffector();
  // Bits 0 and 6 are set beforehand to show that neither the mode change nor its undo disturbs the
  // flag word.
  Element_SetHierarchyFlags(e, 0x41);
  ASSERT_EQ(Atlas::ObjectNodeLinkMode(e), 1);
  {
    SceneUndoStep step;
    ASSERT_TRUE(LinkSetMode(e, 2));
  }
  EXPECT_EQ(Atlas::ObjectNodeLinkMode(e), 2);
  EXPECT_EQ(LinkModePage(Atlas::ObjectNodeLinkMode(e)), 1);

  Undo_PerformStep();
  EXPECT_EQ(Atlas::ObjectNodeLinkMode(e), 1);
  EXPECT_EQ(LinkModePage(Atlas::ObjectNodeLinkMode(e)), 0);
  EXPECT_EQ(Element_GetHierarchyFlags(e), 0x41u);
  EXPECT_FALSE(LinkSetMode(e, 1));  // unchanged: nothing to record
  // Mode 4 differs from the current mode 1 and is still refused, so here it is the value that is
  // rejected.
  EXPECT_FALSE(LinkSetMode(e, 4));
}

TEST_F(LinkSettingsTest, UndoOfAFlagBoxKeepsTheModeOfItsTime) {
  Element* e = TransformedEffector();
  // The mode is set outside the step and differs from the usual 1. Undoing the flag edit must
  // therefore leave 3 in place and not fall back to a default.
  Atlas::ObjectNodeSetLinkMode(e, 3);
  {
    SceneUndoStep step;
    ASSERT_TRUE(LinkSetFlagBox(e, 30, true));
  }
  EXPECT_EQ(Element_GetHierarchyFlags(e), 1u << 6);
  Undo_PerformStep();
  EXPECT_EQ(Element_GetHierarchyFlags(e), 0u);
  EXPECT_EQ(Atlas::ObjectNodeLinkMode(e), 3);
}

TEST_F(LinkSettingsTest, UndoOfARotationOrderRestoresItForEveryKindWithOne) {
  Element* elements[] = {Make<GroupElement>(kKindGroup), TransformedEffector(), Make<SmokeElement>(kKindSmoke),
                         Make<IKHandleElement>(kKindIKHandle), Make<Element>(kKindForce)};
  for (Element* e : elements) {
    const auto kind = Atlas::ObjectNodeKind(e);
    // The starting order is written before the step opens, which makes 2 the value that undo has
    // to return to.
    Element_SetRotationMode(e, 2);
    {
      SceneUndoStep step;
      ASSERT_TRUE(LinkSetRotationOrder(e, 5)) << kind;
    }
    EXPECT_EQ(Element_GetRotationMode(e), 5) << kind;
    Undo_PerformStep();
    EXPECT_EQ(Element_GetRotationMode(e), 2) << kind;
  }
  // A camera stands for the kinds without a rotation order: the setter reports false.
  Element* camera = Make<CameraElement>(kKindCamera);
  EXPECT_FALSE(LinkSetRotationOrder(camera, 5));
}

TEST_F(LinkSettingsTest, FlagBoxesFollowTheirBitsAndLocks) {
  struct Case {
    std::uint32_t flags;
    int item;
    bool on, locked;
  };
  // Items 27, 28 and 29 show the inverse of bits 2, 1 and 0, so a clear word turns box 27 on. Bits
  // 5, 4 and 3 lock them, and bit 8 locks item 36. A locked box reads as off whatever its own bit
  // says: item 36 is off although bit 7 is set.
  const Case cases[] = {
      {0, 27, true, false},          {1u << 2, 27, false, false}, {1u << 5, 27, false, true},
      {1u << 1, 34, false, false},   {1u << 4, 28, false, true},  {1u << 0, 29, false, false},
      {1u << 3, 29, false, true},    {1u << 6, 30, true, false},  {1u << 6, 35, true, false},
      {1u << 7, 31, true, false},    {(1u << 7) | (1u << 8), 36, false, true}, {0, 32, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LinkFlagBoxOn(c.flags, c.item), c.on) << c.item << " " << c.flags;
    EXPECT_EQ(LinkFlagBoxLocked(c.flags, c.item), c.locked) << c.item << " " << c.flags;
  }
  // A click off sets the bit of a negated box, a click on clears it; a
  // locked box leaves the word.
  EXPECT_EQ(LinkFlagsWithBox(0, 27, false), 1u << 2);
  EXPECT_EQ(LinkFlagsWithBox(1u << 2, 33, true), 0u);
  EXPECT_EQ(LinkFlagsWithBox(0, 36, true), 1u << 7);
  // Without the lock in bit 3 this click would set bit 0; with it the word stays 8.
  EXPECT_EQ(LinkFlagsWithBox(1u << 3, 29, false), 1u << 3);
}

TEST_F(LinkSettingsTest, JointTypeEntryAndIcon) {
  Element* g = Make<GroupElement>(kKindGroup);
  ASSERT_TRUE(LinkSetJointType(g, 3));
  // Type 3 is entry 4 because entry 0 is kept for elements that have no plain type to show.
  EXPECT_EQ(LinkJointTypeEntry(g), 4);
  EXPECT_EQ(LinkJointTypeIcon(g), 404);
  // The setter accepts a type carrying the mask bit, but the list shows entry 0 for it, not 6. Its
  // icon is 400, whereas the camera below, also at entry 0, has icon 0.
  ASSERT_TRUE(LinkSetJointType(g, kJointMaskBit | 5));
  EXPECT_EQ(LinkJointTypeEntry(g), 0);
  EXPECT_EQ(LinkJointTypeIcon(g), 400);
  Element* camera = Make<CameraElement>(kKindCamera);
  EXPECT_EQ(LinkJointTypeEntry(camera), 0);
  EXPECT_EQ(LinkJointTypeIcon(camera), 0);
}

TEST_F(LinkSettingsTest, CopiedSettingsLandOnTheTargetAndUndoTogether) {
  Element* source = TransformedEffector();
  Element* target = Make<GroupElement>(kKindGroup);
  Atlas::ObjectNodeSetLinkMode(source, 2);
  Element_SetRotationMode(source, 4);
  Element_SetHierarchyFlags(source, (1u << 6) | (1u << 2));
  JointConstraint joint;
  // The record is read first and written back whole, so only the type and the flags differ from
  // what the source already had.
  Element_GetPivotRecord(source, &joint);
  joint.jointType = 7;
  joint.jointFlags = 1u << 15;
  Element_SetPivotRecord(source, joint);
  // Both bodies are locals that the elements merely point to, so the pointers have to be cleared
  // again before the test returns.
  RigidBodyProperties sourceBody, targetBody;
  sourceBody.kind = kRigidBodyKinematic;
  static_cast<EffectorElement*>(source)->rigidBody = &sourceBody;
  Group_Record(target)->rigidBody = &targetBody;
  // The group's own order is noted here instead of being assumed, for the comparison after undo.
  const std::int32_t order = Element_GetRotationMode(target);
  {
    SceneUndoStep step;
    // Items 27 and 30 carry bits 2 and 6 across, one box at a time. The return value tells whether
    // the target changed, so the same list must give false on its second pass.
    for (int item : {3, 4, 5, 27, 30, 66, 90}) EXPECT_TRUE(LinkCopySetting(target, source, item, 0)) << item;
    // Already equal now: nothing more changes.
    for (int item : {3, 4, 5, 27, 30, 66, 90}) EXPECT_FALSE(LinkCopySetting(target, source, item, 0)) << item;
  }
  JointConstraint copied;
  Element_GetPivotRecord(target, &copied);
  EXPECT_EQ(Element_GetRotationMode(target), 4);
  EXPECT_EQ(Atlas::ObjectNodeLinkMode(target), 2);
  EXPECT_EQ(copied.jointType, 7);
  EXPECT_EQ(copied.jointFlags, 1u << 15);
  EXPECT_EQ(Element_GetHierarchyFlags(target), (1u << 6) | (1u << 2));
  EXPECT_EQ(RigidBodyPropertiesOf(target)->kind, kRigidBodyKinematic);

  // A single undo takes back all seven copies, since they were made within one step.
  Undo_PerformStep();
  Element_GetPivotRecord(target, &copied);
  EXPECT_EQ(Element_GetRotationMode(target), order);
  EXPECT_EQ(Atlas::ObjectNodeLinkMode(target), 1);
  EXPECT_EQ(copied.jointType, 0);
  EXPECT_EQ(copied.jointFlags, 0u);
  EXPECT_EQ(Element_GetHierarchyFlags(target), 0u);
  EXPECT_EQ(RigidBodyPropertiesOf(target)->kind, kRigidBodyStatic);
  // Neither element may keep a pointer to a local body that dies with this test.
  static_cast<EffectorElement*>(source)->rigidBody = nullptr;
  Group_Record(target)->rigidBody = nullptr;
}

TEST_F(LinkSettingsTest, CopiesRespectLocksAndTheModeOfItem29) {
  Element* source = TransformedEffector();
  Element* target = TransformedEffector();
  // Bits 0, 1 and 2 are all set, so boxes 29, 28 and 27 are off in the source and on or locked in
  // the target.
  Element_SetHierarchyFlags(source, 0x7u);
  Element_SetHierarchyFlags(target, 1u << 5);  // bit 2 locked
  EXPECT_FALSE(LinkCopySetting(target, source, 27, 0));
  // The lock bit of item 29 is clear in the target, so this refusal comes from the mode alone; the
  // same copy succeeds in mode 3.
  Atlas::ObjectNodeSetLinkMode(target, 2);
  EXPECT_FALSE(LinkCopySetting(target, source, 29, 0));
  Atlas::ObjectNodeSetLinkMode(target, 3);
  EXPECT_TRUE(LinkCopySetting(target, source, 29, 0));
  EXPECT_TRUE(LinkCopySetting(target, source, 28, 0));
  // Bits 0 and 1 came over and the lock in bit 5 stayed, giving 0x23; bit 2 is missing because its
  // box was locked.
  EXPECT_EQ(Element_GetHierarchyFlags(target), (1u << 5) | 0x3u);
  // A camera has no rotation order to take.
  Element* camera = Make<CameraElement>(kKindCamera);
  EXPECT_FALSE(LinkCopySetting(camera, source, 3, 0));
}

}  // namespace

namespace {

// A vehicle part that does not take its parent's rotation or position is
// hung on it again with both bits cleared, in one undoable step.
TEST_F(LinkSettingsTest, ClearingAPartsLinkFlagsKeepsItsParentAndIsUndone) {
  Element* parent = TransformedEffector();
  Element* free = TransformedEffector();
  Element* held = TransformedEffector();
  Element_AttachToParent(free, parent, false);
  Element_AttachToParent(held, parent, false);
  // Bit 6 is set on both children as a bystander: it does not count against a clear link and must
  // survive the clearing.
  Element_SetHierarchyFlags(free, 1u << 1 | 1u << 2 | 1u << 6);
  Element_SetHierarchyFlags(held, 1u << 6);
  EXPECT_FALSE(ElementLinkFlagsClear(free));
  EXPECT_TRUE(ElementLinkFlagsClear(held));
  // Either bit alone is enough to make the link count as not clear.
  for (std::uint32_t bit : {1u << 1, 1u << 2}) {
    Element_SetHierarchyFlags(held, bit);
    EXPECT_FALSE(ElementLinkFlagsClear(held)) << bit;
  }
  // This puts the held child back to its first state, so that the check after the step can show it
  // was left alone.
  Element_SetHierarchyFlags(held, 1u << 6);
  {
    SceneUndoStep step;
    BulletClearLinkFlagsAll({free});
  }
  // The mask limits the comparison to the low eight bits, where 0x46 must become 0x40.
  EXPECT_EQ(Element_GetHierarchyFlags(free) & 0xFFu, 1u << 6) << "only bits 1 and 2 go";
  EXPECT_EQ(Element_GetParent(free), parent);
  EXPECT_EQ(Element_GetHierarchyFlags(held), 1u << 6);
  // Undo restores bits 1 and 2 together, next to the bit 6 that never left.
  Undo_PerformStep();
  EXPECT_EQ(Element_GetHierarchyFlags(free) & 0xFFu, 1u << 1 | 1u << 2 | 1u << 6);
}

}  // namespace
