// The strength tools' small numeric routines.
#include "animator/groups/strength_numerics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

StrengthVertex At(float x, float y, float z, float weight = 0) { return StrengthVertex{0, x, y, z, weight}; }

TEST(NearestFourList, KeepsTheFourSmallestInOrderWithTiesAfterEarlierOnes) {
  StrengthVertex v[6];
  NearestFourList list;
  // After four values the list is 3, 3, 5, 9. The 1 then goes to the front and pushes out 9, the
  // largest.
  const float offered[] = {5, 3, 3, 9, 1};
  for (int i = 0; i < 5; ++i) list.Insert(&v[i], offered[i]);
  ASSERT_EQ(list.count, 4);
  EXPECT_EQ(std::vector<float>(list.distances, list.distances + 4), (std::vector<float>{1, 3, 3, 5}));
  EXPECT_EQ(list.records[1], &v[1]) << "the first 3 stays before the second";
  EXPECT_EQ(list.records[2], &v[2]);
  EXPECT_EQ(list.records[3], &v[0]);
  list.Insert(&v[5], 5);
  EXPECT_EQ(list.records[3], &v[0]) << "a full list ignores a distance equal to its largest";
  // 2 is smaller than the current largest, so it enters between 1 and the two 3s and the 5 drops
  // off the end.
  list.Insert(&v[5], 2);
  EXPECT_EQ(std::vector<float>(list.distances, list.distances + 4), (std::vector<float>{1, 2, 3, 3}));
}

TEST(NearestFourList, WeightedMeanIsInverseDistanceUnlessOneRecordCoincides) {
  // Both records have the same coordinates on purpose: the mean goes by the distances given to
  // Insert, not by the positions.
  StrengthVertex a = At(0, 0, 0, 0.25f), b = At(0, 0, 0, 1.0f);
  NearestFourList list;
  // So small a distance counts as coincidence, and the record's own weight is returned alone
  // instead of dividing by almost nothing.
  list.Insert(&a, 1e-11f);
  list.Insert(&b, 4);
  EXPECT_EQ(list.WeightedMean(), 0.25f);

  NearestFourList apart;
  apart.Insert(&a, 1);
  apart.Insert(&b, 3);
  // (0.25 / 1 + 1 / 3) / (1 + 1 / 3)
  EXPECT_NEAR(apart.WeightedMean(), 0.4375f, 1e-6f);
  // An empty list answers 0 and must not divide zero by zero.
  EXPECT_EQ(NearestFourList().WeightedMean(), 0.0f);
}

TEST(StrengthComparisons, PositionsWithToleranceAndVertexOrders) {
  // With tolerance 0.001 the x difference of 0.0005 counts as equal and the next axis decides.
  // With 0.0001 the same difference decides at once, which gives -1.
  const float a[3] = {0, 0, 0}, b[3] = {0.0005f, 1, 0}, c[3] = {0.0005f, 0, 0.0002f};
  EXPECT_EQ(ComparePositions(a, b, 0.001f), -1) << "x within tolerance, y decides";
  EXPECT_EQ(ComparePositions(b, a, 0.001f), 1);
  EXPECT_EQ(ComparePositions(a, c, 0.001f), 0);
  EXPECT_EQ(ComparePositions(a, c, 0.0001f), -1);

  StrengthVertex v[] = {At(1, 2, 0), At(1, 1, 5), At(0, 3, 1), At(1, 1, 4)};
  std::vector<StrengthVertex*> p = {&v[0], &v[1], &v[2], &v[3]};
  // The array holds pointers, so qsort hands the comparison the address of each pointer, one level
  // further from the record.
  std::qsort(p.data(), p.size(), sizeof p[0], CompareVertexXYZ);
  EXPECT_EQ(p, (std::vector<StrengthVertex*>{&v[2], &v[3], &v[1], &v[0]}));
  // The same four records are sorted by three axis orders. Here v[3] and v[1] tie on y and x, and
  // z, 4 against 5, puts v[3] first.
  std::qsort(p.data(), p.size(), sizeof p[0], CompareVertexYXZ);
  EXPECT_EQ(p, (std::vector<StrengthVertex*>{&v[3], &v[1], &v[0], &v[2]}));
  std::qsort(p.data(), p.size(), sizeof p[0], CompareVertexZXY);
  EXPECT_EQ(p, (std::vector<StrengthVertex*>{&v[0], &v[2], &v[3], &v[1]}));
  StrengthVertex* same[2] = {&v[0], &v[0]};
  // Equal records must compare as 0, since qsort needs a consistent order.
  EXPECT_EQ(CompareVertexXYZ(&same[0], &same[1]), 0);

  const std::uint32_t pairs[3][2] = {{1, 0xFFFFFFFFu}, {2, 0}, {1, 3}};
  EXPECT_EQ(ComparePointerPairs(pairs[0], pairs[1]), -1);
  // 0xFFFFFFFF is larger than 3 only as an unsigned value; read as signed it would be -1 and the
  // order would flip.
  EXPECT_EQ(ComparePointerPairs(pairs[0], pairs[2]), 1) << "second values compare unsigned";
  EXPECT_EQ(ComparePointerPairs(pairs[2], pairs[2]), 0);
}

