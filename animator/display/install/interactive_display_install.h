#pragma once
// Installs what the 3-D windows and the scene ask of the interactive
// display: the element and selection drags, the nudge, the rotate handle's
// axis, the scene's bounds, the handles' part tests, and the windows' side
// of the drags.
void InteractiveDisplay_Install(bool on);
