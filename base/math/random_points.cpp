#include "base/math/random_points.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <random>

namespace Atlas {

namespace {

// (r - 16383) / 16383 for 15-bit draws r, as the program's signed random
// value, from a generator the caller seeds.
class SignedDraws {
 public:
  explicit SignedDraws(std::uint32_t seed) : engine_(seed ? seed : 1u) {}
  // Kept within [-1, 1]: the top draw would lie just outside the disc.
  double Next() { return std::min(1.0, (int((engine_() >> 8) & 0x7FFF) - 16383) / 16383.0); }

 private:
  std::minstd_rand engine_;
};

// The smallest squared distance from (x, y) to the points so far.
template <typename Points, typename Place>
double NearestSquared(const Points& points, double x, double y, Place place) {
  double nearest = std::numeric_limits<double>::infinity();
  for (const auto& p : points) {
    double px, py;
    place(p, px, py);
    nearest = std::min(nearest, (x - px) * (x - px) + (y - py) * (y - py));
  }
  return nearest;
}

// What a point takes when none of its trials lies far enough.
enum class Fallback { kFarthest, kLast };

// Places n points: the first as given, each next one drawn until a candidate
// lies farther than the spacing from the points so far (or any will do), for
// at most the given trials; then the fallback's candidate.  Finish completes
// the chosen point.
template <typename Point, typename Draw, typename Place, typename Finish>
std::vector<Point> SpreadPoints(std::int32_t n, Point first, double spacing, bool anyWillDo, int trials,
                                Fallback fallback, Draw draw, Place place, Finish finish) {
  std::vector<Point> points;
  if (n <= 0) return points;
  try {
    points.reserve(std::size_t(n));
  } catch (const std::bad_alloc&) {
    return {};
  }
  points.push_back(first);
  for (std::int32_t i = 1; i < n; ++i) {
    Point best{};
    double bestDistance = -1;
    for (int trial = 0; trial < trials; ++trial) {
      const Point c = draw();
      double x, y;
      place(c, x, y);
      const double d = NearestSquared(points, x, y, place);
      if (d > bestDistance || fallback == Fallback::kLast) best = c, bestDistance = d;
      if (anyWillDo || d > spacing) break;
    }
    finish(best);
    points.push_back(best);
  }
  return points;
}

}  // namespace

std::vector<PolarPoint> RandomDiscPoints(std::int32_t n, double s, std::uint32_t seed) {
  SignedDraws draws(seed);
  const double spacing = n > 0 ? 2 * s * s / n : 0;
  const bool onRim = std::fabs(s - spacing) < 1e-6;
  return SpreadPoints(
      n, PolarPoint{0, 0, 1}, spacing, onRim, kRandomPointTrials, Fallback::kFarthest,
      [&] {
        PolarPoint c;
        c.angle = draws.Next() * 360 * 0.017453292384743690;
        c.radius = onRim ? s : draws.Next() * s;
        return c;
      },
      [](const PolarPoint& p, double& x, double& y) {
        x = p.radius * std::cos(p.angle);
        y = p.radius * std::sin(p.angle);
      },
      [&](PolarPoint& p) { p.upper = draws.Next() > 0 ? 1 : 0; });
}

std::vector<SquarePoint> RandomSquarePoints(std::int32_t n, double s, std::uint32_t seed) {
  SignedDraws draws(seed);
  const double spacing = n > 0 ? 2 * s / n : 0;
  return SpreadPoints(
      n, SquarePoint{}, spacing, false, kRandomPointTrials, Fallback::kFarthest,
      [&] {
        const double x = draws.Next() * s;
        return SquarePoint{x, draws.Next() * s};
      },
      [](const SquarePoint& p, double& x, double& y) {
        x = p.x;
        y = p.z;
      },
      [](SquarePoint&) {});
}

namespace {

// (rand() - 16383) / 16383 over the generator's low 15 bits (rand may give
// 31), kept within [-1, 1].
double RandSigned() { return std::min(1.0, ((std::rand() & 0x7FFF) - 16383) / 16383.0); }

}  // namespace

std::vector<PolarPoint> ScatterDisc(std::int32_t n, double r) {
  const double spacing = n > 0 ? 2 * r * r / n : 0;
  return SpreadPoints(
      n, PolarPoint{0, 0, 0}, spacing, false, kScatterTrials, Fallback::kLast,
      [&] {
        PolarPoint c;
        c.angle = RandSigned() * 360 * 0.01745329238474369;
        c.radius = RandSigned() * r;
        return c;
      },
      [](const PolarPoint& p, double& x, double& y) {
        x = std::cos(p.angle) * p.radius;
        y = std::sin(p.angle) * p.radius;
      },
      [](PolarPoint& p) { p.upper = RandSigned() > 0 ? 1 : 0; });
}

std::vector<SquarePoint> ScatterSquare(std::int32_t n, double r) {
  const double spacing = n > 0 ? 2 * r / n : 0;
  return SpreadPoints(
      n, SquarePoint{}, spacing, false, kScatterTrials, Fallback::kLast,
      [&] {
        const double x = RandSigned() * r;
        return SquarePoint{x, RandSigned() * r};
      },
      [](const SquarePoint& p, double& x, double& y) {
        x = p.x;
        y = p.z;
      },
      [](SquarePoint&) {});
}

}  // namespace Atlas
