#pragma once
// The projection gizmo of a map as the texture dialog's preview shows it: a
// wire box, rectangle, cylinder, sphere or cube of the map's current size
// with axis arrows, axis lines and handles, drawn, picked and measured from
// the map's values each time, so it always follows the map's animation.
// The display primitives it is made of rebuild their vertices only when a
// size changed; one edge handle and one corner handle are moved to every
// handle position in turn.
//
// Part codes of HitTest: 0 nothing, 1 the outline; cubic: 10, 12, 13 an
// edge handle in the plane z, y, x = 0, 11 a corner, 14 to 16 the x, y, z
// arrow or line; flat: 11 a corner, 12 the right handle or x arrow, 13 the
// bottom handle or y arrow, 14 to 16 the x, y, z line; planar: 14, 15;
// cylinder and sphere: 15.
#include <cstdint>
#include <memory>

#include "animator/display/drawing/view_record.h"
#include "animator/display/primitives/handle_shapes.h"
#include "animator/display/primitives/map_gizmos.h"
#include "animator/display/primitives/primitive_shapes.h"
#include "animator/scene/map_record.h"
#include "animator/scene/region_box.h"
#include "base/fw_rect.h"
#include "base/math/matrix4.h"

class GeometryDrawer;

// Display kinds of the gizmos' primitives.
constexpr std::uint32_t kGizmoSolidKind = 7, kGizmoShellKind = 2002, kGizmoWireKind = 2003;

class TexturePrimitive {
 public:
  explicit TexturePrimitive(MapRecord* map) : map_(map) {}
  virtual ~TexturePrimitive() = default;
  TexturePrimitive(const TexturePrimitive&) = delete;
  TexturePrimitive& operator=(const TexturePrimitive&) = delete;

  // `matrix` takes gizmo space into the view's world.
  virtual bool Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& matrix);
  virtual std::int32_t HitTest(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& matrix,
                               FWPoint point);
  virtual void AddToExtent(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& matrix,
                           RegionBox* bounds);

  MapRecord* Map() const { return map_; }

 protected:
  MapRecord* map_;  // not owned
};

// The x, y and z arrows and axis lines of the cubic and flat gizmos, with
// their one edge handle and one corner handle.
struct GizmoHandles {
  DisplayPPointer arrows[3]{DisplayPPointer(kGizmoSolidKind), DisplayPPointer(kGizmoSolidKind),
                            DisplayPPointer(kGizmoSolidKind)};
  DisplayPLine lines[3]{DisplayPLine(kGizmoWireKind), DisplayPLine(kGizmoWireKind), DisplayPLine(kGizmoWireKind)};
  DisplayPSphere edgeHandle{kGizmoSolidKind};
  DisplayPCube cornerHandle{kGizmoSolidKind};
};

// The box of a cubic map: crop width x size 1, crop height x size 2, crop
// width x size 3.
class TexturePrimitiveCubic : public TexturePrimitive {
 public:
  explicit TexturePrimitiveCubic(MapRecord* map) : TexturePrimitive(map) {}
  bool Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& matrix) override;
  std::int32_t HitTest(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& matrix,
                       FWPoint point) override;
  void AddToExtent(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& matrix,
                   RegionBox* bounds) override;
  // The crop's width and height and the first three sizes at the current time.
  virtual void GetFrameSize(std::int16_t* width, std::int16_t* height, double sizes[3]);
  void UpdateGeometry(double width, double height, const double sizes[3]);

  DisplayPMapCube box{kGizmoWireKind};
  GizmoHandles parts;
  // Half the box's sides, as the last update left them.
  double half[3] = {0, 0, 0};
};

// A shader map's box: its frame counts 1 by 1.
class TexturePrimitiveShader : public TexturePrimitiveCubic {
 public:
  using TexturePrimitiveCubic::TexturePrimitiveCubic;
  void GetFrameSize(std::int16_t* width, std::int16_t* height, double sizes[3]) override;
};

class TexturePrimitiveFlat : public TexturePrimitive {
 public:
  explicit TexturePrimitiveFlat(MapRecord* map) : TexturePrimitive(map) {}
  bool Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& matrix) override;
  std::int32_t HitTest(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& matrix,
                       FWPoint point) override;
  void AddToExtent(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& matrix,
                   RegionBox* bounds) override;
  virtual void GetFrameSize(std::int16_t* width, std::int16_t* height, double sizes[3]);
  void UpdateGeometry(double width, double height, const double sizes[3]);

  DisplayPMapFlat rectangle{kGizmoWireKind};
  GizmoHandles parts;
  double half[2] = {0, 0};
};

