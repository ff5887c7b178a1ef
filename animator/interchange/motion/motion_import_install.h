#pragma once
// Start-up: the motion import's passes for the import command above.
void MotionImports_Install();
void MotionImports_Uninstall();
