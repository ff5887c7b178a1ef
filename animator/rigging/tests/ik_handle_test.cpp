// The IK handle element on a three-joint arm of groups (root at the origin,
// bones of 1 along +y): its channels and table, binding and the ends'
// attachments, the attach and follow rules, and solving through the scene's
// channels.
#include <cmath>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/rigging/ik_chain.h"
#include "animator/rigging/ik_handle_element.h"
#include "animator/rigging/ik_handle_offset_services.h"
#include "animator/scene/element_drag.h"
#include "animator/rigging/constraint_nodes.h"
#include "animator/rigging/ik_chain_end_services.h"
#include "animator/rigging/ik_solvers.h"
#include "animator/scene/deformers_services.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/tests/scene_test_support.h"
#include "base/math/matrix.h"
#include "base/object_list.h"
#include "base/string_lists.h"

namespace {

class IKHandleTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    IKHandles_Install();
    IKHandleSettingsInit();
    // A clock that never reaches the deadline.
    IKHandleSetTickSource([] { return 0u; });
    root = Joint(0, 0, 0);
    elbow = Joint(0, 1, 0);
    tip = Joint(0, 1, 0);
    Atlas::ObjectNodeSetParent(elbow, root);
    Atlas::ObjectNodeSetParent(tip, elbow);
    Element_RenumberHierarchy();
    PoseAll();
  }
  void TearDown() override {
    IKHandleSetTickSource(nullptr);
    ElementList_DeleteAll();
    IKHandles_Uninstall();
    SceneTest::TearDown();
  }

  Element* Joint(double x, double y, double z) {
    Element* g = Add(kKindGroup);
    Element_SetRotationMode(g, 5);
    Element_SetOptionBlock(g, 0x1001 | (3u << 4));
    WithVector(ChannelOf(g, 1010), x, y, z);
    for (int32_t id : {1120, 1130, 1140}) WithValue(ChannelOf(g, id), 0);
    WithVector(ChannelOf(g, 1230), 1, 1, 1);
    return g;
  }
  static void Pose(Element* e) {
    double position[3], rotation[3], scale[3], second[3];
    Element_GetPositionAndSecondPoint(e, position, rotation, scale, second);
    Element_DragTransform(e, position, rotation, scale, second);
    Element_UpdateMatrices(e);
  }
  void PoseAll() {
    for (Element* e : {root, elbow, tip}) Pose(e);
  }
  // A detached handle at the point, bound to the arm.
  Element* Handle(double x, double y, double z, int32_t kind) {
    Element* h = Add(kKindIKHandle);
    IKHandleSetChainRoot(h, root);
    IKHandleSetEndEffector(h, tip);
    IKHandleSetSolver(h, kind);
    MoveHandle(h, x, y, z);
    return h;
  }
  static void MoveHandle(Element* h, double x, double y, double z) {
    const double p[3] = {x, y, z};
    Channel_StoreCurrent(Channel_FindById(Element_GetChannels(h), 1010), ValueTypeThree, p);
    IKHandleUpdate(h);
    Element_UpdateMatrices(h);
  }
  static void Remove(Element* e) {
    ElementList_Remove(e);
    Element_Delete(e);
  }
  static Atlas::Vector3 WorldOf(const Element* e) {
    Atlas::Matrix4 m;
    Element_GetWorldMatrix(e, &m);
    return Atlas::Vector3(m.m[3][0], m.m[3][1], m.m[3][2]);
  }
  static double Distance(const Atlas::Vector3& a, const Atlas::Vector3& b) {
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
  }
  static double Angle(Element* e, int32_t id) { return ScalarOf(Channel_FindById(Element_GetChannels(e), id)); }

  Element* root = nullptr;
  Element* elbow = nullptr;
  Element* tip = nullptr;
};

