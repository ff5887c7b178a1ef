// What the end of a one-element drag writes, kind by kind and mode by mode,
// and which element a drag may move.
#include "animator/display/drag/element_drag_commit.h"

#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/display/drag/tests/current_values.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/scene/tests/scene_test_support.h"

namespace {

using scene_test::SceneTest;

class DragCommitTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // The project time is global: each test starts from the defaults, and TearDown restores them
    // so that no later test inherits these values.
    Time_ResetDefaults();
    gProjectTime.framesPerSecond = 30;
    gProjectTime.endTime = 2;
    gProjectTime.frameCount = Time_FrameCount();
    gProjectTime.timeMode = 2;
    gProjectTime.currentTime = 0.5;
  }
  void TearDown() override {
    SceneTest::TearDown();
    Time_ResetDefaults();
  }
  // Channels start at zero, apart from the x of a group's 1230, so a non-zero value read later was
  // written by the commit. In modes, the lowest hex digit is the position mode, the next the
  // rotation mode and the fourth the scale mode: 0x2011 is position 1, rotation 1, scale 2.
  Element* Make(int32_t kind, uint32_t modes) {
    Element* e = Add(kind);
    Element_SetOptionBlock(e, modes);
    for (int32_t id : {1010, 1100, 1230}) WithVector(ChannelOf(e, id), kind == kKindGroup && id == 1230 ? 1 : 0, 0, 0);
    for (int32_t id : {1030, 1040, 1050, 1110, 1120, 1130, 1140, 1200, 1210, 1220, 1240, 1250, 1260, 2000, 2010})
      WithValue(ChannelOf(e, id), 0);
    return e;
  }
  static std::vector<double> V(Element* e, int32_t id) { return drag_test::VectorOf(e, id); }
  static std::vector<double> S(Element* e, std::initializer_list<int32_t> ids) { return drag_test::ScalarsOf(e, ids); }
  static int32_t Keys(Element* e, int32_t id) { return Channel_MainKeyCount(Channel_FindById(Element_GetChannels(e), id)); }
  // The slots hold different numbers, so an expected value tells where it came from: 1, 2, 3 is
  // the first vector, 4, 5, 6 the second, 90 the first scalar and 2 the second scalar.
  DragResult result() {
    DragResult r;
    r.first[0] = 1, r.first[1] = 2, r.first[2] = 3;
    r.second[0] = 4, r.second[1] = 5, r.second[2] = 6;
    r.firstScalar = 90;
    r.secondScalar = 2;
    return r;
  }
};

using Doubles = std::vector<double>;

TEST_F(DragCommitTest, PositionKindsWriteTheirAxesByMode) {
  struct Row {
    int16_t kind;
    uint32_t modes;
    Doubles vector, scalars, aim;
  };
  // Position mode 1 stores the point in 1010, mode 2 in 1030, 1040 and 1050, and mode 0 in
  // neither. Kind 6 under mode 2 therefore changes 1040 alone, to 2. The commit answers true even
  // for the row that has nothing to write.
  const Row rows[] = {
      {1, 0x1011, {1, 2, 3}, {0, 0, 0}, {0, 0, 0}},
      {1, 0x1022, {0, 0, 0}, {1, 2, 3}, {0, 0, 0}},
      {6, 0x1022, {0, 0, 0}, {0, 2, 0}, {0, 0, 0}},   // y only
      {13, 0x1022, {0, 0, 0}, {0, 0, 3}, {0, 0, 0}},  // z only
      {2, 0x1011, {1, 2, 3}, {0, 0, 0}, {4, 5, 6}},
      {2, 0x1010, {0, 0, 0}, {0, 0, 0}, {4, 5, 6}},   // no position channels: skipped, the aim still written
      {1, 0x1010, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},   // nothing to write
      {4, 0x1011, {0, 0, 0}, {0, 0, 0}, {4, 5, 6}},
      {45, 0x1011, {0, 0, 0}, {0, 0, 0}, {4, 5, 6}},
      {47, 0x1011, {1, 2, 3}, {0, 0, 0}, {4, 5, 6}},
  };
  for (const Row& row : rows) {
    Element* e = Make(kKindGroup, row.modes);
    EXPECT_TRUE(Drag_Commit(e, {}, row.kind, result()));
    EXPECT_EQ(V(e, 1010), row.vector) << row.kind << " " << std::hex << row.modes;
    EXPECT_EQ(S(e, {1030, 1040, 1050}), row.scalars) << row.kind << " " << std::hex << row.modes;
    EXPECT_EQ(V(e, 1100), row.aim) << row.kind << " " << std::hex << row.modes;
  }
}

