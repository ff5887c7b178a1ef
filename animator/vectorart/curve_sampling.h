// Turning one cubic segment into path points: evenly by parameter, or by
// recursive halving until each piece is flat enough.  Every list starts
// with (0, start point) and ends with (1, end point).
#pragma once

#include <vector>

#include "animator/vectorart/segment.h"

namespace VUZ::CU {

// The four control points of a piece and two tolerances.
using FlatnessPredicate = bool (*)(const Point piece[4], double a, double b);

// Outside input sets the segments: the evenly spaced lists stop at this many
// interior points and the halving at this depth, so that a huge or
// degenerate segment (four equal control points never turn "flat") ends.
inline constexpr unsigned kMaxInteriorSamples = 1u << 16;
inline constexpr unsigned kMaxSubdivisionDepth = 16;

std::vector<PathPoint> sampleUniform(const DSegment& segment, double density);
std::vector<PathPoint> sampleLineUniform(const DSegment& segment, double step);
std::vector<PathPoint> sampleAdaptive(const DSegment& segment, FlatnessPredicate flat, double a, double b);
std::vector<PathPoint> sampleAdaptiveDistance(const DSegment& segment, double tolerance);
std::vector<PathPoint> sampleAdaptiveDistanceAngle(const DSegment& segment, double tolerance, double angle);

// The sum d of the handles' distances from the chord passes when d² < tolerance.
bool isFlatDistance(const Point piece[4], double tolerance, double unused);
// Flat by distance, and the angle between the two handles below `angle` (radians).
bool isFlatDistanceAngle(const Point piece[4], double tolerance, double angle);

}  // namespace VUZ::CU
