#pragma once
// The shell's window commands, one per program window: show, bring to the
// front or hide it, or put it (or every window) back in its standard place.
class TWWindow;

// resetKey: the shell's reset key is held; with Shift every window is
// re-placed, without it this one.
void TWWindow_RunWindowCommand(TWWindow* window, bool resetKey, bool shift);
