/*
 * Links and unlinks posed elements and checks that they stay where they are in the world. The
 * fixture's helpers build groups and cameras from channel values and place them; a test records
 * the world matrix, changes the parent and compares. Around that, the tests follow what the
 * operations leave behind: link record, undo steps, alerts, messages, plug-in parents and joint
 * type. Services are installed through program-wide pointers, so whatever a test or the fixture
 * installs is withdrawn again.
 */
#include "animator/scene/linking.h"

#include "animator/channels/curves/project_time.h"
#include "animator/scene/camera_light_services.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/group_element.h"
#include "base/math/euler_angles.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/scene/tests/selection_test_support.h"
#include "animator/scene/transform_access.h"
#include "animator/feedback/user_feedback_services.h"
#include "base/files/resource_file.h"
#include "base/math/matrix.h"

namespace scene_test {
namespace {

using ::testing::_;

// Keeps the kind and text of each alert for the tests to read. Questions are answered with cancel
// or no, and status and progress calls do nothing, so no test waits for a user.
class RecordingFeedback : public UserFeedbackServices {
 public:
  int16_t ShowAlert(int16_t kind, const FWString& text) override {
    alerts.push_back({kind, text.CString()});
    return 1;
  }
  ThreeWayAnswer AskThreeWay(const FWString&) override { return kAnswerCancel; }
  bool AskYesNo(const FWString&) override { return false; }
  void StatusStackPush(const FWString&) override {}
  void User_PopStatus() override {}
  void User_PushProgressPhase(const FWString&, const FWString&, int32_t, int32_t, int32_t) override {}
  void User_SetProgress(int32_t) override {}
  void User_PopProgressPhase() override {}
  std::vector<std::pair<int16_t, std::string>> alerts;
};

class LinkingTest : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    ON_CALL(rigging_, NewDependencyGraph(_, _)).WillByDefault([](auto, auto) {
      return std::make_unique<HierarchyGraph>();
    });
    UserFeedback::Install(&feedback);
    Time_ResetDefaults();
  }
  // The installed pointer refers to a member of this fixture, so it is withdrawn before the
  // fixture is destroyed.
  void TearDown() override {
    UserFeedback::Install(nullptr);
    SelectionTest::TearDown();
  }

  // A group with position (vector), angle and scale component channels.
  Element* PosedGroup(const double position[3], const double angles[3], const double scale[3]) {
    Element* g = Add(kKindGroup);
    Element_SetRotationMode(g, 5);
    // Four bits per part, lowest first: 1 takes the position from the vector channel 1010, 3 the
    // rotation from the three angle channels, and 2 in the top place the scale from its three
    // components. The channels filled below must match these modes.
    Element_SetOptionBlock(g, 0x2031);
    WithVector(ChannelOf(g, 1010), position[0], position[1], position[2]);
    const int32_t angleIds[3] = {1120, 1130, 1140};
    const int32_t scaleIds[3] = {1200, 1210, 1220};
    for (int i = 0; i < 3; ++i) {
      WithValue(ChannelOf(g, angleIds[i]), angles[i]);
      WithValue(ChannelOf(g, scaleIds[i]), scale[i]);
    }
    // Setting channel values alone does not move the group; this brings its matrices up to date so
    // that World can be read.
    Pose(g);
    return g;
  }
  // A camera of the stored rotation mode at (1, 2, 3) under the parent,
  // keyed by angles, placed by the builders installed.
  Element* AngleKeyedCamera(Element* parent, int32_t mode, const double angles[3]) {
    Element* camera = Add(kKindCamera);
    Element_SetRotationMode(camera, mode);
    Element_SetOptionBlock(camera, 0x31);  // position vector, rotation angles
    WithVector(ChannelOf(camera, 1010), 1, 2, 3);
    const int32_t ids[3] = {1120, 1130, 1140};
    for (int i = 0; i < 3; ++i) WithValue(ChannelOf(camera, ids[i]), angles[i]);
    // The camera is linked and renumbered before it is posed, because its world matrix builds on
    // its parent's. The channel values are therefore relative to the parent.
    Atlas::ObjectNodeSetParent(camera, parent);
    Element_RenumberHierarchy();
    Pose(camera);
    return camera;
  }
  static void ExpectNear(const Atlas::Matrix4& a, const Atlas::Matrix4& b, double tolerance) {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << "row " << r << " column " << c;
  }

