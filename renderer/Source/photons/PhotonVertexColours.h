#pragma once
// Vertex colours that hold baked photon light: packed shared-exponent bytes
// in each coordinate's colour slot of a group flagged as holding them
// (kGroupColoursAreLight).
#include "renderer/Source/StepperOrder.h"

struct GroupRec;
struct LightRec;

// Whether the light bakes into the group's vertex colours: the group keeps
// colours, holds baked light and is lit by the light.
bool BakesVertexColours(const GroupRec* group, const LightRec* light);
// Adds a colour to the packed colour of a slot.
void AddPackedColour(unsigned char slot[4], const float colour[3]);
// Turns the group's vertex normals to the side of their facets' normals, the
// facets taken as the one nearest the camera faces.
void OrientVertexNormals(GroupRec* group);
