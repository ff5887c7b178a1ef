/*
 * Keeps a path as a chain of cubic segments and answers geometric questions about it. Segments
 * enter through append and prepend, which make neighbours share one point, and the queries then
 * ask each segment in turn. A position on the path is the segment's index plus the position inside
 * that segment, so results from single segments are shifted by their index before they are
 * returned. The two group types at the end add their own creation steps, and the clipping group
 * keeps one child aside as its mask.
 */
#include "animator/vectorart/parsed_art.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace VUZ {

const Color DPath::kUnsetColor{12.3, 45.6, 78.9};

namespace {

// A start that misses the end by rounding is snapped onto it; a farther one
// does not join.
bool joins(const Point& end, const Point& start) {
  // The tolerance grows with the coordinates: with a largest coordinate of 999 the scale is 1000
  // and the allowed gap 1e-6. The added 1 keeps it above zero at the origin.
  const double scale = 1 + std::max({std::fabs(end.x), std::fabs(end.y), std::fabs(start.x), std::fabs(start.y)});
  return std::fabs(end.x - start.x) <= 1e-9 * scale && std::fabs(end.y - start.y) <= 1e-9 * scale;
}

void refuse(const char* what, const Point& gap, const Point& at) {
  std::cerr << "WARNING: " << what << " segment does not join the path: (" << gap.x << ", " << gap.y
            << ") against (" << at.x << ", " << at.y << "); left out" << std::endl;
}

// The ray's parameter range inside the box reaches 0 or beyond.
bool rayMeetsBox(const Point& o, const Vector& d, const BBox& box) {
  // Starts with the whole line and narrows the range [lo, hi] to the part inside the box, one axis
  // at a time.
  double lo = -INFINITY, hi = INFINITY;
  const double origin[2] = {o.x, o.y}, dir[2] = {d.x, d.y};
  const double mins[2] = {box.minX, box.minY}, maxs[2] = {box.maxX, box.maxY};
  for (int axis = 0; axis < 2; ++axis) {
    // A ray parallel to this axis can't be divided by its direction. It stays in play only if the
    // origin lies between the two sides, edges included.
    if (dir[axis] == 0) {
      if (origin[axis] < mins[axis] || origin[axis] > maxs[axis]) return false;
      continue;
    }
    double t1 = (mins[axis] - origin[axis]) / dir[axis], t2 = (maxs[axis] - origin[axis]) / dir[axis];
    // A negative direction meets the far side first: origin 0, direction -2 and sides 2 and 4 give
    // -1 and -2, swapped to the range -2 to -1, which lies behind the origin.
    if (t1 > t2) std::swap(t1, t2);
    lo = std::max(lo, t1);
    hi = std::min(hi, t2);
  }
  // Equality counts as a hit, so the flat box of a horizontal or vertical line can still be met.
  return lo <= hi && hi >= 0;
}

}  // namespace

DPath::DPath(Id<DObject>& parent, bool detached) : DObject(parent, detached) {}
DPath::DPath(const DSegment& segment, Id<DObject>& parent, bool detached) : DObject(parent, detached) {
  segments_.push_back(segment);
}

Id<DObject> DPath::create(Id<DObject>& parent) { return (new DPath(parent, false))->id(); }
Id<DObject> DPath::create(const DSegment& segment, Id<DObject>& parent) {
  return (new DPath(segment, parent, false))->id();
}

// The first segment is taken as it is. A later one must start at the path's end; if it doesn't,
// the path stays unchanged and a warning is printed.
void DPath::append(const DSegment& s) {
  if (segments_.empty()) {
    segments_.push_back(s);
    return;
  }
  const Point end = segments_.back().endPoint();
  if (!joins(end, s.startPoint())) {
    refuse("appended", s.startPoint(), end);
    return;
  }
  // Rebuilt with the path's own end as its start, so that rounding gaps don't add up along the
  // chain.
  segments_.emplace_back(end, s.startTangent(), s.endPoint(), s.endTangent(), s.joinType());
}

void DPath::prepend(const DSegment& s) {
  if (segments_.empty()) {
    segments_.push_back(s);
    return;
  }
  const Point start = segments_.front().startPoint();
  if (!joins(start, s.endPoint())) {
    refuse("prepended", s.endPoint(), start);
    return;
  }
  // The new segment's end is what moves; the start of the existing path stays put.
  segments_.emplace_front(s.startPoint(), s.startTangent(), start, s.endTangent(), s.joinType());
}

// Needs no join test, since the segment is built from the path's end. In an empty path it starts
// at a default Point.
void DPath::append(const Point& p, const Vector& startTangent, const Vector& endTangent, DSegment::JoinType join) {
  const Point from = segments_.empty() ? Point() : segments_.back().endPoint();
  segments_.emplace_back(from, startTangent, p, endTangent, join);
}

void DPath::prepend(const Point& p, const Vector& startTangent, const Vector& endTangent, DSegment::JoinType join) {
  const Point to = segments_.empty() ? Point() : segments_.front().startPoint();
  segments_.emplace_front(p, startTangent, to, endTangent, join);
}

