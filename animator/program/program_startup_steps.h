#pragma once
// The start-up, reset and teardown lines of the subsystems above the shell
// that have no install of their own: the deformer table, the plug-in
// galleries, the project's layer sets and output settings, the spare
// element record.

struct Element;

// Step 13: the flare and model galleries filled from the plug-in folder,
// each plug-in found named on the splash screen; false after the alert.
bool App_CreatePlugInGalleries();
// Step 10: the program's icon cache filled with the icons used over and
// over; std::bad_alloc when memory runs out.
bool App_LoadIcons();
// Step 4: the built-in deformer table; false after the alert.
bool App_RegisterBuiltInDeformers();
// The spare element record of kind 11 kept from step 20 to the teardown;
// null outside.
const Element* App_SpareElement();
// The output settings of a fresh start.
void ResetProjectRenderSettings();

// Adds the lines above to the start-up sequence, each with its reset and
// teardown lines.
void ProgramStartUpSteps_Install();
