#pragma once
// What the group stage uses of the model vertex processing.
#include "renderer/Source/LaterStage.h"

struct Coord;
struct GroupRec;

// The blurred position of one coordinate of a plug-in group: the matrix
// group gives the matrices, the layout group the record layout and flags.
LATER_STAGE void BlurPluginVertex(GroupRec* matrixGroup, GroupRec* layoutGroup, Coord* vertex);
