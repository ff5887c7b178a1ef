/*
 * Keeps process-wide drawing settings in one function-local static and two file-level flags, so a
 * change made through a setter or the returned reference is seen by later reads from any view.
 */
#include "animator/views/view_pass_settings.h"

#include <algorithm>

#include "animator/plugin_host/bullet_session_services.h"

namespace {

bool gDrawMotionPaths = false;
bool gPreviewFilter = false;

}  // namespace

SceneBoundsSettings& GetSceneBoundsSettings() {
  static SceneBoundsSettings settings;
  return settings;
}

void SceneBoundsMin(double out[3]) {
  // Both corners are picked by the same flag, so a box never mixes automatic and fixed values. The
  // caller's array must hold three doubles.
  const SceneBoundsSettings& s = GetSceneBoundsSettings();
  std::copy_n(s.automatic ? s.automaticMin : s.fixedMin, 3, out);
}

void SceneBoundsMax(double out[3]) {
  const SceneBoundsSettings& s = GetSceneBoundsSettings();
  std::copy_n(s.automatic ? s.automaticMax : s.fixedMax, 3, out);
}

bool GetDrawMotionPaths() { return gDrawMotionPaths; }
void SetDrawMotionPaths(bool on) { gDrawMotionPaths = on; }

void SetPreviewFilter(bool on) { gPreviewFilter = on; }
bool GetPreviewFilter() { return gPreviewFilter; }

bool ElementPassesPreviewFilter(const Element* element) {
  if (!gPreviewFilter) return true;
  BulletSessionServices* session = BulletSession::Get();
  return session && session->BulletSessionHasElement(element);
}
