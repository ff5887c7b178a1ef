#pragma once
// The owners of preference settings that exist so far: number fields'
// decimals, the control-notice delay, the undo ring's depth, the search
// paths, the animation preference words and the tool-tip switch.

// Hands the record's values to the owners.
void Prefs_ApplyRecord();
// Takes the owners' current values back into the record.
void Prefs_GatherRecord();
