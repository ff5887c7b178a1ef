// A bone's new length or vector carries its direct children with it.
#include "animator/elements/bone_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "animator/elements/tests/effector_test_support.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/channel_change.h"
#include "animator/scene/element_access.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/scene/linking.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/scene/element_timing.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_ring.h"
#include "base/math/matrix.h"

namespace {

using effector_test::EffectorTest;

// The fixture builds a three-bone chain, and the tests change one bone through the geometry
// functions, then read the pivot offsets of the bones below it. A pivot offset is measured from
// the parent, so a grandchild whose offset is unchanged still travels with its parent. Several
// tests wrap the call in an undo step and undo it, to show that one step puts back what the call
// changed.
class BoneGeometryTest : public EffectorTest {
 protected:
  // A three-bone arm along z: shoulder, elbow at (0, 0, 10), wrist 6 further.
  void SetUp() override {
    EffectorTest::SetUp();
    shoulder_ = NewEffector(kEffectorSubtypeBone);
    elbow_ = NewEffector(kEffectorSubtypeBone);
    wrist_ = NewEffector(kEffectorSubtypeBone);
    Element_AttachToParent(elbow_, shoulder_, false);
    Element_AttachToParent(wrist_, elbow_, false);
    // The offsets are written after the attaching, so the tests start from exactly these values
    // whatever attaching does to a base frame. The wrist ends up 10 + 6 = 16 along z from the
    // shoulder.
    SetPivot(elbow_, 0, 0, 10);
    SetPivot(wrist_, 0, 0, 6);
    // Throws away the changes posted while the arm was built, so a later Drain() holds just what
    // the test itself caused.
    Drain();
  }
  // Reads the base frame, replaces its pivot offset and writes the frame back, so the link's other
  // values are kept.
  static void SetPivot(Element* e, double x, double y, double z) {
    HierarchyLink link;
    Element_GetBaseFrame(e, &link);
    const double v[3] = {x, y, z};
    LinkSetPivotOffset(&link, v);
    Element_SetBaseFrame(e, link);
  }
  // The three components are checked with EXPECT rather than ASSERT, so one failure still shows
  // the other two; the label tells which call failed.
  static void ExpectPivot(Element* e, double x, double y, double z, const char* what) {
    HierarchyLink link;
    Element_GetBaseFrame(e, &link);
    double v[3];
    LinkGetPivotOffset(&link, v);
    EXPECT_NEAR(v[0], x, 1e-9) << what;
    EXPECT_NEAR(v[1], y, 1e-9) << what;
    EXPECT_NEAR(v[2], z, 1e-9) << what;
  }
  EffectorElement* shoulder_ = nullptr;
  EffectorElement* elbow_ = nullptr;
  EffectorElement* wrist_ = nullptr;
};

TEST_F(BoneGeometryTest, ALongerBoneCarriesItsDirectChildrenAlongItsAxisInOneUndoStep) {
  Undo_BeginStep();
  // The child moves by the difference of the two lengths, 12 - 10 = 2, so its offset goes from 10
  // to 12. The lengths are passed in, and no length channel is set here.
  EXPECT_TRUE(EffectorLengthChanged(shoulder_, 10, 12));
  Undo_EndStep();
  ExpectPivot(elbow_, 0, 0, 12, "the direct child moves 2 along z");
  ExpectPivot(wrist_, 0, 0, 6, "the grandchild keeps its own offset");
  const std::vector<std::int32_t> codes = Codes(Drain());
  // Looks for the bounds change among the posted codes without fixing their number or order, so
  // further changes may accompany it.
  EXPECT_NE(std::find(codes.begin(), codes.end(), kChangeSceneBounds), codes.end());
  Undo_PerformStep();
  ExpectPivot(elbow_, 0, 0, 10, "undone");
}

TEST_F(BoneGeometryTest, TheChildrenMoveAlongTheTurnedAxis) {
  // The shoulder points along +x: its axis is x in its parent's frame.
  shoulder_->kindData.directionVector[0] = 1, shoulder_->kindData.directionVector[2] = 0;
  // The elbow is put on the turned axis first. The length falls by 3, so it slides from x = 10 to
  // x = 7, and y and z stay 0.
  SetPivot(elbow_, 10, 0, 0);
  EXPECT_TRUE(EffectorLengthChanged(shoulder_, 10, 7));
  ExpectPivot(elbow_, 7, 0, 0, "carried back along x");
}

TEST_F(BoneGeometryTest, ABoneWithoutChildrenChangesNothingAndPostsNothing) {
  // The wrist is the end of the chain, so there is no child to move and the result is false.
  EXPECT_FALSE(EffectorLengthChanged(wrist_, 6, 9));
  // Holds because SetUp drained the queue; a change left over from building the arm would fail
  // here.
  EXPECT_TRUE(Drain().empty());
}

TEST_F(BoneGeometryTest, ANewBoneVectorTurnsTheChildrenOnlyWhenTheVectorGivesTheOffset) {
  const double sideways[3] = {0, 3, 0};
  // With the bit clear the new vector is stored and the call returns true, yet the children stay
  // where they are.
  shoulder_->kindData.optionWord &= ~kBoneOffsetFromVector;
  EXPECT_TRUE(EffectorSetBoneVector(shoulder_, sideways));
  EXPECT_EQ(shoulder_->kindData.directionVector[1], 3);
  ExpectPivot(elbow_, 0, 0, 10, "the offset angles turn the bone, not the vector");

  shoulder_->kindData.optionWord |= kBoneOffsetFromVector;
  const double up[3] = {0, 0, 1};
  // Puts the vector back on z before the elbow is placed, so the next call is a turn from z to y.
  EffectorSetBoneVector(shoulder_, up);
  // The distance 5 differs on purpose from the new vector's length 3: the child lands at (0, 5,
  // 0), which shows that it keeps its own distance and takes just the direction from the vector.
  SetPivot(elbow_, 0, 0, 5);
  EXPECT_TRUE(EffectorSetBoneVector(shoulder_, sideways));
  ExpectPivot(elbow_, 0, 5, 0, "on the new axis at the same distance");
  ExpectPivot(wrist_, 0, 0, 6, "the grandchild keeps its offset");
}

TEST_F(BoneGeometryTest, AChangedLengthChannelCarriesTheChildrenThroughTheElementServices) {
  // Gives the length before the change. Against the channel's new value 12 the difference is 2,
  // which takes the elbow from 10 to 12; afterwards the stored length must be 12, ready for the
  // next change.
  shoulder_->kindData.storedLength = 10;
  Channel* length = ChannelById(shoulder_, 2010);
  const double twelve = 12;
  Channel_StoreValue(length, KeyAll, ValueTypeDouble, &twelve);
  Channel_SetTiming(length, 0, 0, 0.0);
  // The value is in the channel before the notification goes out, since the reaction has to find
  // the new length there.
  ChannelChange_Notify(shoulder_, length);
  ExpectPivot(elbow_, 0, 0, 12, "the channel's reaction moved the child");
  EXPECT_EQ(shoulder_->kindData.storedLength, 12);
}

// Sends the element's local origin through its world matrix. The point is transformed in place, so
// it must be set to zero first.
static void WorldOrigin(Element* e, double out[3]) {
  Atlas::Matrix4 world;
  Element_GetWorldMatrix(e, &world);
  out[0] = out[1] = out[2] = 0;
  Atlas::TransformPointInPlace(out[0], out[1], out[2], world);
}

TEST_F(BoneGeometryTest, SubdividingABoneMakesTwoHalvesAndTheChildrenKeepTheirPlaces) {
  Channel* length = ChannelById(shoulder_, 2010);
  const double eight = 8;
  Channel_StoreValue(length, KeyAll, ValueTypeDouble, &eight);
  Channel_SetTiming(length, 0, 0, 0.0);
  // Puts the elbow at the end of the 8 long bone, so that halving gives 4 for the new bone's
  // offset and 4 for the elbow's.
  SetPivot(elbow_, 0, 0, 8);
  double before[3], wristBefore[3];
  // World places are compared because the elbow gets a new parent: its offset shrinks from 8 to 4
  // while its place must stay the same.
  WorldOrigin(elbow_, before);
  WorldOrigin(wrist_, wristBefore);

  Undo_BeginStep();
  Element* half = EffectorSubdivide(shoulder_);
  Undo_EndStep();
  ASSERT_NE(half, nullptr);
  EXPECT_EQ(Element_GetSubtype(half), kEffectorSubtypeBone);
  EXPECT_EQ(Element_GetParent(half), shoulder_);
  EXPECT_NEAR(Scalar(shoulder_, 2010), 4, 1e-12);
  EXPECT_NEAR(Scalar(half, 2010), 4, 1e-12);
  ExpectPivot(half, 0, 0, 4, "the new bone at the end of the first half");
  EXPECT_EQ(Element_GetParent(elbow_), half);
  double after[3], wristAfter[3];
  WorldOrigin(elbow_, after);
  WorldOrigin(wrist_, wristAfter);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(after[k], before[k], 1e-9) << k;
    EXPECT_NEAR(wristAfter[k], wristBefore[k], 1e-9) << k;
  }

