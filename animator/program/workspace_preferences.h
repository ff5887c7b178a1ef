#pragma once
// The program's owners of the workspace settings a project carries: the
// views' colours and near limit, the number fields' decimals, the output
// folder choices, the keep-colours switch, the layout window's time display
// mode and its time markers.
void WorkspacePreferences_Install();
