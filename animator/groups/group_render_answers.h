#pragma once
// The groups' answers to the render hand-off's questions, from the group
// record's own fields: whether a group renders, its render flag word, its
// instance source and master, its cube and mirror reflection maps, the
// per-frame effect test, its user values, blur and radiosity settings and
// the centre its cube maps are rendered from.  Maps are asked through the
// map services; without them a group has no maps.  Any element that is not
// a group (or, where said, a material) answers none.
#include <cstdint>

struct Element;
namespace Atlas {
struct ObjectNode;
}

// The 'rflg' word of a group's own material block, or of a material
// element's block; 0 for anything else.
std::uint32_t GroupRenderFlags(const Element* element);
// A render type (the material source's shading field) other than 15.
// Bit 2 of the 'rflg' word is the surface's cube and mirror reflection
// switch (the material dialog keeps those maps in line with it, and older
// files set it for groups that have them), not a render switch: a group
// made by the program, whose word is 8, renders.
bool GroupRenders(const Element* group);

// The element the group is linked to ('mmat'), or the group itself without
// one; its link mode ('mmde'), 0 without a link.
Element* GroupInstanceSource(const Element* group);
std::int32_t GroupInstanceMode(const Element* group);
// The linked element in link mode 1, else the group itself.
Element* GroupMaster(const Element* group);

// The first enabled reflection map (class 2) with the projection code of
// the group, else of its instance source; null when none.
Atlas::ObjectNode* GroupReflectionMapWithProjection(const Element* group, std::int32_t projection);

// Channel 2290 of the master not 0 at the time, and render flag 28 of the
// master, a colour other than black in its channel 2190, or an enabled map
// of type 13 of the group or its instance source.
bool GroupPassesEffectTest(const Element* group, double time);

// Wireframe, border or silhouette outlines switched on (bits 31, 30, 29)
// in the outline word ('oflg') of the group's material source.
bool GroupDrawsOutlines(const Element* group);

// The two values the group keeps from its object file's header record.
void GroupStoredUserValues(const Element* group, std::int32_t* first, std::int32_t* second);
// The blur mode ('blme'): 0 makes no blur record.
std::int32_t GroupBlurMode(const Element* group);
// The 'drad' switch and the radiosity reflectance ('rdde').
bool GroupRadiosityOn(const Element* group);
float GroupRadiosityReflectance(const Element* group);
// The centre of the group's bounds where the group is placed in the frame
// (matrix 1 x matrix 6), the point its cube-map faces are rendered from.
void GroupPlacedCentre(const Element* group, double out[3]);