  Undo_PerformStep();
  // One undo has to take back the new parent, the halved length and the elbow's offset together.
  EXPECT_EQ(Element_GetParent(elbow_), shoulder_);
  double restored = 0;
  Channel_EvaluateAtZero(ChannelById(shoulder_, 2010), ValueTypeDouble, &restored);
  EXPECT_NEAR(restored, 8, 1e-12);
  ExpectPivot(elbow_, 0, 0, 8, "undone");
}

TEST_F(BoneGeometryTest, SubdividingAJointHalvesItsVectorAndOtherSubtypesAreLeftAlone) {
  EffectorElement* joint = NewEffector(kEffectorSubtypeJoint);
  Element* end = NewEffector(kEffectorSubtypeCross);
  Element_AttachToParent(end, joint, false);
  SetPivot(end, 0, 0, -6);
  joint->kindData.directionVector[2] = -6;
  // A joint has its length in its vector: -6 splits into -3 and -3, and the end's offset becomes
  // -3 from the new joint, so it stays at -6 from the first.
  Element* half = EffectorSubdivide(joint);
  ASSERT_NE(half, nullptr);
  EXPECT_EQ(joint->kindData.directionVector[2], -3);
  EXPECT_EQ(half->kindData.directionVector[2], -3);
  ExpectPivot(half, 0, 0, -3, "the new joint halfway");
  ExpectPivot(end, 0, 0, -3, "the end hangs from the new joint");
  EXPECT_EQ(Element_GetParent(end), half);

  // Counted before the two calls below, which create one effector each as their argument. A total
  // of exactly 2 more means that the refused subdivisions added none.
  const std::int32_t before = Element_CountOfKind(kKindEffector);
  EXPECT_EQ(EffectorSubdivide(NewEffector(kEffectorSubtypeRegion)), nullptr);
  EXPECT_EQ(EffectorSubdivide(NewEffector(kEffectorSubtypeCross)), nullptr);
  EXPECT_EQ(Element_CountOfKind(kKindEffector), before + 2) << "no link was added";
}

