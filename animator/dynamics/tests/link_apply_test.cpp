// A new link offset keeps the element where it was: the pivot offset takes
// its opposite and the position keys the shift, in the caller's undo step.
#include "animator/dynamics/link_apply.h"

#include <gtest/gtest.h>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/display/drawing/region.h"
#include "animator/dynamics/link_pose_limits.h"
#include "animator/dynamics/tests/dynamics_test_fixture.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_records.h"
#include "animator/scene/scene_undo_step.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_ring.h"
#include "base/math/rotation_order.h"

namespace {

// Checks that a change of link offset leaves the element in place, by comparing the pivot offset
// and two position keys before the edit, after it and after Undo. Keyed builds the element with
// keys at frames 0 and 10, and KeyValue evaluates the position channel at a frame. Each edit runs
// inside a SceneUndoStep whose scope has to close before Undo_PerformStep is called. The limit
// taken from the pose and the offset presets are checked in the same way.
constexpr std::int16_t kVector = 9;

class LinkApplyTest : public dynamics_test::DynamicsTest {
 protected:
  Element* Keyed() {
    Element* e = TransformedEffector();
    Channel* position = Channel_FindById(Element_GetChannels(e), 1010);
    const double a[3] = {1, 2, 3}, b[3] = {-4, 5, 0.5};
    EXPECT_TRUE(Channel_InsertKey(position, Time_FrameToTime(0), kVector, a));
    EXPECT_TRUE(Channel_InsertKey(position, Time_FrameToTime(10), kVector, b));
    return e;
  }
  // Evaluates the channel at the frame instead of reading the key itself, so it shows what the
  // animation would use.
  static void KeyValue(Element* e, std::int32_t frame, double out[3]) {
    ChannelTiming timing;
    ChannelTiming_Init(&timing, 2, 1, frame, Time_FrameToTime(frame), Time_FrameDuration());
    Channel_Evaluate(Channel_FindById(Element_GetChannels(e), 1010), &timing, kVector, out);
  }
};

TEST_F(LinkApplyTest, AnUnparentedElementShiftsEveryPositionKeyByTheNewOffset) {
  Element* e = Keyed();
  HierarchyLink link;
  Element_GetBaseFrame(e, &link);
  const double offset[3] = {0.5, -1.5, 2};
  for (int a = 0; a < 3; ++a) link.loff[a] = offset[a];
  // The offset is stored before the undo step opens, so the step covers just what LinkApplyDialog
  // does. That is why poff and the keys are checked after Undo, and loff is not.
  Element_SetBaseFrame(e, link);
  {
    SceneUndoStep step;
    LinkApplyDialog(e);
  }
  Element_GetBaseFrame(e, &link);
  double first[3], last[3];
  KeyValue(e, 0, first);
  KeyValue(e, 10, last);
  const double a[3] = {1, 2, 3}, b[3] = {-4, 5, 0.5};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(link.poff[i], -offset[i]) << i;
    EXPECT_NEAR(first[i], a[i] + offset[i], 1e-12) << i;
    EXPECT_NEAR(last[i], b[i] + offset[i], 1e-12) << i;
  }

  Undo_PerformStep();
  Element_GetBaseFrame(e, &link);
  KeyValue(e, 0, first);
  KeyValue(e, 10, last);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(link.poff[i], 0) << i;
    EXPECT_NEAR(first[i], a[i], 1e-12) << i;
    EXPECT_NEAR(last[i], b[i], 1e-12) << i;
  }
}

}  // namespace

namespace {

TEST_F(LinkApplyTest, AMinimumFromThePoseIsStoredOrderedAndUndone) {
  Element* e = Keyed();
  ChannelTiming now;
  ChannelTiming_Init(&now, 2, 0, 0, Time_FrameToTime(0), Time_FrameDuration());
  // The pose is read from the channel's current value, so the channel has to be evaluated at frame
  // 0 first; that makes x 1.
  Channel_Update(Channel_FindById(Element_GetChannels(e), 1010), &now);  // the current value is the pose
  double pose[3] = {};
  Element_GetPosition(e, nullptr, pose);
  ASSERT_EQ(pose[0], 1);
  JointConstraint joint;
  Element_GetPivotRecord(e, &joint);
  joint.pmin[0] = -3;
  joint.pmax[0] = -1;
  Element_SetPivotRecord(e, joint);
  {
    SceneUndoStep step;
    ASSERT_TRUE(LinkSetFromCurrentPose(e, LinkLimitActionCode(77, 1)));
  }
  Element_GetPivotRecord(e, &joint);
  // The pose's x of 1 becomes the minimum but lies above the maximum of -1, so the pair is swapped
  // to -1 and 1. Left as it was, it would be a range with nothing in it.
  EXPECT_EQ(joint.pmin[0], -1);
  EXPECT_EQ(joint.pmax[0], 1);
  Undo_PerformStep();
  Element_GetPivotRecord(e, &joint);
  EXPECT_EQ(joint.pmin[0], -3);
  EXPECT_EQ(joint.pmax[0], -1);
}

TEST_F(LinkApplyTest, AnOffsetPresetPutsTheLinkPointOnTheRegionAndKeepsTheElementInPlace) {
  Element* e = Keyed();
  e->kindData.subtype = 99;  // a region effector: its own box
  RegionSetBox(&e->kindData.boxRegion, -1, -2, -3, 3, 4, 5);
  {
    SceneUndoStep step;
    ASSERT_TRUE(LinkApplyPreset(e, 3, 1));
  }
  HierarchyLink link;
  Element_GetBaseFrame(e, &link);
  // The box runs from (-1, -2, -3) to (3, 4, 5), so its centre in x and y is (-1 + 3) / 2 = 1 and
  // (-2 + 4) / 2 = 1, and its top is z = 5.
  const double centreOnTop[3] = {1, 1, 5};
  double first[3];
  KeyValue(e, 0, first);
  const double a[3] = {1, 2, 3};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(link.loff[i], centreOnTop[i]) << i;
    EXPECT_EQ(link.poff[i], -centreOnTop[i]) << i;
    EXPECT_NEAR(first[i], a[i] + centreOnTop[i], 1e-12) << i;
  }
  // Choices outside the presets are refused. The single Undo below then has to reach the applied
  // preset, which shows that a refusal leaves no step behind.
  EXPECT_FALSE(LinkApplyPreset(e, 8, 1));
  EXPECT_FALSE(LinkApplyPreset(e, 1, 3));

  Undo_PerformStep();
  Element_GetBaseFrame(e, &link);
  KeyValue(e, 0, first);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(link.loff[i], 0) << i;
    EXPECT_EQ(link.poff[i], 0) << i;
    EXPECT_NEAR(first[i], a[i], 1e-12) << i;
  }
}

}  // namespace
