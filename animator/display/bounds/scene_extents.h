#pragma once
// The scene's extent in the orthographic view windows: the box their pan,
// zoom and fit work within, following the scene as it changes.
#include <cstdint>

// With fromScene off the windows keep the default pair whatever the scene
// holds.  The geometry box of the last update is kept beside it.
struct SceneExtentSettings {
  bool fromScene = true;
  double defaultMin[3] = {-100, -100, -100};
  double defaultMax[3] = {100, 100, 100};
  double geometryMin[3] = {-100, -100, -100};
  double geometryMax[3] = {100, 100, 100};
};
SceneExtentSettings& GetSceneExtentSettings();

// The scene's box for the request type (scene_bounds.h, every element
// kind) becomes the limit box of every non-camera view window.
void Scene_UpdateExtents(std::int32_t request);

// The scene-bounds service the change queue and the project set-up call.
void SceneExtents_Install(bool on);
