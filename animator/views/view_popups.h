#pragma once
// The 3-D windows' pop-up menus behind the palettes' slot: so far the
// direction menu of an orthographic window.
void ViewPopups_Install(bool install);
