/*
 * Paints brush strokes into a strength map's bytes. PaintStrokeSegment projects each vertex to the
 * window, asks SegmentDistanceSquared whether it lies under the brush and changes its byte,
 * calling StrengthMapRecordUndo just before the first change. One StrengthStroke must serve a
 * whole drag, because its first flag carries over from segment to segment.
 */
#include "animator/groups/strength_paint.h"

#include <algorithm>

#include "animator/display/vertex/vertex_list.h"
#include "animator/scene/element.h"
#include "animator/scene/group_map_entry.h"
#include "animator/scene/scene_undo_step.h"

void StrengthMapRecordUndo(GroupMapEntry* map, const std::uint8_t* bytes) {
  if (!map) return;
  SceneUndoStep step;
  // The length is that of the map's present data, so a copy passed in bytes must hold at least as
  // many.
  if (UndoServices* undo = step.Service())
    undo->Undo_RecordObject(map, kUndoFieldMapBytes, std::int32_t(map->data.size()), bytes ? bytes : map->data.data());
}

bool SegmentDistanceSquared(const float p[2], FWPoint s, FWPoint e, float limit, float* out) {
  auto squared = [&](float x, float y) { return (p[0] - x) * (p[0] - x) + (p[1] - y) * (p[1] - y); };
  float d;
  if (s.h == e.h && s.v == e.v) {
    d = squared(e.h, e.v);
  } else {
    const float dh = float(s.h - e.h), dv = float(s.v - e.v);
    // t runs from e (0) to s (1); the equal-ends case above keeps this divisor from being zero.
    const float t = ((p[1] - e.v) * dv + (p[0] - e.h) * dh) / (dh * dh + dv * dv);
    if (t < 0)
      d = squared(e.h, e.v);
    else if (t > 1)
      d = squared(s.h, s.v);
    else
      d = squared(e.h + t * dh, e.v + t * dv);
  }
  if (!(d <= limit)) return false;
  *out = d;
  return true;
}

bool PaintStrokeSegment(const StrengthProjector& project, const VertexList& vertices, const VertexList* normals,
                        StrengthStroke* stroke, FWPoint s, FWPoint e) {
  GroupMapEntry* map = stroke->map;
  if (!map) return false;
  constexpr float kInverse255 = 0.003921569f;
  const std::int32_t n = std::min(vertices.Count(), std::int32_t(map->data.size()));
  const std::int32_t withNormals = normals ? std::min(normals->Count(), n) : 0;
  bool changed = false;
  for (std::int32_t i = 0; i < n; ++i) {
    float position[3], normal[3], window[2], d;
    vertices.GetFloat3(i, position);
    if (i < withNormals) normals->GetFloat3(i, normal);
    if (!project(position, i < withNormals ? normal : nullptr, window)) continue;
    if (!SegmentDistanceSquared(window, s, e, stroke->radiusSquared, &d)) continue;
    std::uint8_t& byte = map->data[std::size_t(i)];
    std::uint8_t painted = stroke->value;
    if (stroke->soft) {
      // g is 0 on the stroke and 1 at the rim: value 255 over byte 0 at g = 0.25 gives 191. The
      // byte read is the current one, so repeated segments build up.
      const float g = d / stroke->radiusSquared;
      painted = std::uint8_t(int((stroke->value * kInverse255 * (1 - g) + g * (byte * kInverse255)) * 255.0f));
    }
    if (painted == byte) continue;
    // Only a drag that changes something leaves an undo step.
    if (stroke->first) {
      StrengthMapRecordUndo(map);
      stroke->first = false;
    }
    byte = painted;
    changed = true;
  }
  return changed;
}
