#pragma once
// What the renderer's input side and process use of the ray tracer.
#include "renderer/Source/LaterStage.h"

// Clears the ray tracer's per-thread and frame state.
LATER_STAGE void ResetRayTracer();
