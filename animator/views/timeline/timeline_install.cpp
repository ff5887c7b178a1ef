#include "animator/views/timeline/timeline_install.h"

#include "animator/layout/layout_entry.h"
#include "animator/layout/layout_project.h"
#include "animator/shell/startup_sequence.h"
#include "animator/views/timeline/context_menus.h"
#include "animator/views/timeline/layout_edit_link.h"
#include "animator/views/timeline/layout_window.h"
#include "animator/views/timeline/path_curve_edits.h"
#include "animator/views/timeline/path_window.h"
#include "animator/views/timeline/path_window_commands.h"
#include "animator/views/timeline/path_window_state.h"
#include "animator/views/timeline/timing_palette_link.h"

namespace {

// The view windows' start-up status item and the alert when they cannot be
// made (as the 3-D views).
constexpr std::int16_t kViewWindowsStep = 10;
constexpr std::int16_t kViewWindowsFailed = 33;

bool CreateOrAlert() { return TimelineWindows_Create() || StartUpAlert(kStartUpStatusList, kViewWindowsFailed); }

}  // namespace

bool TimelineWindows_Create() {
  if (!TWWindowLayout_Create()) return false;
  if (!TWWindowPath_Create()) return false;
  TWWindows_ResetPlacement(0);
  return true;
}

void TimelineWindows_Destroy() {
  TWWindowPath_Destroy();
  TWWindowLayout_Destroy();
}

void TimelineWindows_Install() {
  Layout_InstallServices(true);
  LayoutEditLink_Install(true);
  TimingPaletteLink_Install(true);
  PathWindowCommands_Install(true);
  PathWindowEdit_Install(true);
  PathWindowState_Install(true);
  // Right clicks in the layout window and the views open their menus.
  ContextMenus_Install(true);
  Layout_RegisterProjectForm();
  App_AddStartUpWork(kViewWindowsStep, CreateOrAlert);
  App_AddResetWork(Layout_ResetForNewProject);
  App_AddTeardownWork(TimelineWindows_Destroy);
}
