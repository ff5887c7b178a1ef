#pragma once
// A map record's fields under their undo field codes: 10 origin, 20
// offset, 30/40/50 rotation x, y, z, 60 options, 70 projection, 80 channel
// use, 110 the real setting, 120 falloff, 130 opacity, 140 the count
// setting, 150 bump scale, 170 the crop rectangle, 200/210/220 sizes of
// projections 1, 4 and 5, 230/240/250/330 cylinder radius, second and third
// value and height, 260/270/280/290 sphere sizes 1 to 4, 300 map flags, 320
// multiply level, 340 the image sequence (carried by its own transfer),
// 360/370 repeat modes, 380/390/400 shader-map sizes, 410 alignment, 420
// alignment target, 430/440 the rendered image's two switches, 450 its
// pixel size, 460
// start frame, 470/480 frame source and frame, 490 the HDR block (carried
// by its own transfer), 500 the environment angle and 520/530/540
// displacement scale, colour scale and displacement offset (when they have
// no channel; animated they undo through their channels).
#include <cstddef>
#include <cstdint>
#include <vector>

struct MapRecord;

constexpr std::int32_t kMapFieldHDR = 490;
constexpr std::int32_t kMapFieldSequence = 340;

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
