#pragma once
// The interactive preview of a 3-D window: a modal loop in which an idle
// timer draws frame after frame through the preview renderer, until a key,
// a press or a stop ends it.  One preview runs at a time.
#include <cstdint>

class TWWindowView;

// The window whose preview runs, or null.
TWWindowView* Preview_Window();
// Ends the preview of whichever window runs one.
void EndPreviewInAllViews();
// The menu commands' stop reaches the previews.
void ViewPreview_Install(bool on);
