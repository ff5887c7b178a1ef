/*
 * Builds, draws, picks and measures the wire shapes that stand for a map's projection. The factory
 * picks a shape from the map's role and projection; after that each shape recomputes its geometry
 * from the map's present values at the start of every draw, hit test and extent pass, so nothing
 * has to tell it that the map changed. Hit tests answer with a part code: 0 for a miss, 1 for the
 * body, 10 to 13 for handles and 14 to 16 for the x, y and z axes. Only the sphere carries state
 * from one pass to another, the bounds it was last measured with.
 */
#include "animator/materials/texture_ui/texture_gizmos.h"

#include "animator/display/drawing/region.h"
#include "animator/materials/maps/map_record_kinds.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/map_record_values.h"
#include "animator/materials/placement/texture_placement.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/scene/map_region.h"
#include "animator/elements/records/effector_region.h"
#include "base/object_list.h"

namespace {

const std::uint8_t kGreen[4] = {255, 0, 255, 0};
const std::uint8_t kBlue[4] = {255, 0, 0, 255};
const std::uint8_t kOrange[4] = {255, 255, 31, 0};
// The edge handles' radius.
constexpr double kHandleDiameter = 2;

// The current value of a size slot (0 to 3), from its channel when it has one.
double SlotNow(const MapRecord& map, int slot) {
  // Starts from the stored field, which stays as the result when the slot has no channel value to
  // replace it.
  double v = map.params.doubles[slot];
  MapChannelScalar(map, map.projectionChannels[slot], MapTime(), &v);
  return v;
}
// Only a channel's value is rounded to single precision; a stored field keeps its full double. A
// channel giving 0.1 yields about 0.1000000015, while a stored 0.1 comes back unchanged.
double SlotNowAsFloat(const MapRecord& map, int slot) {
  double v = map.params.doubles[slot];
  if (MapChannelScalar(map, map.projectionChannels[slot], MapTime(), &v)) v = float(v);
  return v;
}

// Turns the primitive's hit result into yes or no; zero and negative results both count as a miss.
bool Hit(DisplayPrimitive& p, ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& m, FWPoint point) {
  return p.HitTestPoint(view, drawer, &m, point) > 0;
}

// The frame is the crop's extent narrowed to 16 bits: left 10 and right 330 give a width of 320.
// The sizes are slots 0 to 2 at the current time; slot 3 is not read here.
void CropFrame(const MapRecord& map, std::int16_t* width, std::int16_t* height, double sizes[3]) {
  *width = std::int16_t(map.cropRect.right - map.cropRect.left);
  *height = std::int16_t(map.cropRect.bottom - map.cropRect.top);
  for (int i = 0; i < 3; ++i) sizes[i] = SlotNow(map, i);
}

// The x arrow and line run to -x, the others to +y and +z.
template <int N>
void SetAxes(DisplayPPointer (&arrows)[N], DisplayPLine (&lines)[N], const double (&length)[N]) {
  // The index doubles as the axis number and the sign of the length gives the direction. N comes
  // from the arrays, so a shape with two arrows passes two lengths and gets no z axis.
  for (int i = 0; i < N; ++i) {
    arrows[i].SetOffsetAndAxis(length[i], i);
    lines[i].SetLength(length[i], i);
  }
}

// The frame through the gizmo's own (virtual) frame size, then its update.
template <class Gizmo>
void Update(Gizmo& gizmo) {
  // GetFrameSize is virtual, so a derived gizmo changes its proportions by overriding that alone.
  // The shader gizmo runs the cubic Draw and HitTest unchanged and still gets its own frame here.
  std::int16_t w = 0, h = 0;
  double s[3];
  gizmo.GetFrameSize(&w, &h, s);
  gizmo.UpdateGeometry(w, h, s);
}

}  // namespace

// The base gizmo shows nothing, is never hit and leaves the bounds as they are, so a shape that
// overrides none of these is harmless to the passes that call it.
bool TexturePrimitive::Draw(ViewRecord*, GeometryDrawer*, const Atlas::Matrix4&) { return true; }
std::int32_t TexturePrimitive::HitTest(ViewRecord*, GeometryDrawer*, const Atlas::Matrix4&, FWPoint) { return 0; }
void TexturePrimitive::AddToExtent(ViewRecord*, GeometryDrawer*, const Atlas::Matrix4&, RegionBox*) {}

// --- Cubic and shader.

