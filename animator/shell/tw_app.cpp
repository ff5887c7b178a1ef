#include "animator/shell/tw_app.h"

#include "animator/files/project_operations.h"
#include "animator/files/project_state.h"
#include "animator/shell/app_command_services.h"
#include "animator/shell/app_setup.h"
#include "animator/shell/event_dispatcher_services.h"
#include "animator/shell/long_operation_feedback.h"
#include "animator/shell/open_file_list.h"
#include "animator/shell/palette_key_services.h"
#include "animator/shell/splash_services.h"
#include "animator/shell/startup_sequence.h"
#include "framework/event.h"
#include "framework/event_dispatcher.h"
#include "framework/platform.h"
#include "framework/platform_utilities.h"

namespace {

bool gQuitAllowed = false;
bool gQuitRequested = false;

constexpr std::uint8_t kLeftArrow = 28, kRightArrow = 29, kUpArrow = 30, kDownArrow = 31;
constexpr std::uint8_t kEscape = 27, kBackspace = 8, kDelete = 127;

bool ArrowCharacter(std::uint8_t c) { return c >= kLeftArrow && c <= kDownArrow; }

void CancelToolMode() {
  if (AppCommandServices* commands = AppCommands::Get()) commands->App_CancelToolMode(true);
}

void RunCommand(std::int16_t menu, std::int16_t item) {
  if (AppCommandServices* commands = AppCommands::Get()) commands->App_RunEnabledCommand(menu, item);
}

bool ChooseManipulator(ManipulatorKind kind, std::int32_t coordinateFlag) {
  if (PaletteKeyServices* palettes = PaletteKeys::Get()) palettes->Manipulator_Choose(kind, coordinateFlag);
  if (AppCommandServices* commands = AppCommands::Get()) commands->App_ClearOneShotTool();
  return true;
}

// Keys without Control; true when taken.
bool PlainKey(std::uint8_t c, bool context) {
  PaletteKeyServices* palettes = PaletteKeys::Get();
  switch (c) {
    case kEscape: CancelToolMode(); return true;
    case '+': case '=':
      if (palettes) palettes->TimingPalette_StepMarker(1);
      return true;
    case '-': case '_':
      if (palettes) palettes->TimingPalette_StepMarker(-1);
      return true;
    case 'T': case 't': return ChooseManipulator(kManipulatorMove, 1);
    case 'L': case 'l': return ChooseManipulator(kManipulatorMove, 0);
    case 'R': case 'r': return ChooseManipulator(kManipulatorRotate, 0);
    case 'S': case 's': return ChooseManipulator(kManipulatorScale, 0);
    case 'W': case 'w':
      if (palettes) palettes->StrengthPalette_ToggleActive();
      return true;
    default: break;
  }
  if (c >= '0' && c <= '9' && !context) {
    if (palettes) palettes->TimingPalette_GotoMarker(c - '0');
    return true;
  }
  return false;
}

}  // namespace

bool App_QuitAllowed() { return gQuitAllowed; }
bool App_QuitRequested() { return gQuitRequested; }
void App_SetQuitRequested(bool requested) { gQuitRequested = requested; }

TWApp::TWApp() {
  // A platform start without its resource file ends the program before any
  // of this.
  if (FWGetPlatform().startFailed) return;
  App_SetUpFolders();
  App_RegisterFileTypes();
  App_ApplyRegion();
  SplashServices* splash = Splash::Get();
  if (splash) {
    splash->App_ResetSplashFlags();
    splash->App_ShowSplash();
  }
  if (App_RunStartUp()) {
    started_ = true;
    if (EventDispatcherServices* dispatchers = EventDispatchers::Get()) dispatchers->App_CreateEventDispatcher();
  } else {
    // The alert was answered; the run loop does not start and the program
    // ends with status 1.
    FWGetPlatform().startFailed = true;
    FWGetEventDispatcher()->Quit();
  }
}

TWApp::~TWApp() {
  if (started_) App_Teardown();
  // Windows of the shell go before the base class deletes what is left.
  if (SplashServices* splash = Splash::Get()) {
    splash->App_HideSplash();
    splash->App_DestroySplash();
  }
  Feedback_Reset();
}

bool TWApp::DoKeyDown(FWEvent* event) {
  const std::uint8_t c = std::uint8_t(event->message & 0xFF);
  const std::uint8_t key = std::uint8_t((event->message >> 8) & 0xFF);
  const bool control = (event->modifiers & kControlModifier) != 0;
  const bool shift = (event->modifiers & kShiftModifier) != 0;
  const bool context = (event->modifiers & kContextModifier) != 0;

  if (control) {
    if (ArrowCharacter(c)) {
      if (PaletteKeyServices* palettes = PaletteKeys::Get()) palettes->TimingPalette_StepFrame(c, shift, context);
      return true;
    }
    if (c == '.') {
      CancelToolMode();
      return true;
    }
    return FWApp::DoKeyDown(event);
  }
  if (PlainKey(c, context)) return true;
  if (key == FWKey::kF1) {
    if (AppCommandServices* commands = AppCommands::Get()) commands->Help_OpenManual();
    return true;
  }
  if (key == FWKey::kF1 + 4 || key == FWKey::kF1 + 7) {  // F5 and F8: the snapshot renders
    RunCommand(136, key == FWKey::kF1 + 4 ? 11 : 12);
    return true;
  }
  if (FWApp::DoKeyDown(event)) return true;
  if (c == kBackspace || c == kDelete) {
    if (!shift) RunCommand(130, 6);
    return true;
  }
  return false;
}

void TWApp::ShowAbout() {
  if (SplashServices* splash = Splash::Get()) splash->Splash_RunAboutBox();
}

const FWString& TWApp::GetShortName() {
  static const FWDynamicString name(kAppName);
  return name;
}

const FWString& TWApp::GetLongName() {
  static const FWDynamicString name(kAppName);
  return name;
}

void TWApp::OpenFiles(const std::vector<std::string>& paths) {
  if (SplashServices* splash = Splash::Get()) {
    splash->App_HideSplash();
    splash->App_DestroySplash();
  }
  App_OpenFileList(paths);
}

bool TWApp::CanQuit() {
  // Under a modal dialog the previous answer stands.
  if (!FWApp::CanQuit()) return gQuitAllowed;
  gQuitAllowed = false;
  const bool wasOpen = Project_State().open;
  if (SaveProjectIfNeeded(false)) {
    ResetProjectState();
    App_ResetToNewProject();
    gQuitAllowed = true;
    gQuitRequested = true;
    return true;
  }
  gQuitAllowed = !wasOpen;
  gQuitRequested = gQuitAllowed;
  return gQuitAllowed;
}

void TWApp::DoQuit() {
  ExportClipboard();
  FWApp::DoQuit();
}
