#pragma once
// Small application-wide services: alerts by kind, the beep, error texts and
// the scene's view of the shell.
#include <cstdint>

#include "base/fw_string.h"

// Kind 1 the warning alert, kinds 2 and 3 the error alert; any other kind
// shows nothing and answers 0.
std::int16_t ShowAlert(std::int16_t kind, const FWString& text);
std::int16_t ShowAlertFromList(std::int16_t kind, std::int16_t list, std::int16_t item);
// The framework beep, whatever the sound asked for.
void App_Beep(std::int16_t sound = 3);
// The user text of an error code from the program's error tables.
bool App_ErrorText(FWString& text, std::int16_t code);
// Companion programs are not found by creator code on this platform.
bool App_LocateCompanionByCreator(std::uint32_t creator);
bool App_LocateCompanionsByCreator(std::uint32_t creator);

class FWView;
// Gives a titled control (push button, check box, popup, group) the text as
// its title and lays it out again; other views are left alone.
void Control_SetTitle(FWView* control, const FWString& text);

// The tool-tip preference (on until the preferences say otherwise).
bool App_ToolTipsEnabled();
void App_SetToolTipsEnabled(bool on);

// Installs the shell into the scene's Shell slot and the commands the
// application object's keys run.
void ShellServices_Install();
