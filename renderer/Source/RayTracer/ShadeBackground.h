#pragma once
// The colour of a ray that leaves the scene: the frame's environment for
// reflection and refraction rays, else the background in the ray's
// direction, with the light volumes and glows on the way to infinity.  The
// colour is left in the record's shade (alpha, colour).
struct RayRecord;

void ShadeBackground(RayRecord* ray);
// The environment lookup alone; false (nothing written) for other ray kinds
// and frames without an environment.
bool RayEnvironment(RayRecord* ray);
// The volumes and glows from the ray's origin to its far point (which
// becomes hitPoint), applied to the record's colour.
void AddEscapingVolumes(RayRecord* ray, bool opacityOnly);
