#pragma once
// The camera and light dialogs show a dragged element's values while the
// drag runs.

// Puts them behind the drags' live-value slot.
void ElementDialogs_InstallLiveValues();