TEST_F(IKHandleTest, ChannelsAndTable) {
  Element* h = Add(kKindIKHandle);
  for (int32_t id : {1970, 1010, 1120, 1130, 1140, 1200, 1210, 1220, 2000, 2010, 2020, 2030})
    EXPECT_NE(Channel_FindById(Element_GetChannels(h), id), nullptr) << id;
  EXPECT_EQ(Channel_FindById(Element_GetChannels(h), 1030), nullptr);
  EXPECT_TRUE(Channel_FindById(Element_GetChannels(h), 2010)->flags & ChannelLockedBit);
  // A new handle's pole is (0, 1, 0), its scale 1.
  EXPECT_EQ(Angle(h, 2010), 0.0);
  EXPECT_EQ(Angle(h, 2020), 1.0);
  EXPECT_EQ(Angle(h, 1210), 1.0);
  EXPECT_EQ(IKHandleChannelAt(0), 0);
  EXPECT_EQ(IKHandleChannelAt(12), 0);
  EXPECT_EQ(IKHandleChannelAt(1), 1010);
  EXPECT_EQ(IKHandleChannelAt(11), 2030);
  std::uint8_t mask[2] = {0xff, 0xff};
  EXPECT_FALSE(IKHandleChannelIsEnabled(mask, 1030));
  EXPECT_TRUE(IKHandleChannelIsEnabled(mask, 2030));
  IKHandleChannelSetEnabled(mask, 1120, false);
  EXPECT_EQ(mask[0] & 0x10, 0);
  EXPECT_EQ(IKHandleChannelCountEnabled(mask), 10);
  EXPECT_EQ(IKHandleChannelNameId(1140), 28);
  EXPECT_EQ(IKHandleChannelNameId(1970), 132);
  EXPECT_EQ(IKHandleChannelNameIdB(1970), 0);
  EXPECT_EQ(IKHandleChannelNameId(9999), 0);
  EXPECT_EQ(IKHandleGetSolverKind(h), 0);
}

TEST_F(IKHandleTest, EverySolverPutsTheEndEffectorOnTheHandle) {
  for (int32_t kind : {0, 1, 2}) {
    for (Element* e : {root, elbow})
      for (int32_t id : {1120, 1130, 1140}) WithValue(Channel_FindById(Element_GetChannels(e), id), 0);
    PoseAll();
    Element* h = Handle(1.2, 0.8, 0.3, kind);
    ASSERT_TRUE(IKHandleSolve(h)) << "kind " << kind;
    PoseAll();
    EXPECT_LT(Distance(WorldOf(tip), Atlas::Vector3(1.2, 0.8, 0.3)), 1e-5 * 2) << "kind " << kind;
    EXPECT_EQ(IKHandleChainLength(h), 3);
    EXPECT_EQ(IKHandleChainJointAt(h, 0), root);
    EXPECT_EQ(IKHandleChainJointAt(h, 3), nullptr);
    Remove(h);
  }
}

// The written pose reaches what deforms with the joints (skins, deformers
// bound to them): each joint that was written is refreshed once, after its
// channels hold the new angles; the end effector is not written.
TEST_F(IKHandleTest, TheWrittenPoseRefreshesEachJointsDeformation) {
  scene_test::NiceMockDeformers deformers;
  DeformersServices* kept = Deformers::Get();
  Deformers::Install(&deformers);
  Element* h = Handle(1.2, 0.8, 0.3, 0);
  std::vector<Element*> refreshed;
  ON_CALL(deformers, UpdateDeformedElement(::testing::_)).WillByDefault([&](Element* e) {
    refreshed.push_back(e);
    EXPECT_FALSE(Angle(e, 1120) == 0.0 && Angle(e, 1130) == 0.0 && Angle(e, 1140) == 0.0)
        << "refreshed before its angles were written";
  });
  EXPECT_TRUE(IKHandleSolve(h));
  Deformers::Install(kept);
  EXPECT_EQ(refreshed, (std::vector<Element*>{root, elbow}));
}

