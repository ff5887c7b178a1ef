/*
 * Turns, moves and sizes a map so that it lies on one face or on the selected faces of a group.
 * Both entry points read the display mesh, bring the polygons into world space and reduce them to
 * a centroid and a normal. From these they form an axis frame, whose inverse becomes the map's
 * rotation. Aligning to one face sets rotation and, for some projections, offset; fitting to a
 * selection also measures the faces along the frame's axes to set the size. A false result comes
 * before any write to the map.
 */
#include "animator/materials/maps/map_face_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "animator/display/mesh/display_mesh.h"
#include "animator/materials/maps/map_record_fit.h"
#include "animator/materials/maps/map_record_values.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/scene/map_record.h"
#include "base/math/matrix.h"
#include "base/math/rotation_order.h"
#include "base/math/vector3.h"
#include "base/object_list.h"

namespace {

using namespace MapChannels;
using Atlas::Matrix4;

constexpr double kDegrees = 0.017453292;

// Borrows the polygon and vertex lists from the group's display mesh, so it must not outlive that
// mesh.
struct Mesh {
  const PolygonSet* polygons = nullptr;
  const VertexList* vertices = nullptr;
  Matrix4 world;
};

// Fails for anything but a group whose display mesh has faces and at least one vertex; `out` is
// filled only on success.
bool MeshOf(Element* group, Mesh* out) {
  if (!group || Atlas::ObjectNodeKind(group) != kKindGroup) return false;
  const GroupDisplayMesh* mesh = Group_GetModel(group);
  if (!mesh || !mesh->faceSet || !mesh->vertices || mesh->vertices->Count() == 0) return false;
  out->polygons = mesh->faceSet.get();
  out->vertices = mesh->vertices.get();
  Element_GetWorldMatrix(group, &out->world);
  return true;
}

// The polygon's vertices in world space; empty when it has fewer than three
// or names a vertex the list lacks.
std::vector<Atlas::Vector3> WorldVertices(const Mesh& mesh, std::int32_t polygon) {
  std::vector<Atlas::Vector3> out;
  const std::vector<std::int32_t>& indices = mesh.polygons->indices[std::size_t(polygon)];
  if (indices.size() < 3) return out;
  for (std::int32_t i : indices) {
    // One bad index rejects the whole polygon, since a partial outline would give a false centroid
    // and normal.
    if (i < 0 || i >= mesh.vertices->Count()) return {};
    double v[4];
    mesh.vertices->Get(i, v);
    double x = v[0], y = v[1], z = v[2];
    Atlas::TransformPointInPlace(x, y, z, mesh.world);
    out.push_back({x, y, z});
  }
  return out;
}

// Needs at least one point, as it divides by the count; both callers make sure of that first.
Atlas::Vector3 Centroid(const std::vector<Atlas::Vector3>& points) {
  Atlas::Vector3 c{0, 0, 0};
  for (const Atlas::Vector3& p : points) c.x += p.x, c.y += p.y, c.z += p.z;
  const double n = double(points.size());
  return {c.x / n, c.y / n, c.z / n};
}

// The unit normal from the first two edges; zero when they are parallel.
Atlas::Vector3 UnitNormal(const std::vector<Atlas::Vector3>& p) {
  // Only the first three vertices count. (0,0,0), (1,0,0), (1,1,0) give (0,0,1), and the opposite
  // winding gives (0,0,-1).
  const double ax = p[1].x - p[0].x, ay = p[1].y - p[0].y, az = p[1].z - p[0].z;
  const double bx = p[2].x - p[1].x, by = p[2].y - p[1].y, bz = p[2].z - p[1].z;
  Atlas::Vector3 n{ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
  const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (length == 0) return {0, 0, 0};
  return {n.x / length, n.y / length, n.z / length};
}

// Starts from the stored second parameter, which the projection's channel may replace with its
// value at the default time.
double CylinderAngle(const MapRecord& map) {
  double angle = map.params.doubles[1];
  MapChannelScalar(map, map.projectionChannels[1], MapTime(), &angle);
  return angle;
}

void SwapAxes(Matrix4& f, int a, int b) {
  for (int k = 0; k < 3; ++k) std::swap(f.m[a][k], f.m[b][k]);
}

// The frame whose z axis (row 2) is the direction, turned by the mode.  A
// cylinder or sphere fitted to one face looks from its offset point at it.
Matrix4 Frame(const MapRecord& map, std::int32_t mode, Atlas::Vector3 point, Atlas::Vector3 direction,
              bool oneFace) {
  const bool round = map.projection == 2 || map.projection == 3;
  if (round && oneFace) {
    if (mode == 3) {
      const double angle = CylinderAngle(map);
      Matrix4 turn;
      // An arc of 90 degrees turns the point by 180 - 45 = 135 degrees about y; a full cylinder
      // needs no turn.
      Atlas::MatrixRotateY(turn, angle >= 360 ? 0 : (180 - angle / 2) * kDegrees);
      Atlas::TransformPointInPlace(point.x, point.y, point.z, turn);
    }
    // The face normal is replaced here by the line from the map's origin plus offset to the point,
    // so the map's present offset affects the result.
    direction = {point.x - map.origin[0] - map.offset[0], point.y - map.origin[1] - map.offset[1],
                 point.z - map.origin[2] - map.offset[2]};
  }
  // Done after the round case so that mode 4 reverses whichever direction was chosen.
  if (mode == 4) direction = {-direction.x, -direction.y, -direction.z};
  Matrix4 f;
  Atlas::MatrixAlignZ(f, direction.x, direction.y, direction.z);
  // Straight down -z the turn has no axis of its own: a half turn about x.
  if (direction.x == 0 && direction.y == 0 && direction.z < 0) {
    f = Matrix4();
    Atlas::MatrixRotateX(f, 3.141592653589793);
  }
  // From rows X, Y, Z mode 1 leaves X, Z, Y. Mode 2 goes through X, Z, Y and Y, Z, X to Y, X, Z,
  // so row 2 still holds the direction.
  if (mode == 1) SwapAxes(f, 1, 2);
  if (mode == 2) SwapAxes(f, 1, 2), SwapAxes(f, 0, 2), SwapAxes(f, 1, 2);
  return f;
}

// The map turns owner points into its frame: its rotation is the frame's
// inverse.
void PutFrameRotation(MapRecord& map, const Matrix4& frame, std::int32_t keyMode) {
  // For a pure rotation the transpose is the inverse, so no general inversion is needed.
  Matrix4 inverse;
  Atlas::MatrixTranspose(frame, inverse);
  double r[3];
  Atlas::MatrixDecompose(inverse, Atlas::kRotateYXZ, r[0], r[1], r[2]);
  MapPutRotation(map, r, keyMode);
}

// Offsets are stored relative to the map's origin: a point at x = 5 with the origin at x = 2 gives
// 3.
void PutOffsetFrom(MapRecord& map, const Atlas::Vector3& point, std::int32_t keyMode) {
  const double v[3] = {point.x - map.origin[0], point.y - map.origin[1], point.z - map.origin[2]};
  MapPutOffset(map, v, keyMode);
}

// Cylinders and spheres (2 and 3) are left out: Frame aims them from their present offset, which
// has to stay.
bool OffsetFollowsFace(std::int16_t projection) {
  return projection == 1 || projection == 4 || projection == 5 || projection == 1000;
}

}  // namespace

bool MapRecordAlignToFace(Element* group, MapRecord& map, std::int32_t mode, std::int32_t face,
                          std::int32_t keyMode) {
  Mesh mesh;
  // `face` counts from 1 and polygons from 0, hence the face - 1 below. MeshOf must run before the
  // last test, which reads the mesh it fills.
  if (face < 1 || !MeshOf(group, &mesh) || face > mesh.polygons->PolygonCount()) return false;
  const std::vector<Atlas::Vector3> points = WorldVertices(mesh, face - 1);
  if (points.empty()) return false;
  const Atlas::Vector3 point = Centroid(points);
  const Matrix4 frame = Frame(map, mode, point, UnitNormal(points), true);
  PutFrameRotation(map, frame, keyMode);
  if (OffsetFollowsFace(map.projection)) PutOffsetFrom(map, point, keyMode);
  return true;
}

bool MapRecordFitToSelectedFaces(Element* group, MapRecord& map, std::int32_t mode, std::int32_t keyMode) {
  Mesh mesh;
  if (!MeshOf(group, &mesh)) return false;
  std::vector<Atlas::Vector3> all;
  Atlas::Vector3 normal{0, 0, 0};
  std::int32_t faces = 0;
  for (std::int32_t p = 0; p < mesh.polygons->PolygonCount(); ++p) {
    if (!(mesh.polygons->attributes[std::size_t(p)] & kPolygonSelected)) continue;
    const std::vector<Atlas::Vector3> points = WorldVertices(mesh, p);
    // Unusable polygons are passed over and not counted, so a selection made only of these fails
    // like an empty one.
    if (points.empty()) continue;
    const Atlas::Vector3 n = UnitNormal(points);
    // Each face weighs the same whatever its area. Vertices shared by several faces enter `all`
    // once for each, which draws the centroid toward them.
    normal.x += n.x, normal.y += n.y, normal.z += n.z;
    all.insert(all.end(), points.begin(), points.end());
    ++faces;
  }
  if (faces == 0) return false;
  normal = {normal.x / faces, normal.y / faces, normal.z / faces};
  const Atlas::Vector3 centroid = Centroid(all);
  // With oneFace false, cylinders and spheres also use the averaged normal and not the line from
  // their offset.
  const Matrix4 frame = Frame(map, mode, centroid, normal, false);
  double lo[3], hi[3];
  std::fill(lo, lo + 3, std::numeric_limits<double>::max());
  std::fill(hi, hi + 3, std::numeric_limits<double>::lowest());
  for (const Atlas::Vector3& p : all)
    for (int k = 0; k < 3; ++k) {
      // The dot product with row k is the point's position along that frame axis, so the extents
      // are measured in the map's own directions and not the world's.
      const double v = p.x * frame.m[k][0] + p.y * frame.m[k][1] + p.z * frame.m[k][2];
      lo[k] = std::min(lo[k], v);
      hi[k] = std::max(hi[k], v);
    }
  const double dx = hi[0] - lo[0], dy = hi[1] - lo[1];
  PutFrameRotation(map, frame, keyMode);
  switch (map.projection) {
    case 1: case 4: case kProjectionShaderMap: {
      PutOffsetFrom(map, centroid, keyMode);
      double w, h;
      MapRecordPixelSize(map, &w, &h);
      // The slots hold size per image pixel. Faces 8 wide and 3 high with w = 200 and h = 100 give
      // 0.04 and 0.03, and slot 3 takes the larger, 0.04.
      MapPutSlot(map, 1, dx / w, keyMode);
      MapPutSlot(map, 2, dy / h, keyMode);
      MapPutSlot(map, 3, std::max(dx / w, dy / h), keyMode);
      break;
    }
    // A round map has a single size here, the larger extent, and keeps its offset; projections not
    // listed get the rotation alone.
    case 2: case 3: MapPutSlot(map, 1, std::max(dx, dy), keyMode); break;
    default: break;
  }
  return true;
}
