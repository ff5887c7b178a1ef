#pragma once
// What the shading pass uses of the shader plug-ins: the per-thread record
// of a shader attachment that a sample fills, the shading calls and the
// shader's coordinates at a facet's vertices.
#include <cstdint>

#include "renderer/Source/LaterStage.h"

struct GroupAttributes;
struct RMatrix3;
struct ShaderAttachment;
struct ShaderVarsRec;

// Bits of a shader's flag word (ShaderGroupWords::flags) read here.
constexpr std::uint32_t kShaderAfterLighting = 0x1;     // runs after the standard lighting
constexpr std::uint32_t kShaderRemembersGI = 0x4000;
constexpr std::uint32_t kShaderBump = 0x10000;
constexpr std::uint32_t kShaderTransparencyOnly = 0x40000;  // lit after CalcTransparency, not the ray stage
constexpr std::uint32_t kShaderFootprint = 0x10000000;
constexpr std::uint32_t kShaderNeighbourCoords = 0x40000000;
constexpr std::uint32_t kShaderRowCache = 0x60000000;   // either bit: the row cache keeps positions
constexpr std::uint32_t kShaderKeepsCoords = 0x80000000u;

// The fields of a shader's per-thread record that the shading pass writes
// and reads for one sample.
struct ShaderThreadRecord {
  const double* position;        // the sample's eye-space point
  GroupAttributes* attributes;   // the sample's attribute copy
  const float* projective;       // 4 x 4 floats, rows; null when the shader has none
  float uvw[3];
  float uvwLeft[3], uvwUp[3];    // at the left and upper neighbours
  float frame[9];                // the tangent frame at the sample
};

// The record of the shader for a render thread.
LATER_STAGE ShaderThreadRecord* ShaderThread(ShaderAttachment* shader, std::uint32_t thread);
// Carries points into the shader's frame, in place.
LATER_STAGE void CalcShaderPoints(ShaderAttachment* shader, std::int32_t count, double x[], double y[], double z[]);
// The frame matrix (3 x 3) that vertex frames are multiplied by.
LATER_STAGE const RMatrix3* ShaderFrameMatrix(ShaderAttachment* shader);
// Runs the shader at the sample; its bump at a neighbour whose coordinates
// are in the record, perturbing the neighbour's normal.
LATER_STAGE void ShaderShade(ShaderAttachment* shader, ShaderVarsRec* sample);
LATER_STAGE void ShaderShadeBump(ShaderAttachment* shader, ShaderVarsRec* sample, float* nx, float* ny, float* nz);
