#pragma once
// Messages the X11 tests send to a program's window as a window manager
// would (no window manager runs on the test display).

// WM_DELETE_WINDOW, the user's close; false when the display cannot be opened.
bool SendDeleteWindow(const char* display, unsigned long window);

// How many of a window's children the display shows (mapped, with the
// window itself shown); -1 when the display cannot be opened or the window
// is gone.
int ViewableChildren(const char* display, unsigned long window);
// How many menus the display shows: the top-level windows no window manager
// handles (override-redirect) that are mapped; -1 without the display.
int ViewableMenus(const char* display);