// A view drag refreshes the joints' deformation at each step only while the
// deformation dialog says to deform while dragging, else once when the drag
// ends and the handle follows again; the pose is written either way.
TEST_F(IKHandleTest, ADragWithoutDeformingWhileDraggingLeavesTheDeformationForItsEnd) {
  struct Case {
    bool dragging, deformWhileDragging, refreshed;
  };
  for (const Case c : {Case{true, false, false}, Case{true, true, true}, Case{false, false, true}}) {
    SCOPED_TRACE(::testing::Message() << "dragging " << c.dragging << ", setting " << c.deformWhileDragging);
    scene_test::NiceMockDeformers deformers;
    DeformersServices* kept = Deformers::Get();
    Deformers::Install(&deformers);
    ON_CALL(deformers, DeformsWhileDragging()).WillByDefault(::testing::Return(c.deformWhileDragging));
    std::int32_t refreshes = 0;
    ON_CALL(deformers, UpdateDeformedElement(::testing::_)).WillByDefault([&](Element*) { ++refreshes; });
    for (Element* e : {root, elbow})
      for (int32_t id : {1120, 1130, 1140}) WithValue(ChannelOf(e, id), 0);
    PoseAll();
    Element* h = Handle(1.2, 0.8, 0.3, 0);
    Drag_SetRunning(c.dragging);
    const bool solved = IKHandleSolve(h);
    Drag_SetRunning(false);
    Deformers::Install(kept);
    EXPECT_TRUE(solved);
    EXPECT_NE(Angle(elbow, 1140), 0.0) << "written";
    EXPECT_EQ(refreshes, c.refreshed ? 2 : 0);
    // The drag's end refreshes what waited, once.
    Deformers::Install(&deformers);
    IKHandleFollowTarget(h);
    IKHandleFollowTarget(h);
    Deformers::Install(kept);
    EXPECT_EQ(refreshes, 2);
    Remove(h);
  }
}

TEST_F(IKHandleTest, ANewHandleTakesTheDefaultLinkBits) {
  NewGroupPreferences defaults;
  defaults.hierarchyWord = 1u << 0 | 1u << 2 | 1u << 6 | 1u << 7 | 1u << 12;
  ON_CALL(shell_, NewGroupDefaults()).WillByDefault(::testing::Return(defaults));
  const std::uint32_t word = Element_GetHierarchyFlags(Add(kKindIKHandle));
  EXPECT_EQ(word & (1u << 0 | 1u << 1 | 1u << 2 | 1u << 6), 1u << 0 | 1u << 2 | 1u << 6);
  EXPECT_FALSE(word & (1u << 7 | 1u << 12)) << "only bits 0, 1, 2 and 6 are taken";
  EXPECT_TRUE(word & 1u << 29);
}

TEST_F(IKHandleTest, LockedAxisKeepsItsChannel) {
  WithValue(Channel_FindById(Element_GetChannels(root), 1140), 7);
  JointConstraint joint;
  Element_GetPivotRecord(root, &joint);
  joint.jointType = 0x8000 | 0x20;  // rotation about z locked
  Element_SetPivotRecord(root, joint);
  PoseAll();
  Element* h = Handle(0.9, 1.1, 0.4, 1);
  ASSERT_TRUE(IKHandleSolve(h));
  EXPECT_EQ(Angle(root, 1140), 7.0);
  EXPECT_NE(Angle(root, 1120), 0.0);
  PoseAll();
  EXPECT_LT(Distance(WorldOf(tip), Atlas::Vector3(0.9, 1.1, 0.4)), 1e-4);
}

TEST_F(IKHandleTest, AttachedHandleFollowsAndNeverSolves) {
  Element* h = Handle(1.0, 1.0, 0.0, 0);
  Element_SetFlagBit2(h, true);
  EXPECT_TRUE(IKHandleIsActive(h));
  IKHandleToggleFollow(h);
  EXPECT_FALSE(IKHandleSolve(h));
  for (Element* e : {root, elbow})
    for (int32_t id : {1120, 1130, 1140}) EXPECT_EQ(Angle(e, id), 0.0);
  // Placed on the end effector.
  IKHandleUpdate(h);
  Element_UpdateMatrices(h);
  EXPECT_LT(Distance(WorldOf(h), WorldOf(tip)), 1e-9);
  // Released for a drag (as the views' drags do through the scene's
  // owners), it keeps its place and is solved; following again, it is back
  // on the end effector.
  ConstraintSceneOwners owners;
  owners.IKHandle_ReleaseTarget(h);
  EXPECT_FALSE(IKHandleIsActive(h));
  IKHandleToggleFollow(h);
  MoveHandle(h, 1.0, 1.2, 0.2);
  EXPECT_TRUE(IKHandleSolve(h));
  PoseAll();
  owners.IKHandle_FollowTarget(h);
  Element_UpdateMatrices(h);
  EXPECT_TRUE(IKHandleIsActive(h));
  EXPECT_LT(Distance(WorldOf(h), WorldOf(tip)), 1e-9);
  EXPECT_LT(Distance(WorldOf(tip), Atlas::Vector3(1.0, 1.2, 0.2)), 1e-4);
}

