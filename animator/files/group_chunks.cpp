/*
 * Stores a group as a 'grup' form and rebuilds it from one, upgrading older files on the way. The
 * writer puts out flags, links, source values, the nested 'attr' form, skin, display values and
 * then the channel, constraint, deformer, map and morph lists. The reader accepts chunks in the
 * order found, hands those it does not know to the common chunk reader, and keeps the common flag
 * word for the end. Upgrades that need the whole group run after the walk, steered by the file's
 * version. Chunk ids, value indexes and byte sizes are spelled out on both sides, so a change to
 * one side needs the same change on the other.
 */
#include "animator/files/morph_chunks.h"
#include "animator/files/group_chunks.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "animator/channels/channel.h"
#include "animator/display/drawing/region.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/files/channel_chunks.h"
#include "animator/files/chunk_body.h"
#include "animator/files/constraint_list_chunks.h"
#include "animator/files/deformer_element_chunks.h"
#include "animator/files/element_chunks.h"
#include "animator/files/group_conversions.h"
#include "animator/files/group_map_entry_chunks.h"
#include "animator/files/map_read_services.h"
#include "animator/files/map_record_chunks.h"
#include "animator/files/project_forms.h"
#include "animator/files/project_references.h"
#include "animator/files/project_writer.h"
#include "animator/files/rigid_body_records.h"
#include "animator/scene/deformation_records.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/map_record.h"
#include "base/files/chunk_io.h"
#include "base/object_list.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

constexpr std::int16_t kOptionBit14Version = 3011;
// This bit of the source flag word carries sequenceOn in the file; both directions use it.
constexpr std::uint32_t kSequenceBit = 1u << 27;
constexpr std::int32_t kSkinVersion = 1;
// Four 4-byte values (version, threshold, falloff, influence limit) make 16 bytes, and sixteen
// doubles of the bind matrix make 128, together 144.
constexpr std::uint32_t kSkinChunkSize = 144;  // up to the bind matrix
constexpr std::int32_t kTessVersion = 1;

void WriteFloat(Strm_Stream& s, FourCC id, float v) {
  ChunkWriteHeader(s, id, 4);
  Atlas::Strm_WriteFloat(s, v);
}

