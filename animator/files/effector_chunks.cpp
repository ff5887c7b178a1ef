/*
 * Saves and loads effectors, one 'afct' form each inside the 'afcl' list, which also carries the
 * global icon size and line width. References to groups, maps and selection sets are stored as
 * numbers; the read keeps the numbers, and the resolvers set up in EffectorChunks_Register turn
 * them into objects afterwards. ReadEffectorElement picks chunks by id, hands those it has no case
 * for to the common reader, and works out the bone length and transform modes after the last
 * chunk, because both depend on the channels.
 */
#include "animator/files/effector_chunks.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "animator/elements/records/effector_links.h"
#include "animator/elements/records/effector_region.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/files/channel_chunks.h"
#include "animator/files/chunk_body.h"
#include "animator/files/constraint_list_chunks.h"
#include "animator/files/deformer_element_chunks.h"
#include "animator/files/element_chunks.h"
#include "animator/files/map_record_chunks.h"
#include "animator/files/object_set_chunks.h"
#include "animator/files/project_forms.h"
#include "animator/files/project_references.h"
#include "animator/files/rigid_body_records.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/selection_set.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

// In files of a lower version the reader ignores kOptionBit14Bit.
constexpr std::int16_t kOptionBit14Version = 3011;
constexpr std::uint32_t kSegmentVersion = 1;
constexpr std::uint32_t kBoneVersion = 1002;
// Four 32-bit words: version, flags, map position and group position.
constexpr std::uint32_t kSegmentSize = 16;
// Version and group position, then two matrices of sixteen 8-byte doubles: 4 + 4 + 256 = 264
// bytes. It has to match what the 'skbn' writer puts out.
constexpr std::uint32_t kBoneSize = 4 + 4 + 2 * 16 * 8;

// The effector's own bits of the common flag word. The writer hands them to WriteCommonChunks, and
// the reader takes them from the word that the 'bflg' chunk leaves in the common state.
constexpr std::uint32_t kShowRegionBit = 1u << 2;
constexpr std::uint32_t kDisplayOptionBit = 1u << 3;
constexpr std::uint32_t kOptionBit14Bit = 1u << 5;
constexpr std::uint32_t kUniformScaleBit = 1u << 31;

// The cast is unchecked: the caller must pass an element of the effector kind.
EffectorElement* Record(Element* e) { return static_cast<EffectorElement*>(e); }

void WriteColor(Strm_Stream& s, const Atlas::ColorARGB& c) {
  const std::uint8_t bytes[4] = {c.alpha, c.red, c.green, c.blue};
  s.Write(bytes, 4);
}
Atlas::ColorARGB ReadColor(Strm_Stream& s) {
  std::uint8_t b[4];
  s.Read(b, 4);
  return {b[0], b[1], b[2], b[3]};
}

// Sixteen doubles, row by row, in the order ReadMatrix takes them.
void WriteMatrix(Strm_Stream& s, const Atlas::Matrix4& m) {
  for (const auto& row : m.m)
    for (double v : row) Atlas::Strm_WriteDouble(s, v);
}
Atlas::Matrix4 ReadMatrix(Strm_Stream& s) {
  Atlas::Matrix4 m;
  for (auto& row : m.m)
    for (double& v : row) v = Atlas::Strm_ReadDouble(s);
  return m;
}
void SkipDoubles(Strm_Stream& s, int n) { ChunkSkip(s, 8 * n); }

// A skin bone by its record version; false, nothing added, for a version
// this program does not know.
bool ReadSkinBone(Strm_Stream& b, SkinBinding& bone) {
  const std::uint32_t version = Atlas::Strm_Read32(b);
  if (version != 1 && version != 1000 && version != 1001 && version != kBoneVersion) return false;
  bone.groupPosition = std::int32_t(Atlas::Strm_Read32(b));
  if (version == 1) {
    // The oldest bones kept only the second matrix.
    bone.matrices[1] = ReadMatrix(b);
    SkipDoubles(b, 16);
    bone.matrices[0] = Atlas::Matrix4();
    return true;
  }
  // Versions 1000 and 1001 have another sixteen doubles after each matrix, and 1001 three more at
  // the end. These are stepped over, which leaves the same two matrices that version 1002 stores
  // on their own.
  bone.matrices[0] = ReadMatrix(b);
  if (version != kBoneVersion) SkipDoubles(b, 16);
  bone.matrices[1] = ReadMatrix(b);
  if (version != kBoneVersion) SkipDoubles(b, 16);
  if (version == 1001) SkipDoubles(b, 3);
  // A binding whose matrices hold no numbers would throw the bound points
  // out of the scene: it is left out.
  for (const Atlas::Matrix4& m : bone.matrices)
    for (const auto& row : m.m)
      for (double v : row)
        if (!std::isfinite(v)) return false;
  return true;
}

