// The translated side's art: sampled stroke outlines and planar surfaces of
// hulls (the first hull the outer boundary, every further one a hole).
#pragma once

#include <vector>

#include "animator/vectorart/translated_object.h"

namespace VUZ {

// What a file never set, as on the parsed side.
inline const Color kUnsetArtColor{12.3, 45.6, 78.9};

// A point list whose parameters grow with each append.
class PathPointList {
 public:
  using const_iterator = std::vector<PathPoint>::const_iterator;

  bool isEmpty() const { return points_.empty(); }
  unsigned numSegments() const { return static_cast<unsigned>(points_.size()); }
  const PathPoint& operator[](unsigned i) const { return points_[i]; }
  const PathPoint& start() const { return points_.front(); }
  const PathPoint& end() const { return points_.back(); }
  const std::vector<PathPoint>& pathPoints() const { return points_; }
  const_iterator first() const { return points_.begin(); }
  const_iterator afterlast() const { return points_.end(); }

  // Parameter 0 for the first point, else the last one's plus the step.
  void append(double step, const Point& p);
  // The first point whose parameter is not below t; the end for an empty
  // list and for t outside [0, last parameter].
  const_iterator atParam(double t) const;
  // Before the point atParam finds; past the end it appends; below 0 nothing.
  void insert(double t, const Point& p);
  // A copy of the last point, removed; a default point on an empty list.
  PathPoint popLast();

 protected:
  std::vector<PathPoint> points_;
};

class ADiscretizedPath : public AObject, public PathPointList {
 public:
  ADiscretizedPath(Id<AObject>& parent, bool detached) : AObject(parent, detached) {}
  static Id<AObject> create(Id<AObject>& parent);
  ObjectType<AObject>::Types type() const override { return ObjectType<AObject>::kDiscretizedPath; }

  const Color& getStrokeColor() const { return strokeColor_; }
  void setStrokeColor(const Color& v) { strokeColor_ = v; }
  const double& getStrokeWidth() const { return strokeWidth_; }
  void setStrokeWidth(const double& v) { strokeWidth_ = v; }
  const bool& getClosePath() const { return closePath_; }
  void setClosePath(const bool& v) { closePath_ = v; }

  bool isValid() const { return strokeWidth_ != 1.234 && !(strokeColor_ == kUnsetArtColor); }
  bool isClosed() const { return !points_.empty() && points_.front().point == points_.back().point; }

  using PathPointList::append;
  void append(const PathPoint& p) { append(p.parameter, p.point); }
  // Every point after the first, continuing this path's parameters: the
  // caller holds the first one already as its last.
  void append(const_iterator from, const_iterator to);
  void append(const std::vector<PathPoint>& points) { append(points.begin(), points.end()); }

 protected:
  ADiscretizedPath(const ADiscretizedPath& other) = default;
  Object<AObject>* clone() const override { return new ADiscretizedPath(*this); }

 private:
  Color strokeColor_ = kUnsetArtColor;
  double strokeWidth_ = 1.2345;
  bool closePath_ = false;
};

class APolyHull : public PathPointList {
 public:
  APolyHull() = default;
  explicit APolyHull(const std::vector<PathPoint>& points) { points_ = points; }
  virtual ~APolyHull() = default;
  APolyHull(const APolyHull&) = default;
  APolyHull& operator=(const APolyHull&) = default;

  using PathPointList::append;
  // Every point after the first, continuing this hull's parameters.
  void append(const std::vector<PathPoint>& points);
};

class ASurface : public AObject {
 public:
  ASurface(Id<AObject>& parent, bool detached) : AObject(parent, detached) {}
  static Id<AObject> create(Id<AObject>& parent);
  ObjectType<AObject>::Types type() const override { return ObjectType<AObject>::kSurface; }

  const Color& getFillColor() const { return fillColor_; }
  void setFillColor(const Color& v) { fillColor_ = v; }
  const std::uint32_t& getFillStyle() const { return fillStyle_; }
  void setFillStyle(const std::uint32_t& v) { fillStyle_ = v; }
  bool isValid() const { return !(fillColor_ == kUnsetArtColor); }

  unsigned numHulls() const { return static_cast<unsigned>(hulls_.size()); }
  const APolyHull& operator[](unsigned i) const { return hulls_[i]; }
  void addHull(const APolyHull& hull) { hulls_.push_back(hull); }
  void addHull(const std::vector<PathPoint>& points) { hulls_.emplace_back(points); }
  void removeHull(unsigned i) { hulls_.erase(hulls_.begin() + i); }

 protected:
  ASurface(const ASurface& other) = default;
  Object<AObject>* clone() const override { return new ASurface(*this); }

 private:
  Color fillColor_ = kUnsetArtColor;
  std::uint32_t fillStyle_ = 0;
  std::vector<APolyHull> hulls_;
};

}  // namespace VUZ
