#include "animator/vectorart/curve_sampling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

// Four equal control points are never "flat" by distance (0 > 0 fails):
// they count as a point at once; a piece that stays bent at any size ends at
// the depth bound instead of recursing for ever.
TEST(VectorArtCurveSampling, DegenerateAndHugeSegmentsEnd) {
  const DSegment dot(Point(2, 2), Point(2, 2), Point(2, 2), Point(2, 2), DSegment::Smooth);
  for (const auto& samples : {sampleAdaptiveDistance(dot, 0.2), sampleAdaptiveDistanceAngle(dot, 0.2, 0.05)})
    EXPECT_EQ(parameters(samples), (std::vector<double>{0, 0.5, 1}));

  // Control points 1e300 apart: a straight one is flat at once, a bent one
  // stops at the bound with its samples in order and finite.
  const DSegment far(Point(0, 0), Point(1e300, 0), Point(2e300, 0), Point(3e300, 0), DSegment::Smooth);
  EXPECT_EQ(sampleAdaptiveDistance(far, 0.2).size(), 3u);
  const DSegment bent(Point(0, 0), Point(0, 1e300), Point(1e300, 1e300), Point(1e300, 0), DSegment::Smooth);
  for (const auto& samples : {sampleAdaptiveDistance(bent, 0.2), sampleAdaptiveDistanceAngle(bent, 0.2, 0.05)}) {
    EXPECT_EQ(samples.size(), (1u << kMaxSubdivisionDepth) + 2);
    EXPECT_TRUE(std::is_sorted(samples.begin(), samples.end()));
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(),
                            [](const PathPoint& p) { return std::isfinite(p.point.x) && std::isfinite(p.point.y); }));
  }
  // A huge segment sampled evenly stops at the cap.
  const DSegment huge(Point(0, 0), Point(1e30, 0), DSegment::Corner);
  EXPECT_EQ(sampleUniform(huge, 1.0).size(), kMaxInteriorSamples + 2);
}

TEST(VectorArtCurveSampling, FlatnessThresholds) {
  // Zero handles: flat by distance and by angle.
  const std::array<Point, 4> line{Point(0, 0), Point(0, 0), Point(4, 0), Point(4, 0)};
  EXPECT_TRUE(isFlatDistance(line.data(), 0.2, 0));
  EXPECT_TRUE(isFlatDistanceAngle(line.data(), 0.2, 0.05));
  // Tolerance 0.2 is a squared distance: handle distances summing to about 0.447.
  for (auto [h, flat] : {std::pair{0.22, true}, std::pair{0.225, false}}) {
    const std::array<Point, 4> p{Point(0, 0), Point(1, h), Point(3, h), Point(4, 0)};
    EXPECT_EQ(isFlatDistance(p.data(), 0.2, 0), flat) << h;
  }
}

}  // namespace
}  // namespace VUZ::CU
