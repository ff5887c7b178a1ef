#pragma once
// The dialogs that show scene elements in a list, one row per element.
#include <cstdint>
#include <vector>

struct Element;
struct SelectionSet;

// The element the other objects of an imported object file hang under:
// true on OK, with `parent` the chosen element or null for none; false,
// `parent` null, on Cancel.
bool AskSelectParent(Element* objectFile, Element*& parent);

inline constexpr std::int32_t kSelectParentLayout = 314, kSelectParentPlaceholder = 14, kSelectParentList = 1014,
                              kSelectParentOK = 3, kSelectParentNone = 4;

// Selection sets to add to the ones given: true only when OK appended at
// least one set not yet among them.
bool AskSelectionSetAdd(std::vector<SelectionSet*>& sets);
// The set of the global list with that id, or null.
SelectionSet* SelectionSet_FindById(std::int32_t id);

inline constexpr std::int32_t kSelectionSetAddLayout = 384, kSelectionSetAddPlaceholder = 5,
                              kSelectionSetAddList = 1005, kSelectionSetAddOK = 3;