// A damaged box, vector or angle keeps what the effector has: a value that
// is not finite would leave it with no place in the views.
template <std::size_t N>
bool AllFinite(const double (&v)[N]) {
  return std::all_of(v, v + N, [](double x) { return std::isfinite(x); });
}

// The next effector is looked up from the current one after the call, so f must not free or unlink
// the element it is given.
void ForEachEffector(void (*f)(EffectorElement*)) {
  for (Element* e = Element_FirstOfKind(kKindEffector); e; e = Element_NextOfKind(e)) f(Record(e));
}

}  // namespace

void WriteEffectorElement(Strm_Stream& s, Element* e) {
  EffectorElement* r = Record(e);
  FormScope form(s, MakeFourCC("afct"));
  std::uint32_t kindBits = 0;
  if (r->showRegion) kindBits |= kShowRegionBit;
  if (Element_HasDisplayOption(r, 1)) kindBits |= kDisplayOptionBit;
  // The shift binds tighter than the mask, so this tests bit 14 alone: 0x4000 gives 1, 0x2000
  // gives 0.
  if (Element_GetOptionBits(r) >> 14 & 1u) kindBits |= kOptionBit14Bit;
  if (r->uniformScale) kindBits |= kUniformScaleBit;
  WriteCommonChunks(s, r, {kindBits, false, nullptr});
  WriteChunkU16(s, MakeFourCC("styl"), std::uint16_t(Element_GetSubtype(r)));
  ChunkWriteHeader(s, MakeFourCC("xtnt"), 48);
  const KindDisplayData& k = r->kindData;
  for (double v : k.boxCorner) Atlas::Strm_WriteDouble(s, v);
  // The box is held as corner and size but stored as two corners. A corner of 1 with size 3 is
  // written as 1 and 4, and the reader gets the size back as 4 - 1 = 3.
  for (int a = 0; a < 3; ++a) Atlas::Strm_WriteDouble(s, k.boxCorner[a] + k.boxSize[a]);
  ChunkWriteHeader(s, MakeFourCC("bvec"), 24);
  for (double v : k.directionVector) Atlas::Strm_WriteDouble(s, v);
  WriteChunkU32(s, MakeFourCC("bnfg"), k.optionWord);
  WriteChunkU32(s, MakeFourCC("bnfo"), std::uint32_t(r->falloffShape));
  ChunkWriteHeader(s, MakeFourCC("bcol"), 8);
  WriteColor(s, r->boneColor);
  WriteColor(s, r->boneSelectedColor);
  ChunkWriteHeader(s, MakeFourCC("bbia"), 24);
  for (double v : k.orientationAngles) Atlas::Strm_WriteDouble(s, v);
  WriteChunkU32(s, MakeFourCC("binm"), std::uint32_t(EffectorGetSetMode(r)));
  WriteChunkU16(s, MakeFourCC("rord"), std::uint16_t(Element_GetRotationMode(r)));
  // Places change with every edit of the scene: taken now, as written.
  EffectorMapListStorePositions(r);
  // One chunk for each entry, in list order. The reader appends them as they come, so the order is
  // kept.
  for (const EffectorMapEntry& m : r->mapList) {
    ChunkWriteHeader(s, MakeFourCC("bvsg"), kSegmentSize);
    Atlas::Strm_Write32(s, kSegmentVersion);
    Atlas::Strm_Write32(s, m.flags);
    Atlas::Strm_Write32(s, std::uint32_t(m.mapPosition));
    Atlas::Strm_Write32(s, std::uint32_t(m.groupPosition));
  }
  // A bone with no bound group is written with the position it already holds, so a number that was
  // read but not resolved is not lost on saving.
  for (SkinBinding& bone : r->skinBindings) {
    // A bound group deleted from the scene may be freed: the bone is saved
    // unbound.
    if (bone.bound) bone.groupPosition = Element_IfInScene(bone.bound) ? Element_IndexInKind(bone.bound) : 0;
    ChunkWriteHeader(s, MakeFourCC("skbn"), kBoneSize);
    Atlas::Strm_Write32(s, kBoneVersion);
    Atlas::Strm_Write32(s, std::uint32_t(bone.groupPosition));
    WriteMatrix(s, bone.matrices[0]);
    WriteMatrix(s, bone.matrices[1]);
  }
  WriteRigidBodyChunk(s, MakeFourCC("bull"), r->rigidBody);
  // Each set travels with its value in the flags word of the pair, and the reader turns the word
  // back into the value.
  PairVector sets;
  for (const SelectionSetPairs::Entry& entry : r->sets.entries)
    sets.push_back({std::uint32_t(entry.value), entry.set});
  WriteObjectSet(s, MakeFourCC("binc"), sets);
  WriteChannelList(s, r);
  WriteElementDeformerList(s, r);
  WriteElementTextureMaps(s, r);
  WriteConstraintList(s, r);
  form.Complete();
}

