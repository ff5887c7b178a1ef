#pragma once
// What the command loop uses of the effects stage.
#include <cstdint>

#include "renderer/Source/LaterStage.h"

struct UFFileRec;
struct TextureMapRec;

LATER_STAGE void PrepareSky();
LATER_STAGE void PrepareLensFlares();
LATER_STAGE void MotionBlurFrames(UFFileRec* source, UFFileRec* destination, std::int32_t frames);
LATER_STAGE void GaussianBlurFrames(UFFileRec* source, UFFileRec* glowSource, UFFileRec* destination, float first,
                                    float second);
LATER_STAGE void ConvertTo256Colors(UFFileRec* file);
// Runs the environment-map conversion of a map whose image is in the cache
// (convert: it was read just now) and settles the maps waiting for the same
// image; false when a conversion failed.
LATER_STAGE bool ConvertMap(TextureMapRec* map, bool convert);
