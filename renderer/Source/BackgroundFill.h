#pragma once
// The frame's background where nothing covers it: the gradients, the
// background and foreground composites and the background lens flares, in
// the frame buffer and for rays that leave the scene.
#include <cstdint>

struct BackgroundGradient;
struct FrameBufferRec;
struct TextureMapRec;

// A texture map of the background, sampled at screen points for rays.
struct BackgroundLayer {
  BackgroundLayer* next;
  TextureMapRec* map;
  float scaleX, scaleY, offsetX, offsetY;
  float values[3];
};

void ReadBackground(FrameBufferRec* frame);
// Whether filling a frame's rows in bands, in order and on any render
// thread, gives the pixels one call over them gives: no composite, and no
// dither drawn from a state per call.
bool BackgroundFillsInBands();
void ReadTransBackground(FrameBufferRec* frame);
// Blocks of the extra layers for one band; false at the first refused block.
bool AllocateLayerBand(FrameBufferRec* frame, std::int32_t band);

// The gradient's colour at t (alpha 1), and the reciprocal of a length from
// its square as both background colours take it.
void GradientColour(const BackgroundGradient& gradient, float t, float colour[4]);
float ReciprocalLength(float squaredLength);

// The backdrop of pixel (column, row): alpha, red, green, blue.
void BackdropColour(std::int32_t column, std::int32_t row, float colour[4]);
// The background seen along a camera-space direction (not necessarily of
// unit length); the two arguments go to the layers' sampler.
void CalcRayBackground(float colour[4], float x, float y, float z, void* argument1, void* argument2);
