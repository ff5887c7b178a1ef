#pragma once
// Installs what the 3-D windows and the scene ask of the interactive
// display: the element and selection drags, the nudge, the rotate handle's
// axis, the scene's bounds, the handles' part tests, and the windows' side
// of the drags.
void InteractiveDisplay_Install(bool on);

// The preferences' 'icon' groups 1 to 4: the manipulators' common set, then
// the move, rotate and scale handles' own sizes (set through the handles,
// which rebuild their parts).  False for any other group.
bool Manipulators_GetPrefsSizes(int group, float out[4]);
bool Manipulators_SetPrefsSizes(int group, const float sizes[4]);
