#pragma once
// What the command loop uses of the GI quads stage.
#include "renderer/Source/LaterStage.h"

// Reads the frame's GI block from the control stream.
LATER_STAGE void ReadBufferGI();
