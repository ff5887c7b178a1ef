// The constraint kinds and their registry, the targets of a node with their
// weight channels, the driven channels, the evaluation step and the aim.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/channels/curves/project_time.h"
#include "animator/rigging/constraint_kinds.h"
#include "animator/rigging/constraint_node_lists.h"
#include "animator/rigging/constraint_nodes.h"
#include "animator/rigging/orient_point_constraints.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_records.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/tests/scene_test_support.h"
#include "base/files/strm_memory_stream.h"
#include "base/math/euler_angles.h"

namespace {

// The fixture gives this order to its elements and Turned reads their angles back with it; the two
// have to agree.
constexpr std::int16_t kOrder = Atlas::kRotateZXY;

// Runs each test on a freshly filled kind registry, with the constraint services installed and the
// time at 0. Elements are placed by writing their world matrices, and results are read from the
// channels that an evaluation wrote.
class ConstraintTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    resources_ = scene_test::OpenProgramResources();
    ASSERT_NE(resources_, 0);
    // The registry is emptied before the kinds are registered, so kinds left from an earlier test
    // cannot shift the indexes that the tests use.
    ConstraintInventoryClear();
    ConstraintKinds_Register();
    Rigging::Install(&ConstraintRiggingServices());
    gProjectTime.currentTime = 0.0;
  }
  // The elements go while the kinds are still registered, because their constraint engines were
  // made by those kinds. The resource number is 0 when SetUp stopped early, and then there is
  // nothing to close.
  void TearDown() override {
    ConstraintTimeOverrideClear();
    ElementList_DeleteAll();
    ConstraintInventoryClear();
    if (resources_) CloseResourceFile(resources_);
    SceneTest::TearDown();
  }
  int resources_ = 0;
  // The Aim kind's index in the registry, not its four-letter code.
  static constexpr std::int32_t kAim = 2;

  // A full element in rotation mode 3 with its transform folder and Euler
  // channels, at the world position given.
  Element* NewElement(double x = 0, double y = 0, double z = 0) {
    Element* e = Add(kKindEffector);
    // The rotation mode begins at bit 4. Bit 0, which makes the position one vector, stays clear;
    // tests that need a position channel set it themselves.
    e->transformModes = 3u << 4;
    e->rotationOrder = kOrder;
    AddFolder(e, kConstraintTransformFolder);
    for (std::int32_t id : {1120, 1130, 1140}) WithValue(AddChannel(e, id), 0.0);
    Place(e, x, y, z);
    return e;
  }
  // Only the world matrix is written, no channel. An element that has to keep its place through an
  // update from its channels needs position channel 1010 as well.
  static void Place(Element* e, double x, double y, double z) {
    Atlas::Matrix4& world = e->transform.m[kWorldMatrixIndex];
    world.SetIdentity();
    world.m[3][0] = x;
    world.m[3][1] = y;
    world.m[3][2] = z;
  }
  static Channel* ById(Element* e, std::int32_t id) { return Channel_FindById(Element_GetChannels(e), id); }
  // The element's linked object is the first node of its constraint list, null when it has no
  // constraint.
  static ConstraintNode* Head(Element* e) { return static_cast<ConstraintNode*>(Element_GetLinkedObject(e)); }
  // Needs an element with at least one constraint. The result is null when the first one is not an
  // aim.
  static ConstraintEngineAim* AimOf(Element* e) { return dynamic_cast<ConstraintEngineAim*>(Head(e)->engine); }
  // The element's local axis turned by its written Euler angles.
  static Atlas::Vector3 Turned(Element* e, Atlas::Vector3 axis) {
    const double d = 1.0 / kConstraintDegrees;  // the written degrees back to radians exactly
    Atlas::EulerAngles a(ScalarOf(ById(e, 1120)) * d, ScalarOf(ById(e, 1130)) * d, ScalarOf(ById(e, 1140)) * d,
                         kOrder);
    a.RotateVector(axis);
    return axis;
  }
  // The tolerance applies to each axis by itself, not to the distance between the vectors.
  static void ExpectNear(const Atlas::Vector3& v, double x, double y, double z, double tolerance) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
  }
};

// The array index is the registry index, and the kind id is that index plus 10001: Scale at index
// 5 has id 10006. Moving a kind in the registration order therefore changes its id and breaks this
// test.
TEST_F(ConstraintTest, TheNineKindsStandInTheirOrderWithTheirIdsPrioritiesAndCodes) {
  struct Kind {
    const char* name;
    const char* code;
    std::int32_t priority;
    bool engine;
  };
  const Kind kinds[] = {{"Auto Look", "lkat", 5, true}, {"Auto Bank", "abnk", 5, true}, {"Aim", "aimc", 5, true},
                        {"Position", "pont", 1, true},   {"Rotate", "rota", 5, true},     {"Scale", "scal", 4, true},
                        {"Normal", "norm", 5, true},     {"Geometry", "geom", 3, true},  {"Pole Vector", "plvc", 2, true}};
  ASSERT_EQ(ConstraintKindCount(), 9);
  Element* e = NewElement();
  for (std::int32_t i = 0; i < 9; ++i) {
    SCOPED_TRACE(kinds[i].name);
    EXPECT_EQ(ConstraintKindName(i), kinds[i].name);
    EXPECT_EQ(ConstraintKindAt(i)->KindId(), 10001 + i);
    EXPECT_EQ(ConstraintKindAt(i)->Priority(), kinds[i].priority);
    // Packs the four letters with the first in the highest byte, so "aimc" becomes 0x61696D63. The
    // casts through uint8_t keep a negative char from filling the higher bytes with ones.
    const std::int32_t code = std::int32_t(std::uint32_t(std::uint8_t(kinds[i].code[0])) << 24 |
                                           std::uint32_t(std::uint8_t(kinds[i].code[1])) << 16 |
                                           std::uint32_t(std::uint8_t(kinds[i].code[2])) << 8 |
                                           std::uint8_t(kinds[i].code[3]));
    EXPECT_EQ(ConstraintKindTypeCode(i), code);
    // A find makes a new engine, which the caller has to delete; the unique_ptr does so at the end
    // of the pass.
    std::unique_ptr<ConstraintEngine> made(ConstraintInventoryFind(e, code, 0));
    EXPECT_EQ(made != nullptr, kinds[i].engine);
    EXPECT_EQ(ConstraintInventoryFind(e, code, 1), nullptr);  // the second code counts too
    if (made) {
      EXPECT_EQ(made->GetKindId(), 10001 + i);
      EXPECT_EQ(made->owner, e);
    }
  }
  // Indexes just outside the registry, 9 above and -1 below, give an empty name and a null list.
  EXPECT_EQ(ConstraintKindName(9), "");
  EXPECT_EQ(ConstraintKindChannels(-1), nullptr);
}

