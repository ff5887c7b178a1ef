#pragma once
// Bump geometry of a group's surfaces.
struct Facet;
struct GroupRec;
struct ShaderVarsRec;

// Whether the four corners of a facet lie in one plane.
bool PlanarQuad(const Facet* facet);
// The group's undisplaced planes and bump frames, before its maps are applied.
void PrepareBumpDisplacement(GroupRec* group);
// Each triangle's and quadrilateral's plane into its undisplaced plane block.
void CalcPlaneNormals(GroupRec* group);
// Bump frame b of every coordinate from texture set t, and the set's uvScale.
void CalcUVBumpMatrix(GroupRec* group, int t, int b);
// The sample's normal (in/out) tilted by the height differences dhu, dhv
// over the texel steps du, dv of the currentMap; false when a degenerate
// tangent or frame left it unchanged.
bool ApplyBump(ShaderVarsRec* sample, float du, float dv, float dhu, float dhv, float* nx, float* ny, float* nz);
