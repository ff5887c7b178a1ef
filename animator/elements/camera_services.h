#pragma once
// The camera kind's start-up: its routines and tables in the scene's
// per-kind tables, the slots through which the scene, undo and the render
// hand-off reach cameras, and the project FORM of the lock set.
void Cameras_Install();
// Program end: the lock set is freed and the kind's entries removed.
void Cameras_Uninstall();