void WriteEffectorList(Strm_Stream& s) {
  // The order matters: ReadEffectorList takes the icon size from the first value and the line
  // width from the second.
  const std::vector<float> prim{float(gEffectorIconSize), float(gEffectorLineWidth)};
  WriteElementList(s, kKindEffector, MakeFourCC("afcl"), &prim, WriteEffectorElement);
}

// Map entries, skin bones and sets are appended to what the element has, so it should come in with
// these lists empty. The version is the project file's, while bones carry a version of their own.
void ReadEffectorElement(Strm_Stream& s, std::uint32_t size, Element* e, std::int16_t version) {
  EffectorElement* r = Record(e);
  KindDisplayData& k = r->kindData;
  CommonChunkState common;
  // Files below version 210 store the box and the direction vector as extended reals. The angles
  // in 'bbia' are read as doubles in any version.
  const bool extended = version < 210;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.IsForm()) {
      switch (c.formType) {
        case MakeFourCC("chll"): ReadChannelListReplacingTransform(b, c.size, r); return;
        case MakeFourCC("txtr"): ReadElementMapForm(b, c.size, 1, r, version); return;
        case MakeFourCC("rflc"): ReadElementMapForm(b, c.size, 2, r, version); return;
        case MakeFourCC("txtp"): ReadElementMapForm(b, c.size, 3, r, version); return;
        case MakeFourCC("binc"): {
          PairVector sets;
          ReadObjectSet(b, sets, c.size);
          // The object pointer is still a stored number here, carried in the pointer field. It
          // must not be followed until the kResolveObjectSets resolver has replaced it.
          for (const PairVectorEntry& entry : sets)
            r->sets.entries.push_back({static_cast<SelectionSet*>(entry.object), std::int32_t(entry.flags)});
          return;
        }
        default: ReadCommonChunk(c, b, r, version, common); return;
      }
    }
    switch (c.id) {
      case MakeFourCC("bflg"): {
        // The common reader goes first because it fills in the flag word that the lines below take
        // apart.
        ReadCommonChunk(c, b, r, version, common);
        const std::uint32_t w = common.flagWord;
        r->showRegion = (w & kShowRegionBit) ? 1 : 0;
        r->uniformScale = (w & kUniformScaleBit) ? 1 : 0;
        Element_SetDisplayOption(r, 1, w & kDisplayOptionBit);
        return;
      }
      case MakeFourCC("styl"): {
        // A subtype this program does not know is a region, as a plug-in's
        // unknown object code is.
        const auto subtype = std::int16_t(Atlas::Strm_Read16(b));
        const bool known = subtype >= kEffectorSubtypeRegion && subtype <= kEffectorSubtypeBone;
        Element_ConvertSubtype(r, known ? subtype : kEffectorSubtypeRegion);
        return;
      }
      case MakeFourCC("xtnt"): {
        double v[6];
        for (double& x : v) x = ChunkReadReal(b, extended);
        // All six values are read and tested before the first is stored, so a damaged box cannot
        // leave the corner changed and the size not.
        if (!AllFinite(v)) return;
        for (int a = 0; a < 3; ++a) {
          k.boxCorner[a] = v[a];
          k.boxSize[a] = std::fabs(v[a + 3] - v[a]);
        }
        // The region is set from the box, so this has to follow the new corner and size.
        EffectorSetRegionFromBox(r);
        return;
      }
      case MakeFourCC("bvec"): {
        double v[3];
        for (double& x : v) x = ChunkReadReal(b, extended);
        if (AllFinite(v)) std::copy(v, v + 3, k.directionVector);
        return;
      }
      case MakeFourCC("bbia"): {
        double v[3];
        for (double& x : v) x = Atlas::Strm_ReadDouble(b);
        if (AllFinite(v)) std::copy(v, v + 3, k.orientationAngles);
        return;
      }
      case MakeFourCC("bnfg"): k.optionWord = Atlas::Strm_Read32(b); return;
      case MakeFourCC("bnfo"): r->falloffShape = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("binm"): EffectorSetSetMode(r, std::int32_t(Atlas::Strm_Read32(b))); return;
      case MakeFourCC("bcol"):
        r->boneColor = ReadColor(b);
        r->boneSelectedColor = ReadColor(b);
        return;
      // The leading version word is read to get past it and is not compared. The entry holds just
      // positions until EffectorMapListResolve runs.
      case MakeFourCC("bvsg"): {
        (void)Atlas::Strm_Read32(b);
        EffectorMapEntry m;
        m.flags = Atlas::Strm_Read32(b);
        m.mapPosition = std::int32_t(Atlas::Strm_Read32(b));
        m.groupPosition = std::int32_t(Atlas::Strm_Read32(b));
        r->mapList.push_back(m);
        return;
      }
      case MakeFourCC("skbn"): {
        // Whole or not at all: a bone cut short adds nothing.
        SkinBinding bone;
        if (ReadSkinBone(b, bone)) r->skinBindings.push_back(std::move(bone));
        return;
      }
      case MakeFourCC("bull"): ReadRigidBodyChunk(b, &r->rigidBody); return;
      case MakeFourCC("dflt"): ReadElementLegacyDeformerList(b, c.size, r); return;
      default: ReadCommonChunk(c, b, r, version, common); return;
    }
  });
  // A bone keeps the length its children are placed by: its length channel's.
  if (Element_GetSubtype(r) == kEffectorSubtypeBone) k.storedLength = EffectorLength(r);
  // The modes come from the channels read; bit 14 is set on them.
  Element_DeriveTransformModes(r);
  // Three conditions: a flag word was read, the file is recent enough, and the bit is set.
  // Otherwise the option bits stay as the derivation left them; nothing is cleared here.
  if (common.flagWordRead && version >= kOptionBit14Version && (common.flagWord & kOptionBit14Bit))
    Element_SetOptionBlock(r, Element_GetOptionBits(r) | 1u << 14);
}

