#pragma once
// The dialogs that show scene elements in a list, one row per element.
#include <cstdint>

struct Element;

// The element the other objects of an imported object file hang under:
// true on OK, with `parent` the chosen element or null for none; false,
// `parent` null, on Cancel.
bool AskSelectParent(Element* objectFile, Element*& parent);

inline constexpr std::int32_t kSelectParentLayout = 314, kSelectParentPlaceholder = 14, kSelectParentList = 1014,
                              kSelectParentOK = 3, kSelectParentNone = 4;
