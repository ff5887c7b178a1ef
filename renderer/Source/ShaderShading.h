#pragma once
// The calls of shader plug-ins per sample: a z-buffer sample, a ray-traced
// hit, a bump at a neighbour, a displacement, a clip decision and a layer
// fill.  Each works in the calling thread's ShaderCallRecord of the instance,
// calls the library under the lock rule (ShaderLifecycle.h) and blends what
// it returned into the sample.
#include <cstdint>

#include "plugins/abi/plugin_records.h"
#include "renderer/services/math/Matrix.h"

struct GroupAttributes;
struct ShaderInstance;
struct ShaderVarsRec;

// Bits of a shader's result flags as the shading pass's map walk reads them.
constexpr std::uint32_t kShaderAfterLighting = kShaderUsesLighting;  // runs after the standard lighting
constexpr std::uint32_t kShaderRemembersGI = 0x4000;
constexpr std::uint32_t kShaderBump = kShaderBumpResult;
constexpr std::uint32_t kShaderTransparencyOnly = kShaderCastsRays;  // lit after CalcTransparency, not the ray stage
constexpr std::uint32_t kShaderFootprint = kShaderNeighbourPoints;
constexpr std::uint32_t kShaderNeighbourCoords = kShaderNeighbourDirections;
constexpr std::uint32_t kShaderRowCache = 0x60000000;   // either bit: the row cache keeps positions
constexpr std::uint32_t kShaderKeepsCoords = kShaderNeedsFootprint;

// The instance's record for a render thread; null past the job's threads.
ShaderCallRecord* ShaderThread(ShaderInstance* shader, std::uint32_t thread);
// p x M with w the fourth column: divided by w unless it is 1, zero when it is 0.
void TransformShaderPoint(const float m[16], const float p[3], float out[3]);
// Carries points into the shader's frame (its placement matrix), in place.
void CalcShaderPoints(ShaderInstance* shader, std::int32_t count, double x[], double y[], double z[]);
// The matrix (3 x 3) that vertex frames are multiplied by: the bump axes of
// the thread's record as the shader was opened.
RMatrix3 ShaderFrameMatrix(ShaderInstance* shader, std::uint32_t thread);

// A z-buffer sample.  The caller has set the record's sample pointer, the
// point and neighbour points (and for footprint shaders what the footprint
// needs).
void ShaderShade(ShaderInstance* shader, ShaderVarsRec* sample);
// A ray-traced hit: the caller has set the sample pointer and the hit point
// (in the group's space) in the record's point.
void ShaderShadeRT(ShaderInstance* shader, ShaderVarsRec* sample);
// Tilts the given normal by the shader's bump.
void ShaderShadeBump(ShaderInstance* shader, ShaderVarsRec* sample, float* nx, float* ny, float* nz);
// Leaves the displacement vector, scaled, in the record of the calling
// thread (its OpenMP number).  Nothing is called (and the vector is left as
// it was) outside the extent.
void ShaderShadeDisplacement(ShaderInstance* shader, ShaderVarsRec* sample);
// 1 keeps the sample, 0 clips it away.
std::int32_t ShaderShadeClip(ShaderInstance* shader, ShaderVarsRec* sample);
// A highlight shader for one light: the caller has set the record's point
// and neighbours; the flags word holds the mark the call runs with.  What it
// returns as its second added colour, times the strength, is added to the
// sample's highlight light (specular); nothing else of the sample changes.
void ShaderShadeLightHighlight(ShaderInstance* shader, ShaderVarsRec* sample);
// Calls TWShaderFillLayers, serialised while a parallel region runs.
void ShaderShadeLayers(ShaderInstance* shader, ShaderVarsRec* sample);

// Prepares a reflection-map call: the surface block saved and given the
// sample's reflection colour, the reflected directions in the record.
void SetupReflectionMapShader(ShaderVarsRec* sample, std::uint32_t flags, GroupAttributes* save,
                              ShaderCallRecord* record);
// The extent falloff at a point of the group's space: the product over the
// axes with an extent e above 0 of (e - |coordinate|) / e, 0 as soon as one
// is not positive.
float ExtentFalloff(const ShaderInstance* shader, const double point[3]);
// The call code of a sample (bits 4-7 of the flags during a call).
std::uint32_t ShaderCallCode(const ShaderInstance* shader, const ShaderVarsRec* sample, bool reflectionMap);
// The code of a ray-traced hit: 8 inside a secondary-ray evaluation, else
// by the kinds of the thread's current ray (6, 4, 3 or 5), 13 when the
// sample is no ray's.
std::uint32_t RayCodeOf(const ShaderVarsRec* sample);