TEST_F(IKHandleTest, SolveNeedsEndsAndAGoalOption) {
  Element* h = Add(kKindIKHandle);
  EXPECT_FALSE(IKHandleSolve(h));  // unbound
  IKHandleSetChainRoot(h, tip);
  IKHandleSetEndEffector(h, tip);
  EXPECT_FALSE(IKHandleSolve(h));  // end effector equals root: no chain
  EXPECT_EQ(IKHandleChainLength(h), 0);
  IKHandleSetChainRoot(h, root);
  IKHandleSetOptionA(h, false);
  EXPECT_FALSE(IKHandleSolve(h));  // neither goal
  EXPECT_EQ(Angle(elbow, 1120), 0.0);
  IKHandleSetOptionA(h, true);
  IKHandleSetFollowOption(h, 0);
  EXPECT_FALSE(IKHandleSolve(h));  // solving disabled
}

TEST_F(IKHandleTest, SetSolverKeepsTheObjectForTheSameKind) {
  Element* h = Handle(1.0, 1.0, 0.0, 1);
  ASSERT_TRUE(IKHandleSolve(h));
  IKHandleElement* record = IKHandle_Record(h);
  IKEngine* solver = record->solver;
  ASSERT_NE(solver, nullptr);
  IKHandleSetSolver(h, 1);
  EXPECT_EQ(record->solver, solver);
  IKHandleSetSolver(h, 2);
  EXPECT_NE(dynamic_cast<IKEngine2B*>(record->solver), nullptr);
}

TEST_F(IKHandleTest, FirstChainBuildScalesTheChainsOwnPole) {
  WithValue(Channel_FindById(Element_GetChannels(elbow), 1140), 30);
  PoseAll();
  Element* h = Handle(0.5, 1.5, 0.0, 0);
  ASSERT_TRUE(IKHandleSolve(h));
  const double pole[3] = {Angle(h, 2010), Angle(h, 2020), Angle(h, 2030)};
  EXPECT_GE(std::hypot(pole[0], pole[1], pole[2]), 1.0 - 1e-9);
  // The bend is in the xy plane; the pole is perpendicular to root-to-tip.
  EXPECT_NEAR(pole[2], 0.0, 1e-9);
  EXPECT_FALSE(IKHandle_Record(h)->polePending);
}

// Mended: the ends lose the handle's attachments when it is rebound or
// freed, so nothing finds a freed handle through them.
TEST_F(IKHandleTest, AttachmentsFollowBindingAndFree) {
  Element* h = Handle(1.0, 1.0, 0.0, 0);
  EXPECT_EQ(Atlas::ObjectNodeFindAttachment(root, 1), h);
  EXPECT_EQ(Atlas::ObjectNodeFindAttachment(tip, 2), h);
  EXPECT_EQ(IKHandleFindForElement(elbow), h);
  EXPECT_EQ(IKHandleFindForElement(tip), nullptr);
  IKHandleSetChainRoot(h, elbow);
  EXPECT_EQ(Atlas::ObjectNodeFindAttachment(root, 1), nullptr);
  EXPECT_EQ(Atlas::ObjectNodeFindAttachment(elbow, 1), h);
  ASSERT_TRUE(IKHandleSolve(h));
  Remove(h);
  EXPECT_EQ(Atlas::ObjectNodeFindAttachment(elbow, 1), nullptr);
  EXPECT_EQ(Atlas::ObjectNodeFindAttachment(tip, 2), nullptr);
  EXPECT_EQ(IKHandleFindForElement(elbow), nullptr);
}

