#pragma once
// Puts the layout and path windows into the program: made hidden at
// start-up after the 3-D views, the layout grid's services and project
// chunk installed, both windows gone at the end.
void TimelineWindows_Install();
// The start-up step: both windows, then the standard placement of every
// program window; false when either cannot be made.
bool TimelineWindows_Create();
void TimelineWindows_Destroy();
