#pragma once
// Puts the view windows into the program: made at start-up, hidden and
// emptied when a project closes, gone at the end, and the owners of the
// preferences' view display block and display colours.
void ViewWindows_Install();
