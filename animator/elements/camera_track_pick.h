#pragma once
// Linking a camera's track point to a scene element by picking it: the
// camera dialog remembers the camera and the point, the element-pick tool
// hands over the next element picked in a view.
#include <cstdint>

struct Element;

void TrackPick_Begin(Element* camera, std::int32_t trackPoint);
// Forgets the pending pair.
void TrackPick_End();
// Links the remembered point to the element and leaves the pick tool; false
// (nothing changed) without a pending camera or when the point is gone.
bool TrackPick_Apply(Element* picked);
