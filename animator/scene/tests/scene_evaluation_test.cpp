// The scene brought to a time: local matrices, active flags, frame
// sequences, the filtered evaluation, and world placement.
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/scene/camera_light_services.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/scene_evaluation.h"
#include "animator/scene/scene_evaluation_services.h"
#include "animator/scene/scene_evaluation_slot.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/scene/world_placement.h"
#include "base/math/matrix.h"

namespace {

using ::testing::_;
using ::testing::Return;

// Notes which cameras and lights had a matrix built, in call order, so that a test can tell a
// rebuild from a skipped element. No matrix is written; the 1 returned is the whole answer. Only
// cameras leave their angles in lastRotation, and each call replaces those of the one before.
class BuildRecorder : public CameraLightServices {
 public:
  int CameraBuildMatrix(Element* camera, const double*, const double* rotation, double) override {
    built.push_back(camera);
    lastRotation = {rotation[0], rotation[1], rotation[2]};
    return 1;
  }
  int LightBuildMatrix(Element* light, const double*, const double*, double) override {
    built.push_back(light);
    return 1;
  }
  void CameraGetImageOutputSpec(Element*, ImageOutputSpec*) override {}
  std::vector<Element*> built;
  std::vector<double> lastRotation;
};

class EvaluationTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    CameraLights::Install(&builders_);
    // Each request gets a graph of its own, since a HierarchyGraph keeps the edges it was given.
    // It lists parents before children, which solving world matrices down the tree relies on.
    ON_CALL(rigging_, NewDependencyGraph(_, _)).WillByDefault([](auto, auto) {
      return std::make_unique<scene_test::HierarchyGraph>();
    });
  }
  void TearDown() override {
    CameraLights::Install(nullptr);
    SceneTest::TearDown();
  }
  // Timing for a frame at the project's rate. With force set, matrices are rebuilt even where
  // nothing changed; with all set, the filtered evaluation also takes the elements it would
  // otherwise skip.
  static ChannelTiming At(int32_t frame, int force = 0, int all = 0) {
    ChannelTiming t;
    ChannelTiming_Init(&t, 3, 0, frame, Time_FrameToTime(frame), Time_FrameDuration());
    ChannelTiming_SetFlags(&t, force, all);
    return t;
  }
  // Renumbers before listing, so the list reflects the parents a test has just set; call it after
  // the last change of parent. The caller passes the list to IntStack_Reset when done.
  static ElementStack Hierarchy() {
    Element_RenumberHierarchy();
    ElementStack list;
    Hierarchy_Contains(list, nullptr);
    return list;
  }
  BuildRecorder builders_;
};

TEST_F(EvaluationTest, ASequenceGroupShowsItselfThenItsChildrenOneAtATime) {
  Element* sequence = Add(kKindGroup);
  Group_Record(sequence)->sequenceOn = 1;
  Element* children[3];
  for (Element*& c : children) {
    c = Add(kKindGroup);
    Atlas::ObjectNodeSetParent(c, sequence);
  }
  ElementStack list = Hierarchy();
  // k is a child's place in its parent's child list; step s shows k = n - s + 1.
  Element* byPlace[4] = {nullptr};
  // Places count from 1, so slot 0 stays empty. They are asked for rather than assumed, because
  // the child list need not be in the order of creation.
  for (Element* c : children) byPlace[Atlas::ObjectNodeChildIndex(sequence, c)] = c;
  for (int32_t frame = 1; frame <= 8; ++frame) {
    const ChannelTiming t = At(frame);
    Scene_EvaluateListAtTime(list, &t);
    // One round takes 4 frames, one for the group and one for each child. Frame 1 is step 0 and
    // shows the group, frame 2 is step 1 and shows k = 3, frame 4 is step 3 and shows k = 1, and
    // frame 5 starts again with the group.
    const int step = (frame - 1) % 4;
    EXPECT_EQ(Element_FlagBit29(sequence), step == 0) << "frame " << frame;
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(Element_FlagBit29(byPlace[k]), step == 3 - k + 1) << frame << " " << k;
  }
  EXPECT_EQ(Group_Record(sequence)->sequence.total, 4);
  IntStack_Reset(list);
}

TEST_F(EvaluationTest, AHiddenParentDeactivatesOnlyChildrenThatFollowIt) {
  Element* parent = Add(kKindEffector);
  Element* follows = Add(kKindEffector);
  Element* free = Add(kKindEffector);
  Atlas::ObjectNodeSetParent(follows, parent);
  Atlas::ObjectNodeSetParent(free, parent);
  // The two children differ in this flag alone, so it is what makes one go inactive with the
  // hidden parent while the other stays active.
  Element_SetHierarchyFlags(follows, 1u << kHierActiveWithParent);
  Element_SetVisible(parent, false);
  ElementStack list = Hierarchy();
  const ChannelTiming t = At(1);
  Scene_EvaluateListAtTime(list, &t);
  EXPECT_FALSE(Element_FlagBit29(parent));
  EXPECT_FALSE(Element_FlagBit29(follows));
  EXPECT_TRUE(Element_FlagBit29(free)) << "no visibility channel: visible";
  // The same from the shown bits alone.
  Element_UpdateActiveAll();
  EXPECT_FALSE(Element_FlagBit29(follows));
  EXPECT_TRUE(Element_FlagBit29(free));
  // A hidden visibility channel hides an element that has one.
  WithValue(AddChannel(free, 1000), 0.0);
  // Until now this child had no channel 1000. With one that holds 0 it is inactive, although its
  // parent still has no say over it.
  Scene_EvaluateListAtTime(list, &t);
  EXPECT_FALSE(Element_FlagBit29(free));
  IntStack_Reset(list);
}

