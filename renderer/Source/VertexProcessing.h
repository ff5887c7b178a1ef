#pragma once
// A group's vertices brought into their final state for the frame: morphed
// toward its morph targets, deformed by its deformer and moved into camera
// space with their normals and, for motion-blurred groups, their blurred
// positions.  Vertices that model plug-ins make go through the same steps
// one at a time.
#include <cstdint>

struct Coord;
struct GroupRec;

// Applies the group's morph entries and releases them; true when it morphed.
bool MorphCoordinates(GroupRec* group);
// Deforms and transforms every vertex; `morphed` says the blurred positions
// already hold the morphed positions at the other end of the shutter.
void TransformVertices(GroupRec* group, bool morphed);
// One vertex a model plug-in made: `matrices` gives the matrices and
// deformers, `layout` the vertex layout and flags.
void DeformPluginVertex(GroupRec* matrices, GroupRec* layout, Coord* vertex);
void BlurPluginVertex(GroupRec* matrices, GroupRec* layout, Coord* vertex);

// Slots of a vertex record in its group's layout.
float* VertexNormal(const GroupRec* group, Coord* vertex);
float* VertexBlurPosition(const GroupRec* group, Coord* vertex);
