#include "animator/vectorart/path_clipper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace VUZ {
namespace {

struct Grid : Clipper {
  using Clipper::SignedArea;
  using Clipper::ToICoord;
  using Clipper::ToIPolygon;
  using Clipper::ToPReal;
};

TranslationSample outline(std::initializer_list<Point> points, bool closed = true) {
  TranslationSample s;
  for (const Point& p : points) s.points.emplace_back(0, p);
  s.closed = closed;
  return s;
}

// Signed area of a sample in document units, positive clockwise (y up).
double area(const TranslationSample& s) {
  double sum = 0;
  for (std::size_t i = 0, n = s.points.size(); i < n; ++i) {
    const Point& p = s.points[i].point;
    const Point& q = s.points[(i + n - 1) % n].point;
    sum += (p.x - q.x) * (p.y + q.y) / 2;
  }
  return sum;
}

double totalArea(const std::vector<TranslationSampleGroup>& groups) {
  double sum = 0;
  for (const auto& g : groups)
    for (const auto& s : g) sum += std::fabs(area(s)) * (&s == &g.front() ? 1 : -1);
  return sum;
}

TEST(VectorArtClipper, GridCoordinates) {
  EXPECT_EQ(Grid::ToICoord(1.234567), 123456);
  EXPECT_EQ(Grid::ToICoord(-1.234567), -123456);
  EXPECT_EQ(Grid::ToPReal(123456), 1.23456);
  // Beyond what the grid carries: held at its bound, never undefined.
  EXPECT_EQ(Grid::ToICoord(1e20), Clipper::kGridLimit);
  EXPECT_EQ(Grid::ToICoord(-INFINITY), -Clipper::kGridLimit);
  EXPECT_EQ(Grid::ToICoord(NAN), 0);
  EXPECT_FALSE(Clipper::OnGrid(outline({{0, 0}, {1e20, 0}, {1, 1}})));
  EXPECT_FALSE(Clipper::OnGrid(outline({{0, 0}, {NAN, 0}, {1, 1}})));
  EXPECT_TRUE(Clipper::OnGrid(outline({{0, 0}, {20000, 0}, {1, 1}})));
  // A repeated last point goes before the Boolean work.
  EXPECT_EQ(Grid::ToIPolygon(outline({{0, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 0}})).size(), 3u);
}

TEST(VectorArtClipper, ASquareEitherWayRoundKeepsItsOrientation) {
  for (bool clockwise : {false, true}) {
    TranslationSample square = outline({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    if (clockwise) std::reverse(square.points.begin(), square.points.end());
    const auto groups = Clipper::FilterSelfIntersections(0, square);
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0].size(), 1u);
    EXPECT_EQ(groups[0][0].points.size(), 4u);
    EXPECT_NEAR(area(groups[0][0]), area(square), 1e-9);
    EXPECT_EQ(groups[0][0].points[0].point, square.points[0].point);
  }
}

// A figure eight's lobes wind opposite ways; both fill under either rule.
TEST(VectorArtClipper, AFigureEightKeepsBothLobes) {
  const TranslationSample eight = outline({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
  for (int rule : {0, 1}) {
    const auto groups = Clipper::FilterSelfIntersections(rule, eight);
    ASSERT_EQ(groups.size(), 2u) << rule;
    EXPECT_NEAR(totalArea(groups), 50, 1e-6) << rule;
  }
  // A pentagram's centre is wound twice: filled under non-zero, empty under
  // even-odd, which leaves the five points.
  TranslationSample star;
  star.closed = true;
  for (int k = 0; k < 5; ++k) {
    const double a = M_PI / 2 + k * 4 * M_PI / 5;
    star.points.emplace_back(0, Point(std::round(10 * std::cos(a) * 1000) / 1000, std::round(10 * std::sin(a) * 1000) / 1000));
  }
  const auto nonZero = Clipper::FilterSelfIntersections(0, star);
  const auto evenOdd = Clipper::FilterSelfIntersections(1, star);
  EXPECT_EQ(nonZero.size(), 1u);
  EXPECT_EQ(evenOdd.size(), 5u);
  EXPECT_GT(totalArea(nonZero) - totalArea(evenOdd), 20);
}

// Small outlines that neither cross, touch nor fold back on themselves skip
// the Boolean pass and come back as drawn; the others get the engine's
// regions: a folded spike's tip gone, a pinched outline or one with a
// corner on another edge split in two. A long outline is the engine's
// whole, its corners within a grid step.
TEST(VectorArtClipper, OutlinesKeepTheEnginesRegionsWithOrWithoutItsPass) {
  TranslationSample circle;
  circle.closed = true;
  for (int k = 0; k < 100; ++k)
    circle.points.emplace_back(0, Point(std::round(1000 * 10 * std::cos(k * M_PI / 50)) / 1000,
                                        std::round(1000 * 10 * std::sin(k * M_PI / 50)) / 1000));
  struct Case {
    const char* what;
    TranslationSample outline;
    std::size_t regions, points;  // at most, on the first region's outline
    double area;
  } cases[] = {
      {"corners on an edge", outline({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}}), 1, 6, 100},
      {"a spike folded back", outline({{0, 0}, {10, 0}, {10, 10}, {15, 10}, {10, 10}, {0, 10}}), 1, 5, 100},
      {"a spike back along an edge", outline({{0, 0}, {10, 0}, {10, 10}, {10, 5}, {10, 10}, {0, 10}}), 1, 5, 100},
      {"pinched at a corner", outline({{0, 0}, {10, 0}, {5, 5}, {10, 10}, {0, 10}, {5, 5}}), 2, 3, 50},
      {"a corner on another edge", outline({{0, 0}, {10, 0}, {10, 10}, {5, 0}, {0, 10}}), 2, 3, 50},
      {"a triangle", outline({{0, 0}, {10, 0}, {0, 10}}), 1, 3, 50},
      {"a flat outline", outline({{0, 0}, {5, 0}, {10, 0}}), 0, 0, 0},
      {"a hundred corners", circle, 1, 100, 0},
  };
  for (const Case& c : cases)
    for (int rule : {0, 1}) {
      SCOPED_TRACE(testing::Message() << c.what << ", rule " << rule);
      const auto groups = Clipper::FilterSelfIntersections(rule, c.outline);
      ASSERT_EQ(groups.size(), c.regions);
      if (c.regions == 0) continue;
      EXPECT_GE(groups[0][0].points.size(), 3u);
      EXPECT_LE(groups[0][0].points.size(), c.points);
      EXPECT_NEAR(totalArea(groups), c.area ? c.area : std::fabs(area(c.outline)), c.area ? 1e-6 : 1e-3);
      for (const auto& g : groups) EXPECT_GT(area(g[0]) * area(c.outline), 0) << "wound as drawn";
    }
  // A compound path's fill keeps only the corners where its edges turn.
  const auto regions = DCompoundPathClipper::Process(
      0, {cases[0].outline, outline({{3, 3}, {3, 4.5}, {3, 6}, {6, 6}, {6, 3}, {4.5, 3}})});
  ASSERT_EQ(regions.size(), 1u);
  ASSERT_EQ(regions[0].size(), 2u);
  EXPECT_EQ(regions[0][0].points.size(), 4u);
  EXPECT_EQ(regions[0][1].points.size(), 4u);
  EXPECT_NEAR(totalArea(regions), 91, 1e-6);
}

TEST(VectorArtClipper, CompoundOutlinesByRule) {
  const TranslationSample outer = outline({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  const TranslationSample same = outline({{3, 3}, {6, 3}, {6, 6}, {3, 6}});
  const TranslationSample opposite = outline({{3, 3}, {3, 6}, {6, 6}, {6, 3}});
  struct Case {
    const TranslationSample& inner;
    int rule;
    std::size_t holes;
  } cases[] = {{opposite, 0, 1}, {opposite, 1, 1}, {same, 0, 0}, {same, 1, 1}};
  for (const Case& c : cases) {
    const auto regions = DCompoundPathClipper::Process(c.rule, {outer, c.inner});
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].size(), 1 + c.holes) << c.rule;
    EXPECT_NEAR(totalArea(regions), c.holes ? 91 : 100, 1e-6);
  }
  // An open outline comes back first, unchanged.
  const TranslationSample stroke = outline({{20, 0}, {25, 5}, {30, 0}}, false);
  const auto regions = DCompoundPathClipper::Process(0, {outer, stroke});
  ASSERT_EQ(regions.size(), 2u);
  ASSERT_EQ(regions[0].size(), 1u);
  EXPECT_FALSE(regions[0][0].closed);
  EXPECT_EQ(regions[0][0].points.size(), 3u);
  EXPECT_EQ(regions[0][0].points[1].point, Point(25, 5));
}

TEST(VectorArtClipper, AClippingOutlineCutsFillsAndStrokes) {
  const TranslationSample clip = outline({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  // A large square clipped to the small one.
  const TranslationSample large = outline({{-50, -50}, {50, -50}, {50, 50}, {-50, 50}});
  auto regions = DClippingMaskClipper::Process(clip, 0, {{large}});
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_NEAR(totalArea(regions), 100, 1e-6);

  // An open polyline crossing the clip: inside, ends on the edge, its own points between.
  const TranslationSample stroke = outline({{-5, 5}, {3, 4}, {7, 6}, {15, 5}}, false);
  regions = DClippingMaskClipper::Process(clip, 0, {{stroke}});
  ASSERT_EQ(regions.size(), 1u);
  const TranslationSample& cut = regions[0][0];
  EXPECT_FALSE(cut.closed);
  ASSERT_EQ(cut.points.size(), 4u);
  EXPECT_NEAR(cut.points.front().point.x, 0, 1e-4);
  EXPECT_EQ(cut.points[1].point, Point(3, 4));
  EXPECT_EQ(cut.points[2].point, Point(7, 6));
  EXPECT_NEAR(cut.points.back().point.x, 10, 1e-4);

  // An open clipping outline leaves a sliver 0.0001 wide: no area, only its
  // own line comes back, open.
  const TranslationSample openClip = outline({{0, 5}, {10, 5}}, false);
  regions = DClippingMaskClipper::Process(openClip, 0, {{large}});
  ASSERT_EQ(regions.size(), 1u);
  ASSERT_EQ(regions[0].size(), 1u);
  EXPECT_FALSE(regions[0][0].closed);
  ASSERT_EQ(regions[0][0].points.size(), 2u);
  EXPECT_EQ(regions[0][0].points[0].point, Point(0, 5));
  EXPECT_EQ(regions[0][0].points[1].point, Point(10, 5));
}

}  // namespace
}  // namespace VUZ
