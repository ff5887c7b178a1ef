#pragma once
// Puts the light kind into the scene's tables (create, copy, free, the
// channel table) and serves the render hand-off's and the display's
// questions of lights.  The scene's other questions of lights are answered
// by the slots Cameras_Install puts in place.
void Lights_Install();
void Lights_Uninstall();
