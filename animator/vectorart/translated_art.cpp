/*
 * Grows, searches and edits the point list shared by paths and hulls, and creates paths and
 * surfaces by id. atParam's binary search needs ascending parameters, so insert places points
 * through it and the range appends shift incoming parameters to follow the last one.
 */
#include "animator/vectorart/translated_art.h"

#include <algorithm>

namespace VUZ {

void PathPointList::append(double step, const Point& p) {
  points_.emplace_back(points_.empty() ? 0.0 : points_.back().parameter + step, p);
}

PathPointList::const_iterator PathPointList::atParam(double t) const {
  // After this check the search always finds a point, since t is at most the last parameter.
  if (points_.empty() || t < 0 || t > points_.back().parameter) return points_.end();
  return std::lower_bound(points_.begin(), points_.end(), t,
                          [](const PathPoint& p, double value) { return p.parameter < value; });
}

void PathPointList::insert(double t, const Point& p) {
  if (t < 0) return;
  if (!points_.empty() && t > points_.back().parameter) {
    points_.emplace_back(t, p);
    return;
  }
  // A point of equal parameter ends up behind the new one.
  points_.insert(atParam(t), PathPoint(t, p));
}

PathPoint PathPointList::popLast() {
  if (points_.empty()) return PathPoint();
  PathPoint last = points_.back();
  points_.pop_back();
  return last;
}

Id<AObject> ADiscretizedPath::create(Id<AObject>& parent) { return (new ADiscretizedPath(parent, false))->id(); }

// The range must not lie in this path's own points, because growing the vector can move them.
void ADiscretizedPath::append(const_iterator from, const_iterator to) {
  if (to - from < 2) return;
  // Continue from this path's last parameter, so the parameters keep growing.
  const double offset = (points_.empty() ? 0.0 : points_.back().parameter) - from->parameter;
  for (auto i = std::next(from); i != to; ++i) points_.emplace_back(i->parameter + offset, i->point);
}

void APolyHull::append(const std::vector<PathPoint>& points) {
  // An empty hull has no last parameter to continue from and stays empty.
  if (points.size() < 2 || points_.empty()) return;
  const double offset = points_.back().parameter - points.front().parameter;
  for (auto i = std::next(points.begin()); i != points.end(); ++i) points_.emplace_back(i->parameter + offset, i->point);
}

Id<AObject> ASurface::create(Id<AObject>& parent) { return (new ASurface(parent, false))->id(); }

}  // namespace VUZ
