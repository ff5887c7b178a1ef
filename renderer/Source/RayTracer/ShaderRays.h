#pragma once
// Rays that shader plug-ins trace from the point they shade.
struct ShaderVarsRec;

// Traces a ray of the given direction from origin: distance gets the hit's
// ray parameter (0 for a miss or at the recursion limit); colour, when
// given, the shaded hit or what lies beyond (black at the limit).  The
// sample's effect values are left as they were.
void ShaderRay(ShaderVarsRec* sample, float* colour, double* distance, const double direction[3],
               const double origin[3]);