// The list runs by the kinds' priorities, highest first; equals keep the
// order they were added in.
TEST_F(ConstraintTest, KindsAddedInAnyOrderRunByTheirPriorities) {
  // These are registry indexes for adding, while the expected lists hold the four-letter codes
  // that the engines report.
  constexpr std::int32_t kAutoLook = 0, kPosition = 3;
  struct Case {
    std::vector<std::int32_t> added;
    std::vector<std::int32_t> codes;
  };
  // Aim and Auto Look share priority 5, so the third and fourth cases differ only in the order of
  // adding and must keep it. Position has priority 1 and runs last even when it was added first.
  const Case cases[] = {
      {{kPosition, kAim}, {kAimCode, kPointCode}},
      {{kAim, kPosition}, {kAimCode, kPointCode}},
      {{kAim, kAutoLook}, {kAimCode, kAutoLookCode}},
      {{kAutoLook, kAim}, {kAutoLookCode, kAimCode}},
      {{kPosition, kAutoLook, kAim}, {kAutoLookCode, kAimCode, kPointCode}},
  };
  for (const Case& c : cases) {
    Element* e = NewElement();
    // The Position kind needs a position channel to drive. The bit is added with |= so that
    // rotation mode 3, needed by the other kinds, stays set.
    e->transformModes |= 1u;  // position as one vector
    WithVector(AddChannel(e, 1010), 0, 0, 0);
    Element* target = NewElement(0, 5, 0);
    for (std::int32_t kind : c.added) ASSERT_EQ(ConstraintAddTargetOfKind(e, kind, target), kTargetAccepted) << kind;
    std::vector<std::int32_t> codes;
    for (ConstraintNode* n = Head(e); n; n = static_cast<ConstraintNode*>(Atlas::ObjectNodeNext(n)))
      codes.push_back(n->engine->GetTypeCode());
    EXPECT_EQ(codes, c.codes) << "first added " << c.added[0] << " of " << c.added.size();
  }
}

TEST(ConstraintChannelGroups, ComponentsMatchTheirPartAndKindsMatchWhenEitherIsAny) {
  const ConstraintChannel rotation[] = {{0, 1150}, {0, 0}};
  const ConstraintChannel handle[] = {{21, 2010}, {0, 0}};
  struct Case {
    const ConstraintChannel* list;
    std::int32_t kind, id;
    bool match;
  };
  // 1120 and 1260 match as parts of the rotation 1150, while 1110, 1100 and 1010 do not belong to
  // it. For the handle's list, kind 5 fails against 21, but 0 matches from either side.
  const Case cases[] = {
      {rotation, 0, 1120, true}, {rotation, 5, 1260, true}, {rotation, 0, 1110, false}, {rotation, 0, 1100, false},
      {rotation, 0, 1010, false}, {handle, 21, 2010, true}, {handle, 0, 2010, true}, {handle, 5, 2010, false},
  };
  for (const Case& c : cases) EXPECT_EQ(ConstraintChannelsMatch(c.list, c.kind, c.id), c.match) << c.id;
  EXPECT_EQ(ConstraintChannelGroup(1200), 1230);
  EXPECT_EQ(ConstraintChannelGroup(1070), 1020);
  EXPECT_EQ(ConstraintChannelGroup(1040), 1010);
  // The overlap comes from the second entry, 1150, so the comparison has to go past the first
  // entry of a list.
  const ConstraintChannel geometry[] = {{0, 1010}, {0, 1150}, {0, 0}};
  EXPECT_TRUE(ConstraintChannelListsOverlap(geometry, rotation));
  EXPECT_FALSE(ConstraintChannelListsOverlap(handle, rotation));
}

// The calls build on each other: b has to be accepted before it can be a duplicate, and a's aim at
// b has to stand before b's aim at a can close a cycle.
TEST_F(ConstraintTest, TargetCodesRefuseTheElementADuplicateAnotherKindAndACycle) {
  Element* a = NewElement();
  Element* b = NewElement(0, 5, 0);
  Element* material = Add(kKindMaterial);
  EXPECT_EQ(ConstraintAddTargetOfKind(a, kAim, a), kTargetIsElement);
  EXPECT_EQ(Head(a), nullptr);  // a refused first target makes no node
  EXPECT_EQ(ConstraintAddTargetOfKind(a, kAim, material), kTargetRefused);
  EXPECT_EQ(ConstraintAddTargetOfKind(a, kAim, b), kTargetAccepted);
  EXPECT_EQ(ConstraintAddTargetOfKind(a, kAim, b), kTargetDuplicate);
  ASSERT_EQ(ConstraintCountOf(Head(a)), 1);

  // b aiming at a would close a cycle: refused, b's list and channels as they were.
  auto count = [](Element* e) {
    int n = 0;
    for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c)) ++n;
    return n;
  };
  // Both counts are taken after a's own constraint was made, so equal counts later show that the
  // refused call left no folder or weight channel behind on either element.
  const int bChannels = count(b), aChannels = count(a);
  EXPECT_EQ(ConstraintAddTargetOfKind(b, kAim, a), kTargetCycle);
  EXPECT_EQ(Head(b), nullptr);
  EXPECT_EQ(count(b), bChannels);
  EXPECT_EQ(count(a), aChannels);
  EXPECT_EQ(ConstraintCountOf(Head(a)), 1);
}

TEST_F(ConstraintTest, AFirstTargetMakesTheFoldersAWeightChannelAndLocksTheRotation) {
  Element* a = NewElement();
  Element* b = NewElement(0, 5, 0);
  Element* c = NewElement(5, 0, 0);
  Channel_StoreCurrent(ById(a, 1130), ValueTypeDouble, nullptr);
  // Flag bit 1 is the lock. Only 1130 has it beforehand, so removing the constraint must free 1120
  // and 1140 but leave 1130 locked.
  ById(a, 1130)->flags |= 2u;  // locked before the constraint came
  ASSERT_EQ(ConstraintAddTargetOfKind(a, kAim, b), kTargetAccepted);
  ASSERT_EQ(ConstraintAddTargetOfKind(a, kAim, c), kTargetAccepted);
  ConstraintNode* node = Head(a);
  ASSERT_NE(node, nullptr);
  // The folders nest: the transform folder holds the constraint folder, that one holds a folder
  // for the constraint, and this holds the weight channels, one for each target.
  Channel* constraints = ById(a, kConstraintFolderChannel);
  ASSERT_NE(constraints, nullptr);
  EXPECT_EQ(constraints->parent, ById(a, kConstraintTransformFolder));
  Channel* folder = ById(a, node->channelId);
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(folder->parent, constraints);
  ASSERT_EQ(node->targets.size(), 2u);
  for (const ConstraintTarget& t : node->targets) {
    Channel* weight = ById(a, t.weightChannel);
    ASSERT_NE(weight, nullptr);
    EXPECT_EQ(weight->parent, folder);
    EXPECT_GE(t.weightChannel, kFirstConstraintChannel);
    // A new target starts with weight 1, so targets added without further settings pull equally.
    EXPECT_DOUBLE_EQ(ScalarOf(weight), 1.0);
  }
  for (std::int32_t id : {1120, 1130, 1140}) EXPECT_FALSE(ConstraintChannelIsFree(ById(a, id))) << id;

  // Removing the targets: the last takes the node, its folder and the
  // constraint folder; the locks go back to what they were.
  EXPECT_FALSE(ConstraintRemoveTarget(a, node, a));
  // The element a was never a target, so the call before this one fails and removes nothing.
  // Taking b away leaves the node alive for c.
  EXPECT_TRUE(ConstraintRemoveTarget(a, node, b));
  EXPECT_EQ(ConstraintCountOf(Head(a)), 1);
  // This call removes the last target and the node with it, so the pointer in node must not be
  // used afterwards.
  EXPECT_TRUE(ConstraintRemoveTarget(a, Head(a), c));
  EXPECT_EQ(Head(a), nullptr);
  EXPECT_EQ(ById(a, kConstraintFolderChannel), nullptr);
  // The transform folder came from NewElement, not from the constraint, and so it outlives it.
  EXPECT_NE(ById(a, kConstraintTransformFolder), nullptr);
  EXPECT_TRUE(ConstraintChannelIsFree(ById(a, 1120)));
  EXPECT_FALSE(ConstraintChannelIsFree(ById(a, 1130)));
  EXPECT_TRUE(ConstraintChannelIsFree(ById(a, 1140)));
}

