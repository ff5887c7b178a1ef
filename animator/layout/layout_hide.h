#pragma once
// Leaving elements out of the layout window, and hiding a full element's
// children there.
#include <cstdint>

struct Element;

// Sets the hidden flag to the opposite of shown; true when it changed.
// Worlds are never changed.
bool Element_SetLayoutShown(Element* element, bool shown);
void Layout_ShowElements(bool selected);
void Layout_HideElements(bool selected);
void Layout_HideKind(std::int32_t kind);
void Layout_ShowKind(std::int32_t kind);
// Toggles the children-hidden flag of every selected full element.
void Selection_ToggleOptionBit15();