void TexturePrimitiveCubic::GetFrameSize(std::int16_t* width, std::int16_t* height, double sizes[3]) {
  CropFrame(*map_, width, height, sizes);
}

void TexturePrimitiveShader::GetFrameSize(std::int16_t* width, std::int16_t* height, double sizes[3]) {
  // The call is kept for the sizes; the crop frame it also writes is then replaced by 1 by 1. The
  // box therefore has the sizes themselves as its sides: 2, 3 and 4 give a box of 2 by 3 by 4.
  TexturePrimitiveCubic::GetFrameSize(width, height, sizes);
  *width = *height = 1;
}

void TexturePrimitiveCubic::UpdateGeometry(double w, double h, const double s[3]) {
  // For a crop of 200 by 100 and sizes 1, 1 and 0.5 the box is 200 by 100 by 100 and the half
  // extents are 100, 50 and 50, while the z arrow's length is 100 / 2 * 0.5 = 25.
  box.SetBox(w * s[0], h * s[1], w * s[2], 0, 0, 0);
  half[0] = w / 2 * s[0], half[1] = h / 2 * s[1], half[2] = w / 2 * s[2];
  // The z arrow is half the crop's height long, though the box's depth
  // follows its width.
  SetAxes(parts.arrows, parts.lines, {-half[0], half[1], h / 2 * s[2]});
}

namespace {

// The cubic gizmo's handles in drawing order.
struct CubicHandles {
  // Works out the handle centres from the half extents, in the gizmo's own space before the
  // matrix. An edge's middle has a literal zero on the axis the edge runs along; a corner uses all
  // three half extents. Draw and HitTest both build from here, so what is picked lies where it was
  // drawn.
  explicit CubicHandles(const double (&half)[3]) {
    const double a = half[0], b = half[1], c = half[2];
    const double e[12][3] = {{-a, 0, -c}, {a, 0, -c}, {0, b, -c}, {0, -b, -c}, {-a, 0, c}, {a, 0, c},
                             {0, b, c},   {0, -b, c}, {-a, b, 0}, {a, b, 0},   {-a, -b, 0}, {a, -b, 0}};
    const double k[8][3] = {{-a, b, -c}, {-a, -b, -c}, {a, -b, -c}, {a, b, -c},
                            {-a, b, c},  {-a, -b, c},  {a, -b, c},  {a, b, c}};
    for (int i = 0; i < 12; ++i)
      for (int j = 0; j < 3; ++j) edges[i][j] = e[i][j];
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 3; ++j) corners[i][j] = k[i][j];
  }
  double edges[12][3];
  double corners[8][3];
};

// Edge handles by the plane they lie in: y = 0, x = 0, z = 0.  The
// positions are written with literal zeros, so comparing with 0 is exact.
std::int32_t EdgeCode(const double (&e)[3]) {
  // For example {-a, 0, -c} gives 12, {0, b, -c} gives 13 and {-a, b, 0} gives 10.
  if (e[1] == 0) return 12;
  if (e[0] == 0) return 13;
  return 10;
}

}  // namespace

bool TexturePrimitiveCubic::Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& m) {
  Update(*this);
  const std::uint8_t* colours[3] = {kOrange, kGreen, kBlue};
  box.Draw(view, drawer, &m, kGreen);
  for (int i = 0; i < 3; ++i) parts.arrows[i].Draw(view, drawer, &m, colours[i]);
  for (int i = 0; i < 3; ++i) parts.lines[i].Draw(view, drawer, &m, colours[i]);
  // Built only after Update has refreshed the half extents, otherwise the handles would sit on the
  // previous box.
  const CubicHandles handles(half);
  for (const auto& e : handles.edges) {
    // One handle primitive serves all the edges: it is moved, drawn and moved again. Its position
    // between passes means nothing, so it must be set before each use.
    parts.edgeHandle.SetCenterAndDiameter(e[0], e[1], e[2], kHandleDiameter);
    parts.edgeHandle.Draw(view, drawer, &m, kGreen);
  }
  for (const auto& k : handles.corners) {
    parts.cornerHandle.SetCenter(k[0], k[1], k[2]);
    parts.cornerHandle.Draw(view, drawer, &m, kGreen);
  }
  return true;
}

