#pragma once
// Installs (true) or removes the layout window's side of the Edit menu.
void LayoutEditLink_Install(bool install);
