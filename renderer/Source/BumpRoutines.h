#pragma once
// Bump geometry of a group's surfaces.
#include "renderer/Source/LaterStage.h"

struct Facet;
struct GroupRec;

// Whether the four corners of a facet lie in one plane.
bool PlanarQuad(const Facet* facet);
// The group's undisplaced planes and bump frames, before its maps are applied.
LATER_STAGE void PrepareBumpDisplacement(GroupRec* group);
