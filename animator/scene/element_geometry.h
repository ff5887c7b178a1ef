#pragma once
// Derived geometry of the kinds that have it.
struct Element;

// Rebuilds the derived geometry of a group (its deformed-vertex caches) or an
// effector; other kinds have none.
void Element_RefreshGeometry(Element* element);
