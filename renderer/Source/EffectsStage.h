#pragma once
// What the renderer's input side uses of the effects stage: the sky and its
// composites, lens flares, motion blur and glow of sequences, and the
// 256-colour conversion.
#include <cstdint>

#include "renderer/Source/LaterStage.h"
#include "renderer/Source/LensFlares.h"
#include "renderer/Source/ShadeSky.h"

struct GroupAttachment;
struct GroupRec;
struct LRect;
struct UFFileRec;
struct TextureMapRec;

// The sky (background and foreground composites): ShadeSky.h.
// 'BLUR'/'BLUT': the frames file blended with the ramp into the destination.
void MotionBlurFrames(UFFileRec* source, UFFileRec* destination, std::int32_t ramp);
// 'GLOW'/'GLOT': the image being glowed (the base, or none), the glow
// source, the destination, the glow radius and intensity.
void GaussianBlurFrames(UFFileRec* base, UFFileRec* glowSource, UFFileRec* destination, float radius,
                        float intensity);
// Runs the environment-map conversion of a map whose image is in the cache
// (convert: it was read just now) and settles the maps waiting for the same
// image; false when a conversion failed.
bool ConvertMap(TextureMapRec* map, bool convert);

// Lens flares: LensFlares.h.
// In-frame motion blur: each slab's pixel rows go into the blur buffer; after
// the last slab the buffer becomes the frame image, whose rows (one per image
// row) are answered; null after a failure.
void ColorBlurBuffer(unsigned char** rows, const LRect* rectangle, bool hasContent);
unsigned char** ProcessMotionBlur();
