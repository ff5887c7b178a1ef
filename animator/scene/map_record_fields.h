#pragma once
// A map record's fields under their undo field codes: 10 origin, 20
// offset, 30/40/50 rotation x, y, z, 70 projection, 110 the real setting,
// 140 the count setting, 170 the crop rectangle, 200/210/220 sizes of
// projections 1, 4 and 5, 230/250/330 cylinder radius, third value and
// height, 260 sphere radius, 300 map flags, 380/390/400 shader-map sizes,
// 490 the HDR block (carried by its own transfer) and 500 the environment
// angle.  The displacement values and colour scale have no code: they undo
// through their channels.
#include <cstddef>
#include <cstdint>
#include <vector>

struct MapRecord;

constexpr std::int32_t kMapFieldHDR = 490;

// The field's bytes in the record; data null for a code without raw bytes.
struct MapFieldBytes {
  void* data = nullptr;
  std::size_t size = 0;
};
MapFieldBytes MapRecordFieldBytes(MapRecord& map, std::int32_t field);

// Records the field's old value in the current undo step.
void MapRecordUndoField(MapRecord* map, std::int32_t field);
// Replay: puts the recorded bytes back; false when the code or size is not
// the field's.
bool MapRecordRestoreField(MapRecord* map, std::int32_t field, const std::vector<std::uint8_t>& bytes);
