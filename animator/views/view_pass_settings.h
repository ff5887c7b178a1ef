#pragma once
// The settings every shading record's passes read: the scene bounds the
// camera is fitted to, the motion-path switch handed to every icon, and the
// playback preview's filter of the rigid-body simulation.
#include <cstdint>

struct Element;

// The automatic box is kept by the scene evaluation, the fixed one by the
// preferences; the automatic flag picks the corners the passes read.
struct SceneBoundsSettings {
  bool automatic = true;
  double automaticMin[3] = {-1, -1, -1};
  double automaticMax[3] = {1, 1, 1};
  double fixedMin[3] = {-1, -1, -1};
  double fixedMax[3] = {1, 1, 1};
};
SceneBoundsSettings& GetSceneBoundsSettings();
void SceneBoundsMin(double out[3]);
void SceneBoundsMax(double out[3]);

bool GetDrawMotionPaths();
void SetDrawMotionPaths(bool on);

// While the filter is on, the preview draws only the elements of the
// current rigid-body simulation (none while no simulation service answers).
void SetPreviewFilter(bool on);
bool GetPreviewFilter();
bool ElementPassesPreviewFilter(const Element* element);
