#pragma once
// The shapes of texture projections in the views: a box (cubic and
// environment maps, area-light boxes, the texture preview's cube), a
// cylinder open by its sweep, a rectangle in the xy plane and a sphere cut to
// a band of latitudes.  Never screen-sized; angles in degrees.
#include <cstdint>
#include <memory>

#include "animator/display/primitives/display_primitive.h"

class DisplayPMapCube : public DisplayPrimitive {
 public:
  explicit DisplayPMapCube(std::uint32_t drawMode);
  // Only a change of size rewrites the box: the centre alone is not stored.
  void SetBox(double sx, double sy, double sz, double cx, double cy, double cz);
  float size[3] = {1, 1, 1};
};

// About the y axis, from angle 0 at +z.
class DisplayPMapCylinder : public DisplayPrimitive {
 public:
  explicit DisplayPMapCylinder(std::uint32_t drawMode);
  void SetGeometry(double radius, double sweep, double height);
  float radius = 1, height = 1, sweep = 360;

 private:
  void Rewrite();
};

class DisplayPMapFlat : public DisplayPrimitive {
 public:
  explicit DisplayPMapFlat(std::uint32_t drawMode);
  void SetSize(double width, double height);
  // 1 when a border is within the line pick's reach, else the base's answer
  // for the rectangle.
  std::int32_t HitTestPoint(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                            const FWPoint& point) override;
  float width = 1, height = 1;

 private:
  std::unique_ptr<PolygonSet> sides_;
};

class DisplayPMapSphere : public DisplayPrimitive {
 public:
  explicit DisplayPMapSphere(std::uint32_t drawMode);
  void SetGeometry(double radius, double longitudeSweep, double latitudeSweep, double latitudeShift,
                   double latitudeExtent);
  float radius = 1, longitudeSweep = 360, latitudeSweep = 180, latitudeShift = 0, latitudeExtent = 180;

 private:
  void Rewrite();
};
