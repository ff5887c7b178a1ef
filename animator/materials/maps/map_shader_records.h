#pragma once
// A shader map as the control file carries it: the shader record (the
// map's placement, amount, bump scale, kind word and parameter block) and
// the list of its custom data.
#include <vector>

#include "animator/scene/fact_records.h"
#include "animator/scene/map_record.h"
#include "base/math/matrix4.h"

struct Element;

// `relative` places the map for another element, `view` is the owner's
// transform as the caller has it (both may be null).  A map without values
// carries an empty block.
void MapShaderRecord(const Element* owner, MapRecord& map, const Atlas::Matrix4* relative,
                     const Atlas::Matrix4* view, double time, ShaderRecord* out);
// One entry per custom value: its word's place in the block and its data,
// copied as it is now.
std::vector<ShaderParameterEntry> MapShaderParameterList(const MapRecord& map);
