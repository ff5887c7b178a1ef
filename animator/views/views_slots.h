#pragma once
// The view windows answer the scene's and the shell's questions about the
// views through the `Views` and `ViewChanges` slots.
class ViewsServices;
class ViewChangeServices;

// Fills both slots (on) or empties them (off).
void ViewsSlots_Install(bool on);
ViewsServices& ViewWindowViews();
ViewChangeServices& ViewWindowChanges();
