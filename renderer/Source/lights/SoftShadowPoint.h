#pragma once
// A soft-shadow record bound to one shading point: the binding of ordinary
// and GI points, the point's positions, the translucency measured around
// one shadow ray, the unshadowed light of the point and the sums' steps,
// and the sampling that fills the light's entry of the point's thread.
#include <cstdint>

#include "renderer/Source/lights/AreaLight.h"

struct LightRec;
struct ShaderVarsRec;

void InitPoint(CLightSoftShadowRec* record, ShaderVarsRec* vars, LightRec* light);
void InitPointGI(CLightSoftShadowRec* record, ShaderVarsRec* vars, LightRec* light, const float normal[3],
                 std::int32_t seed, const TPosFacet* positions, std::uint32_t count);
// The point alone as its position list.
void InitPosFacet(CLightSoftShadowRec* record);
// Around one shadow ray of a translucent point: starts the thickness
// measurement, then splits the colour into the light in front (C) and the
// light through the surface (C2) at the cosine x.
void BegTransluc(CLightSoftShadowRec* record);
void EndTransluc(CLightSoftShadowRec* record, float C[3], float C2[3], float x);
// The light's unshadowed mean at the point into the thread's entry; false
// when it does not reach the point.
bool AverageColor(CLightSoftShadowRec* record, LightRec* light, std::int32_t thread);
void AddC(SoftShadowAccum* sum, const double direction[3], const float colour[3]);
void Close(SoftShadowAccum* sum, const double normal[3]);
// Whether any part of the light can reach the bound point.
bool CheckFront(CLightSoftShadowRec* record, LightRec* light, std::uint32_t thread);
// Samples the light for the bound point (shadow rays unless `shadows` is
// false for an area light) and writes the light's entry; true when lit.
bool SampleBound(CLightSoftShadowRec* record, LightRec* light, bool shadows);
bool OutDiffuse(const CLightSoftShadowRec& record, LightRec* light, float colour[3], float direction[3]);
bool OutSpecular(const CLightSoftShadowRec& record, LightRec* light, float colour[3], float direction[3]);
// The per-thread shading records of GI points, made on the main thread
// before the GI passes.
bool SetupLightShaderVars();
