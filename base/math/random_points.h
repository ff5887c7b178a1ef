#pragma once
// Scattered points with a minimum spacing: polar points in a disc and points
// in a square, the first at the centre, each further one drawn at random
// until it lies farther than the spacing from every earlier one.  The Random
// draws come from a generator of their own seeded by the caller, so one seed
// always gives the same points, and the trials per point are limited: a point
// that finds no free place takes the candidate farthest from the others.
#include <cstdint>
#include <vector>

namespace Atlas {

struct PolarPoint {
  double angle = 0;         // radians
  double radius = 0;        // signed distance from the centre
  std::uint8_t upper = 0;   // 1: the upper hemisphere
};

struct SquarePoint {
  double x = 0;
  double z = 0;
};

// Draws per point before the farthest candidate is taken.
constexpr int kRandomPointTrials = 100;

// n points in the disc of radius s, squared spacing 2 s^2 / n.  With two
// points no place of the disc is far enough from the centre: the second lies
// on the rim.  Empty for n <= 0 or when memory runs out.
std::vector<PolarPoint> RandomDiscPoints(std::int32_t n, double s, std::uint32_t seed);
// n points of the square [-s, s]^2, squared spacing 2 s / n.
std::vector<SquarePoint> RandomSquarePoints(std::int32_t n, double s, std::uint32_t seed);

// The render settings' scatter patterns: the same spreading with the draws
// of the C library's rand (whatever the program last seeded).  A point that
// finds no free place in kScatterTrials draws takes the last one, so a count
// whose spacing cannot be met (two disc points) still ends.  The disc's
// centre entry has flag 0; its further flags come from a third draw.  Empty
// for n <= 0 or when memory runs out.
constexpr int kScatterTrials = 1000;
std::vector<PolarPoint> ScatterDisc(std::int32_t n, double r);
// Points of the square [-r, r]^2, squared spacing 2 r / n.
std::vector<SquarePoint> ScatterSquare(std::int32_t n, double r);

}  // namespace Atlas
