#pragma once
// What the renderer's input side uses of the effects stage: the sky and its
// composites, lens flares, motion blur and glow of sequences, and the
// 256-colour conversion.
#include <cstdint>

#include "renderer/Source/LaterStage.h"

struct GroupAttachment;
struct GroupRec;
struct LRect;
struct UFFileRec;
struct TextureMapRec;

// Sets up the frame's per-thread sky state and, when the render flags ask
// for the sky (bit 6), reads the frame's sky block.
LATER_STAGE void ReadBackForeComposite();
// The frame's background and foreground composites, null when absent, and
// the first entry of each one's list.
LATER_STAGE GroupRec* GetGroupCompositeBack();
LATER_STAGE GroupRec* GetGroupCompositeFore();
LATER_STAGE GroupAttachment* GetShaderCompositeBack();
LATER_STAGE GroupAttachment* GetShaderCompositeFore();
// Shades a composite at an output pixel into the colour (alpha, red, green,
// blue), with the caller's thread index and sampling state.
LATER_STAGE void ShadeSkyScreen(float x, float y, GroupRec* composite, float colour[4], std::int32_t thread,
                                std::uint32_t* sampling);
// Shades the sky group's sky seen in the direction (its environment map and
// shaders) into the colour (alpha, red, green, blue): mode 11 reflection, 12
// refraction.  Nothing for a null group; black without a shader list.
LATER_STAGE void ShadeSky(GroupRec* group, const float direction[3], float colour[4], std::int32_t mode, bool first,
                          bool second, std::int32_t thread, std::uint32_t rayValue, float weight);
// A group record kept out of the frame's group list, for a sky.
LATER_STAGE GroupRec* CreateSkyGroup();

LATER_STAGE void PrepareLensFlares();
// 'BLUR'/'BLUT': the frames file blended with the ramp into the destination.
void MotionBlurFrames(UFFileRec* source, UFFileRec* destination, std::int32_t ramp);
// 'GLOW'/'GLOT': the image being glowed (the base, or none), the glow
// source, the destination, the glow radius and intensity.
void GaussianBlurFrames(UFFileRec* base, UFFileRec* glowSource, UFFileRec* destination, float radius,
                        float intensity);
// Shades the background and foreground (sky) lines of a band's pixel
// rectangle and hands each to the layer output (AddBkgnd2Layer).
LATER_STAGE void ShadeSky2Layers(const LRect* band);
// Runs the environment-map conversion of a map whose image is in the cache
// (convert: it was read just now) and settles the maps waiting for the same
// image; false when a conversion failed.
bool ConvertMap(TextureMapRec* map, bool convert);

// Lens flares that need whole-frame images: drawn before the slabs (those
// behind the scene, or the others), laid over the slab's pixel rows.
LATER_STAGE void DrawFlares(bool background);
LATER_STAGE void ApplyForegroundFlares(unsigned char** rows, const LRect* rectangle);
// In-frame motion blur: each slab's pixel rows go into the blur buffer; after
// the last slab the buffer becomes the frame image, whose rows (one per image
// row) are answered; null after a failure.
void ColorBlurBuffer(unsigned char** rows, const LRect* rectangle, bool hasContent);
unsigned char** ProcessMotionBlur();