TEST_F(ConstraintTest, DrivenListsFollowTheRotationMode) {
  struct Case {
    std::uint32_t mode;
    std::vector<std::int32_t> ids;
  };
  // Modes 1 and 2 list the roll 1110 before the reference point, as one channel or as three. Mode
  // 3 lists the Euler angles and mode 4 nothing. The vectors are compared in order, so the order
  // of the driven list is part of the test.
  const Case cases[] = {{1, {1110, 1100}}, {2, {1110, 1240, 1250, 1260}}, {3, {1120, 1130, 1140}}, {4, {}}};
  for (const Case& c : cases) {
    Element* e = NewElement();
    e->transformModes = c.mode << 4;
    ConstraintNode* node = ConstraintNodeNewOfKind(e, kAimCode, 0);
    ConstraintNodeBuildDrivenList(node);
    std::vector<std::int32_t> ids;
    for (const ConstraintChannelTarget& t : node->channelTargets) ids.push_back(t.channelId);
    EXPECT_EQ(ids, c.ids) << "mode " << c.mode;
    // The node was made directly and not through ConstraintAddTargetOfKind, so the test has to
    // free it.
    ConstraintNodeFree(node);
  }
}

TEST_F(ConstraintTest, TheAimTurnsItsAxisTowardTheTargetsByTheirWeights) {
  Element* a = NewElement();
  Element* b = NewElement(5, 0, 0);
  Element* c = NewElement(0, 0, 5);
  ASSERT_EQ(ConstraintAddTargetOfKind(a, kAim, b), kTargetAccepted);
  ConstraintCollectTargets(Head(a));
  // The default aim axis is +y. The target stands at (5, 0, 0) from an element at the origin, so
  // the turned axis has to land on (1, 0, 0).
  ExpectNear(Turned(a, {0, 1, 0}), 1, 0, 0, 1e-9);

  // Straight above: the aim rotation is the identity.
  Place(b, 0, 7, 0);
  ConstraintCollectTargets(Head(a));
  ExpectNear(Turned(a, {0, 1, 0}), 0, 1, 0, 1e-9);

  // Two targets; weights 2 and 0 give the first alone, 0 and 0 their average.
  Place(b, 5, 0, 0);
  ASSERT_EQ(ConstraintAddTargetOfKind(a, kAim, c), kTargetAccepted);
  ConstraintNode* node = Head(a);
  WithValue(ById(a, node->targets[0].weightChannel), 2.0);
  WithValue(ById(a, node->targets[1].weightChannel), 0.0);
  ConstraintCollectTargets(node);
  ExpectNear(Turned(a, {0, 1, 0}), 1, 0, 0, 1e-9);
  WithValue(ById(a, node->targets[0].weightChannel), 0.0);
  ConstraintCollectTargets(node);
  // With both weights 0 the targets count equally: the centre of (5, 0, 0) and (0, 0, 5) is (2.5,
  // 0, 2.5), whose unit vector has the square root of 0.5 in x and z.
  ExpectNear(Turned(a, {0, 1, 0}), std::sqrt(0.5), 0, std::sqrt(0.5), 1e-9);
  // Negative weights count as 0.
  WithValue(ById(a, node->targets[0].weightChannel), -3.0);
  // Used as they stand, -3 and -1 would divide into shares of 0.75 and 0.25 and turn the axis
  // toward b. Counted as 0 they give the even average once more.
  WithValue(ById(a, node->targets[1].weightChannel), -1.0);
  ConstraintCollectTargets(node);
  ExpectNear(Turned(a, {0, 1, 0}), std::sqrt(0.5), 0, std::sqrt(0.5), 1e-9);

  // The rotation channels hold current values, never keys.
  for (std::int32_t id : {1120, 1130, 1140}) EXPECT_LE(Channel_MainKeyCount(ById(a, id)), 1) << id;
}

// A target placed about a pivot (its link offset) is aimed at there, where
// its position puts it, not at the origin of its frame, which swings round
// the pivot as the target turns.
TEST_F(ConstraintTest, TheAimLooksAtATargetsPivotHoweverTheTargetTurns) {
  Element* a = NewElement();
  Element* b = NewElement();
  // The pivot lies 3 along the target's own z axis, so each turn of the target moves its frame's
  // origin but not the pivot.
  b->link.loff[0] = 0;
  b->link.loff[1] = 0;
  b->link.loff[2] = 3;
  ASSERT_EQ(ConstraintAddTargetOfKind(a, kAim, b), kTargetAccepted);
  const double c = std::sqrt(0.5);
  // The rows of the target's turn: none, a quarter turn about x, an eighth about y.
  const double turns[][3][3] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
                                {{c, 0, -c}, {0, 1, 0}, {c, 0, c}}};
  for (const auto& rows : turns) {
    Atlas::Matrix4& world = b->transform.m[kWorldMatrixIndex];
    world.SetIdentity();
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) world.m[r][k] = rows[r][k];
    // The pivot (0, 0, 3) of the frame lands at (5, 0, 0).
    for (int k = 0; k < 3; ++k) world.m[3][k] = (k == 0 ? 5.0 : 0.0) - 3 * rows[2][k];
    ConstraintCollectTargets(Head(a));
    ExpectNear(Turned(a, {0, 1, 0}), 1, 0, 0, 1e-9);
  }
}

TEST_F(ConstraintTest, ATargetWhoseElementIsGoneTakesNoPartInTheAim) {
  // Off the origin, where a gone target would pull: its position channel
  // keeps it there through the updates.
  Element* a = NewElement(1, 0, 0);
  a->transformModes |= 1u;
  WithVector(AddChannel(a, 1010), 1, 0, 0);
  Element* b = NewElement(0, 0, 5);
  ASSERT_EQ(ConstraintAddTargetOfKind(a, kAim, b), kTargetAccepted);
  ConstraintNode* node = Head(a);
  // A target read from a file naming element 3 of a kind with fewer.
  ConstraintTarget gone;
  gone.readKind = kKindEffector;
  // The elements a and b are the two effectors here, so the number becomes 3, which no element
  // answers to.
  gone.value = Element_CountOfKind(kKindEffector) + 1;
  node->targets.push_back(gone);
  // The list was changed by hand, so the flag has to be set by hand too before the targets are
  // resolved.
  node->targetsChanged = true;
  // The count still includes the missing target: it stays in the list with a null element and is
  // passed over only in the evaluation.
  EXPECT_EQ(ConstraintTargetsResolve(node), 2);
  EXPECT_EQ(node->targets[1].element, nullptr);
  Place(b, 4, 4, 0);
  ConstraintCollectTargets(node);
  // From (1, 0, 0) to (4, 4, 0) is (3, 4, 0), of length 5, hence (0.6, 0.8, 0). Had the missing
  // target pulled from the origin with equal weight, the centre would be (2, 2, 0) and the
  // direction (1, 2, 0).
  ExpectNear(Turned(a, {0, 1, 0}), 0.6, 0.8, 0, 1e-9);
}

