/*
 * Keeps one process-wide folder in a function-local static, constructed when either accessor first
 * runs.
 */
#include "animator/plugin_host/api/plugin_home.h"

namespace {
Atlas::FS_Locator& Home() {
  static Atlas::FS_Locator home;
  return home;
}
}  // namespace

void PluginHostSetHomeDirectory(const Atlas::FS_Locator& folder) { Home() = folder; }
const Atlas::FS_Locator& PluginHostHomeDirectory() { return Home(); }