std::int32_t TexturePrimitiveCubic::HitTest(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& m,
                                            FWPoint point) {
  Update(*this);
  // The first hit wins, so the order is the priority: axes, corners, edges, then the box. The
  // handles lie on the box itself, and testing the box earlier would hide them behind code 1. An
  // arrow and its line share a code, 14 for x up to 16 for z.
  for (int i = 0; i < 3; ++i)
    if (Hit(parts.arrows[i], view, drawer, m, point) || Hit(parts.lines[i], view, drawer, m, point)) return 14 + i;
  const CubicHandles handles(half);
  for (const auto& k : handles.corners) {
    parts.cornerHandle.SetCenter(k[0], k[1], k[2]);
    if (Hit(parts.cornerHandle, view, drawer, m, point)) return 11;
  }
  for (const auto& e : handles.edges) {
    parts.edgeHandle.SetCenterAndDiameter(e[0], e[1], e[2], kHandleDiameter);
    if (Hit(parts.edgeHandle, view, drawer, m, point)) return EdgeCode(e);
  }
  return Hit(box, view, drawer, m, point) ? 1 : 0;
}

void TexturePrimitiveCubic::AddToExtent(ViewRecord* view, GeometryDrawer*, const Atlas::Matrix4& m,
                                        RegionBox* bounds) {
  Update(*this);
  // The box alone is measured; the arrows and handles add nothing to the bounds.
  box.AddToExtent(view, nullptr, &m, bounds);
}

// --- Flat and rotated flat.

void TexturePrimitiveFlat::GetFrameSize(std::int16_t* width, std::int16_t* height, double sizes[3]) {
  CropFrame(*map_, width, height, sizes);
}

void TexturePrimitiveFlatRoto::GetFrameSize(std::int16_t* width, std::int16_t* height, double sizes[3]) {
  TexturePrimitiveFlat::GetFrameSize(width, height, sizes);
  // Only the first two sizes pass through the owner's scale. The third, which sets the z arrow's
  // length, stays as the slot gives it.
  MapRecordOwnerScale(*map_, &sizes[0], &sizes[1]);
}

void TexturePrimitiveFlat::UpdateGeometry(double w, double h, const double s[3]) {
  // For a crop of 320 by 240 and sizes 0.5, 1 and 1 the rectangle is 160 by 240, the half extents
  // are 80 and 120, and the z arrow's length is 120.
  rectangle.SetSize(w * s[0], h * s[1]);
  half[0] = w / 2 * s[0], half[1] = h / 2 * s[1];
  SetAxes(parts.arrows, parts.lines, {-half[0], half[1], h / 2 * s[2]});
}

bool TexturePrimitiveFlat::Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& m) {
  Update(*this);
  const double a = half[0], b = half[1];
  const std::uint8_t* colours[3] = {kOrange, kGreen, kBlue};
  rectangle.Draw(view, drawer, &m, kGreen);
  for (int i = 0; i < 3; ++i) parts.arrows[i].Draw(view, drawer, &m, colours[i]);
  for (int i = 0; i < 3; ++i) parts.lines[i].Draw(view, drawer, &m, colours[i]);
  // Only the right and bottom edges get a handle; the middles of the left and top edges are where
  // the x and y arrows end.
  const double edges[2][2] = {{a, 0}, {0, -b}};
  for (const auto& e : edges) {
    parts.edgeHandle.SetCenterAndDiameter(e[0], e[1], 0, kHandleDiameter);
    parts.edgeHandle.Draw(view, drawer, &m, kGreen);
  }
  const double corners[4][2] = {{-a, b}, {-a, -b}, {a, -b}, {a, b}};
  for (const auto& k : corners) {
    parts.cornerHandle.SetCenter(k[0], k[1], 0);
    parts.cornerHandle.Draw(view, drawer, &m, kGreen);
  }
  return true;
}

std::int32_t TexturePrimitiveFlat::HitTest(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& m,
                                           FWPoint point) {
  Update(*this);
  const double a = half[0], b = half[1];
  const double corners[4][2] = {{a, b}, {a, -b}, {-a, -b}, {-a, b}};
  // Corners are tested ahead of edges, arrows and lines, and the rectangle last, since it would
  // otherwise answer 1 for points on the parts drawn over it.
  for (const auto& k : corners) {
    parts.cornerHandle.SetCenter(k[0], k[1], 0);
    if (Hit(parts.cornerHandle, view, drawer, m, point)) return 11;
  }
  parts.edgeHandle.SetCenterAndDiameter(a, 0, 0, kHandleDiameter);
  if (Hit(parts.edgeHandle, view, drawer, m, point)) return 12;
  parts.edgeHandle.SetCenterAndDiameter(0, -b, 0, kHandleDiameter);
  if (Hit(parts.edgeHandle, view, drawer, m, point)) return 13;
  // An arrow answers with the code of the edge handle opposite it, 12 for x and 13 for y, so
  // either end of an axis reports the same part. Codes 14 and up come from the lines alone here,
  // unlike on the cubic gizmo.
  if (Hit(parts.arrows[0], view, drawer, m, point)) return 12;
  if (Hit(parts.arrows[1], view, drawer, m, point)) return 13;
  // The z arrow is drawn but not picked: dragging along the view axis
  // means nothing for a flat map.
  for (int i = 0; i < 3; ++i)
    if (Hit(parts.lines[i], view, drawer, m, point)) return 14 + i;
  return Hit(rectangle, view, drawer, m, point) ? 1 : 0;
}