// The group's step sequence in the map sequence layout: its first step and
// step count as the two integers, its end mode as the last; the total is
// counted from the scene and not stored.
// The box is a volume from corner 0 (minimum) to corner 6 (maximum).
void SetBox(RegionBox& box, const double v[6]) {
  const float x0 = float(v[0]), y0 = float(v[1]), z0 = float(v[2]);
  const float x1 = float(v[3]), y1 = float(v[4]), z1 = float(v[5]);
  // Corners 0 to 3 go round the z0 face and 4 to 7 repeat them at z1. With v = {0, 0, 0, 2, 3, 4},
  // corner 1 is (2, 0, 0), corner 2 is (2, 3, 0) and corner 6 is (2, 3, 4).
  const float corners[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                               {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
  for (int c = 0; c < 8; ++c)
    for (int a = 0; a < 3; ++a) box.corners[c][a] = corners[c][a];
  box.kind = 3;
}

// Takes four bytes and counts exactly 1 as on; a stored 2 reads as off. The writer stores just 1
// or 0.
bool Flag(Strm_Stream& b) { return Atlas::Strm_Read32(b) == 1; }

// The last version that gets the reflection upgrades: one as each 'rflc' form is read, the other
// after the walk.
constexpr std::int16_t kOldReflectionVersion = 2750;
constexpr int kRflgValue = 1;  // the attribute value stored as 'rflg'

// A reflection map of usage type 4 or 5.
bool HasOldReflectionMap(const Element* group) {
  for (Atlas::ObjectNode* n = Element_GetTextureMaps(group); n; n = Atlas::ObjectNodeNext(n)) {
    const MapRecord& m = *static_cast<const MapRecord*>(n);
    if (m.role == 2 && (m.mapType == 4 || m.mapType == 5)) return true;
  }
  return false;
}

}  // namespace

void WriteGroupElement(Strm_Stream& s, Element* e) {
  GroupElement* g = Group_Record(e);
  FormScope form(s, MakeFourCC("grup"));
  // The common word is extended with bits 2, 3, 5 and 31. The reader takes bits 2, 3 and 31 back
  // at 'bflg' but leaves bit 5 until the transform modes are derived.
  std::uint32_t flags = CommonFlagWord(g);
  if (g->byteA) flags |= 1u << 2;
  if (Element_HasDisplayOption(g, 1)) flags |= 1u << 3;
  if (Element_GetOptionBits(g) >> 14 & 1u) flags |= 1u << 5;
  if (g->byteB) flags |= 1u << 31;
  WriteChunkU32(s, MakeFourCC("bflg"), flags);
  // Stays null when the group has no source, and then neither 'flst' nor 'glst' is written.
  Element* source = nullptr;
  std::int32_t value3 = 0;
  Element_GetDeformLinks(g, &source, nullptr, &value3, nullptr);
  if (source) {
    WriteChunkU32(s, MakeFourCC("flst"), std::uint32_t(ModelFileNumber(source)));
    WriteChunkU32(s, MakeFourCC("glst"), std::uint32_t(value3));
  }
  // The mesh is stored as its position in its list, since an address means nothing in a file. The
  // reader keeps that number in dlst and does not touch the mesh pointer.
  if (g->mesh) WriteChunkU32(s, MakeFourCC("dlst"), std::uint32_t(Atlas::ObjectNodePosition(g->mesh)));
  WriteNameChunks(s, g);
  std::uint32_t word = g->source.flagWord;
  // The switch overrides whatever bit 27 held in the record's flag word. Only the local copy
  // changes, so writing leaves the group as it was.
  word = g->sequenceOn ? word | kSequenceBit : word & ~kSequenceBit;
  WriteChunkU32(s, MakeFourCC("flag"), word);
  // The size goes out ahead of the data, so it must equal what follows: six doubles of 8 bytes,
  // 48.
  ChunkWriteHeader(s, MakeFourCC("xtnt"), 48);
  // The minimum and maximum of the region's corners: a flat or thin model's
  // region keeps fewer than eight, so corner 6 is not its maximum.
  double extent[6];
  RegionGetBoxDoubles(g->source.extent, extent);
  for (double v : extent) Atlas::Strm_WriteDouble(s, v);
  WriteChunkU32(s, MakeFourCC("cflg"), g->source.optionWord);
  WriteChunkDouble(s, MakeFourCC("blth"), double(g->source.threshold));
  WriteFloat(s, MakeFourCC("blly"), float(g->source.blly));
  WriteChunkU16(s, MakeFourCC("blme"), std::uint16_t(g->source.method));
  WriteChunkU16(s, MakeFourCC("smpl"), std::uint16_t(g->source.samples));
  WriteChunkU16(s, MakeFourCC("rord"), std::uint16_t(Element_GetRotationMode(g)));
  {
    const GroupMaterialBlock& m = g->material;
    FormScope attr(s, MakeFourCC("attr"));
    WriteChunkU32(s, MakeFourCC("sflg"), m.optionWord);
    // Position i here names values[i], from 'oflg' at 0 to 'lmmd' at 5. The reader spells out the
    // same indexes case by case, so reordering this table alone would swap values on reading.
    const FourCC ids[6] = {MakeFourCC("oflg"), MakeFourCC("rflg"), MakeFourCC("tpmd"),
                           MakeFourCC("tpmh"), MakeFourCC("temd"), MakeFourCC("lmmd")};
    for (int i = 0; i < 6; ++i) WriteChunkU32(s, ids[i], std::uint32_t(m.values[i]));
    WriteChunkDouble(s, MakeFourCC("rdde"), m.factors[0]);
    WriteChunkDouble(s, MakeFourCC("rddl"), m.factors[1]);
    WriteFloat(s, MakeFourCC("lwdh"), m.scale);
    WriteChunkU16(s, MakeFourCC("smps"), std::uint16_t(m.count));
    attr.Complete();
  }
  if (g->linkedMaterial) {
    // Stored as an index among the elements of its kind, so it depends on the order of that list
    // at the time of writing.
    WriteChunkU32(s, MakeFourCC("mmat"), std::uint32_t(Element_IndexInKind(g->linkedMaterial)));
    WriteChunkU32(s, MakeFourCC("mmde"), std::uint32_t(g->materialLinkMode));
  }
  if (const SkinData* skin = Element_GetSkin(g)) {
    // The threshold switch trails the old 144 bytes; older readers skip it.
    ChunkWriteHeader(s, MakeFourCC("skin"), kSkinChunkSize + 1);
    // The version word leads the chunk; the reader skips it and tells the newer layout by the
    // chunk's size instead.
    Atlas::Strm_Write32(s, std::uint32_t(kSkinVersion));
    Atlas::Strm_WriteFloat(s, float(skin->threshold));
    Atlas::Strm_Write32(s, std::uint32_t(skin->falloff));
    Atlas::Strm_Write32(s, std::uint32_t(skin->maxInfluences));
    for (const auto& row : skin->bind.m)
      for (double v : row) Atlas::Strm_WriteDouble(s, v);
    Atlas::Strm_Write8(s, skin->thresholdOn ? 1 : 0);
  }
  WriteChunkU32(s, MakeFourCC("dsps"), std::uint32_t(g->displayMode));
  WriteChunkU32(s, MakeFourCC("dspp"), std::uint32_t(g->displayParameter));
  // Paired by index with switchIds below: extraChannels, at 2, goes out as 'dtxe'. A new switch
  // needs an entry in both arrays, a higher count in the loop and a case in the reader.
  const std::uint8_t switches[9] = {g->displayParameterOn, g->drad, g->extraChannels,
                                    g->dtxs, g->coordinateList, g->coordinateOptionX,
                                    g->coordinateOptionY, g->coordinateNormalise, g->dstr};
  const FourCC switchIds[9] = {MakeFourCC("dspe"), MakeFourCC("drad"), MakeFourCC("dtxe"),
                               MakeFourCC("dtxs"), MakeFourCC("dtxl"), MakeFourCC("dtxx"),
                               MakeFourCC("dtxy"), MakeFourCC("dtxn"), MakeFourCC("dstr")};
  for (int i = 0; i < 9; ++i) WriteChunkU32(s, switchIds[i], switches[i] ? 1u : 0u);
  // Five 4-byte words: the version, the switch, the mode and the U and V values.
  ChunkWriteHeader(s, MakeFourCC("tess"), 20);
  Atlas::Strm_Write32(s, std::uint32_t(kTessVersion));
  Atlas::Strm_Write32(s, g->tessellate ? 1u : 0u);
  Atlas::Strm_Write32(s, std::uint32_t(g->tessellationMode));
  Atlas::Strm_Write32(s, std::uint32_t(g->tessellationU));
  Atlas::Strm_Write32(s, std::uint32_t(g->tessellationV));
  WriteTimingSequence(s, MakeFourCC("mseq"), g->sequence);
  WriteChannelList(s, g);
  WriteConstraintList(s, g);
  WriteElementDeformerList(s, g);
  WriteElementTextureMaps(s, g);
  WriteElementMorphList(s, g);
  WriteGroupMapEntryList(s, g);
  WriteRigidBodyChunk(s, MakeFourCC("bull"), g->rigidBody);
  form.Complete();
}

void WriteGroupList(Strm_Stream& s) { WriteElementList(s, kKindGroup, MakeFourCC("grpl"), nullptr, WriteGroupElement); }

void ReadGroupAttributes(Strm_Stream& s, Element* e, std::uint32_t size) {
  GroupMaterialBlock& m = Group_Record(e)->material;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    switch (c.id) {
      case MakeFourCC("sflg"):
        // A 2-byte chunk holds just the low half, so the high half is kept: 0x20001234 with 0xABCD
        // read becomes 0x2000ABCD.
        if (c.size == 2) m.optionWord = (m.optionWord & 0xFFFF0000u) | Atlas::Strm_Read16(b);
        else m.optionWord = Atlas::Strm_Read32(b);
        return;
      case MakeFourCC("oflg"): m.values[0] = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("rflg"): m.values[1] = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("tpmd"): m.values[2] = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("tpmh"): m.values[3] = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("temd"): m.values[4] = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("lmmd"): m.values[5] = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("rdde"): m.factors[0] = Atlas::Strm_ReadDouble(b); return;
      case MakeFourCC("rddl"): m.factors[1] = Atlas::Strm_ReadDouble(b); return;
      case MakeFourCC("lwdh"): m.scale = Atlas::Strm_ReadFloat(b); return;
      case MakeFourCC("smps"): m.count = std::int16_t(Atlas::Strm_Read16(b)); return;
      // Replaces the low byte of the option word alone and drops the upper byte of the 16-bit
      // value read.
      case MakeFourCC("shdw"): m.optionWord = (m.optionWord & ~0xFFu) | (Atlas::Strm_Read16(b) & 0xFFu); return;
      case MakeFourCC("smth"):
        // The low byte of the value lands in bits 8 to 15, so 0x0102 read sets that byte to 0x02.
        // The mask comes before the shift, which keeps the upper half of the option word out of
        // reach.
        m.optionWord = (m.optionWord & ~0xFF00u) | (std::uint32_t(Atlas::Strm_Read16(b) & 0xFFu) << 8);
        return;
      default: return;
    }
  });
  // Cleared after the walk, so it is gone whether 'sflg' or 'smth' brought it in.
  m.optionWord &= ~(1u << 14);
  // Index 3 is 'tpmh'; a negative value from the file becomes 0.
  if (m.values[3] < 0) m.values[3] = 0;
}