// A camera's or light's frame map, sized by the owner's frame.
class TexturePrimitiveFlatRoto : public TexturePrimitiveFlat {
 public:
  using TexturePrimitiveFlat::TexturePrimitiveFlat;
  void GetFrameSize(std::int16_t* width, std::int16_t* height, double sizes[3]) override;
};

// A planar reflection: a square of the owner's size.
class TexturePrimitivePlanar : public TexturePrimitive {
 public:
  explicit TexturePrimitivePlanar(MapRecord* map) : TexturePrimitive(map) {}
  bool Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& matrix) override;
  std::int32_t HitTest(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& matrix,
                       FWPoint point) override;
  void AddToExtent(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& matrix,
                   RegionBox* bounds) override;
  void UpdateGeometry(double size);

  DisplayPMapFlat rectangle{kGizmoWireKind};
  DisplayPPointer arrows[2]{DisplayPPointer(kGizmoSolidKind), DisplayPPointer(kGizmoSolidKind)};
  DisplayPLine lines[2]{DisplayPLine(kGizmoWireKind), DisplayPLine(kGizmoWireKind)};
};

class TexturePrimitiveCylinder : public TexturePrimitive {
 public:
  explicit TexturePrimitiveCylinder(MapRecord* map) : TexturePrimitive(map) {}
  bool Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& matrix) override;
  std::int32_t HitTest(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& matrix,
                       FWPoint point) override;
  void AddToExtent(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& matrix,
                   RegionBox* bounds) override;
  void UpdateGeometry(double radius, double sweep, double height);

  DisplayPMapCylinder cylinder{kGizmoShellKind};
  DisplayPPointer arrow{kGizmoSolidKind};
  DisplayPLine line{kGizmoWireKind};
};

// An environment cube of the owner's size.
class TexturePrimitiveEnvironment : public TexturePrimitive {
 public:
  explicit TexturePrimitiveEnvironment(MapRecord* map) : TexturePrimitive(map) {}
  bool Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& matrix) override;
  std::int32_t HitTest(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& matrix,
                       FWPoint point) override;
  void AddToExtent(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& matrix,
                   RegionBox* bounds) override;
  void UpdateGeometry(double size);

  DisplayPMapCube cube{kGizmoWireKind};
  DisplayPPointer arrows[3]{DisplayPPointer(kGizmoSolidKind), DisplayPPointer(kGizmoSolidKind),
                            DisplayPPointer(kGizmoSolidKind)};
  DisplayPLine lines[3]{DisplayPLine(kGizmoWireKind), DisplayPLine(kGizmoWireKind), DisplayPLine(kGizmoWireKind)};
};

struct SphereGizmoValues {
  double radius = 1, longitudeSweep = 360, latitudeExtent = 180, latitudeOffset = 0, latitudeEnd = 180;
};

class TexturePrimitiveSphere : public TexturePrimitive {
 public:
  explicit TexturePrimitiveSphere(MapRecord* map);
  bool Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& matrix) override;
  std::int32_t HitTest(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& matrix,
                       FWPoint point) override;
  // Keeps the bounds accumulated so far, so that an environment or shader
  // shell encloses them with a tenth to spare.
  void AddToExtent(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& matrix,
                   RegionBox* bounds) override;
  void UpdateGeometry(const SphereGizmoValues& values);

  DisplayPMapSphere sphere{kGizmoShellKind};
  DisplayPPointer arrow{kGizmoSolidKind};
  DisplayPLine line{kGizmoWireKind};
  RegionBox cachedBounds;

 private:
  void Update();
};

// The gizmo for the map by its role and projection; null for a map that
// has none (no map, role 3, camera projections, group shader maps).
std::unique_ptr<TexturePrimitive> TexturePrimitiveFactory(MapRecord* map);

struct CylinderGizmoValues {
  double radius = 1, sweep = 360, height = 1;
};
CylinderGizmoValues CylinderGizmoParameters(const MapRecord& map);
SphereGizmoValues SphereGizmoParameters(const MapRecord& map, const RegionBox* bounds);
// The radius of the owner group's bounds or effector's region, else 1.
double OwnerGizmoSize(const MapRecord& map);
