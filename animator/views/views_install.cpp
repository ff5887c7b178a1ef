#include "animator/views/views_install.h"

#include "animator/shell/menu_dispatch.h"
#include "animator/shell/prefs_owners.h"
#include "animator/shell/prefs_record.h"
#include "animator/shell/startup_sequence.h"
#include "animator/views/display_settings.h"
#include "animator/views/locator_idler.h"
#include "animator/views/preview_views.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_element.h"
#include "animator/views/render_menu.h"
#include "animator/views/view_display_prefs.h"
#include "animator/views/view_popups.h"
#include "animator/views/views_slots.h"
#include "animator/views/window_menu.h"

namespace {

// Start-up's status item of the view, layout and path windows, and the
// alert when they cannot be made.
constexpr std::int16_t kViewWindowsStep = 10;
constexpr std::int16_t kViewWindowsFailed = 33;
// The last start-up step: the preferences are loaded by then.
constexpr std::int16_t kFinishStep = 23;

// The view previews look through the windows while they exist.
bool CreateViewWindowsOrAlert() {
  if (!CreateViewWindows()) return StartUpAlert(kStartUpStatusList, kViewWindowsFailed);
  PreviewViews_Install(true);
  return true;
}

void EndViewPreviews() { PreviewViews_Install(false); }

// The orthographic views take the display mode of the loaded preferences,
// then every view redraws.
bool ResetViewsFromLoadedPreferences() {
  for (std::int32_t kind = 1; kind <= 3; ++kind)
    if (TWWindowView* view = FindTWWindowViewByKind(kind)) view->ResetFromPreferences();
  InvalidateAllViews();
  return true;
}

class ViewDisplayOwner : public PrefsViewDisplayOwnerServices {
 public:
  // The open views take the new display quality and options at once.
  void ApplyViewDisplay(const PreferencesRecord& record) override {
    ViewDisplay_ApplyPrefs(record.viewDisplay, record.colours);
    SetEngineKindInAllViews(GetDisplaySettings().defaultEngineKind);
    ResetAllViewsFromPreferences();
  }
  void GatherViewDisplay(PreferencesRecord& record) override {
    ViewDisplay_GatherPrefs(record.viewDisplay, record.colours);
  }
};

}  // namespace

void ViewWindows_Install() {
  App_AddStartUpWork(kViewWindowsStep, CreateViewWindowsOrAlert);
  App_AddStartUpWork(kFinishStep, ResetViewsFromLoadedPreferences);
  App_AddResetWork(HideViewWindowsForClosedProject);
  // The view element goes with the project's elements.
  App_AddResetWork(ViewElement_Reset);
  App_AddTeardownWork(DestroyViewWindows);
  // Added after the windows' line, so it runs before they go.
  App_AddTeardownWork(EndViewPreviews);
  ViewsSlots_Install(true);
  ViewPopups_Install(true);
  LocatorIdler_Install(true);
  ViewElement_RegisterProjectChunks();
  WindowMenu_Install();
  RenderMenu_Install();
  static ViewDisplayOwner displayOwner;
  PrefsViewDisplayOwners::Install(&displayOwner);
}
