#pragma once
// Which elements a 3-D window's passes draw, from the window's view-options
// word (bit 0 cameras, 1 lights and lighting stages, 2 groups, 3 effectors,
// 4 smoke, 5 IK handles, 6 forces).
#include <cstdint>

struct Element;

// True for every kind the word does not govern.
bool ElementShownInView(const Element* element, std::int32_t options);
// Whether the icon pass draws the element: visible, shown by the word, and
// in the camera window (kind 4) not the element looked through.
bool ElementIconDrawn(const Element* element, std::int32_t windowKind, std::int32_t options);
// The preview filter: while its switch is on (a rigid-body simulation's
// preview), only the simulation's elements pass; off, every element does.
void SetPreviewFilter(bool on);
bool PreviewFilterOn();
bool ElementPassesPreviewFilter(const Element* element);
