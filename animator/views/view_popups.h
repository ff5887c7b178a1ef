#pragma once
// The 3-D windows' pop-up menus behind the palettes' slot (the direction,
// camera control, view element and field chart menus so far), and the
// strip's snapshot indicator.
void ViewPopups_Install(bool install);