TEST_F(DragCommitTest, RotationWritesAimAndRollOrTheAngles) {
  Element* aimed = Make(kKindGroup, 0x1011);
  Drag_Commit(aimed, {}, 27, result());
  EXPECT_EQ(V(aimed, 1100), (Doubles{4, 5, 6}));
  EXPECT_EQ(S(aimed, {1110}), (Doubles{90}));
  // Rotation mode 3 keeps three angles, so the second vector lands in 1120, 1130 and 1140 instead
  // of the aim point.
  Element* angled = Make(kKindGroup, 0x1031);
  Drag_Commit(angled, {}, 29, result());
  EXPECT_EQ(S(angled, {1120, 1130, 1140}), (Doubles{4, 5, 6}));
  EXPECT_EQ(S(angled, {1110}), (Doubles{0})) << "the roll stays";
  Element* roll = Make(kKindGroup, 0x1011);
  Drag_Commit(roll, {}, 19, result());
  EXPECT_EQ(S(roll, {1110}), (Doubles{90}));
  Drag_Commit(roll, {}, 25, result());
  EXPECT_EQ(S(roll, {1130}), (Doubles{1})) << "a joint axis from the first vector's x";
}

TEST_F(DragCommitTest, ScaleFollowsTheScaleMode) {
  Element* vector = Make(kKindGroup, 0x1011);
  // Replaces the (1, 0, 0) that Make gives a group's 1230 with an even scale.
  WithVector(Channel_FindById(Element_GetChannels(vector), 1230), 1, 1, 1);
  Drag_Commit(vector, {}, 32, result());
  EXPECT_EQ(V(vector, 1230), (Doubles{1, 2, 3})) << "mode 1 keeps 1230";
  EXPECT_EQ(S(vector, {1200, 1210, 1220}), (Doubles{0, 0, 0}));
  DragResult axis = result();
  // A one-axis scale takes its value from the first slot whatever the axis: the 7 goes to y for
  // kind 34 here and to z for kind 35 below.
  axis.first[0] = 7;
  Drag_Commit(vector, {}, 34, axis);
  EXPECT_EQ(V(vector, 1230), (Doubles{1, 7, 3})) << "one axis of the vector";

  Element* scalars = Make(kKindGroup, 0x2011);
  Drag_Commit(scalars, {}, 32, result());
  EXPECT_EQ(S(scalars, {1200, 1210, 1220}), (Doubles{1, 2, 3}));
  Drag_Commit(scalars, {}, 35, axis);
  EXPECT_EQ(S(scalars, {1200, 1210, 1220}), (Doubles{1, 2, 7}));
}

TEST_F(DragCommitTest, ShownPathsCommitThroughThePathSetter) {
  // Key counts tell the two setters apart. Make leaves one key on a channel; a real key at frame
  // 10 makes it two, while a frame entry leaves the count at one.
  gProjectTime.timeMode = 3;
  gProjectTime.currentFrame = 10;
  for (bool shown : {false, true}) {
    Element* e = Make(kKindGroup, 0x1012);  // position 2, rotation 1
    Element_SetDisplayOption(e, 1, shown);
    Drag_Commit(e, {}, 1, result());
    // The frame time mode writes a frame entry, unless a path shows keys.
    EXPECT_EQ(Keys(e, 1030), shown ? 2 : 1) << shown;
    Element* axisMove = Make(kKindGroup, 0x1012);
    Element_SetDisplayOption(axisMove, 1, shown);
    Drag_Commit(axisMove, {}, 101, result());
    EXPECT_EQ(Keys(axisMove, 1030), shown ? 2 : 1) << shown;
    EXPECT_EQ(Keys(axisMove, 1100), 1) << "a vector aim takes the plain setter";
    // Rotation mode 2 keeps the aim in 1240, 1250 and 1260. Kind 101 moves along x, so 1240 may
    // gain a key and 1250 must not.
    Element* scalarAim = Make(kKindGroup, 0x1022);
    Element_SetDisplayOption(scalarAim, 1, shown);
    Drag_Commit(scalarAim, {}, 101, result());
    EXPECT_EQ(Keys(scalarAim, 1240), shown ? 2 : 1) << "scalar aims follow the path " << shown;
    EXPECT_EQ(Keys(scalarAim, 1250), 1) << "only the dragged axis";
  }
}

