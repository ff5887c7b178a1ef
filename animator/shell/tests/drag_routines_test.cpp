// The drags' transform stores, rotation steps under joint limits and the
// move position under locks, grid and limits.
#include "animator/shell/drag_routines.h"

#include <cmath>
#include <vector>

#include "animator/scene/region_box.h"
#include "animator/scene/element.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/scene/transform_access.h"
#include "base/math/matrix.h"

namespace {

using scene_test::SceneTest;

// Works on elements whose channels exist and start at zero, so a stored value shows as a change
// and a remaining zero shows that a channel was left alone.
class DragRoutinesTest : public SceneTest {
 protected:
  // The modes are packed in hex digits: the lowest is the position mode, the next the rotation
  // mode and the fourth the scale mode. 0x1031 therefore means position 1, rotation 3, scale 1.
  // Both the vector and the scalar channels are created whatever the modes say, so a test can
  // check the form that should not be written.
  Element* WithChannels(int32_t kind, uint32_t modes) {
    Element* e = Add(kind);
    Element_SetOptionBlock(e, modes);
    for (int32_t id : {1010, 1100, 1230, 1020}) WithVector(ChannelOf(e, id), 0, 0, 0);
    for (int32_t id : {1030, 1040, 1050, 1110, 1120, 1130, 1140, 1200, 1210, 1220, 1240, 1250, 1260})
      WithValue(ChannelOf(e, id), 0);
    return e;
  }
  static std::vector<double> Vector(Element* e, int32_t id) {
    double v[3] = {};
    Channel_GetCurrentValue(Channel_FindById(Element_GetChannels(e), id), ValueTypeThree, v);
    return {v[0], v[1], v[2]};
  }
  static std::vector<double> Scalars(Element* e, std::initializer_list<int32_t> ids) {
    std::vector<double> out;
    for (int32_t id : ids) out.push_back(ScalarOf(Channel_FindById(Element_GetChannels(e), id)));
    return out;
  }
};

// Position mode 1 stores to 1010 and mode 2 to 1030, 1040 and 1050; scale mode 1 stores to 1230
// and mode 2 to 1200, 1210 and 1220. The angles go to 1120, 1130 and 1140 even in rotation mode 1,
// where 1100 stays untouched.
TEST_F(DragRoutinesTest, StoreCurrentTransformWritesAnglesAlwaysAndScaleByItsMode) {
  const double p[3] = {1, 2, 3}, r[3] = {10, 20, 30}, s[3] = {2, 3, 4};
  Element* vectorModes = WithChannels(kKindGroup, 0x1011);  // position 1, rotation 1, scale 1
  Element_StoreCurrentTransform(vectorModes, p, r, s);
  EXPECT_EQ(Vector(vectorModes, 1010), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(Scalars(vectorModes, {1120, 1130, 1140}), (std::vector<double>{10, 20, 30})) << "even in mode 1";
  EXPECT_EQ(Vector(vectorModes, 1100), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(Vector(vectorModes, 1230), (std::vector<double>{2, 3, 4})) << "scale mode 1 keeps 1230";
  EXPECT_EQ(Scalars(vectorModes, {1200, 1210, 1220}), (std::vector<double>{0, 0, 0}));

  Element* scalarModes = WithChannels(kKindGroup, 0x2032);  // position 2, rotation 3, scale 2
  Element_StoreCurrentTransform(scalarModes, p, r, s);
  EXPECT_EQ(Scalars(scalarModes, {1030, 1040, 1050}), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(Vector(scalarModes, 1010), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(Scalars(scalarModes, {1200, 1210, 1220}), (std::vector<double>{2, 3, 4}));
  EXPECT_EQ(Vector(scalarModes, 1230), (std::vector<double>{0, 0, 0}));
}

// Position and aim are both (0, 0, -10) in the first call, so the whole call is dropped: the
// position stays at zero and 1110 keeps its 15 instead of taking the 0 passed in. In the second
// call they lie 5 apart, and all three values are stored.
TEST_F(DragRoutinesTest, RotateApplyKeepsTheAimWhenItWouldLieOnThePosition) {
  Element* camera = WithChannels(kKindCamera, 0x1011);
  WithVector(ChannelOf(camera, 1100), 0, 0, -10);
  WithValue(ChannelOf(camera, 1110), 15);
  const double moved[3] = {0, 0, -10}, onto[3] = {0, 0, -10};
  Element_RotateApply(camera, moved, onto, 0);
  EXPECT_EQ(Vector(camera, 1010), (std::vector<double>{0, 0, 0})) << "nothing stored: no direction to aim along";
  EXPECT_EQ(Vector(camera, 1100), (std::vector<double>{0, 0, -10}));
  EXPECT_EQ(Scalars(camera, {1110}), (std::vector<double>{15}));

  const double position[3] = {1, 0, 0}, aim[3] = {1, 0, -5};
  Element_RotateApply(camera, position, aim, 30);
  EXPECT_EQ(Vector(camera, 1010), (std::vector<double>{1, 0, 0}));
  EXPECT_EQ(Vector(camera, 1100), (std::vector<double>{1, 0, -5}));
  EXPECT_EQ(Scalars(camera, {1110}), (std::vector<double>{30}));

  Element* group = WithChannels(kKindGroup, 0x1011);
  Element_RotateApply(group, position, aim, 30);
  EXPECT_EQ(Vector(group, 1010), (std::vector<double>{0, 0, 0})) << "only cameras and lights";
}

// Gives all three axes the same range, for rotation and position alike. Setting the ranges does
// not switch the rotation limits on; that takes bit 7 of jointFlags, and the move test sets bit 1
// before it expects clamping.
JointConstraint Limited(double lo, double hi, int32_t jointType = 0) {
  JointConstraint joint;
  JointConstraintInit(&joint, jointType);
  const double mn[3] = {lo, lo, lo}, mx[3] = {hi, hi, hi};
  JointSetRotationLimits(&joint, mn, mx);
  JointSetPositionLimits(&joint, mn, mx);
  return joint;
}

TEST_F(DragRoutinesTest, OvershootIsTheDistancePastALimit) {
  JointConstraint joint = Limited(-10, 20);
  const double value[3] = {-15, 5, 26};
  // Filled with 9 so that the zeros expected with the limits off prove that the output is written
  // in that case too.
  double out[3] = {9, 9, 9};
  Link_LimitOvershoot(&joint, value, out);
  EXPECT_EQ((std::vector<double>{out[0], out[1], out[2]}), (std::vector<double>{0, 0, 0})) << "limits off";
  joint.jointFlags |= 1u << 7;
  Link_LimitOvershoot(&joint, value, out);
  // The sign tells which limit was passed: -15 is 5 below -10 and gives -5, 5 lies inside and
  // gives 0, 26 is 6 above 20 and gives 6.
  EXPECT_EQ((std::vector<double>{out[0], out[1], out[2]}), (std::vector<double>{-5, 0, 6}));
}

TEST_F(DragRoutinesTest, RotationStepsStopAtTheLimitsAndComeBackFromThem) {
  Element* e = WithChannels(kKindGroup, 0x1031);
  JointConstraint joint = Limited(-10, 20);
  // Both arrays are read and written by the step: h carries the overshoot in and out, and value is
  // changed in place.
  double value[3] = {15, 0, 0}, h[3] = {0, 0, 0};
  Link_ApplyRotationStep(e, 24, &joint, 10, h, value);
  EXPECT_EQ(value[0], 25) << "limits off: the step is taken";
  joint.jointFlags |= 1u << 7;
  value[0] = 15;
  struct Step {
    double delta, overshoot, want, wantOvershoot;
  } steps[] = {
      {10, 0, 20, 0},   // stops at the maximum
      {5, 0, 20, 0},    // further out: stays
      {0, 0, 20, 0},    // no change
      {-4, 0, 16, 0},   // back inside
      {3, 2, 16, 2},    // past the maximum already: a step further out keeps the value
      {-1, 2, 21, 1},   // coming back but still past: the overshoot shrinks
      {-3, 1, 18, 0},   // inside again
  };
  // The value runs on from row to row while the overshoot is set afresh: 15 + 10 stops at 20, and
  // 20 - 4 gives 16. In the fifth row the value is 16, inside the range, yet the overshoot of 2
  // still blocks the step outwards. The last row starts from the 21 left by the one before and
  // reaches 18.
  for (const Step& s : steps) {
    h[0] = s.overshoot;
    // Holds for the sixth row only, where the value has to match its overshoot: 20 + 2 = 22, and a
    // step of -1 leaves 21 with an overshoot of 1.
    if (s.overshoot > 0 && s.delta < 0 && s.want > 20) value[0] = 22;  // the value carried past the limit
    Link_ApplyRotationStep(e, 24, &joint, s.delta, h, value);
    EXPECT_EQ(value[0], s.want) << s.delta << " from overshoot " << s.overshoot;
    EXPECT_EQ(h[0], s.wantOvershoot) << s.delta;
  }
  // A joint that locks rotation about x leaves x alone.
  JointConstraint locked = Limited(-10, 20, kJointMaskBit | (1 << 3));
  double v[3] = {1, 2, 3};
  Link_ApplyRotationStep(e, 24, &locked, 5, h, v);
  EXPECT_EQ(v[0], 1);
}

// The expected result is the point w plus the offset, so 7.4 + 1 = 8.4 on x. The later calls add a
// snap callback, a joint and a hierarchy flag to the same starting point.
TEST_F(DragRoutinesTest, MovePositionHonoursLocksLimitsAndTheGrid) {
  Element* e = WithChannels(kKindGroup, 0x1031);
  const Atlas::Matrix4 frame;
  const double offset[3] = {1, 1, 1}, w[3] = {7.4, 2.2, 0.6};
  double out[3];
  Drag_ComputeMovePosition(e, frame, offset, w, nullptr, nullptr, out);
  EXPECT_EQ((std::vector<double>{out[0], out[1], out[2]}), (std::vector<double>{8.4, 3.2, 1.6}));

  // The callback changes the point in place and ignores its second argument, so null is passed
  // along with it.
  auto roundAll = [](double p[3], void*) {
    for (int i = 0; i < 3; ++i) p[i] = std::round(p[i]);
  };
  Drag_ComputeMovePosition(e, frame, offset, w, roundAll, nullptr, out);
  EXPECT_EQ((std::vector<double>{out[0], out[1], out[2]}), (std::vector<double>{8, 3, 2})) << "snapped";

  JointConstraint joint = Limited(0, 5, kJointMaskBit | 1);  // x locked
  joint.jointFlags |= 1u << 1;
  // The move routine takes no joint argument; it finds the joint through the element, so the
  // record has to be set before the call.
  Element_SetPivotRecord(e, joint);
  Drag_ComputeMovePosition(e, frame, offset, w, nullptr, nullptr, out);
  // The 7.4 on the locked axis is ignored, which leaves the offset of 1.
  EXPECT_EQ(out[0], 1) << "x locked";
  EXPECT_EQ(out[1], 3.2);
  EXPECT_EQ(out[2], 1.6);
  // With the offset added, y is 41 and stops at 5, and z is -8 and stops at 0.
  const double far[3] = {0, 40, -9};
  Drag_ComputeMovePosition(e, frame, offset, far, nullptr, nullptr, out);
  EXPECT_EQ(out[1], 5) << "the [0, 5] limit";
  EXPECT_EQ(out[2], 0);

  // The flag is added to those already set. With x free again the sum is 8.4, which the range then
  // cuts to 5.
  Element_SetHierarchyFlags(e, Element_GetHierarchyFlags(e) | (1u << 2));
  Drag_ComputeMovePosition(e, frame, offset, w, nullptr, nullptr, out);
  EXPECT_NEAR(out[0], 5, 1e-12) << "hierarchy flag bit 2 frees the axis; the limit still holds";
}

}  // namespace

namespace {

// The live values the dialogs were given, in order.
class LiveValuesLog : public DragLiveValueServices {
 public:
  // The defaulted comparison lets whole logs be compared at once; elements match by address.
  struct Shown {
    Element* element;
    int32_t kind;
    std::vector<double> value;
    bool operator==(const Shown&) const = default;
  };
  // Copies the three numbers, so an entry does not depend on the caller's array after the call.
  void Dialog_ShowLiveValue(Element* element, int32_t kind, const double value[3]) override {
    shown.push_back({element, kind, {value[0], value[1], value[2]}});
  }
  std::vector<Shown> shown;
};

// The expected kinds are 1 for position, 2 for the camera's 1100 vector, 3 for angles and 4 for
// scale. The group's 7, 8 and 9 differ so that each shown value can be traced to its channels.
// Entries follow the order of the list, and the material between the two adds none.
TEST_F(DragRoutinesTest, TheListShowsEachElementsTransformByItsKind) {
  LiveValuesLog log;
  DragLiveValues::Install(&log);
  Element* camera = WithChannels(kKindCamera, 0x1011);
  WithVector(ChannelOf(camera, 1010), 1, 2, 3);
  WithVector(ChannelOf(camera, 1100), 4, 5, 6);
  Element* group = WithChannels(kKindGroup, 0x2032);
  for (int32_t id : {1030, 1040, 1050}) WithValue(ChannelOf(group, id), 7);
  for (int32_t id : {1120, 1130, 1140}) WithValue(ChannelOf(group, id), 8);
  for (int32_t id : {1200, 1210, 1220}) WithValue(ChannelOf(group, id), 9);
  Element* material = Add(kKindMaterial);
  const DependencyList list = {{camera, nullptr, 0}, {material, nullptr, 0}, {group, nullptr, 0}};
  Drag_ApplyToList(list);
  using Shown = LiveValuesLog::Shown;
  const std::vector<Shown> want = {
      {camera, 1, {1, 2, 3}}, {camera, 2, {4, 5, 6}},  // a camera shows no scale
      {group, 1, {7, 7, 7}},  {group, 3, {8, 8, 8}},  {group, 4, {9, 9, 9}},
  };
  EXPECT_EQ(log.shown, want) << "a material has no dialog for live values";

  log.shown.clear();
  const double v[3] = {1, 0, 0};
  Drag_ApplyElementStep(material, 1, v);
  Drag_ApplyElementStep(nullptr, 1, v);
  EXPECT_TRUE(log.shown.empty());
  // The log is a local of this test, so it has to be taken out again before it goes out of scope.
  // The checks above do not stop the test when they fail, so this line is still reached.
  DragLiveValues::Install(nullptr);
}

TEST_F(DragRoutinesTest, TheReferenceBoxIsTheElementsRegionOrAnEmptyOne) {
  Element* smoke = Add(kKindSmoke);
  smoke->kindData.boxRegion.kind = 3;
  smoke->kindData.boxRegion.corners[7][0] = 5;
  RegionBox box;
  Group_GetReferenceBox(smoke, &box);
  EXPECT_EQ(box.kind, 3);
  EXPECT_EQ(box.corners[7][0], 5);
  // Each field is set to something other than its empty value, and corners still hold the 5 from
  // the first call, so the checks show that a null element resets the box instead of leaving it as
  // it was.
  box.kind = 2, box.flags = 7, box.value = 0;
  Group_GetReferenceBox(nullptr, &box);
  EXPECT_EQ(box.kind, -1);
  EXPECT_EQ(box.flags, 0u);
  EXPECT_EQ(box.value, 1);
  EXPECT_EQ(box.corners[7][0], 0);
}

}  // namespace
