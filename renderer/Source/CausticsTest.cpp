// The frame's caustics test.  No light makes caustics yet, so a frame has
// nothing to prepare.
#include "renderer/Source/RayTracerStage.h"

bool InitCausticsTest() { return true; }
