#pragma once
// Bringing an element's channels to the project's time: after an element's
// channels were written, their current values follow the time mode again.
#include <cstdint>

struct Element;

// Applies a time mode (ProjectTime::timeMode) to the timing of every channel
// of the element: mode 1 times each channel at the current key number, the
// other modes at the frame and time the mode edits at. Nothing for null.
void Element_SetChannelTiming(Element* element, std::int32_t mode);