TEST(SortedVertexSearch, AnswersAnIndexBesideTheValueAndNothingForNoRecords) {
  StrengthVertex v[] = {At(1, 0, 0), At(2, 0, 0), At(3, 0, 0), At(4, 0, 0)};
  // The search expects the pointers in ascending order along the chosen axis.
  const StrengthVertex* p[] = {&v[0], &v[1], &v[2], &v[3]};
  struct Case {
    float c;
    std::int32_t n;
    std::int32_t index;
  };
  // The index names one of the two neighbours, not always the nearer or the lower: 2.5 gives 2,
  // the record at 3, and 3.5 gives 2 as well. Values outside the range give the first or last
  // index, and only the first n pointers count.
  const Case cases[] = {{2.5f, 4, 2}, {0, 4, 0}, {1, 4, 0}, {7, 4, 3}, {4, 4, 3}, {3.5f, 4, 2},
                        {9, 1, 0},    {-9, 1, 0}, {1.5f, 2, 0}, {2.5f, 0, -1}};
  for (const Case& c : cases) EXPECT_EQ(SortedVertexSearch(c.c, p, c.n, 0), c.index) << c.c << " over " << c.n;
  // With a count of zero the array is not read, so it may be null.
  EXPECT_EQ(SortedVertexSearch(0, nullptr, 0, 0), -1);
  // Another axis reads another coordinate.
  EXPECT_EQ(SortedVertexSearch(0.5f, p, 4, 1), 3);
}

TEST(PointInTriangle2D, EdgesToleranceAndDegenerateTriangles) {
  struct Case {
    float p[2], a[2], b[2], c[2];
    bool inside;
    const char* what;
  };
  // The tolerance lies between 2e-7, still inside, and 1e-5, outside. With B straight above A the
  // two share one x, so a solution that divides by their x difference would fail. Triangles
  // without area contain nothing, not even a point on their line.
  const Case cases[] = {
      {{0.25f, 0.25f}, {0, 0}, {1, 0}, {0, 1}, true, "inside"},
      {{0.5f, 0.5f}, {0, 0}, {1, 0}, {0, 1}, true, "on the edge opposite A"},
      {{0.5f, -2e-7f}, {0, 0}, {1, 0}, {0, 1}, true, "2e-7 outside an edge"},
      {{0.5f, -1e-5f}, {0, 0}, {1, 0}, {0, 1}, false, "outside an edge"},
      {{0.8f, 0.8f}, {0, 0}, {1, 0}, {0, 1}, false, "beyond the long edge"},
      {{0.25f, 0.5f}, {0, 0}, {0, 1}, {1, 0}, true, "B straight above A"},
      {{-0.25f, 0.5f}, {0, 0}, {0, 1}, {1, 0}, false, "B straight above A, outside"},
      {{0.5f, 0.5f}, {0, 0}, {1, 1}, {2, 2}, false, "collinear corners"},
      {{0, 0.5f}, {0, 0}, {0, 1}, {0, 2}, false, "collinear along a vertical"},
      {{0, 0}, {0, 0}, {0, 0}, {0, 0}, false, "all corners one point"},
      {{0.5f, 0}, {0, 0}, {0, 0}, {1, 0}, false, "two corners one point"},
  };
  for (const Case& c : cases) {
    double t = -9, s = -9;
    EXPECT_EQ(PointInTriangle2D(c.p, c.a, c.b, c.c, &t, &s), c.inside) << c.what;
    // The outputs must be finite even when the answer is false; dividing by a zero area would
    // leave infinity or NaN in them.
    EXPECT_TRUE(std::isfinite(t) && std::isfinite(s)) << c.what;
  }
  double t, s;
  const float p[2] = {0.25f, 0.5f}, a[2] = {0, 0}, b[2] = {1, 0}, c[2] = {0, 1};
  ASSERT_TRUE(PointInTriangle2D(p, a, b, c, &t, &s));
  // The point is A + t * (B - A) + s * (C - A), so A keeps the rest, 1 - 0.25 - 0.5 = 0.25.
  EXPECT_NEAR(t, 0.25, 1e-6) << "the weight of B";
  EXPECT_NEAR(s, 0.5, 1e-6) << "the weight of C";
}

}  // namespace
