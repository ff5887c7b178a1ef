#pragma once
// Fills the slots through which the shell's menus reach the scene creation
// and import commands; the program calls it at start-up.
void SceneCommands_Install();
// Empties them again (tests).
void SceneCommands_Uninstall();
