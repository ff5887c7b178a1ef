#include "base/math/random_points.h"

#include <algorithm>
#include <cmath>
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

}  // namespace

std::vector<PolarPoint> RandomDiscPoints(std::int32_t n, double s, std::uint32_t seed) {
  std::vector<PolarPoint> points;
  if (n <= 0) return points;
  try {
    points.reserve(std::size_t(n));
  } catch (const std::bad_alloc&) {
    return {};
  }
  SignedDraws draws(seed);
  const double spacing = 2 * s * s / n;
  const bool onRim = std::fabs(s - spacing) < 1e-6;
  auto place = [](const PolarPoint& p, double& x, double& y) {
    x = p.radius * std::cos(p.angle);
    y = p.radius * std::sin(p.angle);
  };
  points.push_back(PolarPoint{0, 0, 1});
  for (std::int32_t i = 1; i < n; ++i) {
    PolarPoint best;
    double bestDistance = -1;
    for (int trial = 0; trial < kRandomPointTrials; ++trial) {
      PolarPoint c;
      c.angle = draws.Next() * 360 * 0.017453292384743690;
      c.radius = onRim ? s : draws.Next() * s;
      double x, y;
      place(c, x, y);
      const double d = NearestSquared(points, x, y, place);
      if (d > bestDistance) best = c, bestDistance = d;
      if (onRim || d > spacing) break;
    }
    best.upper = draws.Next() > 0 ? 1 : 0;
    points.push_back(best);
  }
  return points;
}

std::vector<SquarePoint> RandomSquarePoints(std::int32_t n, double s, std::uint32_t seed) {
  std::vector<SquarePoint> points;
  if (n <= 0) return points;
  try {
    points.reserve(std::size_t(n));
  } catch (const std::bad_alloc&) {
    return {};
  }
  SignedDraws draws(seed);
  const double spacing = 2 * s / n;
  auto place = [](const SquarePoint& p, double& x, double& y) {
    x = p.x;
    y = p.z;
  };
  points.push_back(SquarePoint{});
  for (std::int32_t i = 1; i < n; ++i) {
    SquarePoint best;
    double bestDistance = -1;
    for (int trial = 0; trial < kRandomPointTrials; ++trial) {
      SquarePoint c{draws.Next() * s, draws.Next() * s};
      const double d = NearestSquared(points, c.x, c.z, place);
      if (d > bestDistance) best = c, bestDistance = d;
      if (d > spacing) break;
    }
    points.push_back(best);
  }
  return points;
}

}  // namespace Atlas