TEST_F(ConstraintTest, AnExcludedComponentKeepsItsValueAndIsNotDriven) {
  Element* a = NewElement();
  Element* b = NewElement(3, 4, 12);
  ASSERT_EQ(ConstraintAddTargetOfKind(a, kAim, b), kTargetAccepted);
  ConstraintEngineAim* aim = AimOf(a);
  // Bit 1 excludes the second Euler channel, 1130.
  aim->options = 1u << 1;
  Channel_StoreCurrent(ById(a, 1130), ValueTypeDouble, nullptr);
  const double kept = 33.0;
  Channel_StoreCurrent(ById(a, 1130), ValueTypeDouble, &kept);
  ConstraintCollectTargets(Head(a));
  // The value 33 was stored just before the evaluation, so finding it again shows that the
  // excluded channel was skipped, while 1120 did change.
  EXPECT_DOUBLE_EQ(ScalarOf(ById(a, 1130)), kept);
  EXPECT_NE(ScalarOf(ById(a, 1120)), 0.0);
  EXPECT_FALSE(aim->DrivesChannel(1130));
  // The whole-rotation group 1150 still counts as driven with one component excluded, as the other
  // components are written.
  EXPECT_TRUE(aim->DrivesChannel(1150));
  EXPECT_TRUE(aim->DrivesChannel(1120));
  EXPECT_FALSE(aim->DrivesChannel(1010));
}

TEST_F(ConstraintTest, ALocalUpEqualToTheAimAxisTwistsNothing) {
  Element* a = NewElement();
  ConstraintNode* node = ConstraintNodeNewOfKind(a, kAimCode, 0);
  auto* aim = dynamic_cast<ConstraintEngineAim*>(node->engine);
  // The local up is left at its default. A vector along the aim axis stays in place under a twist
  // about that axis, so it offers no angle to correct, and the result must equal q1, the plain
  // rotation from +y to d.
  aim->settings.globalUp = {0, 0, 1};
  const Atlas::Vector3 d(1, 0, 0);
  Atlas::QuaternionD q1;
  q1.SetRotationBetween({0, 1, 0}, d);
  const Atlas::QuaternionD q = aim->AimRotation(d, Atlas::Matrix4{});
  EXPECT_NEAR(q.x, q1.x, 1e-12);
  EXPECT_NEAR(q.y, q1.y, 1e-12);
  EXPECT_NEAR(q.z, q1.z, 1e-12);
  EXPECT_NEAR(q.w, q1.w, 1e-12);
  // With another local up, the twist brings it toward the global up.
  aim->settings.localUp = {0, 0, 1};
  aim->settings.globalUp = {0, 1, 1};
  Atlas::Vector3 up(0, 0, 1);
  aim->AimRotation(d, Atlas::Matrix4{}).RotateVector(up);
  // The twist runs about the aim direction x. The global up (0, 1, 1) is at right angles to x, so
  // the local up can reach it fully and ends on its unit vector.
  ExpectNear(up, 0, std::sqrt(0.5), std::sqrt(0.5), 1e-9);
  ConstraintNodeFree(node);
}

// A camera keeps its rotation as a reference point, in a rotation-mode value
// (14) that is no Euler order: the aim must still turn its view onto the target.
TEST_F(ConstraintTest, ACameraAimedAtAnEffectorLooksAtIt) {
  Element* camera = Add(kKindCamera);
  // Bit 0 selects the position vector 1010, and rotation mode 1 the reference point 1100 with the
  // roll 1110.
  camera->transformModes = 1u | 1u << 4;
  Element_SetRotationMode(camera, 14);
  AddFolder(camera, kConstraintTransformFolder);
  const double p[3] = {652.5, 652.5, 1305};
  WithVector(AddChannel(camera, 1010), p[0], p[1], p[2]);
  WithVector(AddChannel(camera, 1100), 0, 0, 0);
  WithValue(AddChannel(camera, 1110), 0.0);
  // The camera's own update is the elements' work: its local matrix stands in.
  Atlas::Matrix4 local;
  local.m[3][0] = p[0];
  local.m[3][1] = p[1];
  local.m[3][2] = p[2];
  TransformSetMatrix3(&camera->transform, local);
  Place(camera, p[0], p[1], p[2]);
  Element* effector = NewElement(-200, 0, 150);
  ASSERT_EQ(ConstraintAddTargetOfKind(camera, kAim, effector), kTargetAccepted);
  // The angle in degrees between the camera's actual view and the direction to the point given.
  // The clamp matters: rounding can take the dot product of two unit vectors just past 1, where
  // acos gives no number.
  auto lookError = [&](const double at[3]) {
    double reference[3] = {}, roll = 0;
    Element_GetRotationRoll(camera, nullptr, reference, &roll);
    Atlas::Vector3 view(reference[0] - p[0], reference[1] - p[1], reference[2] - p[2]);
    Atlas::Vector3 wanted(at[0] - p[0], at[1] - p[1], at[2] - p[2]);
    view.Normalize();
    wanted.Normalize();
    return std::acos(std::clamp(view.Dot(wanted), -1.0, 1.0)) * 180.0 / std::numbers::pi;
  };
  // Upright: no roll about the view.
  auto roll = [&] { return ScalarOf(ById(camera, 1110)); };
  ConstraintCollectTargets(Head(camera));
  const double first[3] = {-200, 0, 150};
  EXPECT_LT(lookError(first), 0.01);
  EXPECT_NEAR(roll(), 0.0, 1e-6);
  // Another frame with the effector elsewhere.
  gProjectTime.currentTime = 2.0;
  Place(effector, 300, -100, 400);
  ConstraintCollectTargets(Head(camera));
  const double second[3] = {300, -100, 400};
  EXPECT_LT(lookError(second), 0.01);
  EXPECT_NEAR(roll(), 0.0, 1e-6);
}

TEST_F(ConstraintTest, ApplyRotationWritesACameraRollAndALightRollOfOppositeSigns) {
  for (const auto& [kind, sign] : {std::pair{kKindCamera, 1.0}, std::pair{kKindLight, -1.0}}) {
    Element* e = Add(kind);
    // Rotation mode 2, with the reference point in 1240 to 1260 and the roll in 1110.
    e->transformModes = 2u << 4;
    for (std::int32_t id : {1110, 1240, 1250, 1260}) WithValue(ChannelOf(e, id), 0.0);
    ConstraintApplyRotation(e, 0.0, 0.0, 0.5, 0);
    // A roll of 0.5 radians is written as about 28.65 degrees, positive for the camera and
    // negative for the light. The expected value uses the float factor 57.29578f; the exact 180 /
    // pi would differ by about 3e-7, far more than the tolerance.
    EXPECT_NEAR(ScalarOf(ById(e, 1110)), sign * 0.5 * double(57.29578f), 1e-9) << kind;
    // Bit 3 excludes the roll, so the 0.25 is not written and the value of the first call remains.
    ConstraintApplyRotation(e, 0.0, 0.0, 0.25, 1u << 3);  // roll left alone
    EXPECT_NEAR(ScalarOf(ById(e, 1110)), sign * 0.5 * double(57.29578f), 1e-9) << kind;
  }
}

