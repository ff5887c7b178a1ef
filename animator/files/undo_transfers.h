#pragma once
// The field transfers that the scene's undo records are built from,
// installed into the scene at start-up.
void Files_InstallUndoTransfers();
