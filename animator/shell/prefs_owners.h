#pragma once
// The owners of preference settings that exist so far: number fields'
// decimals, the control-notice delay, the undo ring's depth, the search
// paths, the animation preference words, the tool-tip switch and the
// render preferences the render hand-off reads.
#include "animator/shell/render_preferences.h"

struct PreferencesRecord;

// Hands the record's values to the owners.
void Prefs_ApplyRecord();
// Takes the owners' current values back into the record.
void Prefs_GatherRecord();

// The render preferences a record gives: the 'rend' value, real and option
// bits, and the output folder choices.
RenderPreferences Prefs_RenderPreferences(const PreferencesRecord& record);
// Puts the program's record behind the render hand-off's slot.
void Prefs_InstallRenderPreferences();
