#pragma once
// The element menu's motion import: a motion file read onto the scene's
// elements (made for the tracks that match none), or an FBX scene's motion.
// One undo step.
void ImportMotionCommand();
// Offered only while the interchange's motion import is installed.
bool ImportMotionCommand_CanRun();
