#pragma once
// What the shading pass uses of the GI irradiance buffer.  These are called
// only while a frame's GI buffer is active, which no frame is until the GI
// buffer is built.
#include <cstdint>

#include "renderer/Source/LaterStage.h"

struct ShaderVarsRec;

// The GI settings of a frame, as far as the ray arrays read them.
struct GIBufferSettings {
  std::int32_t rayCount;
  std::int32_t secondaryRayCount;
  float coneAngle;     // degrees, 1 to 176
  float skyIntensity;  // at least 0
  std::uint8_t glossyEnabled;
  std::int32_t glossyRays;
  float glossyAmountSky;
  float glossyAmountReverse;
};

// The frame's GI buffer.
struct CBufferGI {
  GIBufferSettings settings;
};

// Adds or updates the irradiance point of the sample (GI buffer pass).
LATER_STAGE void UpdateBufferGI(ShaderVarsRec* sample);
// 0 when the GI buffer took the sample over (its shading ends there).
LATER_STAGE std::int32_t GIShadeLookup(ShaderVarsRec* sample);
// Adds the sample's indirect light from the buffer; false ends the sample's
// shading.
LATER_STAGE bool AddAmbientGI(ShaderVarsRec* sample);
// Keeps the sample's subpixel and normal in the thread's slot of the buffer,
// for the GI evaluation at the same pixel.
LATER_STAGE void GIRememberSample(ShaderVarsRec* sample);
