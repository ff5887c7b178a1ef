#pragma once
// The program's start-up sequence, its reset to the document defaults and
// to a new project, and its release of everything at exit.  Each is a list
// of steps in a fixed order; every start-up step shows its status line on
// the splash screen.
#include <cstdint>

class FWString;
class StringTable;

// String list of the status lines and the failures of the start-up steps.
constexpr std::int16_t kStartUpStatusList = 25127;
constexpr std::int16_t kStartUpAlertList = 25102;
constexpr std::int16_t kAlertCursorMissing = 91;
// Item of the status list: the menus could not be read.
constexpr std::int16_t kAlertMenusMissing = 36;
// The splash announces this many steps and shows one fewer.
constexpr std::int32_t kStartUpSplashSteps = 22;

// True when every step succeeded.  A failing step has shown its stop alert;
// an exception that ends the sequence is shown in a stop alert and on
// standard error.
bool App_RunStartUp();
// The document-level settings back to their defaults.
void App_ResetDefaults();
// Empties the scene and returns to the state after start-up.
void App_ResetToNewProject();
// Releases what the start-up made: after a successful start, and by the
// start-up itself after a failed one.  A second run finds nothing to do.
void App_Teardown();
// The new project's output settings and movie compressor.
void ResetRenderOutputDefaults();

// Work of the subsystems built on the shell, which the program adds before
// the start-up runs: a start-up step's work (by the step's status item, for
// the steps the shell leaves to their owners; false ends the start-up after
// its own alert), and what the reset to a new project and the release at
// exit do besides the shell's own.  Added work runs in the order added;
// the release runs it last first.
void App_AddStartUpWork(std::int16_t statusItem, bool (*work)());
void App_AddResetWork(void (*work)());
void App_AddTeardownWork(void (*work)());
void App_ClearAddedWork();

// A stop alert of the start-up (on the standard error without the alerts).
void ShowStop(const FWString& text);
// Shows the item in a stop alert; answers false.
bool StartUpAlert(std::int16_t list, std::int16_t item);
// Loads the program's cursors, stopping at the first missing one (after its
// alert naming the id).
bool App_LoadCursors();
bool LoadCursorOrAlert(std::int32_t id);

// The application string table (list 26000); null before start-up or when
// it could not be made.
StringTable* App_StringTable();
