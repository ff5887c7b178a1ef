#include "animator/vectorart/translated_art.h"

namespace VUZ {

void PathPointList::append(double step, const Point& p) {
  points_.emplace_back(points_.empty() ? 0.0 : points_.back().parameter + step, p);
}

Id<AObject> ADiscretizedPath::create(Id<AObject>& parent) { return (new ADiscretizedPath(parent, false))->id(); }

void ADiscretizedPath::append(const_iterator from, const_iterator to) {
  if (to - from < 2) return;
  const double span = std::prev(to)->parameter - from->parameter;
  for (auto i = std::next(from); i != to; ++i) points_.emplace_back(i->parameter + span, i->point);
}

void APolyHull::append(const std::vector<PathPoint>& points) {
  if (points.size() < 2 || points_.empty()) return;
  const double offset = points_.back().parameter - points.front().parameter;
  for (auto i = std::next(points.begin()); i != points.end(); ++i) points_.emplace_back(i->parameter + offset, i->point);
}

Id<AObject> ASurface::create(Id<AObject>& parent) { return (new ASurface(parent, false))->id(); }

}  // namespace VUZ
