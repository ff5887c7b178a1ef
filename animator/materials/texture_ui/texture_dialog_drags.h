#pragma once
// Drags of a map's gizmo in the texture dialog's 3-D preview: a press on an
// axis line moves the map along it, F1 with Alt, Control or both turns it
// about x, y or z, the size handles resize it, elsewhere on the gizmo it
// moves in the view's plane.  The map is written once, at the release.
#include <cstdint>

#include "base/fw_rect.h"

class DialogDrawEngine3D;
class TexturePrimitive;
struct MapRecord;

// From the modifier sum (1 Alt, 2 Shift, 4 Control, 8 F1, 16 Space): 1, 2,
// 3 an axis turn about x, y, z, 4 a free turn, 0 none.
std::int32_t TextureDragModifierMode(std::uint32_t modifiers);
// The size drag type of a gizmo part: 11 all, 12 x, 13 y, 10 z, else 0.
std::int32_t TextureDragHandleAxis(std::int32_t part);

// The drag of a press on the gizmo at a window point; true when it ran and
// its values were written (with the undo records of the caller's step),
// false when nothing changed: no map, an aligned map, a release without a
// move, a press beside the gizmo.
bool TexturePrimitiveTrack(DialogDrawEngine3D* view, TexturePrimitive* gizmo, FWPoint press,
                           std::uint32_t modifiers);
// Records the placement a face fit writes (offset and rotation fields) in
// the open undo step.
void TexturePlacementRecordUndo(MapRecord& map);
// The placement tool's drag: the map placed on each face the mouse reaches
// (alignment mode of the face fit), inside the caller's undo step so that
// one drag is one step; true when it was placed at least once.
bool TexturePrimitivePlaceDrag(DialogDrawEngine3D* view, TexturePrimitive* gizmo, FWPoint press,
                               std::int32_t alignmentMode, std::int32_t face);
