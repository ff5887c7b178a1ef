#pragma once
// What the group stage uses of the FACT model reader: adding a facet to a
// group shaped by the group's options, and turning a blurred point into a
// streak.
#include <cstdint>

#include "renderer/Source/LaterStage.h"
#include "renderer/Util_Libs/FactRecords.h"

struct Facet;
struct GroupRec;

// Adds a facet of 1 to 4 corners (the template's vertex slots) to the group.
LATER_STAGE void BreakFacet(GroupRec* group, Facet* facet, std::int32_t corners, std::int32_t splitMode);
// For a point of a vertex-blurred group: may add a coordinate at the blur
// position, make the point a two-corner streak (corners in and out) and dim
// the colour.
LATER_STAGE void PointBlurFacet(GroupRec* group, Facet* facet, std::int32_t* corners, ARGB* colour);
