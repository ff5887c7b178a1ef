#pragma once
// The link's wrap of the shadow ray (-Wl,--wrap=...AliasedShadowRay...), for
// the programs that watch the rays the soft-shadow sampler casts: each
// defines the wrap, which casts the real ray.
struct LightRec;
struct ShaderVarsRec;

extern "C" bool __real__Z16AliasedShadowRayP13ShaderVarsRecP8LightRecPKdS4_Pf(ShaderVarsRec* v, LightRec* light,
                                                                            const double* start, const double* end,
                                                                            float* colour);
extern "C" bool __wrap__Z16AliasedShadowRayP13ShaderVarsRecP8LightRecPKdS4_Pf(ShaderVarsRec* v, LightRec* light,
                                                                            const double* start, const double* end,
                                                                            float* colour);
