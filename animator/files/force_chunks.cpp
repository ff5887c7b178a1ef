/*
 * Writes each force as a 'frce' form and reads it back, leaving the force's own data to the force
 * record inside 'forc'. Reading walks the chunks in whatever order they come and gathers the flag
 * word in a shared state. Only after the walk are the transform modes derived and option bit 14
 * restored. Selection sets are settled later, in the resolver step registered at the end, so a
 * force is not complete when its form has been read.
 */
#include "animator/files/force_chunks.h"

#include "animator/files/channel_chunks.h"
#include "animator/files/chunk_body.h"
#include "animator/files/constraint_list_chunks.h"
#include "animator/files/element_chunks.h"
#include "animator/files/project_forms.h"
#include "animator/files/project_references.h"
#include "animator/rigging/force_element.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"

using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

constexpr std::int16_t kOptionBit14Version = 3011;
constexpr std::uint32_t kDisplayOptionBit = 1u << 3;
constexpr std::uint32_t kOptionBit14Bit = 1u << 5;

}  // namespace

void WriteForceElement(Strm_Stream& s, Element* force) {
  FormScope form(s, MakeFourCC("frce"));
  std::uint32_t kindBits = 0;
  if (Element_HasDisplayOption(force, 1)) kindBits |= kDisplayOptionBit;
  // The shift binds tighter than the mask, so this tests bit 14 of the option bits and stores it
  // as bit 5 of the flag word.
  if (Element_GetOptionBits(force) >> 14 & 1u) kindBits |= kOptionBit14Bit;
  WriteCommonChunks(s, force, {kindBits, true, nullptr});
  WriteChannelList(s, force);
  WriteConstraintList(s, force);
  ChunkScope data(s, MakeFourCC("forc"));
  ForceElementWrite(s, force);
  data.Complete();
  form.Complete();
}

void WriteForceList(Strm_Stream& s) { WriteElementList(s, kKindForce, MakeFourCC("frcl"), nullptr, WriteForceElement); }

void ReadForceElement(Strm_Stream& s, std::uint32_t size, Element* force, std::int16_t version) {
  CommonChunkState common;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.IsForm(MakeFourCC("chll"))) {
      ReadChannelListReplacingTransform(b, c.size, force);
      return;
    }
    // A form other than 'chll' switches on 0, matches neither case and falls to the common reader.
    switch (c.IsForm() ? 0 : c.id) {
      case MakeFourCC("bflg"):
        // The common reader must run first: it fills common.flagWord, from which the display
        // option is then taken.
        ReadCommonChunk(c, b, force, version, common);
        Element_SetDisplayOption(force, 1, common.flagWord & kDisplayOptionBit);
        return;
      case MakeFourCC("forc"):
        ForceElementRead(b, force);
        return;
      default: ReadCommonChunk(c, b, force, version, common); return;
    }
  });
  // The modes come from the channels read; bit 14 is set on them.
  Element_DeriveTransformModes(force);
  // A file of version 3010 with bit 5 set is left alone; 3011 is the first whose bit counts.
  // Without a 'bflg' chunk there is no word to test.
  if (common.flagWordRead && version >= kOptionBit14Version && (common.flagWord & kOptionBit14Bit))
    Element_SetOptionBlock(force, Element_GetOptionBits(force) | 1u << 14);
}

void ReadForceList(Strm_Stream& s, std::uint32_t size, std::int16_t version) {
  ReadElementList(s, size, kKindForce, MakeFourCC("frce"), [&](Strm_Stream& b, std::uint32_t bodySize, Element* e) {
    ReadForceElement(b, bodySize, e, version);
  });
}

void ForceChunks_Register() {
  ProjectForms_Register(
      MakeFourCC("frcl"), [](Strm_Stream& s) { WriteForceList(s); },
      [](Strm_Stream& s, std::uint32_t size, const ProjectReadContext& context) {
        ReadForceList(s, size, context.version);
      });
  // The sets are all read by now; the transform follows the channels read.
  ProjectResolvers_Register(kResolveForces, [] {
    // Every force is resolved before the first record is applied.
    ForceElementResolveAll();
    for (Element* e = Element_FirstOfKind(kKindForce); e; e = Element_NextOfKind(e)) ForceRecordApply(e);
  });
}
