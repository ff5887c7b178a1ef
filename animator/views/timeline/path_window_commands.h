#pragma once
// The path window's commands as the rest of the program reaches them
// (PathWindowCommands): adding channels and element channels to its list,
// and redrawing it.
void PathWindowCommands_Install(bool on);