  RecordingFeedback feedback;
};

TEST_F(LinkingTest, LinkThenUnlinkKeepsTheWorldPoseAndResetsThePivot) {
  const double pp[3] = {5, -1, 2}, pa[3] = {0, 15, 40}, one[3] = {1, 1, 1};
  const double cp[3] = {1, 2, 3}, ca[3] = {10, 20, 30}, cs[3] = {2, 1, 0.5};
  Element* parent = PosedGroup(pp, pa, one);
  Element* child = PosedGroup(cp, ca, cs);
  // A copy, not a reference, so it still holds the old pose after the matrices are rebuilt.
  const Atlas::Matrix4 before = World(child);

  ASSERT_TRUE(Element_LinkElementsTo(parent, {child}));
  EXPECT_EQ(Element_GetParent(child), parent);
  ExpectNear(World(child), before, 1e-9);
  // The channel now reads 0 where it held 1, while the world matrix is unchanged: the offset from
  // the parent is carried by the link record.
  double position[3];
  Element_GetPosition(child, nullptr, position);
  EXPECT_NEAR(position[0], 0, 1e-9) << "the pose moved into the link record";
  EXPECT_EQ(undo.steps, 1);

  // The unlink command works on the selection, so the child has to be selected first.
  Selection_Add(child);
  Selection_UnlinkCommand(false);
  EXPECT_EQ(Element_GetParent(child), nullptr);
  ExpectNear(World(child), before, 1e-9);
  // Unlinking moves the pose back into the channels. The rest matrix must then be identity and the
  // three scales 1, or the offset would count twice.
  EXPECT_TRUE(Atlas::MatrixIsIdentity(child->link.restMatrix));
  for (double s : child->link.pres) EXPECT_DOUBLE_EQ(s, 1);
  EXPECT_EQ(undo.steps, 2) << "each command is one undo step";
  EXPECT_EQ(undo.open, 0);
  EXPECT_FALSE(undo.Of("parent").empty());
  // Nothing may be recorded for undo while no step is open.
  EXPECT_EQ(undo.outsideStep, 0);
}

TEST_F(LinkingTest, AnElementListedTwiceInTheSelectionIsLinkedAndUnlinkedOnce) {
  const double pp[3] = {5, -1, 2}, pa[3] = {0, 15, 40}, one[3] = {1, 1, 1};
  const double cp[3] = {1, 2, 3}, ca[3] = {10, 20, 30}, cs[3] = {2, 2, 2};
  Element* parent = PosedGroup(pp, pa, one);
  Element* child = PosedGroup(cp, ca, cs);
  const Atlas::Matrix4 before = World(child);
  Selection_Extend(child, false);
  Selection_Extend(child, false);  // replace mode adds what it is given
  // Makes sure the child really is listed twice; otherwise the rest of the test would prove
  // nothing about duplicates.
  ASSERT_EQ(Selection_Count(), 2);
  ASSERT_TRUE(Element_LinkElementsTo(parent, Selection_CollectFullElements()));
  EXPECT_EQ(Element_GetParent(child), parent);
  // Each link or unlink converts the pose to a new parent. Converting the same child twice would
  // show up here as a moved world matrix.
  ExpectNear(World(child), before, 1e-9);
  Selection_UnlinkCommand(false);
  EXPECT_EQ(Element_GetParent(child), nullptr);
  ExpectNear(World(child), before, 1e-9);
}

