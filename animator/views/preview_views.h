#pragma once
// The render hand-off's view previews take the window views' port, matrix
// and scale and the camera window's image frame through `PreviewViews`.

// Fills the slot (on) or empties it (off).
void PreviewViews_Install(bool on);
