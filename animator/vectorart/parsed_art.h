// The parsed side's art: paths of cubic segments with their fill and stroke
// attributes, compound paths, and clipping groups.
#pragma once

#include <deque>
#include <vector>

#include "animator/vectorart/parsed_object.h"
#include "animator/vectorart/segment.h"

namespace VUZ {

// One path with the paint attributes that apply to it. The attributes are plain stored values:
// setting them never touches the segments, and the geometric queries don't read them.
class DPath : public DObject {
 public:
  enum WindingOrder { Clockwise = 0, CounterClockwise = 1 };
  // The numbers matter: the parser casts the file's line join operand straight to this enum, after
  // turning values above 2 into 0. The same holds for LineCap.
  enum LineJoin { MiterJoin = 0, RoundJoin = 1, BevelJoin = 2 };
  enum LineCap { ButtCap = 0, RoundCap = 1, ProjectingCap = 2 };
  enum FillRule { NonZero = 0, EvenOdd = 1 };
  using iterator = std::deque<DSegment>::iterator;
  using const_iterator = std::deque<DSegment>::const_iterator;

  // What a file never set.
  static const Color kUnsetColor;
  // Marks a width that was never assigned, so compare with this constant itself. A path painted by
  // the parser no longer holds it, as pathRender assigns the width.
  static constexpr double kUnsetStrokeWidth = 1.2345;

  DPath(Id<DObject>& parent, bool detached);
  DPath(const DSegment& segment, Id<DObject>& parent, bool detached);
  DPath& operator=(const DPath&) = default;

  static Id<DObject> create(Id<DObject>& parent);
  static Id<DObject> create(const DSegment& segment, Id<DObject>& parent);
  ObjectType<DObject>::Types type() const override { return ObjectType<DObject>::kPath; }
  // Holds for an empty path too, so it says nothing about whether there are segments.
  bool isValid() const { return true; }

  const bool& getOverprintFill() const { return overprintFill_; }
  void setOverprintFill(const bool& v) { overprintFill_ = v; }
  const bool& getOverprintStroke() const { return overprintStroke_; }
  void setOverprintStroke(const bool& v) { overprintStroke_ = v; }
  const std::uint32_t& getFlatness() const { return flatness_; }
  void setFlatness(const std::uint32_t& v) { flatness_ = v; }
  const WindingOrder& getWindingOrder() const { return winding_; }
  void setWindingOrder(const WindingOrder& v) { winding_ = v; }
  const LineJoin& getLineJoin() const { return lineJoin_; }
  void setLineJoin(const LineJoin& v) { lineJoin_ = v; }
  const LineCap& getLineCap() const { return lineCap_; }
  void setLineCap(const LineCap& v) { lineCap_ = v; }
  const double& getMiterLimit() const { return miterLimit_; }
  void setMiterLimit(const double& v) { miterLimit_ = v; }
  const FillRule& getFillRule() const { return fillRule_; }
  void setFillRule(const FillRule& v) { fillRule_ = v; }
  const bool& getFillPath() const { return fillPath_; }
  void setFillPath(const bool& v) { fillPath_ = v; }
  const bool& getStrokePath() const { return strokePath_; }
  void setStrokePath(const bool& v) { strokePath_ = v; }
  const Color& getStrokeColor() const { return strokeColor_; }
  void setStrokeColor(const Color& v) { strokeColor_ = v; }
  const Color& getFillColor() const { return fillColor_; }
  void setFillColor(const Color& v) { fillColor_ = v; }
  // Tells whether the painting operator asked for closing. For whether the ends actually meet, use
  // isClosed().
  const bool& getClosePath() const { return closePath_; }
  void setClosePath(const bool& v) { closePath_ = v; }
  const double& getStrokeWidth() const { return strokeWidth_; }
  void setStrokeWidth(const double& v) { strokeWidth_ = v; }
  const std::uint32_t& getFillStyle() const { return fillStyle_; }
  void setFillStyle(const std::uint32_t& v) { fillStyle_ = v; }

  unsigned numSegments() const { return static_cast<unsigned>(segments_.size()); }
  // Not range checked, despite the name: i must be below numSegments(). The same goes for both
  // index operators.
  const DSegment& at(unsigned i) const { return segments_[i]; }
  const DSegment& operator[](unsigned i) const { return segments_[i]; }
  // Writes through this reference bypass the join test of append and prepend, so the caller must
  // keep the end points shared with the neighbours.
  DSegment& operator[](unsigned i) { return segments_[i]; }
  iterator first() { return segments_.begin(); }
  const_iterator first() const { return segments_.begin(); }
  // Gives the last segment itself, not the end of the range, so the path must not be empty. Loops
  // run from first() to afterlast().
  iterator last() { return std::prev(segments_.end()); }
  const_iterator last() const { return std::prev(segments_.end()); }
  iterator afterlast() { return segments_.end(); }
  const_iterator afterlast() const { return segments_.end(); }

