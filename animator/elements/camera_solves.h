#pragma once
// The match-move solves of a camera from its track data: one frame's
// calibration into the camera's current values, and a solve over a range of
// footage frames written as keys.  Footage index k is keyed at animation
// frame k + 1, the frame that shows that image.  Each write is one undo step.
#include <cstdint>

struct Element;

// True when the camera's position, target, roll, lens and frame offsets
// were set from the points usable at the footage index.
bool TrackData_CalibrateAtFrame(Element* camera, std::int32_t frame);
// True when it ran; false with a note when it could not (too few points,
// a locked channel, a rotation mode it cannot key).
bool TrackData_SolveCamera(Element* camera, std::int32_t first, std::int32_t count);