void TexturePrimitiveFlat::AddToExtent(ViewRecord* view, GeometryDrawer*, const Atlas::Matrix4& m,
                                       RegionBox* bounds) {
  Update(*this);
  rectangle.AddToExtent(view, nullptr, &m, bounds);
  // Unlike the cubic gizmo, the arrows are measured too. The z arrow leaves the rectangle's plane,
  // so the rectangle alone would not cover it.
  for (DisplayPPointer& arrow : parts.arrows) arrow.AddToExtent(view, nullptr, &m, bounds);
}

// --- Planar.

void TexturePrimitivePlanar::UpdateGeometry(double s) {
  // A square of side s around the origin with two arrows reaching its left and top edges: s = 10
  // puts them at x = -5 and y = 5.
  rectangle.SetSize(s, s);
  SetAxes(arrows, lines, {-s / 2, s / 2});
}

bool TexturePrimitivePlanar::Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& m) {
  // The size comes from the map's owner, not from the map's own size slots or crop.
  UpdateGeometry(OwnerGizmoSize(*map_));
  rectangle.Draw(view, drawer, &m, kGreen);
  arrows[0].Draw(view, drawer, &m, kOrange);
  arrows[1].Draw(view, drawer, &m, kGreen);
  lines[0].Draw(view, drawer, &m, kOrange);
  lines[1].Draw(view, drawer, &m, kGreen);
  return true;
}

std::int32_t TexturePrimitivePlanar::HitTest(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& m,
                                             FWPoint point) {
  UpdateGeometry(OwnerGizmoSize(*map_));
  for (int i = 0; i < 2; ++i)
    if (Hit(arrows[i], view, drawer, m, point) || Hit(lines[i], view, drawer, m, point)) return 14 + i;
  return Hit(rectangle, view, drawer, m, point) ? 1 : 0;
}

void TexturePrimitivePlanar::AddToExtent(ViewRecord* view, GeometryDrawer*, const Atlas::Matrix4& m,
                                         RegionBox* bounds) {
  UpdateGeometry(OwnerGizmoSize(*map_));
  rectangle.AddToExtent(view, nullptr, &m, bounds);
}

// --- Cylinder.

void TexturePrimitiveCylinder::UpdateGeometry(double radius, double sweep, double height) {
  cylinder.SetGeometry(radius, sweep, height);
  // The single arrow runs along y from the centre to half the height, so a height of 100 puts it
  // at 50.
  arrow.SetOffsetAndAxis(height / 2, 1);
  line.SetLength(height / 2, 1);
}

namespace {
void UpdateCylinder(TexturePrimitiveCylinder& gizmo, const MapRecord& map) {
  // Both the flag for absolute sizes and the channels are resolved in CylinderGizmoParameters, so
  // the passes below work from finished numbers.
  const CylinderGizmoValues v = CylinderGizmoParameters(map);
  gizmo.UpdateGeometry(v.radius, v.sweep, v.height);
}
}  // namespace

bool TexturePrimitiveCylinder::Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& m) {
  UpdateCylinder(*this, *map_);
  cylinder.Draw(view, drawer, &m, kGreen);
  arrow.Draw(view, drawer, &m, kGreen);
  line.Draw(view, drawer, &m, kGreen);
  return true;
}

std::int32_t TexturePrimitiveCylinder::HitTest(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& m,
                                               FWPoint point) {
  UpdateCylinder(*this, *map_);
  // 15 is the y axis code, 14 plus axis 1, the same as on the gizmos with more axes.
  if (Hit(arrow, view, drawer, m, point) || Hit(line, view, drawer, m, point)) return 15;
  return Hit(cylinder, view, drawer, m, point) ? 1 : 0;
}

