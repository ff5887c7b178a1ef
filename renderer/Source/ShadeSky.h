#pragma once
// The frame's sky: a background and a foreground composite, each an ordered
// list of reflection maps and shaders in a group kept out of the frame's
// group list.  The band passes shade screen pixels through them, rays that
// leave the scene look them up, and the layer output writes each component
// as a layer of its own.
#include <cstdint>

struct GroupAttachment;
struct GroupRec;
struct LRect;
struct ShaderInstance;
struct TextureMapRec;

// What a render thread's sky call hands the map look-ups and keeps between
// them: the map and direction looked up, the colour the components have
// made so far and the last look-up's result (both alpha, red, green, blue).
struct SkyThreadRecord {
  TextureMapRec* map;
  float direction[3];
  float position[3];
  float running[4];
  float lookup[4];
  float lookupValue;
  std::uint32_t seed;  // the map filters' sampling state
  std::int32_t shadingKind;
  std::int32_t thread;
};

// Per frame: releases the last frame's composites, prepares one sky record
// per render thread and, when the render flags ask for the sky (bit 6),
// reads the sample count and both composites from the control stream.
void ReadBackForeComposite();
// The frame's composites, null when absent, and the first component of each.
GroupRec* GetGroupCompositeBack();
GroupRec* GetGroupCompositeFore();
GroupAttachment* GetShaderCompositeBack();
GroupAttachment* GetShaderCompositeFore();
// Sub-samples per pixel edge of screen-space components (0 to 64).
std::int32_t SkySampleCount();
// Releases both composites and the sky records (the end of a frame).
void ReleaseSkyComposites();

// Blend modes 1 and 2 of a component colour (alpha f) onto the running
// colour; grey takes the component's luminance.  Nothing for f <= 0 or
// another mode.
void ApplyResult(const float component[4], float running[4], std::uint32_t mode, bool grey);

// Shades output pixel (x, y) (fractional) through every component of the
// composite into the colour (alpha, red, green, blue, in and out).
void ShadeSkyScreen(float x, float y, GroupRec* composite, float colour[4], std::int32_t thread,
                    std::uint32_t* sampling);
// The composite's sky in one ray direction into the colour: shading kind 9,
// 11 (reflection) or 12 (refraction); ray kinds 0 to 5 choose the map
// look-up.  `second` (or null) is the direction shaders and planar
// look-ups prefer.  Nothing for a null group; alpha 1 black without
// components.
void ShadeSkyRT(GroupRec* group, const float* direction, float colour[4], std::int32_t shadingKind,
                std::int32_t rayKind, const float* second, std::int32_t thread, std::uint32_t lookupData,
                float lookupValue);
// The same walk from a given running colour (alpha, red, green, blue): a
// light's map group starts uncovered.
void ShadeCompositeRT(GroupRec* group, const float start[4], const float* direction, float colour[4],
                      std::int32_t shadingKind, std::int32_t rayKind, const float* second, std::int32_t thread,
                      std::uint32_t lookupData, float lookupValue);
// Each component of both composites as a layer of its own ('BACK', then
// 'FORE'), over the rectangle's rows and columns.
void ShadeSky2Layers(const LRect* band);