TEST_F(DragCommitTest, KindSpecificChannels) {
  Element* light = Make(kKindLight, 0x1011);
  WithValue(Channel_FindById(Element_GetChannels(light), 2000), 100);
  WithValue(Channel_FindById(Element_GetChannels(light), 2010), 40);
  // The second scalar is a factor on the light's start angles: 100 x 2 is held at 179.99, while 40
  // x 2 gives 80. The factor of -1 further down is held at 0.0001.
  Drag_Commit(light, {}, 43, result());
  EXPECT_EQ(S(light, {2000, 2010}), (Doubles{179.99, 80})) << "a cone angle never reaches 180";
  DragResult shrink = result();
  shrink.secondScalar = -1;
  Drag_Commit(light, {}, 43, shrink);
  EXPECT_EQ(S(light, {2000, 2010}), (Doubles{0.0001, 0.0001})) << "nor 0";

  Element* camera = Make(kKindCamera, 0x1011);
  Drag_Commit(camera, {}, 43, result());
  // The camera's 2000 started at 0, so a result of 2 means that the scalar is stored as it is, not
  // multiplied as for the light.
  EXPECT_EQ(S(camera, {2000}), (Doubles{2})) << "the zoom from the second scalar";
  WithValue(ChannelOf(camera, 2060), 0);
  {
    // The fixture makes 2070 an effector's end vector; a camera's is a scalar.
    ChannelDeclaration d;
    d.valueKind = ChannelScalar;
    d.id = 2070;
    d.group = 1;
    d.nameIndex = 1;
    d.element = camera;
    d.unit = 5;
    Channel* head = Element_GetChannels(camera);
    head = ChannelList_Append(head, Channel_Create(d), Channel_InsertionPoint(head, nullptr, nullptr));
    // The append returns the list's head, which has to be stored on the element for the commit to
    // find 2070 by id.
    Element_SetChannels(camera, head);
    Channel_ResetRefCounts(head);
  }
  Drag_Commit(camera, {}, 48, result());
  EXPECT_EQ(S(camera, {2070, 2060}), (Doubles{1, 2})) << "the shift pair";

  Element* group = Make(kKindGroup, 0x1011);
  Drag_Commit(group, {}, 73, result());
  // Make gave the group a channel 2000, so the zero shows that the commit refused the element's
  // kind, not that the channel was absent.
  EXPECT_EQ(S(group, {2000}), (Doubles{0})) << "IK handle kinds only";
  EXPECT_TRUE(Drag_Commit(group, {}, 99, result())) << "an unlisted kind writes nothing";
  EXPECT_EQ(V(group, 1010), (Doubles{0, 0, 0}));
}

TEST_F(DragCommitTest, ALockedChildMovesItsNearestMovableAncestor) {
  Element* parent = Make(kKindGroup, 0x1011);
  Element* child = Make(kKindGroup, 0x1011);
  Atlas::ObjectNodeSetParent(child, parent);
  JointConstraint locked;
  // The three low bits lock the moves along x, y and z and leave the turns free, which is why kind
  // 27 still finds the child itself.
  JointConstraintInit(&locked, kJointMaskBit | 0x7);  // every move axis locked
  Element_SetPivotRecord(child, locked);
  EXPECT_EQ(Drag_FindMovableElement(1, child), parent);
  EXPECT_EQ(Drag_FindMovableElement(27, child), child) << "rotation is still free";
  // With the parent locked as well, the walk up runs out of ancestors and the answer is null.
  Element_SetPivotRecord(parent, locked);
  EXPECT_EQ(Drag_FindMovableElement(1, child), nullptr);
}

}  // namespace
