#pragma once
// The path window's editor state in its project window record ('pedt'):
// written while the window exists, read back over its list and graph, its
// entries bound to their channels when the project's read is done.
void PathWindowState_Install(bool on);