TEST(ConstraintTime, TheOverrideStandsInForTheCurrentTimeUntilCleared) {
  gProjectTime.currentTime = 2.5;
  EXPECT_DOUBLE_EQ(ConstraintCurrentTime(), 2.5);
  ConstraintTimeOverrideSet(7.0);
  EXPECT_DOUBLE_EQ(ConstraintCurrentTime(), 7.0);
  TimingCurve timing;
  timing.step = 0.5;
  timing.startTime = 1.0;
  timing.endTime = 3.0;
  // Taking over a timing curve keeps the overridden time of 7, although that lies beyond the
  // curve's end at 3; only the step and the range come from the curve.
  ConstraintTimeOverrideSetFor(&timing);
  EXPECT_DOUBLE_EQ(ConstraintCurrentTime(), 7.0);
  EXPECT_DOUBLE_EQ(ConstraintFrameDuration(), 0.5);
  // Times are clamped to the curve's range of 1 to 3: 9 becomes 3 and 0 becomes 1.
  EXPECT_DOUBLE_EQ(ConstraintClampTime(9.0), 3.0);
  EXPECT_DOUBLE_EQ(ConstraintClampTime(0.0), 1.0);
  // Frames count from 1: (2.0 - 1.0) / 0.5 is 2 steps, hence frame 3.
  EXPECT_EQ(ConstraintTimeToFrame(2.0), 3);
  // Clearing ends both overrides, the time and the timing curve, so the project's time and frame
  // duration answer again.
  ConstraintTimeOverrideClear();
  EXPECT_DOUBLE_EQ(ConstraintCurrentTime(), 2.5);
  EXPECT_DOUBLE_EQ(ConstraintFrameDuration(), Time_FrameDuration());
  // The project time is a global and this test has no fixture to reset it, so it is put back by
  // hand.
  gProjectTime.currentTime = 0.0;
}

// 'priv' bodies.
std::vector<std::uint8_t> Bytes(ConstraintEngine& engine) {
  Atlas::Strm_MemoryStream out;
  engine.Write(out);
  return std::vector<std::uint8_t>(out.Data(), out.Data() + out.Size());
}

// The stream and the count passed to Read both end at length, so a length below the full size
// stands for a body cut off there.
void ReadInto(ConstraintEngine& engine, const std::vector<std::uint8_t>& bytes, std::size_t length) {
  Atlas::Strm_MemoryStream in;
  in.SetContents(bytes.data(), std::uint32_t(length));
  in.SetPosition(0);
  engine.Read(in, std::int32_t(length));
}

TEST_F(ConstraintTest, AnAimBodyReadsBackAndACutOrUnknownOneKeepsTheDefaults) {
  Element* a = NewElement();
  std::unique_ptr<ConstraintEngine> made(ConstraintInventoryFind(a, kAimCode, 0));
  auto& aim = dynamic_cast<ConstraintEngineAim&>(*made);
  aim.settings = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  aim.options = 0x45;
  const std::vector<std::uint8_t> body = Bytes(aim);
  // Three words and nine doubles: 12 + 72 = 84 bytes. The first word is the tag and the second the
  // options; the nine doubles are the aim axis, the local up and the global up.
  ASSERT_EQ(body.size(), 4u + 4u + 4u + 72u);
  std::unique_ptr<ConstraintEngine> back(ConstraintInventoryFind(a, kAimCode, 0));
  auto& read = dynamic_cast<ConstraintEngineAim&>(*back);
  ReadInto(read, body, body.size());
  EXPECT_EQ(read.options, 0x45u);
  EXPECT_EQ(read.settings.localUp.y, 5.0);
  EXPECT_EQ(read.settings.globalUp.z, 9.0);
  // Tries each shorter length from 0 to 83. The aim axis must stay at its default (0, 1, 0) even
  // where the cut falls after its doubles, so a body counts as a whole or not at all.
  for (std::size_t n = 0; n < body.size(); ++n) {
    std::unique_ptr<ConstraintEngine> cut(ConstraintInventoryFind(a, kAimCode, 0));
    auto& c = dynamic_cast<ConstraintEngineAim&>(*cut);
    ReadInto(c, body, n);
    EXPECT_EQ(c.settings.aimAxis.x, 0.0) << n;
    EXPECT_EQ(c.settings.aimAxis.y, 1.0) << n;
  }
  std::vector<std::uint8_t> unknown = body;
  // The tag is stored with its highest byte first, so byte 3 is its lowest: 0x03FF is 1023.
  unknown[3] = 0xFF;  // tag 1023
  std::unique_ptr<ConstraintEngine> u(ConstraintInventoryFind(a, kAimCode, 0));
  ReadInto(*u, unknown, unknown.size());
  EXPECT_EQ(dynamic_cast<ConstraintEngineAim&>(*u).options, 0u);
  EXPECT_EQ(dynamic_cast<ConstraintEngineAim&>(*u).settings.globalUp.y, 1.0);
  // Tag 1000: the nine doubles at once, no option word.
  std::vector<std::uint8_t> old(body.begin() + 8, body.end());
  std::unique_ptr<ConstraintEngine> o(ConstraintInventoryFind(a, kAimCode, 0));
  ReadInto(*o, old, old.size());
  EXPECT_EQ(dynamic_cast<ConstraintEngineAim&>(*o).settings.localUp.x, 4.0);
  EXPECT_EQ(dynamic_cast<ConstraintEngineAim&>(*o).options, 0u);
}

TEST_F(ConstraintTest, ACopiedListHasItsOwnEnginesWithTheSettings) {
  Element* a = NewElement();
  Element* b = NewElement(0, 0, 5);
  Element* copy = NewElement();
  ASSERT_EQ(ConstraintAddTargetOfKind(a, kAim, b), kTargetAccepted);
  AimOf(a)->options = 5;
  // The copied list belongs to the caller and is not yet linked to the element, so the test frees
  // it at the end. Its engines are new ones owned by copy; sharing an engine with the first list
  // would free it twice.
  Atlas::ObjectNode* list = ConstraintListFromTargets(Head(a), copy);
  auto* node = static_cast<ConstraintNode*>(list);
  ASSERT_NE(node, nullptr);
  ASSERT_NE(node->engine, Head(a)->engine);
  EXPECT_EQ(node->engine->owner, copy);
  EXPECT_EQ(dynamic_cast<ConstraintEngineAim*>(node->engine)->options, 5u);
  EXPECT_EQ(node->targets.size(), 1u);
  EXPECT_TRUE(node->targetsChanged);
  EXPECT_EQ(ConstraintListFree(list), nullptr);
}

// Removing an element from the scene takes it out of every constraint: the
// aim follows the target left, and a constraint whose only target it was
// goes with its channels and locks.
TEST_F(ConstraintTest, ARemovedElementLeavesEveryConstraintNamingIt) {
  // The removal reaches the constraints only through the installed owners object. It is a local,
  // so the slot has to be emptied before the test returns.
  ConstraintSceneOwners owners;
  SceneOwners::Install(&owners);
  Element* a = NewElement();
  Element* other = NewElement();
  Element* b = NewElement(0, 0, 5);
  Element* c = NewElement(5, 0, 0);
  ASSERT_EQ(ConstraintAddTargetOfKind(a, kAim, b), kTargetAccepted);
  ASSERT_EQ(ConstraintAddTargetOfKind(a, kAim, c), kTargetAccepted);
  ASSERT_EQ(ConstraintAddTargetOfKind(other, kAim, c), kTargetAccepted);
  // The element c is the second target of a but the only target of other, so one removal covers
  // both outcomes: a node that shrinks and a node that goes.
  EXPECT_TRUE(Element_RemoveFromScene(c, false));
  ASSERT_NE(Head(a), nullptr);
  ASSERT_EQ(Head(a)->targets.size(), 1u);
  EXPECT_EQ(Head(a)->targets[0].element, b);
  ConstraintCollectTargets(Head(a));
  // Only b at (0, 0, 5) is left to pull, so the axis points straight along z and no longer half
  // way toward x.
  ExpectNear(Turned(a, {0, 1, 0}), 0, 0, 1, 1e-9);
  EXPECT_EQ(Head(other), nullptr);
  EXPECT_EQ(ById(other, kConstraintFolderChannel), nullptr);
  for (std::int32_t id : {1120, 1130, 1140}) EXPECT_TRUE(ConstraintChannelIsFree(ById(other, id))) << id;
  SceneOwners::Install(nullptr);
}

