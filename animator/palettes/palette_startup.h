#pragma once
// The palettes' part of the program's start-up: every palette made hidden,
// in its fixed order, and the slots through which the shell, the keys and
// the other windows reach them.

// Creates the palettes in their order, each only after the one before was
// made; false after the stop alert when one cannot be made.
bool Palettes_CreateAll();

// Adds the creation to the start-up sequence, the grid's reset and the
// palettes' hiding to the reset of the scene, and installs the slots.
void Palettes_Install();
