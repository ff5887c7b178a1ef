#pragma once
// Start-up of the render manager's module, use-counted: the base library,
// the farm layers, the file kinds of the farm, the hand-off's kinds and the
// image engines (installed for the farm's frame check).
void Kestrova_Startup();
void Kestrova_Shutdown();
