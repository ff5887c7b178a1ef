/*
 * Turns a shader map into the pieces a control file holds. MapShaderRecord copies placement and
 * scalars into a fixed record, then packs the value set into its data block.
 * MapShaderParameterList walks the same set for the custom data, whose entries point back into
 * that block by byte position, so both must see the same values.
 */
#include "animator/materials/maps/map_shader_records.h"

#include "animator/materials/maps/map_fact_records.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/shader_values.h"

namespace {

// Option bits 1 and 7 of a shader map travel as bits 14 and 13 of its kind word.
std::int32_t KindWord(const MapRecord& map, const MapRecordBody& body) {
  // Mode 2 with both options set gives 0x6002.
  std::uint32_t word = body.mode;
  if (map.options & (1u << 1)) word |= 1u << 14;
  if (map.options & (1u << 7)) word |= 1u << 13;
  return std::int32_t(word);
}

}  // namespace

void MapShaderRecord(const Element* owner, MapRecord& map, const Atlas::Matrix4* relative,
                     const Atlas::Matrix4* view, double time, ShaderRecord* out) {
  *out = ShaderRecord();
  MapRecordBody body;
  MapRecordToFACT(owner, &map, relative, view, &body, nullptr, nullptr, time);
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) out->head[4 * i + k] = float(body.matrix.m[i][k]);
  out->real64 = float(map.opacity);
  out->real68 = float(map.bumpScale);
  out->value72 = KindWord(map, body);
  const ShaderValueSet* set = map.params.shaderValues.get();
  if (!set) return;
  // ShaderValuesPack writes nothing into a buffer that is too small, so the block is sized from
  // the same set first.
  out->data.resize(ShaderValuesBlockSize(set));
  ShaderValuesPack(*set, MapRecordGetOwner(&map), time, out->data.data(), out->data.size());
}

std::vector<ShaderParameterEntry> MapShaderParameterList(const MapRecord& map) {
  std::vector<ShaderParameterEntry> list;
  const ShaderValueSet* set = map.params.shaderValues.get();
  if (!set) return list;
  for (const ShaderCustomEntry& e : ShaderValuesCustomList(*set))
    list.push_back({e.position, ShaderCustomEntryBytes(*set, e)});
  return list;
}
