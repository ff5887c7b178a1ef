#pragma once
// The simple shapes icons and gizmos are built from: coin (circle or band),
// cone, cross, cube, disk, dome, ellipse outlines, box, circle of points,
// globe and line.  Each builds its mesh once; setters rewrite the vertices
// in place (and the bounds) and return at once when nothing changes.
// Angles are in degrees; axis and orientation codes are 0 x, 1 y, 2 z.
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/display/primitives/display_primitive.h"

// The shapes with a centre (cross, cube, sphere): moved to it before their
// transform.  Unlike the plain box their extent includes the move.
class CentredPrimitive : public DisplayPrimitive {
 public:
  using DisplayPrimitive::DisplayPrimitive;
  bool Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
            const std::uint8_t colour[4]) override;
  bool IntersectsRect(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                      const FWRect& rect) override;
  std::int32_t HitTestPoint(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                            const FWPoint& point) override;
  void AddToExtent(ViewRecord* view, void* unused, const Atlas::Matrix4* transform, RegionBox* extent) override;

  float size = 1.0f;
  float centre[3] = {0, 0, 0};

 protected:
  // The size's setter and the centre's: the vertices are rewritten only
  // when the size changed.
  void Resize(double size);
  void MoveAndResize(double x, double y, double z, double size);
  virtual void Rewrite() = 0;
  // The transform with the move to the centre in front; null stays null
  // when the centre is the origin.
  const Atlas::Matrix4* Centred(const Atlas::Matrix4* transform, Atlas::Matrix4* scratch) const;
};

class DisplayPCoin : public DisplayPrimitive {
 public:
  DisplayPCoin(std::uint32_t drawMode, std::int32_t axis, bool flat);
  void SetRadiusAndThickness(double radius, double thickness);
  void SetGeometry(double radius, double thickness, double startAngle, double sweepAngle);
  void SetRadius(double radius);

  bool flat;
  std::int32_t axis;
  double radius = 1, thickness = 0.001, startAngle = 0, sweepAngle = 360;

 private:
  void Rewrite();
};

class DisplayPCone : public DisplayPrimitive {
 public:
  explicit DisplayPCone(std::uint32_t drawMode, bool flipped = false);
  void SetGeometry(double start, double length, std::int32_t axis);
  // Draw modes 7 to 9 draw the second mesh, whose side triangles each have a
  // tip vertex of their own.
  bool Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
            const std::uint8_t colour[4]) override;

  std::int32_t axis = 2;
  double length = 1, start = 0;
  std::unique_ptr<VertexList> shadedVertices;
  std::unique_ptr<PolygonSet> shadedPolygons;

 private:
  void Rewrite();
};

class DisplayPCross : public CentredPrimitive {
 public:
  explicit DisplayPCross(std::uint32_t drawMode);
  void SetSize(double size);
  void SetCenterAndSize(double x, double y, double z, double size);

 private:
  void Rewrite() override;
};

class DisplayPCube : public CentredPrimitive {
 public:
  explicit DisplayPCube(std::uint32_t drawMode);
  void SetSize(double size);
  void SetCenter(double x, double y, double z);
  void SetCenterAndSize(double x, double y, double z, double size);

 private:
  void Rewrite() override;
};

class DisplayPDisk : public DisplayPrimitive {
 public:
  explicit DisplayPDisk(std::uint32_t drawMode);
  void SetGeometry(double offset, double radius, std::int32_t orientation);
  void SetOffsetAndRadius(double offset, double radius);

  std::int32_t orientation = 0;
  double radius = 0.5, offset = 1;

 protected:
  DisplayPDisk(std::uint32_t drawMode, bool withCentre);
  void Rewrite();

 private:
  bool withCentre_;
};

// The disk's circle without its centre and faces: drawn as points or a loop.
class DisplayPFence : public DisplayPDisk {
 public:
  explicit DisplayPFence(std::uint32_t drawMode);
};

class DisplayPDome : public DisplayPrimitive {
 public:
  DisplayPDome(std::uint32_t drawMode, std::int32_t orientation);
  void SetGeometry(double radius, double extent);
  bool CopyMesh(std::unique_ptr<VertexList>* vertices, std::unique_ptr<PolygonSet>* polygons) override;

  std::int32_t orientation;
  double extent = 90, radius = 0.5;

 private:
  void Rewrite();
};

class DisplayPEllipse : public DisplayPrimitive {
 public:
  explicit DisplayPEllipse(std::uint32_t drawMode);
  void Reset();
  // Radians; the zero radius picks the plane (see the source).
  void AddArc(const double centre[3], const double radii[3], double from, double to);
  void Finish();
  // Ellipses in the xy, xz and yz planes; the half form keeps the xz and yz
  // ones on one side.
  void SetEllipsoid(const double centre[3], const double radii[3]);
  void SetHalfEllipsoid(const double centre[3], const double radii[3]);

  std::vector<Fxyz> points;
};

class DisplayPExtent : public DisplayPrimitive {
 public:
  explicit DisplayPExtent(std::uint32_t drawMode);
  void SetBox(double cx, double cy, double cz, double sx, double sy, double sz);
  // A flat box is picked on its outline first.
  std::int32_t HitTestPoint(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                            const FWPoint& point) override;

  float boxSize[3] = {1, 1, 1};
  float boxCentre[3] = {0, 0, 0};

 private:
  void Rewrite();
};

// One point: picked within the engine's point tolerance of its projection,
// however small the view draws what stands there.
class DisplayPPoint : public DisplayPrimitive {
 public:
  explicit DisplayPPoint(std::uint32_t drawMode);
};

class DisplayPGlobe : public DisplayPrimitive {
 public:
  explicit DisplayPGlobe(std::uint32_t drawMode);
  void SetRadius(double radius);

  double radius = 0.5;

 private:
  void Rewrite();
};

class DisplayPLine : public DisplayPrimitive {
 public:
  explicit DisplayPLine(std::uint32_t drawMode);
  void SetLength(double length, std::int32_t axis);
  bool IntersectsRect(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                      const FWRect& rect) override;
  std::int32_t HitTestPoint(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                            const FWPoint& point) override;

  std::int32_t axis = 2;
  double length = 1;
};

// Shared by the shapes.
namespace shape_detail {
constexpr double kDegrees = 0.017453292;
std::unique_ptr<VertexList> NewList(std::int32_t count);
void Put(VertexList* list, std::int32_t i, double x, double y, double z);
// (a, b) placed in the plane across the axis: axis 0 (0, a, b), 1 (a, 0, b),
// 2 (a, b, 0), with the axis coordinate given.
void PutAcross(VertexList* list, std::int32_t i, std::int32_t axis, double a, double b, double along);
void Bounds(DisplayPrimitive& p);
void SetNormal(PolygonSet* set, std::int32_t polygon, double x, double y, double z);
// With the normal of the vertices when there are any.
void AddWithNormal(PolygonSet* set, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                   const VertexList* list);
// Line picks with culling off, as the base does them.
std::int32_t PickUnculled(DisplayPrimitive& p, ViewRecord* view, GeometryDrawer* drawer,
                          const Atlas::Matrix4* transform, const FWPoint& point);
bool RectUnculled(DisplayPrimitive& p, ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                  const FWRect& rect);
}  // namespace shape_detail
