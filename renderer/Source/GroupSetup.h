#pragma once
// Group set-up: the four flag words of a group from its records, maps and
// shaders, and the layout of its facet and coordinate records (which
// optional blocks a coordinate stores and where).  The layout is fixed before
// the first record is added; set-up does nothing once the group has one.
#include <cstdint>

#include "renderer/services/fact_records/FactRecords.h"

struct GroupRec;
struct ShaderInstance;
struct TextureMapRec;

// A texture set holds at most this many maps and shaders.
constexpr std::int32_t kMaxTextureSetMaps = 1024;

void SetupGroup(GroupRec* group, bool checkExtents);
void SetupInfoFlags(GroupRec* group, const GINFRecord* info);
void SetupAttributes(GroupRec* group, const GATRRecord* record);
// The maps and the bump maps of each texture set; false after a reported
// failure (a set with too many maps).
bool SetGroupMapFlags(GroupRec* group, std::int32_t maps[2], std::int32_t bumps[2]);
void SetGroupModifyFlags(GroupRec* group);
// The vertex data a plug-in delivers: bits 31, 30, 29 colours, normals and
// texture vertices, bit 27 vertices that move.
void SetupVertexFlags(GroupRec* group, std::uint32_t vertexFlags);

// Where a map's or shader's texture coordinates and bump frames lie: -1 none
// stored, 0 the first set, 1 the second.
std::int32_t GetMapIndexUV(const GroupRec* group, const TextureMapRec* map);
std::int32_t GetMapIndexBumpUV(const GroupRec* group, const TextureMapRec* map);
std::int32_t GetShaderIndexUV(const GroupRec* group, ShaderInstance* shader);
std::int32_t GetShaderIndexBumpUV(const GroupRec* group, ShaderInstance* shader);
std::int32_t GetNumTextureSpacesUV(const GroupRec* group);
std::int32_t GetNumBumpSpacesUV(const GroupRec* group);
