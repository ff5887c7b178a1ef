#pragma once
// The image display windows in the Window menu, and their other start-up
// installs.
void DisplayWindowMenu_Install();
