#include "animator/shell/startup_sequence.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/project_open_services.h"
#include "animator/files/project_state.h"
#include "animator/plugin_host/host_callbacks.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/plugin_host/plugin_libraries.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/labels.h"
#include "animator/scene/selection.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/animation_menu.h"
#include "animator/shell/motion_export_menu.h"
#include "animator/shell/dialog_settings.h"
#include "animator/shell/element_menu.h"
#include "animator/shell/element_tools_menu.h"
#include "animator/shell/file_menu.h"
#include "animator/shell/glow_layers.h"
#include "animator/shell/long_operation_feedback.h"
#include "animator/shell/gallery_menu.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/objects_menu.h"
#include "animator/shell/rigging_menus.h"
#include "animator/shell/select_menu.h"
#include "animator/shell/preferences_commands.h"
#include "animator/shell/preferences_dialog.h"
#include "animator/shell/prefs_file.h"
#include "animator/shell/prefs_record.h"
#include "animator/shell/recent_files.h"
#include "animator/shell/render_file_kind_services.h"
#include "animator/shell/splash_services.h"
#include "animator/shell/tool_modes.h"
#include "base/error_messages.h"
#include "base/fw_exception.h"
#include "base/random_table.h"
#include "base/string_lists.h"

namespace {

constexpr std::int16_t kAppStringList = 26000;
constexpr std::uint32_t kRandomSeed = 1000;

std::unique_ptr<StringTable> gStringTable;
// The file kinds are released only once they were registered (a start that
// failed at that step, or a second teardown, leaves them alone).
bool gFileKindsRegistered = false;

struct AddedWork {
  std::vector<std::pair<std::int16_t, bool (*)()>> startUp;
  std::vector<void (*)()> reset;
  std::vector<void (*)()> teardown;
};

AddedWork& Added() {
  static AddedWork work;
  return work;
}

bool RunAddedStartUpWork(std::int16_t statusItem) {
  for (const auto& [item, work] : Added().startUp)
    if (item == statusItem && !work()) return false;
  return true;
}

// Registration order gives each kind its slot.
constexpr ElementKind kKindOrder[] = {
    kKindMaterial, kKindWorld, kKindSound, kKindCamera, kKindLight,   kKindLightingStage,
    kKindGroup,    kKindEffector, kKindIKHandle, kKindSmoke, kKindForce, kKindModelFile,
};

// The program's cursors, in load order.
constexpr std::int32_t kCursorIds[] = {
    6000, 7000, 5000, 3000, 3001, 3061, 3002, 3003, 3005, 3004, 3016, 3021, 3034, 3006, 3008, 3009, 3022,
    3010, 3023, 3011, 3024, 3012, 3013, 3014, 3015, 3017, 3018, 3019, 3020, 3025, 3060, 3026, 3027, 3028,
    3029, 3030, 3031, 3032, 3033, 3040, 3041, 3042, 3043, 3050, 3051, 3052, 3053, 3054, 3055, 3062,
};

void ShowStatus(std::int32_t step, std::int16_t item) {
  SplashServices* splash = Splash::Get();
  if (!splash) return;
  FWDynamicString text;
  GetIndStringToFWString(text, kStartUpStatusList, item);
  splash->Splash_SetStep(step, text);
}

void ApplyControlDelay() { Dialog_SetControlActionDelay(Dialog_SecondsToTicks(Prefs_Record().redraw.noticeDelay)); }

// One step: the status line's item and the work (null: its owner adds it
// later; the status line still shows).  The work answers false after
// showing why.
struct StartUpStep {
  std::int16_t statusItem;
  bool (*run)();
};

bool RegisterFileKindsAndMessages() {
  if (RenderFileKindServices* kinds = RenderFileKinds::Get()) kinds->RegisterRenderFileKinds();
  gFileKindsRegistered = true;
  Atlas::LoadErrorMessageTables();
  return true;
}

bool RegisterKinds() {
  std::uint32_t seed = kRandomSeed;
  CreateRandomTable(true, &seed);
  for (ElementKind kind : kKindOrder) Element_RegisterKind(kind);
  return true;
}

bool MakeStringTable() {
  try {
    gStringTable = std::make_unique<StringTable>(kAppStringList);
  } catch (const std::bad_alloc&) {
    gStringTable.reset();
  }
  ResetProjectState();
  return true;
}

bool LoadLabels() { return Label_LoadTables() || StartUpAlert(kStartUpStatusList, 38); }

bool ResetDefaultsStep() {
  App_ResetDefaults();
  return true;
}

bool SetPreferenceDefaults() {
  Prefs_SetDefaults();
  return true;
}

bool LoadPreferences() {
  Prefs_Load();
  LinkFile_Load();
  return true;
}

bool MakeUndoRing() {
  Undo_CreateRing(Prefs_Record().project.undoDepth);
  ApplyControlDelay();
  return true;
}

bool InstallMenus() {
  FileMenu_Install();
  PreferencesMenu_Install();
  SelectMenu_Install();
  ElementMenu_Install();
  ObjectsMenu_Install();
  ElementToolsMenu_Install();
  AnimationMenu_Install();
  MotionExportMenu_Install();
  RiggingMenus_Install();
  GalleryMenu_Install();
  if (!App_InstallMenus()) return StartUpAlert(kStartUpStatusList, kAlertMenusMissing);
  BuildConstraintMenu();
  SelectMenu_BuildConstraintList();
  return true;
}

constexpr StartUpStep kSteps[] = {
    {1, RegisterFileKindsAndMessages},
    {3, nullptr},  // importers and exporters
    {4, RegisterKinds},
    {5, nullptr},  // built-in deformers
    {6, MakeStringTable},
    {8, [] { return true; }},
    {9, SetPreferenceDefaults},
    {10, nullptr},  // view, layout and path windows
    {12, App_LoadCursors},
    {13, nullptr},  // icons and icon bodies
    {11, nullptr},  // element dialogs
    {14, LoadLabels},
    {15, nullptr},  // plug-in galleries
    {20, nullptr},  // constraint and image engine inventories
    {16, InstallMenus},
    {18, nullptr},  // palettes
    {21, ResetDefaultsStep},
    {22, LoadPreferences},
    {17, MakeUndoRing},
    {23, nullptr},  // the views take the loaded preferences
    // The splash counts one step more than the work: the last line says the
    // program is ready, one step short of the announced count.
    {24, nullptr},
};

bool RunSteps() {
  std::int32_t step = 0;
  for (const StartUpStep& s : kSteps) {
    ShowStatus(++step, s.statusItem);
    if (s.run && !s.run()) return false;
    if (!s.run && !RunAddedStartUpWork(s.statusItem)) return false;
  }
  return true;
}

// The teardown of a start that failed: every line releases only what its
// step made, so the lines of the steps that never ran find nothing to do.
void TearDownAfterFailedStart() {
  try {
    App_Teardown();
  } catch (...) {
    // The start has failed already and said why; what cannot be released
    // goes with the process.
  }
}

void ShowStartUpException(const char* what) {
  std::fprintf(stderr, "Orvane Animator: start-up failed: %s\n", what);
  ShowStop(FWDynamicString(what));
}

}  // namespace

