#include "animator/elements/camera_map_backdrop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "animator/materials/maps/map_fact_records.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/map_record_values.h"
#include "animator/palettes/projected_image.h"
#include "animator/scene/element_access.h"
#include "animator/scene/map_record.h"
#include "base/math/matrix.h"
#include "base/math/rotation_order.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

// The 3 x 3 product a x b of row-vector matrices.
void Multiply(const double a[3][3], const double b[3][3], double out[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) out[i][k] = a[i][0] * b[0][k] + a[i][1] * b[1][k] + a[i][2] * b[2][k];
}

// The turning part of the inverse of `m`; false when it has none.
bool InverseTurn(const Atlas::Matrix4& m, double out[3][3]) {
  Atlas::Matrix4 back;
  if (!Atlas::MatrixInvert(m, back)) return false;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) out[i][k] = back.m[i][k];
  return true;
}

}  // namespace

bool CameraMapIsDirectionBackdrop(const MapRecord& map) {
  const std::int16_t code = map.projection;
  return code == 2 || code == 3 || code == 7 || code == 8 || code == 9;
}

bool CameraMapBackdrop(const MapRecord& map, const Atlas::Matrix4& view, double eye, double time,
                       MapBackdrop* out) {
  if (!out || !CameraMapIsDirectionBackdrop(map)) return false;
  const std::int16_t code = map.projection;
  // Probes and crosses take the whole image; the others their crop.
  const FWRect area = code == 8 || code == 9 ? map.imageRect : map.cropRect;
  if (area.IsEmpty()) return false;
  const float w = float(area.Width()), h = float(area.Height());
  MapRecordBody vectors;
  MapEnvironmentVectors(map, w, h, float(area.left) + w / 2, float(area.top) + h / 2, &vectors);

  // A direction seen in the view goes back into the world, into the
  // owner's space when the map follows its owner, then through the map's
  // turn.  The map looks ahead along its -z, as the renderer has it.
  double turn[3][3];
  if (!InverseTurn(view, turn)) return false;
  if (map.mapFlags & kMapFlagFollowsOwner) {
    if (const Element* owner = MapRecordGetOwner(&map)) {
      Atlas::Matrix4 world;
      Element_GetWorldMatrix(owner, &world);
      double toOwner[3][3], both[3][3];
      if (!InverseTurn(world, toOwner)) return false;
      Multiply(turn, toOwner, both);
      std::copy(&both[0][0], &both[0][0] + 9, &turn[0][0]);
    }
  }
  double placement[9];
  MapRecordPlacementAt(map, time, placement);
  Atlas::Matrix4 rotation;
  Atlas::MatrixRotateEuler(rotation, Atlas::kRotateYXZ, placement[6] * kRadiansPerDegree,
                           placement[7] * kRadiansPerDegree, placement[8] * kRadiansPerDegree);
  double mapTurn[3][3], total[3][3];
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) mapTurn[i][k] = rotation.m[i][k];
  Multiply(turn, mapTurn, total);

  MapBackdrop b;
  b.code = code;
  for (int k = 0; k < 3; ++k) {
    double length = 0;
    for (int j = 0; j < 3; ++j) length += total[j][k] * total[j][k];
    length = std::sqrt(length);
    if (!(length > 0) || !std::isfinite(length)) return false;
    const double sign = k == 2 ? -1 : 1;
    for (int j = 0; j < 3; ++j) b.axes[k][j] = sign * total[j][k] / length;
  }
  b.scaleH = vectors.scale[0];
  b.scaleV = vectors.scale[1];
  // Columns from the area's left edge, rows up from its bottom edge.
  b.offsetH = vectors.centre[0] - area.left;
  b.offsetV = area.bottom - vectors.centre[1];
  b.cut = code >= 7 ? vectors.centre[2] : -2;
  b.wrap = MapWrapModes(MapRecordRepeatFlags(map.options, map.repeatH, map.repeatV));
  b.eye = eye;
  b.area = area;
  *out = b;
  return true;
}

FWRect MapFramePlacement(const MapRecord& map, double time, const FWRect& frame) {
  double at[9];
  MapRecordPlacementAt(map, time, at);
  const FWRect& image = map.imageRect;
  const double W = frame.Width(), H = frame.Height();
  const double w = std::max(image.Width(), 1), h = std::max(image.Height(), 1);
  const std::uint32_t flags = map.mapFlags;
  double pw = W, ph = H;
  if (flags & (1u << 12)) pw = w * H / h;
  else if (flags & (1u << 13)) ph = h * W / w;
  const double rx = std::fabs(at[0]) * pw / 2, ry = std::fabs(at[1]) * ph / 2;
  const double cx = frame.left + W / 2 + at[3] * W, cy = frame.top + H / 2 - at[4] * H;
  // Held to the rectangle's range: a damaged size must not wrap an edge round.
  auto edge = [](double v) {
    if (v != v) return std::int16_t(0);
    return std::int16_t(std::clamp(std::floor(v), double(INT16_MIN), double(INT16_MAX)));
  };
  return FWRect(edge(cx - rx), edge(cy - ry), edge(cx + rx), edge(cy + ry));
}