void ReadEffectorList(Strm_Stream& s, std::uint32_t size, std::int16_t version) {
  ReadElementList(
      s, size, kKindEffector, MakeFourCC("afct"),
      [&](Strm_Stream& b, std::uint32_t bodySize, Element* e) { ReadEffectorElement(b, bodySize, e, version); },
      [](const std::vector<float>& values) {
        // With fewer than two values both globals keep their present settings, and values past the
        // second are ignored.
        if (values.size() >= 2) {
          gEffectorIconSize = values[0];
          gEffectorLineWidth = values[1];
        }
      });
}

void EffectorChunks_Register() {
  ProjectForms_Register(
      MakeFourCC("afcl"), [](Strm_Stream& s) { WriteEffectorList(s); },
      [](Strm_Stream& s, std::uint32_t size, const ProjectReadContext& context) {
        ReadEffectorList(s, size, context.version);
      });
  // Swaps each stored number for the selection set at that index. Afterwards the field holds a
  // real pointer, which a second run would take for a number.
  ProjectResolvers_Register(kResolveObjectSets, [] {
    ForEachEffector([](EffectorElement* r) {
      for (SelectionSetPairs::Entry& entry : r->sets.entries)
        entry.set = SelectionSet_AtIndex(StoredNumberOf(entry.set));
    });
  });
  // Runs apart from the element reader because an entry can name a group that comes later in the
  // file. Both the map entries and the skin bones of each effector are brought up to date here.
  ProjectResolvers_Register(kResolveEffectorEntries, [] {
    ForEachEffector([](EffectorElement* r) {
      EffectorMapListResolve(r);
      EffectorRefreshSkinBindings(r);
    });
  });
}
