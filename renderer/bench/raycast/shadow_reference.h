#pragma once
// A shadow segment against every facet in double precision, to judge the
// segments on which the walk and Embree disagree: where the nearest
// occluder lies, and whether the segment passes within rounding of an edge
// or of its own ends.
#include <vector>

struct Facet;

struct SegmentReference {
  bool blocked = false;     // a facet other than the start facet meets the open segment
  double t = 0;             // the nearest such hit, 0 < t < 1
  double fromEnd = 0;       // its distance along the segment to the nearer end
  double edgeDistance = 0;  // its distance in its facet's plane to the nearest edge
  // The smallest distance to an edge of a facet whose plane the segment
  // crosses, inside or outside it: a segment that passes closer than the
  // rounding grazes that edge, whether it hits or not.
  double nearestEdge = 0;
};

SegmentReference ExactSegment(const std::vector<Facet*>& facets, const Facet* start, const double from[3],
                              const double to[3]);

// How far the point of the segment at t lies from the facet (its plane and,
// outside it, its nearest edge): what another engine's hit there misses by.
double FacetGap(const Facet* facet, const double from[3], const double to[3], double t);
