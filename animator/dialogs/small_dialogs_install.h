#pragma once
// Fills the slots of the small modal dialogs (names, the layout window's
// questions, sizes, collisions, channel values, selection sets and the
// scene statistics, the image preview); the program calls it at start-up.
void SmallDialogs_Install();
// Empties them again (tests).
void SmallDialogs_Uninstall();
