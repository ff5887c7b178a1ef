/*
 * Hit-tests the tracking targets in window space and makes the selection a single target, both by
 * index into the record's target list.
 */
#include "animator/elements/records/match_move_record.h"

#include <cmath>

std::int32_t MatchMove_TargetAt(const MatchMoveRecord& record, std::int32_t index, const double scale[2],
                                const double origin[2], double radius, FWPoint point, double window[2]) {
  // Must come before the unsigned casts below, where a negative index would turn huge.
  if (index < 0) return -1;
  for (std::size_t i = 0; i < record.targets.size(); ++i) {
    const TrackingTarget& target = record.targets[i];
    // A point tracked over fewer frames has no entry here.
    if (std::size_t(index) >= target.points.size()) continue;
    const TrackingPoint& entry = target.points[std::size_t(index)];
    const double h = entry.values[0] * scale[0] + origin[0], v = entry.values[1] * scale[1] + origin[1];
    // The edges count, and the lowest index wins an overlap: value 50, scale 2 and origin 10 give
    // 110, so radius 4 takes 106 to 114.
    if (std::fabs(point.h - h) <= radius && std::fabs(point.v - v) <= radius) {
      window[0] = h, window[1] = v;
      return std::int32_t(i);
    }
  }
  return -1;
}

bool MatchMove_SelectOnly(MatchMoveRecord& record, std::int32_t target) {
  bool changed = false;
  for (std::size_t i = 0; i < record.targets.size(); ++i) {
    // -1 equals no index, so it clears every target.
    const bool on = std::int32_t(i) == target;
    changed |= record.targets[i].selected != on;
    record.targets[i].selected = on;
  }
  return changed;
}
