#include "animator/views/views_install.h"

#include "animator/shell/prefs_owners.h"
#include "animator/shell/prefs_record.h"
#include "animator/shell/startup_sequence.h"
#include "animator/views/display_settings.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_element.h"
#include "animator/views/view_display_prefs.h"
#include "animator/views/views_slots.h"

namespace {

// Start-up's status item of the view, layout and path windows, and the
// alert when they cannot be made.
constexpr std::int16_t kViewWindowsStep = 10;
constexpr std::int16_t kViewWindowsFailed = 33;

bool CreateViewWindowsOrAlert() {
  return CreateViewWindows() || StartUpAlert(kStartUpStatusList, kViewWindowsFailed);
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
  App_AddResetWork(HideViewWindowsForClosedProject);
  App_AddTeardownWork(DestroyViewWindows);
  ViewsSlots_Install(true);
  static ViewDisplayOwner displayOwner;
  PrefsViewDisplayOwners::Install(&displayOwner);
}