TEST_F(EvaluationTest, TheForceFlagRebuildsEveryLocalMatrix) {
  Element* camera = Add(kKindCamera);
  Element* effector = Add(kKindEffector);
  Element_SetOptionBlock(effector, 1);
  Channel* position = WithVector(AddChannel(effector, 1010), 2, 0, 0);
  ElementStack list = Hierarchy();
  const ChannelTiming t = At(1);
  Scene_EvaluateListAtTime(list, &t);
  // The first pass brings everything up to date. The recorder is cleared after it, so that what it
  // holds later comes from the passes that follow.
  builders_.built.clear();
  // Wiping the matrix directly changes no channel, so the evaluation has no sign that anything is
  // out of date. The 0 left after the plain pass shows that the effector was skipped; the 2 after
  // the forced pass is read again from channel 1010.
  effector->transform.m[kLocalMatrixIndex] = Atlas::Matrix4{};
  Scene_EvaluateListAtTime(list, &t);
  EXPECT_TRUE(builders_.built.empty()) << "nothing changed";
  EXPECT_EQ(effector->transform.m[kLocalMatrixIndex].m[3][0], 0);
  const ChannelTiming forced = At(1, 1);
  Scene_EvaluateListAtTime(list, &forced);
  EXPECT_EQ(builders_.built, (std::vector<Element*>{camera}));
  EXPECT_EQ(effector->transform.m[kLocalMatrixIndex].m[3][0], 2);
  EXPECT_EQ(effector->transform.m[kWorldMatrixIndex].m[3][0], 2) << "then solved into the world";
  (void)position;
  IntStack_Reset(list);
}

TEST_F(EvaluationTest, ACameraInRotationMode3IsBuiltFromItsAngles) {
  Element* camera = Add(kKindCamera);
  // The rotation mode sits from bit 4 of the option word upwards, hence 3u << 4.
  Element_SetOptionBlock(camera, 3u << 4);
  for (auto [id, value] : {std::pair{1120, 10.0}, {1130, 20.0}, {1140, 30.0}})
    WithValue(AddChannel(camera, id), value);
  // A null timing is accepted; the angles checked below are those of the last build, the forced
  // one.
  Element_EvaluateAtTime(camera, nullptr);
  const ChannelTiming forced = At(1, 1);
  Element_EvaluateAtTime(camera, &forced);
  EXPECT_EQ(builders_.lastRotation, (std::vector<double>{10, 20, 30}));
}

TEST_F(EvaluationTest, TheFilteredEvaluationSkipsOnlyElementsNothingNeeds) {
  Element* camera = Add(kKindCamera);
  Element* parent = Add(kKindGroup);
  Element* child = Add(kKindGroup);
  Element* lone = Add(kKindGroup);
  Atlas::ObjectNodeSetParent(child, parent);
  // The camera, the parent and the lone group are hidden and only the child is shown, so each
  // hidden element is taken or skipped for what it is and not for its own visibility.
  for (Element* e : {camera, parent, lone}) Element_SetVisible(e, false);
  Element_SetVisible(child, true);
  for (Element* e : {parent, lone}) Element_SetOptionBlock(e, 1);
  // An x of 1 in the position channel serves as a mark: a local matrix with 1 in m[3][0] was built
  // by the pass, one with 0 was not. ChannelOf is used because groups come with a position
  // channel, and a second one of the same id would be ambiguous.
  WithVector(ChannelOf(parent, 1010), 1, 0, 0);
  WithVector(ChannelOf(lone, 1010), 1, 0, 0);
  ElementStack list = Hierarchy();
  const ChannelTiming forced = At(1, 1);
  Scene_EvaluateVisibleAtTime(list, &forced);
  EXPECT_EQ(builders_.built, (std::vector<Element*>{camera})) << "a hidden camera is evaluated";
  EXPECT_EQ(parent->transform.m[kLocalMatrixIndex].m[3][0], 1) << "a hidden group with children is";
  EXPECT_EQ(lone->transform.m[kLocalMatrixIndex].m[3][0], 0) << "a hidden group alone is not";
  const ChannelTiming all = At(1, 1, 1);
  Scene_EvaluateVisibleAtTime(list, &all);
  EXPECT_EQ(lone->transform.m[kLocalMatrixIndex].m[3][0], 1) << "unless every element is asked for";
  IntStack_Reset(list);
}