void ReadGroupElement(Strm_Stream& s, std::uint32_t size, Element* e, std::int16_t version) {
  GroupElement* g = Group_Record(e);
  // Shared by every call of the common reader below. Its flag word and the mark that it was read
  // are needed again once the walk is over.
  CommonChunkState common;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    // Forms are told apart by their form type and plain chunks by their id, so the forms are dealt
    // with before the switch.
    if (c.IsForm()) {
      if (c.formType == MakeFourCC("attr")) {
        ReadGroupAttributes(b, g, c.size);
      } else if (c.formType == MakeFourCC("txtr")) {
        MapRecord* map = ReadElementMapForm(b, c.size, 1, g, version);
        // The adjustment needs both a registered map reading service and a map that was really
        // made; lacking either, the map stays as read.
        if (MapReadServices* reading = MapReading::Get(); reading && map) reading->MapScaleAdjust(map);
      } else if (c.formType == MakeFourCC("bump")) {
        ReadElementMapForm(b, c.size, 1, g, version);
      } else if (c.formType == MakeFourCC("rflc")) {
        ReadElementMapForm(b, c.size, 2, g, version);
        // The bit is added to the value that 'rflg' assigns outright, so 'attr' has to come before
        // the maps, as the writer places it.
        if (version <= kOldReflectionVersion) g->material.values[kRflgValue] |= 1 << 1;
      } else if (c.formType == MakeFourCC("txtp")) {
        ReadElementMapForm(b, c.size, 3, g, version);
      } else if (c.formType == MakeFourCC("strg")) {
        ReadGroupMapEntryList(b, c.size, g, version);
      } else if (c.formType == MakeFourCC("chll")) {
        // Version 2800 is the first whose channel list replaces the transform channels; up to 2799
        // the list is read without that.
        if (version > 2799) ReadChannelListReplacingTransform(b, c.size, g);
        else ReadChannelList(b, c.size, g);
      } else {
        ReadCommonChunk(c, b, g, version, common);
      }
      return;
    }
    switch (c.id) {
      case MakeFourCC("bflg"): {
        // Fills common.flagWord, which the following lines take apart, so it has to come first.
        ReadCommonChunk(c, b, g, version, common);
        const std::uint32_t w = common.flagWord;
        g->byteA = w >> 2 & 1u;
        g->byteB = w >> 31 & 1u;
        Element_SetDisplayOption(g, 1, w >> 3 & 1u);
        return;
      }
      case MakeFourCC("dlst"): g->dlst = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("bull"): ReadRigidBodyChunk(b, &g->rigidBody); return;
      case MakeFourCC("flag"):
        g->source.flagWord = Atlas::Strm_Read32(b);
        // Taken from bit 27 of the word just read, the mirror of what the writer does with the
        // switch.
        g->sequenceOn = (g->source.flagWord & kSequenceBit) != 0;
        return;
      case MakeFourCC("xtnt"): {
        double v[6];
        // The flag picks the way reals are read in files before 210; version 210 itself already
        // takes the current way. 'blth' follows the same limit.
        for (double& x : v) x = ChunkReadReal(b, version < 210);
        SetBox(g->source.extent, v);
        return;
      }
      case MakeFourCC("cflg"): g->source.optionWord = Atlas::Strm_Read32(b); return;
      case MakeFourCC("blth"): g->source.threshold = float(ChunkReadReal(b, version < 210)); return;
      case MakeFourCC("blly"): g->source.blly = std::int32_t(Atlas::Strm_ReadFloat(b)); return;
      case MakeFourCC("blme"): g->source.method = std::int16_t(Atlas::Strm_Read16(b)); return;
      case MakeFourCC("smpl"): g->source.samples = std::int16_t(Atlas::Strm_Read16(b)); return;
      // What lands in the pointer here is the stored index, wrapped by StoredNumber, not the
      // address of a material. It must not be followed as an element while it still holds that
      // number.
      case MakeFourCC("mmat"): g->linkedMaterial = StoredNumber<Element>(std::int32_t(Atlas::Strm_Read32(b))); return;
      case MakeFourCC("mmde"): g->materialLinkMode = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("skin"): {
        // A chunk cut short, or whose threshold or bind matrix is no number,
        // is left out whole: the group reads on without it, where it would
        // have made every skinned point NaN.
        if (c.size < kSkinChunkSize) return;
        Atlas::Strm_Read32(b);
        // Held by the unique_ptr until it is accepted, so the return for a bad value below frees
        // it.
        auto skin = std::make_unique<SkinData>();
        skin->owner = g;
        skin->threshold = Atlas::Strm_ReadFloat(b);
        skin->falloff = std::int32_t(Atlas::Strm_Read32(b));
        // The limit never goes below 2: a stored 0, 1 or negative number becomes 2.
        skin->maxInfluences = std::max<std::int32_t>(2, std::int32_t(Atlas::Strm_Read32(b)));
        bool finite = std::isfinite(skin->threshold);
        // The read stands on the left of the &&, so all sixteen doubles are consumed even after a
        // bad one. Swapped round, the first bad value would stop the reading and the switch byte
        // would be taken from the middle of the matrix.
        for (auto& row : skin->bind.m)
          for (double& v : row) finite = std::isfinite(v = Atlas::Strm_ReadDouble(b)) && finite;
        // Chunks written before the switch was kept read as on.
        skin->thresholdOn = c.size > kSkinChunkSize ? (Atlas::Strm_Read8(b) != 0) : 1;
        // Tested before the old skin is deleted, so a rejected chunk leaves the skin the group
        // already had.
        if (!finite) return;
        // A second 'skin' chunk replaces the first. The old one is deleted before release() hands
        // the new one to the group.
        delete Element_GetSkin(g);
        Element_SetSkin(g, skin.release());
        return;
      }
      case MakeFourCC("dsps"): g->displayMode = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("dspp"): g->displayParameter = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("dspe"): g->displayParameterOn = Flag(b); return;
      case MakeFourCC("drad"): g->drad = Flag(b); return;
      case MakeFourCC("dtxe"): g->extraChannels = Flag(b); return;
      case MakeFourCC("dtxs"): g->dtxs = Flag(b); return;
      case MakeFourCC("dtxl"): g->coordinateList = Flag(b); return;
      case MakeFourCC("dtxx"): g->coordinateOptionX = Flag(b); return;
      case MakeFourCC("dtxy"): g->coordinateOptionY = Flag(b); return;
      case MakeFourCC("dtxn"): g->coordinateNormalise = Flag(b); return;
      case MakeFourCC("dstr"): g->dstr = Flag(b); return;
      case MakeFourCC("tess"):
        // The layout version is read only to move past it.
        Atlas::Strm_Read32(b);
        g->tessellate = Flag(b);
        g->tessellationMode = std::int32_t(Atlas::Strm_Read32(b));
        g->tessellationU = std::int32_t(Atlas::Strm_Read32(b));
        g->tessellationV = std::int32_t(Atlas::Strm_Read32(b));
        return;
      case MakeFourCC("mseq"): ReadTimingSequence(b, g->sequence); return;
      // Sets the same field as bit 2 of 'bflg'; if a file has both, the later chunk wins.
      case MakeFourCC("evis"): g->byteA = ChunkReadFlag(b, int(c.size)); return;
      case MakeFourCC("dflt"): ReadElementLegacyDeformerList(b, c.size, g); return;
      default: ReadCommonChunk(c, b, g, version, common); return;
    }
  });
  // Has to wait for the end of the walk, because it works on channels, maps and deformers together
  // and their chunks may come in any order.
  Group_ConvertOldChannels(g, version);
  if (version <= 201 && (g->source.optionWord & 1u)) g->source.method = 1;
  // Bit 12 of the old option word is turned into a sample value of 3 and then cleared, so it does
  // not stay behind in the upgraded word.
  if (version <= 210 && (g->material.optionWord & 1u << 12)) {
    g->source.samples = 3;
    g->material.optionWord &= ~(1u << 12);
  }
  // Works on the finished map list, and needs 'rflg' to have been read already, since it adds to
  // that value.
  if (version <= kOldReflectionVersion && HasOldReflectionMap(g)) g->material.values[kRflgValue] |= 1 << 2;
  // Clears bits 30 and 31 and sets bit 29, so 0xC0000001 becomes 0x20000001. 'tpmd' is set to 2
  // whatever the file held.
  if (version < 2807) {
    g->material.optionWord = (g->material.optionWord & ~(3u << 30)) | 1u << 29;
    g->material.values[2] = 2;
  }
  Element_DeriveTransformModes(g);
  // Comes after the modes are derived so that bit 14 is added to their result. It needs a 'bflg'
  // chunk that was read, version 3011 or later, and bit 5 set in it.
  if (common.flagWordRead && version >= kOptionBit14Version && (common.flagWord >> 5 & 1u))
    Element_SetOptionBlock(g, Element_GetOptionBits(g) | 1u << 14);
}

void ReadGroupList(Strm_Stream& s, std::uint32_t size, std::int16_t version) {
  ReadElementList(s, size, kKindGroup, MakeFourCC("grup"),
                  [&](Strm_Stream& b, std::uint32_t bodySize, Element* e) { ReadGroupElement(b, bodySize, e, version); });
}

void GroupChunks_Register() {
  ProjectForms_Register(
      MakeFourCC("grpl"), [](Strm_Stream& s) { WriteGroupList(s); },
      [](Strm_Stream& s, std::uint32_t size, const ProjectReadContext& context) {
        ReadGroupList(s, size, context.version);
      });
}