void ShowStop(const FWString& text) {
  if (UserFeedbackServices* feedback = UserFeedback::Get())
    feedback->ShowAlert(kAlertStop, text);
  else
    std::fprintf(stderr, "%s\n", text.CString());
}

bool StartUpAlert(std::int16_t list, std::int16_t item) {
  FWDynamicString text;
  GetIndStringToFWString(text, list, item);
  ShowStop(text);
  return false;
}

bool LoadCursorOrAlert(std::int32_t id) {
  try {
    User_LoadCursor(id);
    return true;
  } catch (const User_CursorX&) {
    FWDynamicString text;
    GetIndStringToFWString(text, kStartUpAlertList, kAlertCursorMissing);
    text.SubstituteParam(FWDynamicString(std::to_string(id).c_str()), 0);
    ShowStop(text);
    return false;
  }
}

bool App_LoadCursors() {
  for (std::int32_t id : kCursorIds)
    if (!LoadCursorOrAlert(id)) return false;
  return true;
}

bool App_RunStartUp() {
  SplashServices* splash = Splash::Get();
  bool started = false;
  try {
    if (splash) splash->Splash_BeginProgress(kStartUpSplashSteps);
    // The suite's movie library needs no starting, so the media step
    // always succeeds.
    started = RunSteps();
  } catch (const std::exception& e) {
    ShowStartUpException(e.what());
  } catch (const FWException& e) {
    ShowStartUpException(e.GetMessage());
  } catch (...) {
    ShowStartUpException("unknown error");
  }
  if (started && splash) splash->Splash_BeginProgress(0);
  if (!started) TearDownAfterFailedStart();
  return started;
}

void App_ResetDefaults() {
  Time_ResetDefaults();
  Dialog_SetDecimals(Prefs_Record().numbers.decimals);
  Project_State().stateBits = 0;
  Label_LoadTables();
  ResetRenderOutputDefaults();
  Undo_ResetRing();
}

void ResetRenderOutputDefaults() {
  if (ProjectOpenServices* owners = ProjectOpen::Get()) {
    owners->ResetRenderSettings();
    owners->ResetMovieCompressor();
  }
}

void App_AddStartUpWork(std::int16_t statusItem, bool (*work)()) { Added().startUp.emplace_back(statusItem, work); }
void App_AddResetWork(void (*work)()) { Added().reset.push_back(work); }
void App_AddTeardownWork(void (*work)()) { Added().teardown.push_back(work); }
void App_ClearAddedWork() { Added() = AddedWork(); }

void App_ResetToNewProject() {
  // What refers to the elements lets go of them before they go.
  for (void (*work)() : Added().reset) work();
  SelectionSet_FreeAll();
  GlowLayers_FreeAll();
  // The selection marks its elements as it lets them go: while they exist.
  Selection_Clear();
  ElementList_DeleteAll();
  // Instances no element took with it (a plug-in's own, or one a failed
  // read left behind) must not outlive the project.
  PlugInFreeAll();
  // The meshes name the model files just freed; a project opened next would
  // read those pointers as its own stored numbers.
  MeshListFreeAll();
  DirtyChannels_Clear();
  ChangeQueue_Clear();
  App_ResetToolState();
  App_ResetDefaults();
  Prefs_Load();
  LinkFile_Load();
  ApplyControlDelay();
}

void App_Teardown() {
  Preferences_Destroy();
  for (auto work = Added().teardown.rbegin(); work != Added().teardown.rend(); ++work) (*work)();
  Undo_DestroyRing();
  ElementList_DeleteAll();
  PlugInFreeAll();
  MeshListFreeAll();
  gStringTable.reset();
  TimingCurve_Clear(&gProjectFrameCurve);
  if (gFileKindsRegistered)
    if (RenderFileKindServices* kinds = RenderFileKinds::Get()) kinds->ReleaseRenderFileKinds();
  gFileKindsRegistered = false;
  FreeRandomTable(true);
  // The libraries go after the instances that call into them.
  PlugInUnloadAll();
  PlugInFreeAllMemoryBlocks();
}

StringTable* App_StringTable() { return gStringTable.get(); }
