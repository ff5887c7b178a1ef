/*
 * Carries materials between the scene and the project file. MaterialChunks_Register ties the
 * 'matl' FORM to the two list functions, which hand each material in turn to WriteMaterialElement
 * or ReadMaterialElement. One table of words drives both directions, so a word added there is
 * written and read alike. The reader matches chunks by id and passes what it does not take itself
 * to ReadCommonChunk.
 */
#include "animator/files/material_chunks.h"

#include "animator/files/channel_chunks.h"
#include "animator/files/chunk_body.h"
#include "animator/files/element_chunks.h"
#include "animator/files/map_record_chunks.h"
#include "animator/files/project_forms.h"
#include "animator/scene/material_world_records.h"
#include "animator/scene/element_kind.h"
#include "base/files/chunk_io.h"

using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

// The material's switch is bit 1 of its node word.
constexpr std::uint32_t kNodeSwitchBit = 1u << 1;

void WriteU32(Strm_Stream& s, Atlas::FourCC id, std::uint32_t v) {
  ChunkWriteHeader(s, id, 4);
  Atlas::Strm_Write32(s, v);
}

// The project chunk of each direct word: index 0 is the option word, 1 to 6
// the block's values.
struct MaterialWord {
  Atlas::FourCC id;
  int index;
};
// Table order is the order of writing only; 'shde' comes second yet is the option word, because
// its index is 0.
const MaterialWord kWords[] = {
    {MakeFourCC("outl"), 1}, {MakeFourCC("shde"), 0}, {MakeFourCC("refl"), 2}, {MakeFourCC("tpmd"), 3},
    {MakeFourCC("tpmh"), 4}, {MakeFourCC("temd"), 5}, {MakeFourCC("lmmd"), 6},
};

// A value is reached as its raw 32 bits, so it is stored and restored unchanged. The index must be
// 0 to 6: 3 ('tpmd') reaches values[2].
std::uint32_t& Word(MaterialElement* m, int index) {
  return index == 0 ? m->surface.optionWord : reinterpret_cast<std::uint32_t&>(m->surface.values[index - 1]);
}

// Gives 0 for a FORM that is no map, which the reader tests as "not a map".
std::int32_t MapKindOfForm(Atlas::FourCC type) {
  for (std::int32_t kind = 1; kind <= 3; ++kind)
    if (ElementMapFormType(kind) == type) return kind;
  return 0;
}

}  // namespace

void WriteMaterialElement(Strm_Stream& s, Element* e) {
  auto* m = static_cast<MaterialElement*>(e);
  FormScope form(s, MakeFourCC("matr"));
  WriteU32(s, MakeFourCC("bflg"), CommonFlagWord(m));
  // The file holds a plain 0 or 1, not the bit in its place: a node word of 6 is stored as 1.
  WriteU32(s, MakeFourCC("pflg"), m->flags & kNodeSwitchBit ? 1u : 0u);
  WriteNameChunks(s, m);
  for (const MaterialWord& w : kWords) WriteU32(s, w.id, Word(m, w.index));
  ChunkWriteHeader(s, MakeFourCC("rdde"), 8);
  Atlas::Strm_WriteDouble(s, m->surface.factors[0]);
  ChunkWriteHeader(s, MakeFourCC("rddl"), 8);
  Atlas::Strm_WriteDouble(s, m->surface.factors[1]);
  WriteChannelList(s, m);
  WriteElementTextureMaps(s, m);
  form.Complete();
}

void ReadMaterialElement(Strm_Stream& s, std::uint32_t size, Element* e, std::int16_t version) {
  auto* m = static_cast<MaterialElement*>(e);
  // One state serves all the common chunks of this material, so it must outlive the walk.
  CommonChunkState common;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.IsForm()) {
      if (const std::int32_t kind = MapKindOfForm(c.formType)) ReadElementMapForm(b, c.size, kind, m, version);
      else ReadCommonChunk(c, b, m, version, common);
      return;
    }
    for (const MaterialWord& w : kWords)
      if (c.id == w.id) {
        Word(m, w.index) = Atlas::Strm_Read32(b);
        return;
      }
    switch (c.id) {
      case MakeFourCC("pflg"):
        // Only the switch bit changes: a node word of 5 with a stored 1 becomes 7, and with a
        // stored 0 stays 5.
        m->flags = Atlas::Strm_Read32(b) & 1u ? m->flags | kNodeSwitchBit : m->flags & ~kNodeSwitchBit;
        return;
      case MakeFourCC("rdde"): m->surface.factors[0] = Atlas::Strm_ReadDouble(b); return;
      case MakeFourCC("rddl"): m->surface.factors[1] = Atlas::Strm_ReadDouble(b); return;
      default: ReadCommonChunk(c, b, m, version, common); return;
    }
  });
}

void WriteMaterialList(Strm_Stream& s) {
  WriteElementList(s, kKindMaterial, MakeFourCC("matl"), nullptr, WriteMaterialElement);
}

void ReadMaterialList(Strm_Stream& s, std::uint32_t size, std::int16_t version) {
  ReadElementList(s, size, kKindMaterial, MakeFourCC("matr"), [&](Strm_Stream& b, std::uint32_t bodySize, Element* e) {
    ReadMaterialElement(b, bodySize, e, version);
  });
}

void MaterialChunks_Register() {
  ProjectForms_Register(
      MakeFourCC("matl"), [](Strm_Stream& s) { WriteMaterialList(s); },
      [](Strm_Stream& s, std::uint32_t size, const ProjectReadContext& context) {
        ReadMaterialList(s, size, context.version);
      });
}
