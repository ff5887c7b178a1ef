// The element matrix queries of the views and the render export.
#include "animator/display/bounds/element_frame_queries.h"

#include "animator/scene/element_access.h"
#include "animator/scene/element_records.h"
#include "animator/scene/tests/selection_test_support.h"
#include "base/math/matrix.h"

namespace {

class FrameQueriesTest : public scene_test::SelectionTest {};

// The group sits at (3, 4, 5), so its inverse carries that point to the origin.
TEST_F(FrameQueriesTest, TheFlippedInverseUndoesTheWorldMatrixAndTurnsY) {
  Element* g = Add(kKindGroup);
  WithVector(ChannelOf(g, 1010), 3, 4, 5);
  Pose(g);
  Atlas::Matrix4 m;
  Element_GetInverseFlippedMatrix(g, &m);
  double x = 3, y = 4, z = 5;
  Atlas::TransformPointInPlace(x, y, z, m);
  EXPECT_NEAR(x, 0, 1e-12);
  EXPECT_NEAR(y, 0, 1e-12);
  EXPECT_NEAR(z, 0, 1e-12);
  // One unit above the group, this point goes to (0, 1, 0) under the plain inverse, and the flip
  // makes y -1.
  x = 3, y = 5, z = 5;
  Atlas::TransformPointInPlace(x, y, z, m);
  EXPECT_NEAR(y, -1, 1e-12) << "one unit up lands one unit down";

  // The saved copy is its own matrix.
  TransformRecord record;
  Element_CopyMatrixCache(g, &record);
  // Slot 8 alone gets a known matrix, the identity moved 7 along x, so the -7 below can only come
  // from the saved copy and not from the group's pose.
  record.m[8] = Atlas::Matrix4();
  record.m[8].m[3][0] = 7;
  Element_SetMatrixCache(g, record);
  Element_GetInverseFlippedSavedMatrix(g, &m);
  EXPECT_NEAR(m.m[3][0], -7, 1e-12);
  EXPECT_NEAR(m.m[1][1], -1, 1e-12);

  // Without an element the answer is the identity with y turned over.
  Element_GetInverseFlippedMatrix(nullptr, &m);
  EXPECT_EQ(m.m[1][1], -1);
  EXPECT_EQ(m.m[0][0], 1);
  EXPECT_EQ(m.m[3][1], 0);
}

TEST_F(FrameQueriesTest, ALocalMatrixIsOneThatIsNotTheIdentity) {
  Element* g = Add(kKindGroup);
  EXPECT_FALSE(Element_HasLocalMatrix(g));
  TransformRecord record;
  Element_CopyMatrixCache(g, &record);
  // A move of 2 along x in slot 0 is enough to count as a local matrix.
  record.m[0].m[3][0] = 2;
  Element_SetMatrixCache(g, record);
  EXPECT_TRUE(Element_HasLocalMatrix(g));
  EXPECT_FALSE(Element_HasLocalMatrix(nullptr));
}

TEST_F(FrameQueriesTest, AStoredOrderOf14ReadsAs5) {
  Element* g = Add(kKindGroup);
  // The values 3 and 1 come back as stored; 14 is the one that changes here.
  for (auto [stored, read] : {std::pair{14, 5}, {3, 3}, {1, 1}}) {
    Element_SetRotationMode(g, stored);
    EXPECT_EQ(Element_GetEulerOrder(g), read) << stored;
  }
  EXPECT_EQ(Element_GetEulerOrder(nullptr), 0);
}

}  // namespace
