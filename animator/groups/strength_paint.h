#pragma once
// The strength brush's arithmetic: the distance of a projected vertex to a
// stroke segment and the painting of one segment into a strength map, and
// the undo record every tool takes of a map's bytes before it changes them.
#include <cstdint>
#include <functional>

#include "animator/scene/undo_subobject_records.h"
#include "base/fw_rect.h"

struct GroupMapEntry;
struct VertexList;

// Undo field of a map entry's bytes.
constexpr std::int32_t kUndoFieldMapBytes = kFieldEntryBytes;

// One undo step holding the bytes as the map's previous bytes (the map's
// own when bytes is null).
void StrengthMapRecordUndo(GroupMapEntry* map, const std::uint8_t* bytes = nullptr);

// True, with the squared distance from p to the segment from s to e, when
// it is at most limit.
bool SegmentDistanceSquared(const float p[2], FWPoint s, FWPoint e, float limit, float* out);

// Projects a vertex (and its normal when there are normals) into window
// pixels; false when the vertex is not seen (behind the eye, or culled by
// its normal).
using StrengthProjector = std::function<bool(const float position[3], const float* normal, float window[2])>;

struct StrengthStroke {
  GroupMapEntry* map = nullptr;
  float radiusSquared = 1;
  std::uint8_t value = 255;
  bool soft = false;
  bool first = true;  // cleared once the map's bytes are recorded for undo
};

// Paints every vertex within the brush of the segment from s to e; with
// the soft option a vertex takes less of the value towards the rim.  Undo
// is recorded once, before the stroke's first change.  True when a byte
// changed.
bool PaintStrokeSegment(const StrengthProjector& project, const VertexList& vertices, const VertexList* normals,
                        StrengthStroke* stroke, FWPoint s, FWPoint e);