void TexturePrimitiveCylinder::AddToExtent(ViewRecord* view, GeometryDrawer*, const Atlas::Matrix4& m,
                                           RegionBox* bounds) {
  UpdateCylinder(*this, *map_);
  cylinder.AddToExtent(view, nullptr, &m, bounds);
}

// --- Environment.

void TexturePrimitiveEnvironment::UpdateGeometry(double s) {
  // The cube's side is s, so its faces and the arrows reach s / 2 from the centre.
  cube.SetBox(s, s, s, 0, 0, 0);
  SetAxes(arrows, lines, {-s / 2, s / 2, s / 2});
}

bool TexturePrimitiveEnvironment::Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& m) {
  UpdateGeometry(OwnerGizmoSize(*map_));
  const std::uint8_t* colours[3] = {kOrange, kGreen, kGreen};
  cube.Draw(view, drawer, &m, kGreen);
  for (int i = 0; i < 3; ++i) arrows[i].Draw(view, drawer, &m, colours[i]);
  for (int i = 0; i < 3; ++i) lines[i].Draw(view, drawer, &m, colours[i]);
  return true;
}

std::int32_t TexturePrimitiveEnvironment::HitTest(ViewRecord* view, GeometryDrawer* drawer,
                                                  const Atlas::Matrix4& m, FWPoint point) {
  UpdateGeometry(OwnerGizmoSize(*map_));
  // The arrows and lines are drawn but not tested; the cube is the only part that can be picked.
  return Hit(cube, view, drawer, m, point) ? 1 : 0;
}

void TexturePrimitiveEnvironment::AddToExtent(ViewRecord* view, GeometryDrawer*, const Atlas::Matrix4& m,
                                              RegionBox* bounds) {
  UpdateGeometry(OwnerGizmoSize(*map_));
  cube.AddToExtent(view, nullptr, &m, bounds);
}

// --- Sphere.

TexturePrimitiveSphere::TexturePrimitiveSphere(MapRecord* map) : TexturePrimitive(map) {
  // Gives the radius something to start from when the sphere is drawn or hit before its first
  // extent pass.
  RegionSetUnitBox(&cachedBounds, 1);
}

void TexturePrimitiveSphere::UpdateGeometry(const SphereGizmoValues& v) {
  sphere.SetGeometry(v.radius, v.longitudeSweep, v.latitudeExtent, v.latitudeOffset, v.latitudeEnd);
  arrow.SetOffsetAndAxis(v.radius, 1);
  line.SetLength(v.radius, 1);
}

void TexturePrimitiveSphere::Update() { UpdateGeometry(SphereGizmoParameters(*map_, &cachedBounds)); }

bool TexturePrimitiveSphere::Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& m) {
  Update();
  sphere.Draw(view, drawer, &m, kGreen);
  arrow.Draw(view, drawer, &m, kGreen);
  line.Draw(view, drawer, &m, kGreen);
  return true;
}

std::int32_t TexturePrimitiveSphere::HitTest(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& m,
                                             FWPoint point) {
  Update();
  if (Hit(arrow, view, drawer, m, point) || Hit(line, view, drawer, m, point)) return 15;
  return Hit(sphere, view, drawer, m, point) ? 1 : 0;
}

void TexturePrimitiveSphere::AddToExtent(ViewRecord* view, GeometryDrawer*, const Atlas::Matrix4& m,
                                         RegionBox* bounds) {
  // Copied before the sphere adds itself, so its radius follows what was measured earlier in the
  // pass and not its own extent. Content to be enclosed must therefore be accumulated first. Later
  // draws and hit tests reuse the copy, which keeps them at the measured size.
  if (bounds) cachedBounds = *bounds;
  Update();
  sphere.AddToExtent(view, nullptr, &m, bounds);
  arrow.AddToExtent(view, nullptr, &m, bounds);
}

// --- Choice and parameters.