// A vector whose squared length overflows or underflows a double still
// has a length: the new link sits halfway along it (a bone's below 1e-12
// counts as none).
TEST_F(BoneGeometryTest, SubdividingPlacesTheNewLinkHalfwayForHugeAndTinyVectors) {
  struct Case {
    std::int16_t subtype;
    double vector[3];
    double expected[3];  // the new link's offset from the first half
  };
  // The joint vectors have length 5e200 and 5e-200, and the new link lies at half of that along
  // -z, whatever way the vector leans. The bone takes its length 8 from its channel and just the
  // direction (0.6, 0, 0.8) from the vector, so half of it, 4, gives (2.4, 0, 3.2).
  const Case cases[] = {
      {kEffectorSubtypeJoint, {0, 3e200, -4e200}, {0, 0, -2.5e200}},
      {kEffectorSubtypeJoint, {0, 3e-200, -4e-200}, {0, 0, -2.5e-200}},
      {kEffectorSubtypeBone, {3e200, 0, 4e200}, {2.4, 0, 3.2}},
  };
  for (const Case& c : cases) {
    EffectorElement* link = NewEffector(c.subtype);
    std::copy(c.vector, c.vector + 3, link->kindData.directionVector);
    if (c.subtype == kEffectorSubtypeBone) {
      const double eight = 8;
      Channel* length = ChannelById(link, 2010);
      Channel_StoreValue(length, KeyAll, ValueTypeDouble, &eight);
      Channel_SetTiming(length, 0, 0, 0.0);
    }
    Element* half = EffectorSubdivide(link);
    ASSERT_NE(half, nullptr);
    HierarchyLink frame;
    Element_GetBaseFrame(half, &frame);
    double v[3];
    LinkGetPivotOffset(&frame, v);
    // The tolerance scales with the expected value, since a fixed one would accept any result near
    // 1e-200. Where 0 is expected the tolerance is 0 too, so the component must be exactly 0.
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(v[k], c.expected[k], std::fabs(c.expected[k]) * 1e-12)
          << "subtype " << c.subtype << " vector " << c.vector[0] << " " << c.vector[1] << " " << c.vector[2] << ", " << k;
  }
}

