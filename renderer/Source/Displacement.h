#pragma once
// Displacement of a group's vertices by its displacement maps or shaders.
#include <cstdint>

struct GroupRec;
struct ShaderInstance;
struct TextureMapRec;

// Moves the vertices by every displacing map and shader in list order;
// vertices that shared a position before are joined again afterwards.
// Answers the number of heights that were no finite number (taken as 0).
std::uint32_t DisplaceVertices(GroupRec* group);
// One displacing map; answers its count of non-finite heights.
std::uint32_t DisplaceTextureVertices(GroupRec* group, TextureMapRec* map);
// One displacing shader, called for each vertex on thread 0's record.
std::uint32_t DisplaceTWShaderVertices(GroupRec* group, ShaderInstance* shader);
