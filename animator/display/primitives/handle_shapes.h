#pragma once
// The shapes of the handles and the element icons: arrow heads, frustums,
// rings, segments, balls, direction spikes, light cones, wire balls and
// capsules.  As with the simple shapes, the mesh is built once and setters
// rewrite the vertices in place.
#include <cstdint>
#include <memory>

#include "animator/display/primitives/primitive_shapes.h"

class DisplayPPointer : public DisplayPrimitive {
 public:
  explicit DisplayPPointer(std::uint32_t drawMode);
  void SetOffsetAndAxis(double offset, std::int32_t axis);
  void SetGeometry(double offset, double length, std::int32_t axis);
  void SetLength(double length);
  bool Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
            const std::uint8_t colour[4]) override;
  bool IntersectsRect(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                      const FWRect& rect) override;
  std::int32_t HitTestPoint(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                            const FWPoint& point) override;

  std::int32_t axis = 2;
  double length = 1, offset = 0;
  std::unique_ptr<VertexList> shadedVertices;
  std::unique_ptr<PolygonSet> shadedPolygons;

 private:
  void Rewrite();
  void BuildPolygons();
  void RecomputeNormals();
  const Atlas::Matrix4* Shifted(const Atlas::Matrix4* transform, Atlas::Matrix4* scratch) const;
};

class DisplayPPyramid : public DisplayPrimitive {
 public:
  explicit DisplayPPyramid(std::uint32_t drawMode);
  void SetSize(double depth, double height, double width);

  double depth = 1, height = 1, width = 1;

 private:
  void Rewrite();
};

class DisplayPRing : public DisplayPrimitive {
 public:
  DisplayPRing(std::uint32_t drawMode, std::int32_t axis);
  void SetGeometry(double inner, double outer, double halfThickness);
  // Picks see only the faces turned to the viewer.
  bool IntersectsRect(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                      const FWRect& rect) override;
  std::int32_t HitTestPoint(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                            const FWPoint& point) override;

  std::int32_t axis;
  double halfThickness = 0.1, inner = 0.5, outer = 1.0;

 private:
  void Rewrite();
};

class DisplayPSegment : public DisplayPrimitive {
 public:
  explicit DisplayPSegment(std::uint32_t drawMode);
  void SetEnds(double sx, double sy, double sz, double ex, double ey, double ez);
  bool IntersectsRect(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                      const FWRect& rect) override;
  std::int32_t HitTestPoint(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                            const FWPoint& point) override;

  double ends[6] = {0, 0, 0, 0, 0, 1};
};

// A latitude-longitude ball; `size` is its diameter.
class DisplayPSphere : public CentredPrimitive {
 public:
  explicit DisplayPSphere(std::uint32_t drawMode);
  // count latitudes and count longitudes.
  DisplayPSphere(std::uint32_t drawMode, std::int32_t count);
  void SetDiameter(double diameter);
  void SetCenterAndDiameter(double x, double y, double z, double diameter);

  std::int32_t longitudes, latitudes;

 private:
  void Rewrite() override;
};

class DisplayPSpike : public DisplayPrimitive {
 public:
  explicit DisplayPSpike(std::uint32_t drawMode);
  void SetShape(double dx, double dy, double dz, double width, double start);
  bool Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
            const std::uint8_t colour[4]) override;
  bool IntersectsRect(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                      const FWRect& rect) override;
  std::int32_t HitTestPoint(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                            const FWPoint& point) override;
  void AddToExtent(ViewRecord* view, void* unused, const Atlas::Matrix4* transform, RegionBox* extent) override;

  double width = 0, start = 0, direction[3] = {0, 0, 0};
  bool visible = false;
};

class DisplayPTent : public DisplayPrimitive {
 public:
  explicit DisplayPTent(std::uint32_t drawMode);
  void SetSize(double distance, double radius);

  double radius = 0.5, distance = 1.0;

 private:
  void Rewrite();
};

// Three wire circles drawn from lists of their own: never picked, no extent.
class DisplayPTriLobe : public DisplayPrimitive {
 public:
  explicit DisplayPTriLobe(std::uint32_t drawMode);
  void SetRadius(double radius);
  bool Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
            const std::uint8_t colour[4]) override;

  double radius = 0.5;
  std::unique_ptr<VertexList> circleB;  // about z
  std::unique_ptr<VertexList> circleA;  // about x, then about y

 private:
  void Rewrite();
};

// A capsule along +z; when screen sized only its radius keeps a size on
// screen.
class DisplayPVolume : public DisplayPrimitive {
 public:
  explicit DisplayPVolume(std::uint32_t drawMode);
  void SetShape(double radius, double length);
  bool Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
            const std::uint8_t colour[4]) override;
  bool IntersectsRect(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                      const FWRect& rect) override;
  std::int32_t HitTestPoint(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                            const FWPoint& point) override;
  void AddToExtent(ViewRecord* view, void* unused, const Atlas::Matrix4* transform, RegionBox* extent) override;

  double radius = 0.5, length = 10.0;

 private:
  void Rewrite();
  // Runs op with the across-only screen scaling in place of the uniform one.
  template <class Op>
  auto Across(ViewRecord* view, const Atlas::Matrix4* transform, Op op);
};
