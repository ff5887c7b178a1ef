#pragma once
// An effector's bone maps: the strength maps of groups whose points the
// effector moves as a bone.
#include <vector>

struct Element;
struct GroupMapEntry;

// Adds the group's map to the effector's bone maps.  False, nothing added,
// when the element is no effector, group or map is missing, or the effector
// has that map already or a map of the same group.
bool Effector_BindStrengthMap(Element* effector, Element* group, GroupMapEntry* map);
bool Effector_HasStrengthMap(const Element* effector, const GroupMapEntry* map);
// The effectors that have the map, in the scene's order.
std::vector<Element*> Effectors_UsingStrengthMap(const GroupMapEntry* map);
// A map about to go: every effector lets it go.
void Effectors_ForgetStrengthMap(const GroupMapEntry* map);
