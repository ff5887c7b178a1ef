#pragma once
// Installs what the 3-D windows ask of the interactive display: the element
// and selection drags, the nudge, the rotate handle's axis and the scene's
// bounds.
void InteractiveDisplay_Install(bool on);
