#pragma once
// A segment traced for the light that passes along it: the colour set on
// entry is filtered through every transparent surface the segment meets and
// becomes black at an opaque one.
#include <cstdint>

struct Facet;
struct RayRecord;

// Surfaces a segment or a GI ray passes at most: rounding can meet one
// surface again, and a fully transparent one never dims the light.
constexpr std::int32_t kMaxSegmentSurfaces = 64;

// Prepares a record for an open ray from origin along the unit direction up
// to length, never testing the start facet.
void PrepareSegmentRay(RayRecord* ray, const double origin[3], const double direction[3], double length,
                       Facet* start, std::int32_t thread);
// Filters colour along the segment; the record is a scratch record of the
// thread (from NewRay2), given back by the caller.
void TraceSegment(RayRecord* ray, const double origin[3], const double direction[3], double length, Facet* start,
                  std::int32_t thread, float colour[3]);

// The path a thread's last segment took: entry 0 is its start (distance 0,
// weight 1), then one entry per surface met, with the distance from the
// entry before and the share of the light the surface stopped.
struct RayHistoryEntry {
  float distance;
  float weight;
};
struct RayHistoryRec {
  std::int32_t count;
  RayHistoryEntry entries[kMaxSegmentSurfaces + 1];
};
// The history of the calling render thread (the number names it).
const RayHistoryRec& RayHistory(std::int32_t thread);