TEST_F(LinkingTest, ACycleIsRefusedWithTheAlertAndNothingChanges) {
  // The alert's text comes from the program's resources, so the file must be open when the link is
  // refused.
  const int resources = OpenProgramResources();
  ASSERT_NE(resources, 0);
  const double zero[3] = {0, 0, 0}, one[3] = {1, 1, 1}, p[3] = {1, 1, 1};
  Element* top = PosedGroup(zero, zero, one);
  Element* middle = PosedGroup(p, zero, one);
  Element* bottom = PosedGroup(p, zero, one);
  ASSERT_TRUE(Element_LinkElementsTo(top, {middle}));
  ASSERT_TRUE(Element_LinkElementsTo(middle, {bottom}));
  // A copy of the whole record, compared byte by byte below, so a change to any field by the
  // refused link is noticed.
  const HierarchyLink link = top->link;
  const int steps = undo.steps;
  // Drops the messages of the two links that succeeded. The empty queue checked at the end then
  // speaks for the refused one alone.
  Drain();
  // The chain runs top, middle, bottom, so putting top under bottom would close it into a loop.
  EXPECT_FALSE(Element_LinkElementsTo(bottom, {top}));
  CloseResourceFile(resources);
  ASSERT_EQ(feedback.alerts.size(), 1u);
  EXPECT_EQ(feedback.alerts[0].first, kAlertNote);
  EXPECT_NE(feedback.alerts[0].second.find("loop (0)"), std::string::npos) << feedback.alerts[0].second;
  // The marker ^0 in the resource text must have been replaced by its value, which appears as the
  // 0 in "loop (0)".
  EXPECT_EQ(feedback.alerts[0].second.find("^0"), std::string::npos);
  EXPECT_EQ(Element_GetParent(top), nullptr);
  EXPECT_EQ(Element_GetParent(middle), top);
  EXPECT_EQ(Element_GetParent(bottom), middle);
  EXPECT_EQ(std::memcmp(&link, &top->link, sizeof link), 0);
  EXPECT_EQ(undo.steps, steps);
  EXPECT_TRUE(Drain().empty());
}

TEST_F(LinkingTest, AnAngleKeyedCameraUnlinksWithTheAnglesOfItsRotation) {
  AngleBuilders builders;
  CameraLights::Install(&builders);
  const double pp[3] = {5, 0, 0}, pa[3] = {0, 0, 30}, one[3] = {1, 1, 1};
  const double angles[3] = {0, 0, 30};
  Element* camera = AngleKeyedCamera(PosedGroup(pp, pa, one), 5, angles);
  Atlas::Matrix4 m2;
  // The expected angles are taken from the camera's cached matrix while it is still linked, since
  // unlinking rewrites the channels and the matrices.
  Element_GetCachedMatrix1(camera, &m2);
  Atlas::EulerAngles expected(0, 0, 0, 5);
  expected.SetFromMatrix(m2);
  const Atlas::Matrix4 before = World(camera);

  // The test opens and closes the undo step itself, because it calls Element_UnlinkOne without the
  // command that would otherwise do so.
  undo.Undo_BeginStep();
  Element_UnlinkOne(camera);
  undo.Undo_EndStep();
  EXPECT_EQ(Element_GetParent(camera), nullptr);
  double keyed[3];
  Element_GetRotation(camera, nullptr, keyed);
  // The channels hold degrees and EulerAngles holds radians, so the keyed value is converted
  // before the comparison.
  EXPECT_NEAR(keyed[0] * 0.017453292, expected.x, 1e-9);
  EXPECT_NEAR(keyed[1] * 0.017453292, expected.y, 1e-9);
  EXPECT_NEAR(keyed[2] * 0.017453292, expected.z, 1e-9);
  // Both turns are about z alone, so they simply add: 30 for the parent and 30 for the camera make
  // 60.
  EXPECT_NEAR(keyed[2], 60, 1e-6) << "the parent's turn about z joins the camera's";
  ExpectNear(World(camera), before, 1e-9);
  // The builders are a local of this test, so the pointer to them must not remain installed after
  // it ends.
  CameraLights::Install(nullptr);
}

// Cameras store rotation mode 14, whose angles turn in order 5: unlinked,
// such a camera keeps its world pose as its own frame builds it.
TEST_F(LinkingTest, ACameraOfStoredModeFourteenUnlinksWithTheAnglesOfItsOwnFrame) {
  AngleBuilders builders;
  CameraLights::Install(&builders);
  // Parent and camera turn about several axes here, so the angles do not simply add and a wrong
  // turning order would change the resulting pose.
  const double pp[3] = {5, 0, 0}, pa[3] = {10, 15, 40}, one[3] = {1, 1, 1};
  const double angles[3] = {15, -25, 30};
  Element* camera = AngleKeyedCamera(PosedGroup(pp, pa, one), 14, angles);
  const Atlas::Matrix4 before = World(camera);
  Atlas::Matrix4 turn;
  Atlas::MatrixRotationPart(before, turn);
  // Makes sure the camera is really turned in the world. With no rotation, the comparison at the
  // end would pass whatever order the angles were read in.
  ASSERT_FALSE(Atlas::MatrixIsIdentity(turn));

  undo.Undo_BeginStep();
  Element_UnlinkOne(camera);
  undo.Undo_EndStep();
  EXPECT_EQ(Element_GetParent(camera), nullptr);
  ExpectNear(World(camera), before, 1e-9);
  CameraLights::Install(nullptr);
}

