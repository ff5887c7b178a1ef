#pragma once
// Editing a camera's 2-D track points in the camera view: kind 200 drags the
// point under the mouse, 201 puts it at (100, 100), 202 and 203 extrapolate
// it from the two frames after or before the current one.  The edit is not
// an undo step, but the project counts as changed.
#include <cstdint>

#include "base/fw_rect.h"

struct Element;
struct MatchMoveRecord;
class TWWindowView;

// False for another element or kind, track points not shown, or a window
// without camera-view settings; true otherwise, also when no point lies
// under the mouse or the current frame has no entry.
bool Drag_TrackPoint(Element* camera, std::int16_t kind, TWWindowView* view, FWPoint start);

// The edit itself on the point of the record under the mouse at the frame
// (1-based), with window = image x scale + origin and the hit radius in
// window pixels; true when an entry changed.  Nothing changes for a scale of
// 0 or a frame beyond the point's entries.
bool TrackPoint_Apply(MatchMoveRecord* record, std::int16_t kind, std::int32_t frame, const double scale[2],
                      const double origin[2], double radius, TWWindowView* view, FWPoint start);