TEST_F(BoneGeometryTest, FoldingABoneRotationMovesItIntoTheOffsetAnglesInOneUndoStep) {
  shoulder_->kindData.optionWord &= ~kBoneOffsetFromVector;
  const double values[3] = {10, 20, 30};
  const std::int32_t ids[3] = {1120, 1130, 1140};
  // Two keys 5 apart on each rotation channel, such as 10 and 15, show whether folding shifts the
  // whole curve or just its current value.
  for (int k = 0; k < 3; ++k) {
    Channel* c = ChannelById(shoulder_, ids[k]);
    Channel_InsertKey(c, 0.0, ValueTypeDouble, &values[k]);
    const double later = values[k] + 5;
    Channel_InsertKey(c, 1.0, ValueTypeDouble, &later);
  }
  Element_SetChannelTiming(shoulder_, gProjectTime.timeMode);
  double now[3];
  Element_GetRotation(shoulder_, nullptr, now);
  // Evaluates a channel at a time of the caller's choice, so both keys can be checked apart from
  // the current time.
  const auto at = [&](std::int32_t id, double time) {
    ChannelTiming t;
    ChannelTiming_Init(&t, 2, TimingNoStoreBit, 0, time, 0);
    double v = 0;
    Channel_Evaluate(ChannelById(shoulder_, id), &t, ValueTypeDouble, &v);
    return v;
  };
  Undo_BeginStep();
  BoneFoldRotation(shoulder_);
  Undo_EndStep();
  double folded[3];
  Element_GetRotation(shoulder_, nullptr, folded);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(folded[k], 0, 1e-9) << ids[k];
    // The offset angles take the rotation negated while the rotation itself goes to 0. If the
    // rotation now is 10, the angle becomes -10 and keys 10 and 15 become 0 and 5.
    EXPECT_NEAR(shoulder_->kindData.orientationAngles[k], -now[k], 1e-12) << k;
    EXPECT_NEAR(at(ids[k], 1.0) - at(ids[k], 0.0), 5, 1e-9) << "the keys keep their differences";
    EXPECT_NEAR(at(ids[k], 0.0), values[k] - now[k], 1e-9) << "every key offset by the rotation";
  }
  // The undo must restore the keys and the offset angles together; one without the other would
  // leave the bone turned differently.
  Undo_PerformStep();
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(at(ids[k], 0.0), values[k], 1e-9) << ids[k];
    EXPECT_EQ(shoulder_->kindData.orientationAngles[k], 0) << k;
  }

  // Only bones fold.
  EffectorElement* joint = NewEffector(kEffectorSubtypeJoint);
  Channel* c = ChannelById(joint, 1120);
  Channel_StoreValue(c, KeyAll, ValueTypeDouble, &values[0]);
  Channel_SetTiming(c, 0, 0, 0.0);
  BoneFoldRotation(joint);
  EXPECT_EQ(Scalar(joint, 1120), 10);
}

}  // namespace
