#pragma once
// Displacement of a group's vertices by its displacement maps or shaders.
#include "renderer/Source/LaterStage.h"

struct GroupRec;

LATER_STAGE void DisplaceVertices(GroupRec* group);
