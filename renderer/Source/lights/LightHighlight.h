#pragma once
// Highlights of one light at a point through the surface's highlight
// shaders: the shaders marked for highlights run for the light alone, at the
// point's texture coordinates when their texture set has them, and what
// they add is the light's highlight there.
#include <cstdint>

struct Facet;
struct ShaderInstance;
struct ShaderVarsRec;

// The pixel of the point, filled once for every light evaluated there: its
// camera-space positions (the point, one pixel step left and one up), and
// per texture set its texture points at those positions and per bump set
// the bump frame at the point.
struct LightHighlightPixel {
  bool set = false;
  bool coordinatesDone[2] = {false, false};
  double positions[3][3] = {};
  double texturePoints[2][3][3] = {};
  float matrix[2][9] = {};
};

// The result-flags bit of a shader that gives highlights (its second added colour).
constexpr std::uint32_t kShaderHighlightMark = 0x80000;

// Runs the group's highlight shaders at the point; the number that ran.
// Before the first, the point's highlight light (specular) is cleared.
std::int32_t ShadeLightHighlight(ShaderVarsRec* vars, LightHighlightPixel* pixel);
// The texture points of texture set `textureSet` at the three positions on
// the facet, and its bump frame of set `bumpSet` at the point (none written
// for a set below 0).
void InitPixelUV(const Facet* facet, std::int32_t textureSet, std::int32_t bumpSet, const double positions[3][3],
                 double texturePoints[3][3], float matrix[9]);
// One highlight shader at the point: at the texture points when the shader's
// set has them (its frame the bump matrix, null for none), else at the point
// in the group's space.
void ShaderShadeHighlight(ShaderInstance* shader, ShaderVarsRec* vars, bool hasTexture, std::uint32_t mark,
                          const double texturePoints[3][3], const float* matrix);
