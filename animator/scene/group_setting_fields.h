#pragma once
// Undo fields of the group settings the group dialog and its copy to other
// groups change: recorded before the change, put back by the undo replay.
// Codes 25, 26 and 31 are the axis, bounds and display-byte records.
#include <cstdint>
#include <vector>

struct Element;

enum GroupSettingField : std::int32_t {
  kGroupFieldBlurAmount = 20,        // 'blth'
  kGroupFieldRenderByte = 21,        // the 'bflg' bit-2 byte
  kGroupFieldSourceOptions = 23,     // 'cflg'
  kGroupFieldFlagWord = 24,          // 'flag'
  kGroupFieldSamples = 28,           // 'smpl'
  kGroupFieldCoordinateBytes = 32,   // 'dtxl', 'dtxx', 'dtxy', 'dtxn'
  kGroupFieldVertexColours = 30,     // the display mesh's vertex colours, before they are replaced
  kGroupFieldSurface = 33,           // the display mesh's NURBS surface data, before it is freed
  kGroupFieldMaterialOptions = 2120, // 'sflg'
  kGroupFieldLineWidth = 2130,       // 'lwdh'
};

// Records the field's present value into the open undo step; false for an
// element that is not a group or a field not listed here.
bool Group_RecordSettingField(Element* group, std::int32_t field);
// Puts a recorded value back; false (nothing changed) for a record of
// another width or another field.
bool Group_RestoreSettingField(Element* group, std::int32_t field, const std::vector<std::uint8_t>& bytes);
