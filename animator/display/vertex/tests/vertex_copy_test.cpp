#include "animator/display/vertex/vertex_copy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/math/matrix.h"

namespace {

// Five elements that the list owns, over storage of nine: a write past the
// list lands where the test can see it.
class FiveOfNine : public CVertexListVec<Fxyzw> {
 public:
  FiveOfNine() : CVertexListVec<Fxyzw>(9) {}
  std::int32_t Count() const override { return 5; }
};

// A double rounded to a float and back.  Through memory: GCC 12's SLP
// vectorizer drops a bare double(float(x)) round trip over an array at -O2.
double ThroughFloat(double x) {
  volatile float f = float(x);
  return f;
}

// Three points whose coordinates a float cannot hold exactly, w 2 where the
// form has one.
std::unique_ptr<VertexList> Sample(std::int32_t size) {
  auto list = VertexList_New(size, 5);
  const double points[5][3] = {{0.1, 0.2, 0.3}, {-1.5, 2.25, 1e-3}, {7, 8, 9}, {0.7, -0.3, 3.3}, {1, 2, 3}};
  for (std::int32_t i = 0; i < 5; ++i) {
    const double v[4] = {points[i][0], points[i][1], points[i][2], 2.0};
    list->Set(i, v);
  }
  return list;
}

TEST(VertexCopy, NineConvertersWithAndWithoutATransform) {
  Atlas::Matrix4 m;  // a rotation about z by 90 degrees, then a move
  m.m[0][0] = 0, m.m[0][1] = 1, m.m[1][0] = -1, m.m[1][1] = 0;
  m.m[3][0] = 10, m.m[3][1] = 20, m.m[3][2] = 30;
  const std::int32_t sizes[] = {24, 12, 16};
  for (std::int32_t from : sizes) {
    for (std::int32_t to : sizes) {
      for (const Atlas::Matrix4* t : std::vector<const Atlas::Matrix4*>{nullptr, &m}) {
        SCOPED_TRACE(testing::Message() << from << " -> " << to << (t ? " transformed" : " plain"));
        auto source = Sample(from);
        auto destination = VertexList_New(to, 5);
        ASSERT_TRUE(CopyVertexRange(source.get(), 0, destination.get(), 0, 5, t));
        for (std::int32_t i = 0; i < 5; ++i) {
          double in[4], out[4];
          source->Get(i, in);
          destination->Get(i, out);
          // Coordinates first take the destination's precision.
          double p[3];
          for (int k = 0; k < 3; ++k) p[k] = to == 24 ? in[k] : ThroughFloat(in[k]);
          double want[3] = {p[0], p[1], p[2]};
          if (t) {
            want[0] = -p[1] + 10, want[1] = p[0] + 20, want[2] = p[2] + 30;
            if (to != 24) {
              for (double& w : want) w = ThroughFloat(w);
            }
          }
          for (int k = 0; k < 3; ++k) EXPECT_EQ(out[k], want[k]) << i << "," << k;
          if (to == 16) {
            EXPECT_EQ(out[3], from == 16 ? 2.0 : 1.0) << i;
          }
        }
      }
    }
  }
}

TEST(VertexCopy, DoublesAreRoundedToFloatsBeforeTheTransform) {
  CVertexListVec<Cxyz> source(1);
  source.Items()[0] = {0.1, 0, 0};
  CVertexListVec<Fxyz> destination(1);
  ASSERT_TRUE(CopyVertexRange(&source, 0, &destination, 0, 1, &Atlas::kIdentityMatrix4));
  EXPECT_EQ(destination.Items()[0].x, 0.1f);
  // Tripling a double just above a float's halfway point: the image of the
  // float differs from the float of the image.
  const double x = 1.0 + std::ldexp(1.0, -24) + std::ldexp(1.0, -40);
  source.Items()[0] = {x, 0, 0};
  Atlas::Matrix4 triple;
  triple.m[0][0] = 3;
  ASSERT_TRUE(CopyVertexRange(&source, 0, &destination, 0, 1, &triple));
  EXPECT_EQ(destination.Items()[0].x, float(3.0 * double(float(x))));
  EXPECT_NE(destination.Items()[0].x, float(3.0 * x));
}

TEST(VertexCopy, RangesThatLeaveAListWriteNothing) {
  struct Case {
    const char* name;
    std::int32_t sourceStart, destinationStart, count;
  } cases[] = {
      {"past the destination", 0, 3, 4},
      {"past the source", 3, 0, 4},
      {"negative start", -1, 0, 2},
      {"negative count", 0, 0, -1},
      {"overflowing start", 1, 0x7fffffff, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto source = Sample(16);
    FiveOfNine destination;
    EXPECT_FALSE(CopyVertexRange(source.get(), c.sourceStart, &destination, c.destinationStart, c.count, nullptr));
    EXPECT_FALSE(CopyVertexRange(source.get(), c.sourceStart, &destination, c.destinationStart, c.count,
                                 &Atlas::kIdentityMatrix4));
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(destination.Items()[i].x, 0.0f) << "written at " << i;
  }
  // A range that fits at the end is copied.
  auto source = Sample(16);
  CVertexListVec<Fxyzw> destination(5);
  EXPECT_TRUE(CopyVertexRange(source.get(), 3, &destination, 0, 2, nullptr));
  EXPECT_EQ(destination.Items()[1].x, 1.0f);
}

TEST(VertexCopy, EmptyListsAndUnknownFormsReportFalse) {
  CVertexListVec<Fxyz> empty;
  CVertexListVec<Cxyz> destination(3);
  EXPECT_FALSE(CopyVertexRange(&empty, 0, &destination, 0, 0, nullptr));
  EXPECT_FALSE(CopyVertexRange(&destination, 0, &empty, 0, 0, nullptr));
  CopyVertexList(&empty, &destination);
  EXPECT_EQ(destination.Count(), 0);
  CopyVertexList(nullptr, &destination);  // nothing to copy, nothing done
}

TEST(VertexCopy, AppendThroughATranslation) {
  for (std::int32_t to : {24, 12, 16}) {
    SCOPED_TRACE(to);
    auto destination = VertexList_New(to, 3);
    CVertexListVec<Fxyz> source(4);
    for (int i = 0; i < 4; ++i) source.Items()[std::size_t(i)] = {float(i), 1, 2};
    Atlas::Matrix4 move;
    Atlas::MatrixTranslate(move, 5, 0, 0);
    ASSERT_TRUE(AppendVertexList(destination.get(), &source, &move));
    ASSERT_EQ(destination->Count(), 7);
    for (std::int32_t i = 0; i < 7; ++i) {
      double v[4];
      destination->Get(i, v);
      EXPECT_EQ(v[0], i < 3 ? 0.0 : 5.0 + (i - 3)) << i;
      EXPECT_EQ(v[1], i < 3 ? 0.0 : 1.0) << i;
      EXPECT_EQ(v[3], 1.0) << i;
    }
  }
  // A list appended to itself doubles.
  auto list = Sample(24);
  ASSERT_TRUE(AppendVertexList(list.get(), list.get(), nullptr));
  ASSERT_EQ(list->Count(), 10);
  EXPECT_TRUE(VertexListsEqual(list.get(), list.get()));
  double first[4], copy[4];
  list->Get(1, first);
  list->Get(6, copy);
  EXPECT_EQ(first[1], copy[1]);
}

TEST(VertexCopy, EqualityWithinTheTolerance) {
  CVertexListVec<Cxyz> a(2), b(2);
  a.Items()[1] = {1, 2, 3};
  b.Items()[1] = {1, 2 + 0.000005, 3};
  EXPECT_TRUE(VertexListsEqual(&a, &b));
  b.Items()[1].y = 2 + 0.00002;
  EXPECT_FALSE(VertexListsEqual(&a, &b));
  b.Items()[1].y = std::nan("");
  EXPECT_FALSE(VertexListsEqual(&a, &b));
  CVertexListVec<Fxyz> empty;
  EXPECT_TRUE(VertexListsEqual(&empty, nullptr));
  EXPECT_FALSE(VertexListsEqual(&a, nullptr));
  b.Resize(3);
  EXPECT_FALSE(VertexListsEqual(&a, &b));
}

}  // namespace
