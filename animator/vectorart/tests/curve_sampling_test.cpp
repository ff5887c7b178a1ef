#include "animator/vectorart/curve_sampling.h"

#include <gtest/gtest.h>

#include <cmath>

namespace VUZ::CU {
namespace {

std::vector<double> parameters(const std::vector<PathPoint>& points) {
  std::vector<double> out;
  for (const PathPoint& p : points) out.push_back(p.parameter);
  return out;
}

TEST(VectorArtCurveSampling, UniformSpacing) {
  // A control polygon 10 long: steps of 0.1 up to 0.9.
  const DSegment curve(Point(0, 0), Point(0, 2.5), Point(5, 2.5), Point(5, 0), DSegment::Smooth);
  const auto uniform = sampleUniform(curve, 1.0);
  ASSERT_EQ(uniform.size(), 11u);
  EXPECT_NEAR(uniform[9].parameter, 0.9, 1e-9);
  EXPECT_EQ(uniform.back().parameter, 1.0);
  EXPECT_EQ(uniform.back().point, Point(5, 0));

  const auto line = sampleLineUniform(DSegment(Point(0, 0), Point(4, 0), DSegment::Corner), 0.25);
  EXPECT_EQ(parameters(line), (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
  EXPECT_EQ(line[1].point, Point(1, 0));
  // A zero step (a point-like segment) leaves only the ends.
  EXPECT_EQ(sampleUniform(DSegment(Point(1, 1), Point(1, 1), DSegment::Corner), 1.0).size(), 2u);
}

TEST(VectorArtCurveSampling, AdaptiveEmitsMidpointsOfFlatPieces) {
  const DSegment straight(Point(0, 0), Point(1, 0), Point(2, 0), Point(3, 0), DSegment::Smooth);
  const auto flat = sampleAdaptiveDistance(straight, 0.2);
  ASSERT_EQ(flat.size(), 3u);
  EXPECT_EQ(parameters(flat), (std::vector<double>{0, 0.5, 1}));
  EXPECT_NEAR(flat[1].point.x, 1.5, 1e-12);

  // Bent enough to fail at the top, flat in halves.
  const DSegment bent(Point(0, 0), Point(0, 0.4), Point(3, 0.4), Point(3, 0), DSegment::Smooth);
  EXPECT_FALSE(isFlatDistance(std::array<Point, 4>{Point(0, 0), Point(0, 0.4), Point(3, 0.4), Point(3, 0)}.data(),
                              0.2, 0));
  const auto halves = sampleAdaptiveDistance(bent, 0.2);
  EXPECT_EQ(parameters(halves), (std::vector<double>{0, 0.25, 0.75, 1}));
}

// Four equal control points are never "flat" (0 > 0 fails): the halving
// ends at its depth bound instead of recursing for ever.
TEST(VectorArtCurveSampling, ADegenerateSegmentEnds) {
  const DSegment dot(Point(2, 2), Point(2, 2), Point(2, 2), Point(2, 2), DSegment::Smooth);
  for (const auto& samples : {sampleAdaptiveDistance(dot, 0.2), sampleAdaptiveDistanceAngle(dot, 0.2, 0.05)}) {
    EXPECT_EQ(samples.size(), (1u << kMaxSubdivisionDepth) + 2);
    EXPECT_TRUE(std::is_sorted(samples.begin(), samples.end()));
  }
  // A huge segment sampled evenly stops at the cap.
  const DSegment huge(Point(0, 0), Point(1e30, 0), DSegment::Corner);
  EXPECT_EQ(sampleUniform(huge, 1.0).size(), kMaxInteriorSamples + 2);
}

}  // namespace
}  // namespace VUZ::CU