  void append(const DSegment& s);
  // Adds a segment from the current end to p, so it can't be refused the way a ready-made segment
  // can.
  void append(const Point& p, const Vector& startTangent, const Vector& endTangent, DSegment::JoinType join);
  void prepend(const DSegment& s);
  void prepend(const Point& p, const Vector& startTangent, const Vector& endTangent, DSegment::JoinType join);
  void removeFirst();
  void removeLast();

  bool isClosed() const;
  // Valid parameters run from 0 to numSegments(); values outside are held to the nearest end, and
  // an empty path gives a default Point.
  Point pointAtParam(double t) const;
  BBox boundingBox() const;
  std::vector<IntPoint> intersections(const DSegment& s) const;
  // Each hit carries the position on this path in first and the position on other in second.
  std::vector<IntPoint> intersections(const DPath& other) const;
  std::vector<IntPoint> rayIntersections(const Point& origin, const Vector& direction) const;
  std::vector<IntPoint> axisIntersectionsX(double x) const;
  std::vector<IntPoint> axisIntersectionsY(double y) const;
  std::vector<IntPoint> selfIntersections() const { return {}; }

 protected:
  // Protected so that outside code can't copy a path by accident; clone() is the way in. The
  // segments are held by value, so a copy has its own.
  DPath(const DPath& other) = default;
  Object<DObject>* clone() const override { return new DPath(*this); }

 private:
  // Crossings with the vertical (or horizontal) line at value, by path parameter.
  std::vector<IntPoint> axisIntersections(double value, bool vertical) const;

  bool overprintFill_ = false;
  bool overprintStroke_ = false;
  std::uint32_t flatness_ = 0;
  WindingOrder winding_ = Clockwise;
  LineJoin lineJoin_ = MiterJoin;
  LineCap lineCap_ = ButtCap;
  double miterLimit_ = 0;
  FillRule fillRule_ = NonZero;
  bool fillPath_ = false;
  bool strokePath_ = false;
  // Both colours start as the marker for unset, while the flags above start as false, so a path
  // that was never painted asks for neither fill nor stroke.
  Color strokeColor_ = kUnsetColor;
  Color fillColor_ = kUnsetColor;
  bool closePath_ = false;
  double strokeWidth_ = kUnsetStrokeWidth;
  std::uint32_t fillStyle_ = 0;
  // In order along the path, each starting where the one before ends. A deque because segments are
  // added and removed at both ends.
  std::deque<DSegment> segments_;
};

// Several paths painted as one shape, which is why the group carries a fill rule of its own beside
// those of its children.
class DCompoundPath : public Group<DObject> {
 public:
  DCompoundPath() : DCompoundPath(Id<DObject>::NullId) {}
  explicit DCompoundPath(Id<DObject>& parent) : Group<DObject>(parent) {}
  DCompoundPath& operator=(const DCompoundPath&) = default;

  static Id<DObject> create(Id<DObject>& parent);
  ObjectType<DObject>::Types type() const override { return ObjectType<DObject>::kCompoundPath; }
  const DPath::FillRule& getFillRule() const { return fillRule_; }
  void setFillRule(const DPath::FillRule& v) { fillRule_ = v; }

 protected:
  DCompoundPath(const DCompoundPath& other) = default;
  Object<DObject>* clone() const override { return new DCompoundPath(*this); }

 private:
  DPath::FillRule fillRule_ = DPath::NonZero;
};

// A group whose content is clipped by one path. That path is held in mask_ and not in the child
// list, so walking the children doesn't meet it.
class DClippingMask : public Group<DObject> {
 public:
  DClippingMask() : DClippingMask(Id<DObject>::NullId) {}
  explicit DClippingMask(Id<DObject>& parent) : Group<DObject>(parent) {}
  DClippingMask& operator=(const DClippingMask&) = default;

  static Id<DObject> create(Id<DObject>& parent);
  ObjectType<DObject>::Types type() const override { return ObjectType<DObject>::kClippingMask; }
  // Invalid until initMask() has found a child to take, so check it before use.
  const Id<DObject>& getClippingMask() const { return mask_; }
  // The first child becomes the mask and leaves the child list.
  void initMask();
  // The copy gets a mask of its own: a copy of this one's, out of its child list.
  Id<DObject> duplicate(Id<DObject>& parent) const override;

 protected:
  // Passes on only the group part and leaves mask_ at its default. Otherwise a copy would name the
  // original's mask; duplicate() fills in a new one afterwards.
  DClippingMask(const DClippingMask& other) : Group<DObject>(other) {}
  Object<DObject>* clone() const override { return new DClippingMask(*this); }

 private:
  Id<DObject> mask_;
};

}  // namespace VUZ
