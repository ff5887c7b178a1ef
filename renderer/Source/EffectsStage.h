#pragma once
// What the command loop uses of the effects stage.
#include <cstdint>

#include "renderer/Source/LaterStage.h"

struct UFFileRec;

LATER_STAGE void PrepareSky();
LATER_STAGE void PrepareLensFlares();
LATER_STAGE void MotionBlurFrames(UFFileRec* source, UFFileRec* destination, std::int32_t frames);
LATER_STAGE void GaussianBlurFrames(UFFileRec* source, UFFileRec* glowSource, UFFileRec* destination, float first,
                                    float second);
LATER_STAGE void ConvertTo256Colors(UFFileRec* file);
