/*
 * Checks the Bezier formulas and the corner angle, then the sampler that uses a length limit and
 * an angle limit to turn a segment into points. Lines are cut into equal steps, curves are halved
 * until both limits are met, and a segment without extent gives no points. Expected counts are
 * pieces plus one, since both ends are included.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "animator/text3d/outline_sampling.h"
#include "animator/text3d/tests/outline_fixture.h"

namespace Glyphar {
namespace {

TEST(BezierFunctions, AgreeWithTheBernsteinForm) {
  for (double t : {0.0, 0.25, 0.5, 1.0}) {
    const double u = 1 - t;
    // At t = 0.5 the control values 1, 5 and -2 give 0.25 + 2.5 - 0.5 = 2.25.
    EXPECT_NEAR(BezierQuadratic(t, 1, 5, -2), u * u * 1 + 2 * u * t * 5 + t * t * -2, 1e-12) << t;
    EXPECT_NEAR(BezierQuadraticDerivative(t, 1, 5, -2), 2 * u * (5 - 1) + 2 * t * (-2 - 5), 1e-12) << t;
    EXPECT_NEAR(BezierCubic(t, 1, 5, -2, 7), u * u * u + 3 * u * u * t * 5 + 3 * u * t * t * -2 + t * t * t * 7,
                1e-12)
        << t;
  }
}

// The angle is taken at the middle point, in degrees: 180 is straight on and 0 a full fold back. A
// leg of zero length has no direction and counts as straight, so a doubled point never looks like
// a sharp corner.
TEST(BezierFunctions, CornerAngles) {
  EXPECT_NEAR(CornerAngle({1, 0}, {0, 0}, {0, 1}), 90, 1e-12);
  EXPECT_NEAR(CornerAngle({-1, 0}, {0, 0}, {1, 0}), 180, 1e-12);
  EXPECT_NEAR(CornerAngle({1, 0}, {0, 0}, {2, 0}), 0, 1e-12);
  EXPECT_EQ(CornerAngle({0, 0}, {0, 0}, {1, 1}), 180);
  EXPECT_EQ(CornerAngle({1, 1}, {0, 0}, {0, 0}), 180);
}

// Uses x alone, so a and b must differ in x.
double ParameterAlong(const Point& p, const Point& a, const Point& b) { return (p.x - a.x) / (b.x - a.x); }

TEST(OutlineSampling, LinesInEqualStepsNoLongerThanTheLimit) {
  // 250 / 100 is 2.5, rounded up to three steps and so four points.
  const PointList long_ = Fnt_SampleSegment(MakeLine({0, 0}, {250, 0}), 100, 170);
  ASSERT_EQ(long_.size(), 4u);
  const double expected[] = {0, 1.0 / 3, 2.0 / 3, 1};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(ParameterAlong(long_[i], {0, 0}, {250, 0}), expected[i], 1e-12);
  // A length equal to the limit is not cut.
  EXPECT_EQ(Fnt_SampleSegment(MakeLine({0, 0}, {0, 100}), 100, 170), (PointList{{0, 0}, {0, 100}}));
  // Zero, negative, infinite and NaN limits all mean no limit; dividing by them unchecked would
  // give no usable count.
  for (double noLimit : {0.0, -5.0, std::numeric_limits<double>::infinity(), std::nan("")})
    EXPECT_EQ(Fnt_SampleSegment(MakeLine({0, 0}, {1000, 0}), noLimit, 170).size(), 2u) << noLimit;
  EXPECT_TRUE(Fnt_SampleSegment(MakeLine({3, 3}, {3, 3}), 100, 170).empty());
}

TEST(OutlineSampling, ATinyLimitCutsALineIntoAtMostTheCappedNumberOfPieces) {
  // The limit asks for 1e12 pieces. The cap bounds the count, and the ends still come out exactly.
  const PointList points = Fnt_SampleSegment(MakeLine({0, 0}, {1e6, 0}), 1e-6, 170);
  ASSERT_EQ(points.size(), std::size_t(kMaxSegmentPieces) + 1);
  EXPECT_EQ(points.front(), Point(0, 0));
  EXPECT_EQ(points.back(), Point(1e6, 0));
}

TEST(OutlineSampling, CurvesAreHalvedUntilShortAndStraight) {
  // Control on the chord's midpoint: straight, one piece.
  EXPECT_EQ(Fnt_SampleSegment(MakeQuadratic({0, 0}, {40, 0}, {80, 0}), 100, 170).size(), 2u);
  // A chord of at most 1 is never split, whatever the shape.
  EXPECT_EQ(Fnt_SampleSegment(MakeQuadratic({0, 0}, {300, 300}, {1, 0}), 100, 170).size(), 2u);
  EXPECT_EQ(Fnt_SampleSegment(MakeCubic({0, 0}, {0, 50}, {1, 50}, {1, 0}), 100, 170).size(), 2u);
  // Bent by 161.6 degrees inside; its halves by 169.7 and 162.9 at their joint.
  const Fnt_CurveSegment cubic = MakeCubic({0, 0}, {3, 1}, {7, 1}, {10, 0});
  // The 161.6 is the angle at the control (3, 1), 180 - atan(1/3). It passes a limit of 161, so
  // the curve stays whole.
  EXPECT_EQ(Fnt_SampleSegment(cubic, 100, 161).size(), 2u);
  // At 162 the whole curve fails, but its halves and their joint all pass, so the halving stops
  // after one round at (5, 0.75).
  const PointList once = Fnt_SampleSegment(cubic, 100, 162);
  ASSERT_EQ(once.size(), 3u);
  EXPECT_EQ(once[1], Evaluate(cubic, 0.5));
  // A long flat curve is split by length alone.
  const PointList byLength = Fnt_SampleSegment(MakeQuadratic({0, 0}, {200, 0.001}, {400, 0}), 100.5, 170);
  // 400 is halved to 200 and then 100, giving four pieces. The slight bulge makes the quarters a
  // hair longer than 100, which the limit of 100.5 leaves room for.
  EXPECT_EQ(byLength.size(), 5u);
  EXPECT_TRUE(Fnt_SampleSegment(MakeCubic({1, 1}, {1, 1}, {1, 1}, {1, 1}), 100, 170).empty());
}

TEST(OutlineSampling, SampledCurvesStayOnTheCurveAndMeetTheAngle) {
  const Fnt_CurveSegment arc = MakeQuadratic({100, 0}, {100, 100}, {0, 100});
  const PointList points = Fnt_SampleSegment(arc, 100, 170);
  ASSERT_GT(points.size(), 4u);
  EXPECT_EQ(points.front(), Point(100, 0));
  EXPECT_EQ(points.back(), Point(0, 100));
  // The two end points have no neighbour on one side, so only inner points are measured.
  for (std::size_t i = 1; i + 1 < points.size(); ++i)
    EXPECT_GE(CornerAngle(points[i - 1], points[i], points[i + 1]), 170 - 1e-9) << i;
  EXPECT_GT(Fnt_SampleSegment(arc, 100, 179).size(), points.size()) << "a finer angle gives more points";
}

}  // namespace
}  // namespace Glyphar
