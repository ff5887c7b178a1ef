#pragma once
// Questions the render driver asks of the scene before it writes a control
// file, and small helpers the hand-off and the camera and light dialogs share.
#include <cstdint>
#include <vector>

struct Element;

// Some light, or some lighting stage through its shadow light, renders depth
// map shadows; a stage without a shadow light counts when its own shadows are
// off or of kind 0.
bool SceneNeedsShadowMaps();
// Some camera projects maps into the scene.
bool SceneHasProjectorCameras();
// Some rendering group has a cube reflection map (of any kind, or one
// rendered once per job: map flag bit 0), or a flat mirror map.
bool SceneHasCubeReflectionGroups();
bool SceneHasCubeReflectionGroupsOfMode1();
bool SceneHasMirrorGroups();
// Some active group passes the per-frame effect test at the time.
bool SceneHasGroupEffects(double time);
// Whether the group's placement and pass flags may change from frame to
// frame: animated transform (its own or an ancestor's), a model plug-in, or
// render flag 0, 1 or 5.
bool GroupIsLive(const Element* group);

// Sets each rotoscope entry's frame count from its image source.
void UpdateRotoscopeFrameCounts(Element* camera);
// Forgets each light's pooled plug-in record and its file.
void PrepareLightsForJob(const std::vector<Element*>& elements);

// x to the integer power n in single precision (1 / x^|n| for negative n).
float PowInt(float x, std::int32_t n);
// Clamps the value into [lo, hi]; true when it was already inside.
bool ClampInPlace(double* value, double lo, double hi);