TEST_F(IKHandleTest, CopyKeepsTheBindingButNotTheSolver) {
  Element* h = Handle(1.0, 1.0, 0.0, 2);
  ASSERT_TRUE(IKHandleSolve(h));
  Element* copy = Element_Create(kKindIKHandle);
  IKHandleElementCopy(h, copy);
  EXPECT_EQ(IKHandleGetChainRoot(copy), root);
  EXPECT_EQ(IKHandleGetEndEffector(copy), tip);
  EXPECT_EQ(IKHandleGetSolverKind(copy), 2);
  EXPECT_EQ(IKHandle_Record(copy)->solver, nullptr);
  EXPECT_EQ(IKHandle_Record(copy)->chain, nullptr);
  Element_Delete(copy);
}

// The views' pole drag goes through the offsets: a world vector as it is,
// or, relative to the chain, turned by the frame of the root's parent.
TEST_F(IKHandleTest, PoleOffsetsFollowTheChainsBaseFrame) {
  Element* top = Joint(0, 0, 0);
  WithValue(Channel_FindById(Element_GetChannels(top), 1140), 90);
  Pose(top);
  Atlas::ObjectNodeSetParent(root, top);
  Element_RenumberHierarchy();
  PoseAll();
  Element* h = Handle(0.5, 1.5, 0.0, 0);
  ASSERT_TRUE(IKHandleSolve(h));
  IKHandleOffsetServices* offsets = IKHandleOffsets::Get();
  ASSERT_NE(offsets, nullptr);
  const double v[3] = {1, 0, 0};
  double world[3], back[3];
  offsets->IKHandle_OffsetToWorld(h, v, world);
  EXPECT_EQ(world[0], 1.0);  // kept as a world vector
  IKHandle_Record(h)->poleRelative = 1;
  offsets->IKHandle_OffsetToWorld(h, v, world);
  EXPECT_NEAR(world[0], 0.0, 1e-6);
  EXPECT_NEAR(std::fabs(world[1]), 1.0, 1e-6);
  offsets->IKHandle_WorldToOffset(h, world, back);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], v[i], 1e-9);
}

// The scene's removal of a chain element and Edit > Duplicate reach the
// handle's ends through the program's owners and the chain-end slot.
TEST_F(IKHandleTest, RemovalAndDuplicateReachTheEnds) {
  Element* h = Handle(1.0, 1.0, 0.0, 0);
  ASSERT_TRUE(IKHandleSolve(h));
  ConstraintSceneOwners owners;
  owners.IKHandle_SetTarget(h, nullptr);
  EXPECT_EQ(IKHandleGetEndEffector(h), nullptr);
  EXPECT_EQ(Atlas::ObjectNodeFindAttachment(tip, 2), nullptr);
  EXPECT_EQ(IKHandleChainLength(h), 0);  // the chain went with its end
  EXPECT_FALSE(IKHandleSolve(h));
  IKChainEndServices* ends = IKChainEnds::Get();
  ASSERT_NE(ends, nullptr);
  ends->IKHandle_SetChainEnds(h, tip, elbow);
  EXPECT_EQ(ends->IKHandle_ChainLower(h), tip);
  EXPECT_EQ(ends->IKHandle_ChainUpper(h), elbow);
  EXPECT_EQ(Atlas::ObjectNodeFindAttachment(elbow, 1), h);
  EXPECT_EQ(Atlas::ObjectNodeFindAttachment(root, 1), nullptr);
}

// Every channel of a new handle is named by a text of the program's
// channel-name list.
TEST_F(IKHandleTest, ChannelsAreNamedFromTheProgramsTexts) {
  const int resources = scene_test::OpenProgramResources();
  ASSERT_NE(resources, 0);
  for (std::int32_t id : {1010, 1120, 1130, 1140, 1200, 1210, 1220, 1970, 2000, 2010, 2020, 2030}) {
    FWDynamicString text;
    GetIndStringToFWString(text, 26000, std::int16_t(IKHandleChannelNameId(id)));
    EXPECT_NE(std::string(text.CString()), "") << id;
  }
  FWDynamicString pole;
  GetIndStringToFWString(pole, 26000, std::int16_t(IKHandleChannelNameId(2020)));
  EXPECT_EQ(std::string(pole.CString()), "Pole Vector Y");
  CloseResourceFile(resources);
}

}  // namespace
