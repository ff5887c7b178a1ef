#pragma once
// The order of a facet's steppers: InitUV builds them item by item and
// CalcColor reads them back in the same order, both through this file.
//   1. the normal, for a lit facet;
//   2. the vertex colour, when the facet carries one: baked light (red,
//      green, blue) or colour (alpha, red, green, blue);
//   3. for each entry of the group's map list, in list order: a texture map
//      that covers the facet its u, v, w and, with tangent frames, its frame
//      (tangent and bitangent, or the whole frame); a shader its u, v, w and,
//      when it asks for bump and the group lists a frame set for it, a frame;
//      other kinds none;
//   4. the blur position, last, when the group writes motion vectors.
#include <cstdint>

struct GroupRec;
struct MapThreadState;
struct ShaderInstance;
struct TextureMapRec;

constexpr std::int32_t kNormalSteppers = 3;
constexpr std::int32_t kCoordinateSteppers = 3;
constexpr std::int32_t kBlurSteppers = 3;
constexpr std::int32_t kFullFrameSteppers = 9;
constexpr std::int32_t kTangentSteppers = 6;

// Group flags that the order depends on.
constexpr std::uint32_t kGroupColoursAreLight = 0x2000;  // vertex colours hold baked light

std::int32_t VertexColourSteppers(const GroupRec* group);
bool WritesMotionVectors(const GroupRec* group);
// A texture map's steppers after its u, v, w (0 without tangent frames).
std::int32_t TextureFrameSteppers(const TextureMapRec* map, const MapThreadState& state);
// A shader's steppers after its u, v, w.
std::int32_t ShaderFrameSteppers(const GroupRec* group, ShaderInstance* shader, std::uint32_t shaderFlags);
// The u and v of a facet's texture-coordinate set (per vertex) as the group
// wraps them: their fractional parts, carried across the seam.
void WrapTextureSet(const GroupRec* group, double u[], double v[], std::int32_t count);