// ---------------------------------------------------------------------------
// Auto Bank and Auto Look

TEST(ConstraintMix, OwnAndComputedRotationsMixOnTheShorterArc) {
  struct Case {
    const char* name;
    double computed[3], own[3], a, s, expected[3];
  };
  // Order ZXY: the y angle is a plain yaw here.
  const Case cases[] = {
      {"across the half turn", {0, -170, 0}, {0, 170, 0}, 1, 1, {0, 180, 0}},
      {"a quarter of the way", {0, 0, 0}, {0, 80, 0}, 3, 1, {0, 20, 0}},
      {"own weight 0", {0, 40, 0}, {0, -20, 0}, 1, 0, {0, 40, 0}},
      {"computed weight 0", {10, 40, 0}, {0, -20, 5}, 0, 1, {0, -20, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double out[3];
    ConstraintMixRotation(kOrder, c.computed, c.own, c.a, c.s, out);
    // The remainder by 360 treats angles a full turn apart as equal, so both -180 and 180 pass.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(std::remainder(out[i] - c.expected[i], 360.0), 0.0, 1e-6) << i;
  }
}

// Adds elements with a keyed path to the fixture, since Auto Bank takes its orientation from the
// motion around the current time and not from one position.
class AutoKindTest : public ConstraintTest {
 protected:
  static constexpr std::int32_t kAutoLook = 0;
  static constexpr std::int32_t kAutoBank = 1;
  void SetUp() override {
    ConstraintTest::SetUp();
    // Set after the base SetUp, which puts the current time at 0. At 1 s the keyed paths, running
    // from 0 to 2 s, have motion on both sides of the current time.
    gProjectTime.startTime = 0.0;
    gProjectTime.endTime = 10.0;
    gProjectTime.currentTime = 1.0;
  }
  // An element in rotation mode 2 (reference point 1240-1260, roll 1110) whose
  // position channel 1010 is keyed along path(t) every 0.05 s over 0..2 s.
  template <class Path>
  Element* Moving(Path path) {
    Element* e = Add(kKindEffector);
    e->transformModes = 1u | 2u << 4;
    e->rotationOrder = kOrder;
    AddFolder(e, kConstraintTransformFolder);
    Channel* position = AddChannel(e, 1010);
    // There are 41 keys, and the one with i = 20 falls exactly on t = 1, the current time of these
    // tests.
    for (int i = 0; i <= 40; ++i) {
      const double t = i * 0.05;
      const Atlas::Vector3 p = path(t);
      const double v[3] = {p.x, p.y, p.z};
      Channel_InsertKey(position, t, ValueTypeThree, v);
    }
    const Atlas::Vector3 p = path(1.0);
    // The reference point starts one unit above the element. The distance of 1 can be checked
    // after an evaluation, and the starting direction, straight up, differs from each path
    // direction expected.
    WithValue(AddChannel(e, 1240), p.x);
    WithValue(AddChannel(e, 1250), p.y + 1.0);
    WithValue(AddChannel(e, 1260), p.z);
    WithValue(AddChannel(e, 1110), 0.0);
    return e;
  }
  static ConstraintEngineAutoBank* BankOf(Element* e) {
    return dynamic_cast<ConstraintEngineAutoBank*>(Head(e)->engine);
  }
  static Atlas::Vector3 Reference(Element* e) {
    return {ScalarOf(ById(e, 1240)), ScalarOf(ById(e, 1250)), ScalarOf(ById(e, 1260))};
  }
};

// The unit circle in the ground plane, one turn in two seconds, either way.
Atlas::Vector3 Circle(double t, double sense) {
  // At t = 1 the point is (-1, 0, 0) for either sense, moving along -z for sense 1 and along +z
  // for sense -1.
  return {std::cos(sense * std::numbers::pi * t), 0.0, std::sin(sense * std::numbers::pi * t)};
}

TEST_F(AutoKindTest, TheRollOfAPathGrowsWithTheTurnUpToTheLimitWithTheSideOfTheTurn) {
  Element* e = NewElement();
  std::unique_ptr<ConstraintEngine> made(ConstraintInventoryFind(e, kAutoBankCode, 0));
  auto& bank = dynamic_cast<ConstraintEngineAutoBank&>(*made);
  bank.maxRoll = 30.0;
  const Atlas::Vector3 p0(0, 0, 0), behind(-1, 0, 0), ahead(1, 0, 0);
  // The two points mirror each other about the straight line, and both lie at distance 1 (0.64 +
  // 0.36) like the point ahead, so the rolls can differ only in sign.
  const Atlas::Vector3 left(0.8, 0, -0.6), right(0.8, 0, 0.6);
  EXPECT_EQ(bank.RollOf(behind, p0, ahead), 0.0);  // straight
  const double toLeft = bank.RollOf(behind, p0, left), toRight = bank.RollOf(behind, p0, right);
  EXPECT_DOUBLE_EQ(std::abs(toLeft), 30.0);
  EXPECT_DOUBLE_EQ(toRight, -toLeft);
  // Only the gravity's length enters the roll's size.
  bank.gravity = {0, -1, 0};
  EXPECT_DOUBLE_EQ(std::abs(bank.RollOf(behind, p0, left)), 30.0);
  // A gentle curve with strong gravity stays below the limit; zero gravity
  // gives no roll instead of a division by zero.
  bank.gravity = {0, 400, 0};
  const double gentle = bank.RollOf(behind, p0, left);
  EXPECT_GT(std::abs(gentle), 0.0);
  EXPECT_LT(std::abs(gentle), 30.0);
  bank.gravity = {0, 0, 0};
  EXPECT_EQ(bank.RollOf(behind, p0, left), 0.0);
  // Gravity is restored first; otherwise the zero roll below could come from the zero gravity and
  // would say nothing about rollWord.
  bank.gravity = {0, 1, 0};
  bank.rollWord = 1;  // automatic roll off
  EXPECT_EQ(bank.RollOf(behind, p0, left), 0.0);
}

TEST_F(AutoKindTest, AutoBankLooksAlongTheKeyedPathAndBanksIntoTheTurn) {
  double rolls[2];
  for (int i = 0; i < 2; ++i) {
    const double sense = i ? -1.0 : 1.0;
    Element* e = Moving([sense](double t) { return Circle(t, sense); });
    // The target has to be there for the constraint to exist, but the expected look follows the
    // path, along z, and not the direction to the target at (5, 0, 0).
    ASSERT_EQ(ConstraintAddTargetOfKind(e, kAutoBank, NewElement(5, 0, 0)), kTargetAccepted);
    BankOf(e)->maxRoll = 30.0;
    ConstraintCollectTargets(Head(e));
    // At t = 1 the element stands at (-1, 0, 0) moving along -z (or +z).
    Atlas::Vector3 look = Reference(e);
    // Adding (1, 0, 0) takes away the element's position (-1, 0, 0) and leaves the vector from the
    // element to its reference point.
    look.Add({1, 0, 0});
    ExpectNear(look, 0, 0, -sense, 1e-3);
    EXPECT_NEAR(look.Length(), 1.0, 1e-9);  // the reference point keeps its distance
    rolls[i] = ScalarOf(ById(e, 1110));
    EXPECT_DOUBLE_EQ(std::abs(rolls[i]), 30.0);
    for (std::int32_t id : {1240, 1250, 1260, 1110}) EXPECT_LE(Channel_MainKeyCount(ById(e, id)), 1) << id;
  }
  EXPECT_DOUBLE_EQ(rolls[0], -rolls[1]);

  // A straight path: no roll.
  Element* line = Moving([](double t) { return Atlas::Vector3(t, 0, 0); });
  // The roll starts at 12, so reading 0 afterwards proves that it was written and not merely left
  // alone.
  WithValue(ById(line, 1110), 12.0);
  ASSERT_EQ(ConstraintAddTargetOfKind(line, kAutoBank, NewElement(5, 0, 0)), kTargetAccepted);
  ConstraintCollectTargets(Head(line));
  EXPECT_EQ(ScalarOf(ById(line, 1110)), 0.0);
}

TEST_F(AutoKindTest, ZeroGravityInATightCurveWritesNoRollAndFiniteAngles) {
  Element* e = Moving([](double t) { return Circle(t, 1.0); });
  // Switches the element from the reference point of Moving to Euler angles, whose channels have
  // to be added as well.
  e->transformModes = 1u | 3u << 4;
  for (std::int32_t id : {1120, 1130, 1140}) WithValue(AddChannel(e, id), 0.0);
  ASSERT_EQ(ConstraintAddTargetOfKind(e, kAutoBank, NewElement(5, 0, 0)), kTargetAccepted);
  BankOf(e)->gravity = {0, 0, 0};
  ConstraintCollectTargets(Head(e));
  // An infinite or undefined roll, from a division by the gravity's length of 0, would spread into
  // these angles and fail here.
  for (std::int32_t id : {1120, 1130, 1140}) EXPECT_TRUE(std::isfinite(ScalarOf(ById(e, id)))) << id;
  // Without roll the look-at keeps the element level: its x axis stays in
  // the ground plane while -z runs along the path (-z at t = 1).
  ExpectNear(Turned(e, {0, 0, -1}), 0, 0, -1, 1e-3);
  EXPECT_NEAR(Turned(e, {1, 0, 0}).y, 0.0, 1e-9);
}

TEST_F(AutoKindTest, TheElementAsATargetKeepsItsOwnOrientationInShareOfItsWeight) {
  Element* e = Moving([](double t) { return Circle(t, 1.0); });
  e->transformModes = 1u | 3u << 4;
  for (std::int32_t id : {1120, 1130, 1140}) WithValue(AddChannel(e, id), 0.0);
  const double own[3] = {10.0, 50.0, -20.0};
  for (int i = 0; i < 3; ++i) WithValue(ById(e, 1120 + 10 * i), own[i]);
  auto angles = [e]() {
    return Atlas::EulerAngles(ScalarOf(ById(e, 1120)) / kConstraintDegrees, ScalarOf(ById(e, 1130)) / kConstraintDegrees,
                              ScalarOf(ById(e, 1140)) / kConstraintDegrees, kOrder);
  };
  // An evaluation overwrites the very channels that hold the element's own orientation. Without
  // this reset the next one would mix in the former result instead of the own angles.
  auto restore = [e, &own]() {
    for (int i = 0; i < 3; ++i) WithValue(ById(e, 1120 + 10 * i), own[i]);
  };
  const Atlas::EulerAngles ownAngles = angles();
  // The element is its own and only target, so its own orientation has the full weight and the
  // evaluation must give back the angles it found.
  ASSERT_EQ(ConstraintAddTargetOfKind(e, kAutoBank, e), kTargetAccepted);
  ConstraintCollectTargets(Head(e));
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(ScalarOf(ById(e, 1120 + 10 * i)), own[i], 1e-6) << i;

  // With a second target: the path's orientation alone when the element's
  // weight is 0, and half way between both when the weights are equal.
  Element* other = NewElement(5, 0, 0);
  ASSERT_EQ(ConstraintAddTargetOfKind(e, kAutoBank, other), kTargetAccepted);
  ConstraintNode* node = Head(e);
  WithValue(ById(e, node->targets[0].weightChannel), 0.0);
  ConstraintCollectTargets(node);
  // With the own weight at 0 this is the path's orientation alone, kept as the second end for the
  // half-way checks.
  const Atlas::EulerAngles path = angles();
  restore();
  WithValue(ById(e, node->targets[0].weightChannel), 1.0);
  ConstraintCollectTargets(node);
  const Atlas::EulerAngles half = angles();
  // The angle in radians between two orientations. A quaternion and its negative are the same
  // rotation, hence the absolute value; acos gives half the angle, hence the 2.
  auto between = [](const Atlas::EulerAngles& a, const Atlas::EulerAngles& b) {
    Atlas::QuaternionD qa(a), qb(b);
    qa.Normalize();
    qb.Normalize();
    return std::acos(std::min(1.0, std::abs(qa.x * qb.x + qa.y * qb.y + qa.z * qb.z + qa.w * qb.w))) * 2.0;
  };
  // The two ends have to lie clearly apart, or the half-way checks would pass for nearly any
  // result.
  ASSERT_GT(between(path, ownAngles), 0.1);
  EXPECT_NEAR(between(half, ownAngles), between(path, ownAngles) / 2.0, 1e-6);
  EXPECT_NEAR(between(half, path), between(path, ownAngles) / 2.0, 1e-6);
  // All weights 0: each entry counts 1, again half way.
  restore();
  WithValue(ById(e, node->targets[0].weightChannel), 0.0);
  WithValue(ById(e, node->targets[1].weightChannel), 0.0);
  ConstraintCollectTargets(node);
  EXPECT_NEAR(between(angles(), half), 0.0, 1e-6);
}

TEST_F(AutoKindTest, AutoLookTurnsTowardTheWeightedCentreOfItsTargets) {
  // A path that stays at the origin, so that the reference point read back equals the direction
  // from the element.
  Element* e = Moving([](double) { return Atlas::Vector3(0, 0, 0); });
  Element* first = NewElement(8, 0, 0);
  Element* second = NewElement(0, 0, 8);
  ASSERT_EQ(ConstraintAddTargetOfKind(e, kAutoLook, first), kTargetAccepted);
  ASSERT_EQ(ConstraintAddTargetOfKind(e, kAutoLook, second), kTargetAccepted);
  ConstraintNode* node = Head(e);
  WithValue(ById(e, node->targets[1].weightChannel), 3.0);
  WithValue(ById(e, 1110), 7.0);
  ConstraintCollectTargets(node);
  // Weights 1 and 3 give shares of 0.25 and 0.75: x is 8 x 0.25 = 2 and z is 8 x 0.75 = 6. The
  // reference point is the centre itself, not a point at the former distance as with Auto Bank.
  ExpectNear(Reference(e), 2, 0, 6, 1e-9);  // a quarter of the way from the second to the first
  EXPECT_EQ(ScalarOf(ById(e, 1110)), 7.0);  // the roll is never written

  // In Euler mode the element's -z looks at the same point.
  Element* euler = NewElement();
  ASSERT_EQ(ConstraintAddTargetOfKind(euler, kAutoLook, first), kTargetAccepted);
  ASSERT_EQ(ConstraintAddTargetOfKind(euler, kAutoLook, second), kTargetAccepted);
  WithValue(ById(euler, Head(euler)->targets[1].weightChannel), 3.0);
  ConstraintCollectTargets(Head(euler));
  // The length of (2, 0, 6), from 4 + 36, which turns the centre into a unit direction.
  const double n = std::sqrt(40.0);
  ExpectNear(Turned(euler, {0, 0, -1}), 2 / n, 0, 6 / n, 1e-9);

  // Disabled: drives nothing and writes nothing.
  auto* look = dynamic_cast<ConstraintEngineAutoLook*>(Head(euler)->engine);
  look->enabled = false;
  for (std::int32_t id : {1100, 1110, 1120, 1130, 1140, 1150, 1240, 1250, 1260})
    EXPECT_FALSE(look->DrivesChannel(id)) << id;
  // Fresh values of 5 replace the angles of the earlier evaluation, so an unwanted write would
  // show.
  for (std::int32_t id : {1120, 1130, 1140}) WithValue(ById(euler, id), 5.0);
  ConstraintCollectTargets(Head(euler));
  for (std::int32_t id : {1120, 1130, 1140}) EXPECT_EQ(ScalarOf(ById(euler, id)), 5.0) << id;
}

TEST_F(AutoKindTest, TheLookAheadKindsLockNothingAndDriveByTheirOptions) {
  Element* e = NewElement();
  Element* t = NewElement(0, 0, 5);
  ASSERT_EQ(ConstraintAddTargetOfKind(e, kAutoBank, t), kTargetAccepted);
  // The Aim locks these same channels; Auto Bank leaves them free, since it can take the element's
  // own rotation as an input.
  for (std::int32_t id : {1120, 1130, 1140}) EXPECT_TRUE(ConstraintChannelIsFree(ById(e, id))) << id;
  ConstraintEngineAutoBank* bank = BankOf(e);
  EXPECT_TRUE(bank->DrivesChannel(1110));
  // Turning the automatic roll off takes 1110 out of the driven channels and leaves the rotation
  // itself driven.
  bank->rollWord = 1;
  EXPECT_FALSE(bank->DrivesChannel(1110));
  // Bit 2 excludes the third Euler channel, 1140, without touching 1120.
  bank->options = 1u << 2;
  EXPECT_FALSE(bank->DrivesChannel(1140));
  EXPECT_TRUE(bank->DrivesChannel(1120));
  // A disabled engine drives nothing, not even the group 1150.
  bank->enabled = false;
  EXPECT_FALSE(bank->DrivesChannel(1150));
  // The Aim refuses its own element with kTargetIsElement. Here it is allowed and stands for the
  // element's own orientation in the mix.
  EXPECT_TRUE(bank->AcceptsTarget(e));  // the element itself is a target
}

TEST_F(AutoKindTest, LookAheadBodiesReadBackAndOldCutOrUnknownOnesAsTheFormatSays) {
  Element* e = NewElement();
  std::unique_ptr<ConstraintEngine> made(ConstraintInventoryFind(e, kAutoBankCode, 0));
  auto& bank = dynamic_cast<ConstraintEngineAutoBank&>(*made);
  bank.options = 0x41;
  bank.enabled = false;
  bank.rollWord = 1;
  bank.gravity = {1, 2, 3};
  bank.maxRoll = 45;
  bank.backtrack = 0.5;
  bank.anticipate = 0.25;
  const std::vector<std::uint8_t> body = Bytes(bank);
  // Four words, the tag, the options, the enabled word and rollWord, and six doubles, the
  // gravity's three followed by maxRoll, backtrack and anticipate: 64 bytes.
  ASSERT_EQ(body.size(), 16u + 48u);
  auto fresh = [e]() {
    return std::unique_ptr<ConstraintEngineAutoBank>(
        dynamic_cast<ConstraintEngineAutoBank*>(ConstraintInventoryFind(e, kAutoBankCode, 0)));
  };
  auto back = fresh();
  ReadInto(*back, body, body.size());
  EXPECT_EQ(back->options, 0x41u);
  EXPECT_FALSE(back->enabled);
  EXPECT_EQ(back->rollWord, 1u);
  EXPECT_EQ(back->gravity.z, 3.0);
  EXPECT_EQ(back->maxRoll, 45.0);
  EXPECT_EQ(back->backtrack, 0.5);
  EXPECT_EQ(back->anticipate, 0.25);
  for (std::size_t n = 0; n < body.size(); ++n) {
    auto cut = fresh();
    ReadInto(*cut, body, n);
    // The full body would turn enabled off and change the other three, so a partly applied one
    // would show in at least one of them.
    EXPECT_TRUE(cut->enabled && cut->options == 0 && cut->maxRoll == 90.0 && cut->gravity.y == 1.0) << n;
  }
  // Tag 1000 has no enabled word: the engine stays enabled.
  std::vector<std::uint8_t> old(body);
  old[3] = 0xE8;  // 1000
  // Removes bytes 8 to 11, the enabled word. The words and doubles behind it move up by four
  // bytes, and rollWord and anticipate must still be read correctly.
  old.erase(old.begin() + 8, old.begin() + 12);
  auto o = fresh();
  ReadInto(*o, old, old.size());
  EXPECT_TRUE(o->enabled);
  EXPECT_EQ(o->options, 0x41u);
  EXPECT_EQ(o->rollWord, 1u);
  EXPECT_EQ(o->anticipate, 0.25);
  // An enabled word other than 1 is false; an unknown tag keeps the defaults.
  std::vector<std::uint8_t> two(body);
  // Byte 11 is the lowest byte of the enabled word, which becomes 2.
  two[11] = 2;
  auto t = fresh();
  t->enabled = true;
  ReadInto(*t, two, two.size());
  EXPECT_FALSE(t->enabled);
  std::vector<std::uint8_t> unknown(body);
  // Makes the tag 1023, as in the test of the aim's body.
  unknown[3] = 0xFF;
  auto u = fresh();
  ReadInto(*u, unknown, unknown.size());
  EXPECT_EQ(u->options, 0u);
  EXPECT_EQ(u->maxRoll, 90.0);

  std::unique_ptr<ConstraintEngine> lookMade(ConstraintInventoryFind(e, kAutoLookCode, 0));
  auto& look = dynamic_cast<ConstraintEngineAutoLook&>(*lookMade);
  look.options = 0x15;
  look.enabled = false;
  const std::vector<std::uint8_t> lookBody = Bytes(look);
  // The tag, the options and the enabled word; Auto Look has no gravity or roll settings to store.
  ASSERT_EQ(lookBody.size(), 12u);
  std::unique_ptr<ConstraintEngine> lookBack(ConstraintInventoryFind(e, kAutoLookCode, 0));
  ReadInto(*lookBack, lookBody, lookBody.size());
  EXPECT_EQ(dynamic_cast<ConstraintEngineAutoLook&>(*lookBack).options, 0x15u);
  EXPECT_FALSE(dynamic_cast<ConstraintEngineAutoLook&>(*lookBack).enabled);
  // Tag 1001: the option word only.
  std::vector<std::uint8_t> lookOld(lookBody.begin(), lookBody.begin() + 8);
  // 0x03E9 is 1001. The shortened body holds just the tag and the options, so the engine stays
  // enabled as it was made.
  lookOld[3] = 0xE9;
  std::unique_ptr<ConstraintEngine> lo(ConstraintInventoryFind(e, kAutoLookCode, 0));
  ReadInto(*lo, lookOld, lookOld.size());
  EXPECT_EQ(dynamic_cast<ConstraintEngineAutoLook&>(*lo).options, 0x15u);
  EXPECT_TRUE(dynamic_cast<ConstraintEngineAutoLook&>(*lo).enabled);
  // Copies carry every setting.
  auto copy = fresh();
  bank.CopyTo(*copy);
  EXPECT_EQ(copy->owner, e);
  EXPECT_EQ(copy->backtrack, 0.5);
  EXPECT_FALSE(copy->enabled);
}

}  // namespace