TEST_F(EvaluationTest, ActiveFlagsFollowMastersAndShownBits) {
  Element* stage = Add(kKindLightingStage);
  EXPECT_TRUE(Element_UpdateActive(stage)) << "an unlinked stage that is shown";
  Element* light = Add(kKindLight);
  ON_CALL(elements_, LightingStageGetLinkedLight(stage, 0)).WillByDefault(Return(light));
  // The stage's own shown bit is not touched; it goes inactive only because the light it is linked
  // to is hidden.
  Element_SetVisible(light, false);
  EXPECT_FALSE(Element_UpdateActive(stage));
  Element* master = Add(kKindLight);
  // The two lights name each other as attribute source, so a walk from master to master would
  // never reach a null and has to stop by itself.
  ON_CALL(elements_, LightGetAttributeSource(light, 0)).WillByDefault(Return(master));
  ON_CALL(elements_, LightGetAttributeSource(master, 0)).WillByDefault(Return(light));
  Element_SetVisible(light, true);
  EXPECT_TRUE(Element_UpdateActive(light)) << "a loop of masters ends";
  EXPECT_FALSE(Element_UpdateActive(nullptr));
  EXPECT_FALSE(Element_IsShownFull(Add(kKindMaterial)));
}

TEST_F(EvaluationTest, WorldPointsComeBackIntoTheChannelSpace) {
  Element* parent = Add(kKindEffector);
  Element* child = Add(kKindEffector);
  Atlas::ObjectNodeSetParent(child, parent);
  // The parent is turned as well as moved, and the child's link point is offset, so that a step
  // left out on the way to the world or back would show in the result.
  Atlas::MatrixRotateZ(parent->transform.m[2], 0.5);
  Atlas::MatrixTranslate(parent->transform.m[2], 3, 1, 0);
  child->link.loff[2] = 2;
  // Parent first: the child's world matrix is derived from the parent's, so updating the child
  // before it would use an old one. In the same way Element_Update brings the child up to date
  // from its channels before its matrices are worked out.
  Element_UpdateMatrices(parent);
  Element_SetOptionBlock(child, 1);
  WithVector(AddChannel(child, 1010), 1, 2, 3);
  Element_Update(child);
  Element_UpdateMatrices(child);
  // The world position of the child's link point, taken back into its
  // channel space, gives its position channel.
  double lx = 0, ly = 0, lz = 0;
  // The last argument chooses the point: 2 is the link point, and 0 gives the origin of the world
  // matrix, as the comparison with m[3][0] below shows.
  Element_ReferencePoint(child, &lx, &ly, &lz, 2);
  double x = 0, y = 0, z = 0;
  Element_WorldToLocal(child, lx, ly, lz, &x, &y, &z);
  EXPECT_NEAR(x, 1, 1e-9);
  EXPECT_NEAR(y, 2, 1e-9);
  EXPECT_NEAR(z, 3, 1e-9);
  Atlas::Matrix4 world;
  Element_GetWorldMatrix(child, &world);
  double rx = 0, ry = 0, rz = 0;
  Element_ReferencePoint(child, &rx, &ry, &rz, 0);
  EXPECT_NEAR(rx, world.m[3][0], 1e-12);
  // Starts at 7, so zeros can only have been written by the call.
  double m[3] = {7, 7, 7};
  Element_ReferencePoint(Add(kKindMaterial), &m[0], &m[1], &m[2], 1);
  EXPECT_EQ(m[0] + m[1] + m[2], 0) << "a material has no extent";
}

}  // namespace

// The render hand-off's frame evaluation: every element evaluated, solved
// into the world and made active; with motion blur the blur time's world
// matrices are kept as the saved ones.
TEST_F(EvaluationTest, TheFrameEvaluationPlacesEveryElementInTheWorldAndKeepsTheBlurTimesMatrices) {
  Element* effector = Add(kKindEffector);
  Element_SetOptionBlock(effector, 1);
  WithVector(AddChannel(effector, 1010), 2, 0, 0);
  Element_RenumberHierarchy();
  // The flag is cleared and the saved matrix marked with 99 beforehand, so each check tells a
  // value written by the evaluation from one that was already there.
  Element_SetFlagBit29(effector, false);
  // The saved world matrix lies three places after the current one in transform.m.
  constexpr int kSaved = kWorldMatrixIndex + 3;
  effector->transform.m[kSaved].m[3][0] = 99;
  SceneEvaluationServices& scene = SceneFrameEvaluation();
  scene.Scene_EvaluateAt(Time_FrameToTime(1), Time_FrameToTime(1), false);
  EXPECT_EQ(effector->transform.m[kWorldMatrixIndex].m[3][0], 2);
  EXPECT_TRUE(Element_FlagBit29(effector));
  EXPECT_EQ(effector->transform.m[kSaved].m[3][0], 99) << "no blur: the saved matrices stay";
  // Both times are frame 1, so the matrix kept for the blur time has the same x of 2 as the
  // current one and replaces the 99.
  scene.Scene_EvaluateAt(Time_FrameToTime(1), Time_FrameToTime(1), true);
  EXPECT_EQ(effector->transform.m[kSaved].m[3][0], 2);
}