void DPath::removeFirst() {
  // The last remaining segment is never removed.
  if (segments_.size() >= 2) segments_.pop_front();
}
void DPath::removeLast() {
  if (segments_.size() >= 2) segments_.pop_back();
}

// Judges the geometry alone; the flag set by setClosePath plays no part.
bool DPath::isClosed() const {
  return !segments_.empty() && segments_.back().endPoint() == segments_.front().startPoint();
}

Point DPath::pointAtParam(double t) const {
  if (segments_.empty()) return Point();
  // Written as a negation so that NaN lands here too. This and the next test must come before the
  // cast, which is undefined for NaN, negative or huge values.
  if (!(t > 0)) return segments_.front().startPoint();
  if (t >= numSegments()) return segments_.back().endPoint();
  // With three segments, t = 1.25 gives segment 1 at 0.25, while t = 3 has already returned the
  // path's end.
  const unsigned i = static_cast<unsigned>(t);
  return segments_[i].pointAtParam(t - i);
}

BBox DPath::boundingBox() const {
  if (segments_.empty()) return BBox();
  // Seeded from a real segment, so the values of a default box never enter the union.
  BBox box = segments_.front().boundingBox();
  for (const DSegment& s : segments_) {
    const BBox b = s.boundingBox();
    box = BBox(Point(std::min(box.minX, b.minX), std::min(box.minY, b.minY)),
               Point(std::max(box.maxX, b.maxX), std::max(box.maxY, b.maxY)));
  }
  return box;
}

std::vector<IntPoint> DPath::intersections(const DSegment& s) const {
  std::vector<IntPoint> result;
  for (unsigned i = 0; i < numSegments(); ++i)
    for (IntPoint p : segments_[i].intersections(s)) {
      // A hit at 0.5 on segment 2 becomes 2.5 on the path; second stays the position on s.
      p.first += i;
      result.push_back(p);
    }
  return result;
}

std::vector<IntPoint> DPath::intersections(const DPath& other) const {
  std::vector<IntPoint> result;
  for (unsigned j = 0; j < other.numSegments(); ++j)
    for (IntPoint p : intersections(other.segments_[j])) {
      // The inner call has already shifted first, so only the other path's index is added here.
      p.second += j;
      result.push_back(p);
    }
  return result;
}

// In the results first is the position along the ray and second the position on the path, the
// reverse of axisIntersections.
std::vector<IntPoint> DPath::rayIntersections(const Point& origin, const Vector& direction) const {
  std::vector<IntPoint> result;
  for (unsigned i = 0; i < numSegments(); ++i) {
    if (!rayMeetsBox(origin, direction, segments_[i].boundingBox())) continue;
    for (const IntPoint& p : segments_[i].rayIntersections(origin, direction)) {
      // Where two segments meet, the earlier one reports the point.
      if (p.second == 0 && i > 0) continue;
      result.emplace_back(p.point, p.first, p.second + i);
    }
  }
  return result;
}

std::vector<IntPoint> DPath::axisIntersectionsX(double x) const { return axisIntersections(x, true); }
std::vector<IntPoint> DPath::axisIntersectionsY(double y) const { return axisIntersections(y, false); }

std::vector<IntPoint> DPath::axisIntersections(double value, bool vertical) const {
  std::vector<IntPoint> result;
  for (unsigned i = 0; i < numSegments(); ++i) {
    const BBox box = segments_[i].boundingBox();
    // Strict comparisons keep a segment that only touches the line.
    if ((vertical ? box.minX : box.minY) > value || (vertical ? box.maxX : box.maxY) < value) continue;
    const DSegment& s = segments_[i];
    for (const IntPoint& p : vertical ? s.axisIntersectionsX(value) : s.axisIntersectionsY(value))
      result.emplace_back(p.point, p.first + i, 0);
  }
  return result;
}

Id<DObject> DCompoundPath::create(Id<DObject>& parent) {
  DCompoundPath* path = new DCompoundPath(parent);
  // Makes the new group the current container, as the parser creates its children without naming a
  // parent.
  setContainer(path->id());
  return path->id();
}

Id<DObject> DClippingMask::create(Id<DObject>& parent) {
  DClippingMask* mask = new DClippingMask(parent);
  setContainer(mask->id());
  return mask->id();
}

void DClippingMask::initMask() {
  // Without children mask_ keeps its value, and duplicate() makes no mask if that is invalid.
  if (numberOfChildren() == 0) return;
  mask_ = *back();
  removeChild(mask_);
}

Id<DObject> DClippingMask::duplicate(Id<DObject>& parent) const {
  Id<DObject> copy = Group<DObject>::duplicate(parent);
  DClippingMask* group = deref_cast<DClippingMask>(copy);
  if (!group || !mask_.isValid()) return copy;
  // The mask is duplicated with the copy as its parent, which puts it among the copy's children;
  // it is taken out again so that it isn't counted as content.
  Id<DObject> mask = mask_->duplicate(copy);
  group->removeChild(mask);
  group->mask_ = mask;
  return copy;
}

}  // namespace VUZ
