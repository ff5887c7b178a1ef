#pragma once
// The Edit menu's rules: 1 undoes the scene's newest step while a project
// is open; 10 runs the preferences dialog and, on OK, writes the
// preferences; 12 puts the preferences back to their defaults after a
// question and writes them.
#include <cstdint>

constexpr std::int16_t kEditItemUndo = 1;
constexpr std::int16_t kEditItemPreferences = 10;
constexpr std::int16_t kEditItemResetPreferences = 12;

void PreferencesMenu_Install();
// Writes the preferences; a failure is shown naming the file and the reason.
void Prefs_WriteAndReport();
void PreferencesMenu_Command(std::int16_t item);

// The preferences dialog's Defaults and the Edit menu's reset: unless the
// values are kept (F1 held), every preference back to its default; in every
// case the minimum font size, the dialogs' places and previews and the icon
// sizes are reset, and change codes 1 (4) and 39 posted.
void Preferences_ResetAll(bool keepValues);
