#pragma once
// The soft-shadow services through which the GI lights light a GI point.
// The light functions own them; the table lets the point code run on their
// doubles in tests, and its Ready tells whether a frame can have GI lights.
#include <cstdint>

#include "renderer/Source/lights/SoftShadowSampling.h"

struct SoftShadowCallsGI {
  decltype(&InitLightShaderVarsPixel) initVars = &InitLightShaderVarsPixel;
  decltype(&InitSoftShadowPointVars) initPoint = &InitSoftShadowPointVars;
  decltype(&SampleSoftShadow) sample = &SampleSoftShadow;
  decltype(&SoftShadowResultDiffuse) diffuse = &SoftShadowResultDiffuse;
  decltype(&SoftShadowResultSpecular) specular = &SoftShadowResultSpecular;

  bool Ready() const { return initVars && initPoint && sample && diffuse && specular; }
};
extern SoftShadowCallsGI gSoftShadowGI;