std::unique_ptr<TexturePrimitive> TexturePrimitiveFactory(MapRecord* map) {
  // The result may be null: for no map, for projection 6 and for roles other than 1, 2 and 4. The
  // gizmo keeps working on the map it is given and reads it in each pass, so the map must outlive
  // it.
  if (!map) return nullptr;
  const std::int16_t p = map->projection;
  switch (map->role) {
    case 1:
      switch (p) {
        case 2: return std::make_unique<TexturePrimitiveCylinder>(map);
        case 3: return std::make_unique<TexturePrimitiveSphere>(map);
        case 4: return std::make_unique<TexturePrimitiveCubic>(map);
        case 6: return nullptr;
        case kProjectionShaderMap: return std::make_unique<TexturePrimitiveShader>(map);
        default: return std::make_unique<TexturePrimitiveFlat>(map);
      }
    case 2:
      switch (p) {
        case 2: return std::make_unique<TexturePrimitiveCylinder>(map);
        case 3:
        case 7:
        case 8: return std::make_unique<TexturePrimitiveSphere>(map);
        case 4:
        case 9: return std::make_unique<TexturePrimitiveEnvironment>(map);
        case 5: return std::make_unique<TexturePrimitivePlanar>(map);
        case 6: return nullptr;
        case kProjectionShaderMap:
          // A spherical shader map gets the sphere, sized from the cached bounds; other shader
          // maps get the box with the 1 by 1 frame.
          if (MapRecordIsSphericalShader(*map)) return std::make_unique<TexturePrimitiveSphere>(map);
          return std::make_unique<TexturePrimitiveShader>(map);
        // In this role projection 4 takes the cube sized by the owner, so the box built from the
        // map's own sizes is reached through 1001.
        case 1001: return std::make_unique<TexturePrimitiveCubic>(map);
        default:
          if (MapRecordIsRotatedFlat(*map)) return std::make_unique<TexturePrimitiveFlatRoto>(map);
          return std::make_unique<TexturePrimitiveFlat>(map);
      }
    case 4:
      switch (p) {
        case 2: return std::make_unique<TexturePrimitiveCylinder>(map);
        case 3: return std::make_unique<TexturePrimitiveSphere>(map);
        case 4: return std::make_unique<TexturePrimitiveCubic>(map);
        case 6:
        case kProjectionShaderMap: return nullptr;
        default: return std::make_unique<TexturePrimitiveFlat>(map);
      }
    default: return nullptr;
  }
}

CylinderGizmoValues CylinderGizmoParameters(const MapRecord& map) {
  CylinderGizmoValues v;
  v.radius = SlotNowAsFloat(map, 0);
  v.sweep = SlotNowAsFloat(map, 1);
  // Slot 2 is a factor on a base height: slot 3 with absolute sizes, else the crop's height. A
  // factor of 0.5 gives 100 for a crop 200 high, or 40 with the flag set and slot 3 at 80.
  const double across = map.mapFlags & kMapFlagAbsoluteSizes ? SlotNowAsFloat(map, 3)
                                                             : double(map.cropRect.bottom - map.cropRect.top);
  v.height = SlotNowAsFloat(map, 2) * across;
  return v;
}

SphereGizmoValues SphereGizmoParameters(const MapRecord& map, const RegionBox* bounds) {
  // Values that the chosen case does not set keep the defaults of the struct.
  SphereGizmoValues v;
  switch (map.projection) {
    case 3:
      v.radius = SlotNow(map, 0);
      v.longitudeSweep = SlotNow(map, 1);
      v.latitudeExtent = SlotNow(map, 2);
      // In role 2 slot 3 is not read, and the latitude offset keeps its default.
      if (map.role != 2) v.latitudeOffset = SlotNow(map, 3);
      break;
    case 7:
    case 8:
      // Slot 0 is the latitude end here and not the radius. The radius is a tenth more than that
      // of the bounds, 11 for 10, so the sphere stands just outside them; without bounds it keeps
      // its default.
      v.latitudeEnd = SlotNow(map, 0);
      if (bounds) v.radius = 1.1 * RegionGetRadius(*bounds);
      break;
    case kProjectionShaderMap:
      if (bounds) v.radius = 1.1 * RegionGetRadius(*bounds);
      break;
    default: break;
  }
  return v;
}

// Gives the planar and environment gizmos their side length. A group's or effector's bounding
// radius is used as the whole side, so a radius of 10 makes a shape reaching 5 from its centre. No
// owner, or one of another kind, gives 1.
double OwnerGizmoSize(const MapRecord& map) {
  Element* owner = MapRecordGetOwner(&map);
  if (!owner) return 1;
  RegionBox region;
  switch (Atlas::ObjectNodeKind(owner)) {
    case kKindGroup: Group_GetBoundsRecord(owner, &region); return RegionGetRadius(region);
    case kKindEffector: EffectorGetRegion(owner, &region); return RegionGetRadius(region);
    default: return 1;
  }
}
