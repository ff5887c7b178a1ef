// The link dialog's limits from the pose and its presets.
#include "animator/dynamics/link_pose_limits.h"

#include <gtest/gtest.h>

#include "animator/scene/element_records.h"

namespace {

// Items 59 to 61 answer to two entries: entry 1 gives 18 for item 59 and 20 for item 61, entry 2
// gives 22 to 24. The last rows pin the result 0 for pairs without an action, a code that
// LinkApplyPoseCode refuses.
TEST(LinkLimitActionCode, ButtonsAndEntriesGiveTheirCodes) {
  struct Case {
    int item, entry, code;
  };
  const Case cases[] = {
      {44, 1, 2},  {45, 3, 3},  {46, 1, 4},  {52, 2, 6},  {54, 1, 8},  {77, 1, 10}, {79, 1, 12},
      {84, 1, 14}, {86, 5, 16}, {59, 1, 18}, {61, 1, 20}, {59, 2, 22}, {60, 2, 23}, {61, 2, 24},
      {59, 3, 0},  {44, 0, 0},  {47, 1, 0},  {62, 1, 0},  {80, 1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(LinkLimitActionCode(c.item, c.entry), c.code) << c.item << " " << c.entry;
}

TEST(LinkApplyPoseCode, ASwappedLimitIsOrderedAndTheCentreClampedIntoIt) {
  const double rotation[3] = {50, -20, 5}, position[3] = {1, 2, 3};
  JointConstraint j;
  j.rmin[0] = -10;
  j.rmax[0] = 30;
  j.rcnt[0] = 70;
  j.rcnt[1] = 99;  // an axis the code does not touch keeps its centre
  // Code 2 writes the pose's x rotation, 50, into the minimum. That lies above the maximum of 30,
  // so the two trade places and the range becomes 30 to 50; the centre of 70 is then pulled down
  // to 50.
  ASSERT_TRUE(LinkApplyPoseCode(j, 2, rotation, position));
  EXPECT_EQ(j.rmin[0], 30);
  EXPECT_EQ(j.rmax[0], 50);
  EXPECT_EQ(j.rcnt[0], 50);
  EXPECT_EQ(j.rcnt[1], 99);
  EXPECT_EQ(j.rmin[1], 0);

  j.rcnt[0] = 0;
  // The range stays 30 to 50, so this call tests the lower side of the clamp: a centre of 0 rises
  // to 30.
  ASSERT_TRUE(LinkApplyPoseCode(j, 6, rotation, position));  // maximum x := 50 again
  EXPECT_EQ(j.rcnt[0], 30);
}

TEST(LinkApplyPoseCode, EachGroupSetsItsOwnField) {
  const double rotation[3] = {10, 20, 30}, position[3] = {-1, -2, -3};
  // One constraint is carried through all the calls below, so each check also depends on what the
  // earlier codes left behind.
  JointConstraint j;
  for (int a = 0; a < 3; ++a) {
    j.rmin[a] = -90;
    j.rmax[a] = 90;
    j.pmin[a] = -5;
    j.pmax[a] = 5;
  }
  ASSERT_TRUE(LinkApplyPoseCode(j, 17, rotation, position));  // centre from the pose, all axes
  for (int a = 0; a < 3; ++a) EXPECT_EQ(j.rcnt[a], rotation[a]);
  ASSERT_TRUE(LinkApplyPoseCode(j, 13, rotation, position));  // position maximum, all axes
  for (int a = 0; a < 3; ++a) {
    EXPECT_EQ(j.pmin[a], -5);
    EXPECT_EQ(j.pmax[a], position[a]);
  }
  // The minimum becomes -2, equal to the maximum that code 13 has just set, so nothing is swapped.
  ASSERT_TRUE(LinkApplyPoseCode(j, 11, rotation, position));  // position minimum y
  EXPECT_EQ(j.pmin[1], -2);
  EXPECT_EQ(j.pmin[0], -5);
  j.rmin[2] = 0;
  j.rmax[2] = 40;
  // The result is (0 + 40) / 2 = 20, not the pose's 30, and the x centre keeps the 10 from code
  // 17.
  ASSERT_TRUE(LinkApplyPoseCode(j, 24, rotation, position));  // centre z between the limits
  EXPECT_EQ(j.rcnt[2], 20);
  EXPECT_EQ(j.rcnt[0], 10);
  ASSERT_TRUE(LinkApplyPoseCode(j, 5, rotation, position));  // rotation maximum, all axes
  for (int a = 0; a < 3; ++a) EXPECT_EQ(j.rmax[a], rotation[a]);
  EXPECT_FALSE(LinkApplyPoseCode(j, 0, rotation, position));
  EXPECT_FALSE(LinkApplyPoseCode(j, 25, rotation, position));
}

TEST(LinkPresets, OffsetsSitOnTheBoxFacesAndRotationsAreTheThreeTurns) {
  // These are two opposite corners, not a corner and a size: the middle in x is (-1 + 3) / 2 = 1.
  // Preset 1 is the middle of the box, and the others move one axis of it to a face.
  const double o[3] = {-1, -2, -3}, c[3] = {3, 4, 5};
  struct Case {
    int n;
    double x, y, z;
  };
  const Case cases[] = {{1, 1, 1, 1}, {2, 1, 1, -3}, {3, 1, 1, 5}, {4, 1, 4, 1},
                        {5, 1, -2, 1}, {6, -1, 1, 1}, {7, 3, 1, 1}};
  for (const Case& k : cases) {
    double out[3] = {};
    ASSERT_TRUE(LinkPresetOffset(k.n, o, c, out)) << k.n;
    EXPECT_EQ(out[0], k.x) << k.n;
    EXPECT_EQ(out[1], k.y) << k.n;
    EXPECT_EQ(out[2], k.z) << k.n;
  }
  // The sevens show whether a refused preset number writes to the output.
  double out[3] = {7, 7, 7};
  EXPECT_FALSE(LinkPresetOffset(8, o, c, out));
  EXPECT_FALSE(LinkPresetOffset(0, o, c, out));
  EXPECT_EQ(out[0], 7);
  ASSERT_TRUE(LinkPresetRotation(2, out));
  EXPECT_EQ(out[1], 90);
  EXPECT_EQ(out[0], 0);
  // The buffer still holds 90 in y from preset 2, so the zero checked there shows that the preset
  // overwrites old values.
  ASSERT_TRUE(LinkPresetRotation(3, out));
  EXPECT_EQ(out[0], 90);
  EXPECT_EQ(out[1], 0);
  EXPECT_FALSE(LinkPresetRotation(4, out));
}

}  // namespace
