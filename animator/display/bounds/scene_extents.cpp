/*
 * Sends one box, measured from the scene or taken from the settings, to all view windows, and
 * offers that update as an installable service.
 */
#include "animator/display/bounds/scene_extents.h"

#include <algorithm>

#include "animator/display/bounds/scene_bounds.h"
#include "animator/shell/scene_bounds_services.h"
#include "animator/views/view_navigation.h"

namespace {

class SceneExtentsUpdate : public SceneBoundsServices {
 public:
  // Hidden elements count only while nothing is shown (the request's own
  // rule), so the flag changes nothing here.
  void Scene_UpdateBounds(bool) override { Scene_UpdateExtents(kBoundsEverything); }
};

}  // namespace

SceneExtentSettings& GetSceneExtentSettings() {
  static SceneExtentSettings settings;
  return settings;
}

void Scene_UpdateExtents(std::int32_t request) {
  SceneExtentSettings& s = GetSceneExtentSettings();
  double min[3], max[3];
  if (s.fromScene) {
    // The geometry corners go straight into the shared settings, so they keep their previous
    // values when the scene yields no geometry box.
    Scene_GetBounds(request, -1, min, max, s.geometryMin, s.geometryMax);
  } else {
    std::copy_n(s.defaultMin, 3, min);
    std::copy_n(s.defaultMax, 3, max);
  }
  SetViewLimitsInAllViewWindows(min, max);
}

void SceneExtents_Install(bool on) {
  // Static because the slot keeps a pointer to it after this call returns.
  static SceneExtentsUpdate update;
  SceneBounds::Install(on ? &update : nullptr);
}