TEST_F(LinkingTest, LinkFlagBit2LeavesThePositionChannels) {
  const double pp[3] = {5, 0, 0}, zero[3] = {0, 0, 0}, one[3] = {1, 1, 1}, cp[3] = {1, 2, 3};
  Element* parent = PosedGroup(pp, zero, one);
  Element* child = PosedGroup(cp, zero, one);
  // The bit is added to the flags already set, and before the link, which reads it. With it the
  // position channels keep 1, 2, 3, where an ordinary link would move them into the link record.
  Element_SetHierarchyFlags(child, Element_GetHierarchyFlags(child) | (1u << kLinkNoParentPosition));
  ASSERT_TRUE(Element_LinkElementsTo(parent, {child}));
  double position[3];
  Element_GetPosition(child, nullptr, position);
  EXPECT_DOUBLE_EQ(position[0], 1);
  EXPECT_DOUBLE_EQ(position[1], 2);
  EXPECT_DOUBLE_EQ(position[2], 3);
}

TEST_F(LinkingTest, PlugInParentsOfGroupsFollowTheHierarchy) {
  const double zero[3] = {0, 0, 0}, one[3] = {1, 1, 1};
  Element* generator = PosedGroup(zero, zero, one);
  Element* made = PosedGroup(one, zero, one);
  Element* kept = PosedGroup(one, zero, one);
  Element* target = PosedGroup(zero, zero, one);
  // This link comes before the plug-in parents are set, because linking a group clears its plug-in
  // parent, as the check on made shows.
  ASSERT_TRUE(Element_LinkElementsTo(generator, {kept}));
  Group_Record(made)->plugInParent = Group_Record(generator);
  Group_Record(kept)->plugInParent = Group_Record(generator);
  ASSERT_TRUE(Element_LinkElementsTo(target, {made}));
  EXPECT_EQ(Group_Record(made)->plugInParent, nullptr) << "a linked group forgets its plug-in parent";
  // Linking another group leaves this one alone: the generator is still its ancestor, so the
  // plug-in parent still holds.
  EXPECT_EQ(Group_Record(kept)->plugInParent, Group_Record(generator));
  // Unlinking leaves the plug-in parent no ancestor: the link goes stale.
  Selection_Add(kept);
  Selection_UnlinkCommand(false);
  EXPECT_EQ(Group_Record(kept)->plugInParent, nullptr);
}

TEST_F(LinkingTest, UnlinkingAFullyLockedJointFreesIt) {
  const double zero[3] = {0, 0, 0}, one[3] = {1, 1, 1};
  Element* parent = PosedGroup(zero, zero, one);
  Element* child = PosedGroup(one, zero, one);
  ASSERT_TRUE(Element_LinkElementsTo(parent, {child}));
  // Set after the link, so that it is the unlinking that meets the locked joint and puts the type
  // back to 0.
  child->joint.jointType = 9;
  Element_UnlinkOne(child);
  EXPECT_EQ(child->joint.jointType, 0);
  EXPECT_EQ(Element_GetParent(child), nullptr);
}

TEST_F(LinkingTest, LinkCommandNotifiesWithTheHierarchyCodeLast) {
  const double zero[3] = {0, 0, 0}, one[3] = {1, 1, 1};
  Element* parent = PosedGroup(zero, zero, one);
  Element* child = PosedGroup(one, zero, one);
  Drain();
  ASSERT_TRUE(Element_LinkElementsTo(parent, {child}));
  const std::vector<int32_t> codes = Codes(Drain());
  ASSERT_FALSE(codes.empty());
  // Only the place of the hierarchy code is fixed: it must be the last. The four codes below may
  // come in any order before it.
  EXPECT_EQ(codes.back(), kChangeHierarchy);
  for (int32_t code : {36, 25, 26, 19}) EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << code;
}

}  // namespace
}  // namespace scene_test
