/*
 * Writes and reads lights as 'lite' FORMs inside the 'litl' list and registers both directions
 * with the project forms. WriteLightElement puts the chunks down in a fixed order, while
 * ReadLightElement dispatches on the chunk id and passes what it does not know to the common
 * element reader. References to other nodes are stored as numbers: the reader parks them in the
 * pointer fields, and the resolvers from LightChunks_Register swap them for real pointers
 * afterwards. Until that has happened those fields must not be dereferenced. Values that need
 * conversion wait in a LightReadLeftovers for LightConvertAfterRead.
 */
#include "animator/files/light_chunks.h"

#include <memory>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/elements/records/light_record.h"
#include "animator/files/channel_chunks.h"
#include "animator/files/chunk_body.h"
#include "animator/files/constraint_list_chunks.h"
#include "animator/files/element_chunks.h"
#include "animator/files/image_options_chunks.h"
#include "animator/files/legacy_channel_forms.h"
#include "animator/files/legacy_folder_list.h"
#include "animator/files/light_conversions.h"
#include "animator/files/locator_forms.h"
#include "animator/files/map_record_chunks.h"
#include "animator/files/object_set_chunks.h"
#include "animator/files/picture_descriptor_chunks.h"
#include "animator/files/project_forms.h"
#include "animator/files/project_references.h"
#include "animator/files/project_writer.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/map_record.h"
#include "animator/scene/selection_set.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"
#include "base/object_list.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

constexpr std::int16_t kOptionBit14Version = 3011;
constexpr std::int32_t kMapKind = 12;  // a picture descriptor naming one of the light's maps

// The light flag word's bit of each flag byte ('bflg' bits 2, 3, 7 to 20
// and 22 to 29); bit 29 holds rangeOn inverted.
struct SwitchBit {
  // Bit position in the word, then the index into the light's flags; the same table drives writing
  // and reading, so the two cannot drift apart.
  int bit;
  int flag;
};
constexpr SwitchBit kSwitchBits[24] = {
    {2, kLightShowCone},           {3, kLightShowRange},        {7, kLightShowFlare},     {8, kLightShowGlow},
    {9, kLightShowFog},            {10, kLightFogOn},           {11, kLightGlowOn},       {12, kLightShadowsOn},
    {13, kLightSpecularOn},        {14, kLightOption1},         {15, kLightOption2},      {16, kLightOption3},
    {17, kLightShowSourceRadius},  {18, kLightFogOption1},      {19, kLightGlowOption1},  {20, kLightDiffuseOn},
    {22, kLightRangeMode},         {23, kLightGlowOption2},     {24, kLightFogOption2},   {25, kLightShowFlareRadius},
    {26, kLightShowShapeRadius},   {27, kLightFogOption3},      {28, kLightGlowOption3},  {29, kLightRangeOn},
};
constexpr int kInvertedBit = 29;

std::uint32_t LightKindBits(const LightElement* l) {
  std::uint32_t word = 0;
  for (const SwitchBit& b : kSwitchBits) {
    const bool on = l->flags[b.flag] != 0;
    // With kLightRangeOn at 1 bit 29 stays clear; at 0 the word gains 0x20000000.
    if (b.bit == kInvertedBit ? !on : on) word |= 1u << b.bit;
  }
  if (Element_HasDisplayOption(l, 1)) word |= 1u << 4;
  if (Element_HasDisplayOption(l, 2)) word |= 1u << 5;
  // Bit 21 repeats the lowest option bit. ApplyLightKindBits does not take it back; the full
  // option word travels in 'fprj'.
  if (l->optionBits & 1u) word |= 1u << 21;
  // Option bit 14 moves to bit 30. ReadLightElement restores it after the walk, not in
  // ApplyLightKindBits.
  if (Element_GetOptionBits(l) >> 14 & 1u) word |= 1u << 30;
  return word;
}

// Reverse of LightKindBits for files of a given version. Table flags are set and cleared, but the
// display options are only turned on, so a light that has them keeps them when the bits are clear.
void ApplyLightKindBits(LightElement* l, std::uint32_t word, std::int16_t version) {
  for (const SwitchBit& b : kSwitchBits) {
    // Up to version 199 bit 7 is passed over and the flare flag keeps the value it has.
    if (b.bit == 7 && version <= 199) continue;
    const bool set = word >> b.bit & 1u;
    l->flags[b.flag] = b.bit == kInvertedBit ? !set : set;
  }
  if (word >> 4 & 1u) Element_SetDisplayOption(l, 1, true);
  if (word >> 5 & 1u) Element_SetDisplayOption(l, 2, true);
  // Up to version 200 bit 6 lands in the lowest flare flag; LightKindBits leaves bit 6 clear.
  if (version <= 200 && (word >> 6 & 1u)) l->flareFlags |= 1;
}

// 'bfl2': T0 the photons switch, T1 (kept inverted) the light lighting the
// views, T2 the geometry switch, M the photon mode.  The light element
// reads the same fields (light_element.h).
std::uint32_t SecondSwitchWord(const LightElement* l) {
  std::uint32_t word = 0;
  if (LightGetPhotonsOn(l)) word |= 1u;
  if (!l->flags[kLightLightsViews]) word |= 2u;
  if (l->flags[kLightGeometryOn]) word |= 4u;
  // A mode other than 1 or 2 leaves both bits clear. Photons on, views lit, geometry off and mode
  // 2 give 1 + 16 = 17.
  const std::int32_t mode = LightGetPhotonMode(l);
  if (mode == 1) word |= 8u;
  if (mode == 2) word |= 16u;
  return word;
}

void ApplySecondSwitchWord(LightElement* l, std::uint32_t word) {
  LightSetPhotonsOn(l, word & 1u);
  l->flags[kLightLightsViews] = !(word & 2u);
  l->flags[kLightGeometryOn] = (word & 4u) != 0;
  // With both bits clear the mode is not touched; with both set, mode 2 is applied last.
  if (word & 8u) LightSetPhotonMode(l, 1);
  if (word & 16u) LightSetPhotonMode(l, 2);
}



PairVector ObjectSetOf(const LightElement* l) {
  PairVector v;
  for (const LightObjectEntry& entry : l->objectList.entries) v.push_back({entry.flags, entry.set});
  return v;
}

template <class Each>
void ForEachLight(Each each) {
  // The next light is looked up after the call, so the callback must not delete the light it is
  // given.
  for (Element* e = Element_FirstOfKind(kKindLight); e; e = Element_NextOfKind(e)) each(static_cast<LightElement*>(e));
}

}  // namespace

void WriteLightElement(Strm_Stream& s, Element* e) {
  auto* l = static_cast<LightElement*>(e);
  FormScope form(s, MakeFourCC("lite"));
  // 'bflg' first, 'bfl2' before the name; the model file link after 'mdgi'.
  ChunkWriteHeader(s, MakeFourCC("bflg"), 4);
  Atlas::Strm_Write32(s, CommonFlagWord(l, LightKindBits(l)));
  WriteChunkU32(s, MakeFourCC("bfl2"), SecondSwitchWord(l));
  WriteNameChunks(s, l);
  WriteChunkU16(s, MakeFourCC("mode"), std::uint16_t(l->type));
  WriteChunkU16(s, MakeFourCC("mdgi"), std::uint16_t(l->modeWord));
  Element* source = nullptr;
  std::int32_t value3 = 0;
  // The outputs passed as null are not wanted here. The link is stored as a file number plus
  // value3, and both chunks are left out without a source.
  Element_GetDeformLinks(l, &source, nullptr, &value3, nullptr);
  if (source) {
    WriteChunkU32(s, MakeFourCC("flst"), std::uint32_t(ModelFileNumber(source)));
    WriteChunkU32(s, MakeFourCC("glst"), std::uint32_t(value3));
  }
  WriteChunkU32(s, MakeFourCC("dftp"), std::uint32_t(l->dropoffType));
  {
    // Written to memory first, because the chunk header needs the size before the bytes.
    Atlas::Strm_MemoryStream phmp;
    l->photonMapSettings.Write(phmp);
    ChunkWriteHeader(s, MakeFourCC("phmp"), phmp.GetSize());
    ChunkWriteBytes(s, phmp.Data(), phmp.GetSize());
  }
  // Scene-wide settings, repeated in each light. The sizes 20 and 8 in the headers must match what
  // is written after them.
  const PhotonBakeSettings& p = PhotonBakeSettings::Current();
  ChunkWriteHeader(s, MakeFourCC("phm3"), 20);
  PhotonBakeSettings_WritePhm3(s, p);
  WriteChunkU32(s, MakeFourCC("phm4"), std::uint32_t(p.segmentsCount));
  ChunkWriteHeader(s, MakeFourCC("phm5"), 8);
  Atlas::Strm_WriteFloat(s, p.segmentPercent);
  Atlas::Strm_Write32(s, std::uint32_t(p.useSegmentPercent));
  WriteChunkU32(s, MakeFourCC("fprj"), l->optionBits);
  WriteElementTextureMaps(s, l);
  WriteShadowSettings(s, l->shadow, MakeFourCC("shdw"));
  // Area lights alone store these flags; the reader takes the chunk whatever the light's type.
  if (l->type == kLightArea) WriteChunkU32(s, MakeFourCC("aflg"), l->shadow.Flags());
  ChunkWriteHeader(s, MakeFourCC("luxv"), 8);
  Atlas::Strm_WriteDouble(s, l->luxValue);
  WriteChunkU32(s, MakeFourCC("rgty"), std::uint32_t(l->geometryKind));
  ChunkWriteHeader(s, MakeFourCC("rgsc"), 24);
  for (double v : l->geometryScale) Atlas::Strm_WriteDouble(s, v);
  WriteChunkU32(s, MakeFourCC("rgsi"), l->geometryScaleByElement ? 1u : 0u);
  WriteChunkU32(s, MakeFourCC("twos"), l->twoSided ? 1u : 0u);
  if (!l->geometryFile.IsEmpty()) WriteLocatorForm(s, MakeFourCC("rgex"), l->geometryFile);
  if (l->geometryElement)
    WriteChunkU32(s, MakeFourCC("rgin"), std::uint32_t(Element_IndexInKind(l->geometryElement)));
  WriteChunkU32(s, MakeFourCC("port"), std::uint32_t(Atlas::ObjectNodePosition(l->portSet)));
  // Narrowed to 16 bits and widened with its sign: 0xFFFF is stored as 0xFFFFFFFF.
  WriteChunkU32(s, MakeFourCC("lexm"), std::uint32_t(std::int32_t(std::int16_t(l->objectList.mode))));
  WriteObjectSet(s, MakeFourCC("luml"), ObjectSetOf(l));
  if (l->glowSmoke) WriteChunkU32(s, MakeFourCC("smkg"), std::uint32_t(Element_IndexInKind(l->glowSmoke)));
  if (l->fogSmoke) WriteChunkU32(s, MakeFourCC("smkf"), std::uint32_t(Element_IndexInKind(l->fogSmoke)));
  WriteChunkU32(s, MakeFourCC("lffg"), l->flareFlags);
  // Stored even without a master: 0 then resolves to null, as nth accepts numbers above 0.
  WriteChunkU32(s, MakeFourCC("mlgt"), l->masterLight ? std::uint32_t(Element_IndexInKind(l->masterLight)) : 0u);
  WriteChunkU32(s, MakeFourCC("mflg"), l->linkMask);
  // Index 0 means no picture, so no descriptor is written.
  if (const std::int32_t picture = LightPictureMapIndex(l)) WritePictureDescriptor(s, {l->pictureMapMode, kMapKind, picture});
  WriteChannelList(s, l);
  WriteConstraintList(s, l);
  form.Complete();
}

void WriteLightList(Strm_Stream& s) {
  const std::vector<float> prim(std::begin(gLightIconSizes), std::end(gLightIconSizes));
  WriteElementList(s, kKindLight, MakeFourCC("litl"), &prim, WriteLightElement);
}

// A missing chunk leaves its field as the light had it, apart from what the steps after the walk
// change.
void ReadLightElement(Strm_Stream& s, Element* e, std::uint32_t size, std::int16_t version) {
  auto* l = static_cast<LightElement*>(e);
  CommonChunkState common;
  LightReadLeftovers read;
  read.version = version;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.IsForm()) {
      switch (c.formType) {
        // The parameter FORMs of very old projects.
        case MakeFourCC("geom"): ReadLightGeometryForm(b, l, c.size); return;
        case MakeFourCC("misc"): ReadLightMiscForm(b, l, c.size); return;
        case MakeFourCC("attr"): ReadLightAttributeForm(b, l, c.size); return;
        case MakeFourCC("chll"):
          ReadChannelListReplacingTransform(b, c.size, l);
          // Lights saved before area lights existed gain their channels.
          LightAddMissingChannels(l);
          return;
        case MakeFourCC("picd"): {
          PictureDescriptor picture;
          ReadPictureDescriptor(b, c.size, &picture);
          // The map stays a number until the read's references are resolved.
          l->pictureMapMode = picture.mode;
          // A descriptor of another kind leaves null, which the picture resolver keeps as null.
          l->pictureMap = picture.kind == kMapKind ? StoredNumber<Atlas::ObjectNode>(picture.index) : nullptr;
          return;
        }
        case MakeFourCC("fllt"): ReadLegacyFolderList(b, c.size, read.folders); return;
        case MakeFourCC("shdw"): ReadShadowSettings(b, l->shadow, Element_GetChannels(l), c.size, version); return;
        case MakeFourCC("luml"): {
          PairVector set;
          ReadObjectSet(b, set, c.size);
          std::vector<LightObjectEntry> entries;
          for (const PairVectorEntry& entry : set)
            entries.push_back({entry.flags, static_cast<SelectionSet*>(entry.object)});
          LightObjectList_AssignEntries(&l->objectList, entries);
          return;
        }
        case MakeFourCC("rgex"): ReadLocatorForm(b, c.size, l->geometryFile); return;
        case MakeFourCC("rflc"):
        case MakeFourCC("txtr"): ReadElementMapForm(b, c.size, 2, l, version); return;
        // Named here so that it is dropped and does not reach ReadCommonChunk.
        case MakeFourCC("txtp"): return;
        case MakeFourCC("mapp"):
          read.mapp = std::make_unique<ImageOptions>();
          ReadImageOptions(b, *read.mapp, c.size);
          return;
        default: ReadCommonChunk(c, b, l, version, common); return;
      }
    }
    switch (c.id) {
      case MakeFourCC("bflg"):
        // Must run before ApplyLightKindBits, which works on the flagWord it stores in common.
        ReadCommonChunk(c, b, l, version, common);
        ApplyLightKindBits(l, common.flagWord, version);
        return;
      case MakeFourCC("bfl2"): ApplySecondSwitchWord(l, Atlas::Strm_Read32(b)); return;
      case MakeFourCC("avis"):
        // Turns the cone on but never off, so a clear flag leaves the cone as it was.
        if (ChunkReadFlag(b, int(c.size))) l->flags[kLightShowCone] = 1;
        return;
      case MakeFourCC("mode"): LightSetType(l, std::int16_t(Atlas::Strm_Read16(b))); return;
      case MakeFourCC("mdgi"): l->modeWord = std::int16_t(Atlas::Strm_Read16(b)); return;
      case MakeFourCC("dftp"): l->dropoffType = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("fprj"): l->optionBits = Atlas::Strm_Read32(b); return;
      // Merged, not assigned: for old versions 'bflg' may have set the lowest bit already, and an
      // assignment would lose it.
      case MakeFourCC("lffg"): l->flareFlags |= Atlas::Strm_Read32(b); return;
      case MakeFourCC("mflg"): l->linkMask = Atlas::Strm_Read32(b); return;
      case MakeFourCC("aflg"): l->shadow.SetFlags(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("rgty"): l->geometryKind = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("luxv"): l->luxValue = Atlas::Strm_ReadDouble(b); return;
      case MakeFourCC("rgsc"):
        for (double& v : l->geometryScale) v = Atlas::Strm_ReadDouble(b);
        return;
      case MakeFourCC("rgsi"): l->geometryScaleByElement = Atlas::Strm_Read32(b) == 1; return;
      case MakeFourCC("twos"): l->twoSided = Atlas::Strm_Read32(b) == 1; return;
      case MakeFourCC("lexm"): LightObjectList_SetMode(&l->objectList, Atlas::Strm_Read32(b)); return;
      case MakeFourCC("phmp"): l->photonMapSettings.Read(b, c.size); return;
      // The scene's bake settings: the last light read wins.
      case MakeFourCC("phm3"): PhotonBakeSettings_ReadPhm3(b, PhotonBakeSettings::Current()); return;
      case MakeFourCC("phm4"): PhotonBakeSettings_ReadPhm4(b, PhotonBakeSettings::Current()); return;
      case MakeFourCC("phm5"): PhotonBakeSettings_ReadPhm5(b, PhotonBakeSettings::Current()); return;
      // References stay numbers until the read's references are resolved.
      case MakeFourCC("rgin"):
        l->geometryElement = StoredNumber<Element>(std::int32_t(Atlas::Strm_Read32(b)));
        return;
      case MakeFourCC("mlgt"): l->masterLight = StoredNumber<Element>(std::int32_t(Atlas::Strm_Read32(b))); return;
      case MakeFourCC("smkg"): l->glowSmoke = StoredNumber<Element>(std::int32_t(Atlas::Strm_Read32(b))); return;
      case MakeFourCC("smkf"): l->fogSmoke = StoredNumber<Element>(std::int32_t(Atlas::Strm_Read32(b))); return;
      case MakeFourCC("port"): l->portSet = StoredNumber<SelectionSet>(std::int32_t(Atlas::Strm_Read32(b))); return;
      // Read as signed before it becomes a double, so 0xFFFFFFFF gives -1.
      case MakeFourCC("ssgl"): read.ssgl = double(std::int32_t(Atlas::Strm_Read32(b))); return;
      case MakeFourCC("ssfg"): read.ssfg = double(std::int32_t(Atlas::Strm_Read32(b))); return;
      default: ReadCommonChunk(c, b, l, version, common); return;
    }
  });
  // Has to wait for the end of the walk, because the leftovers can come from chunks anywhere in
  // the body.
  LightConvertAfterRead(l, read);
  // Bit 30 counts from version 3011 on, and only when a flag word was read. It sets option bit 14
  // and never clears it.
  if (common.flagWordRead && version >= kOptionBit14Version && (common.flagWord >> 30 & 1u))
    Element_SetOptionBlock(l, Element_GetOptionBits(l) | 1u << 14);
}

void ReadLightList(Strm_Stream& s, std::uint32_t size, std::int16_t version) {
  ReadElementList(
      s, size, kKindLight, MakeFourCC("lite"),
      [&](Strm_Stream& b, std::uint32_t bodySize, Element* e) { ReadLightElement(b, e, bodySize, version); },
      [](const std::vector<float>& sizes) {
        // Copies at most four sizes; a shorter list leaves the remaining ones as they were.
        for (std::size_t i = 0; i < 4 && i < sizes.size(); ++i) gLightIconSizes[i] = sizes[i];
      });
}

// Hooks the light list and the resolvers into the project code. Each resolver replaces the numbers
// in one group of fields; afterwards a field holds a pointer or null, so a second run over the
// same light would take a pointer for a number.
void LightChunks_Register() {
  ProjectForms_Register(
      MakeFourCC("litl"), [](Strm_Stream& s) { WriteLightList(s); },
      [](Strm_Stream& s, std::uint32_t size, const ProjectReadContext& context) {
        ReadLightList(s, size, context.version);
      });
  auto nth = [](Element* stored, std::int32_t kind) {
    // Numbers count from 1 within a kind: 3 gives the third element, 0 or less gives null.
    const std::int32_t n = StoredNumberOf(stored);
    return n > 0 ? Element_NthOfKind(kind, n) : nullptr;
  };
  // nth is captured by value, since the registered function outlives this call.
  ProjectResolvers_Register(kResolveLightSmoke, [nth] {
    ForEachLight([&](LightElement* l) {
      l->glowSmoke = nth(l->glowSmoke, kKindSmoke);
      l->fogSmoke = nth(l->fogSmoke, kKindSmoke);
    });
  });
  ProjectResolvers_Register(kResolveObjectSets, [] {
    ForEachLight([](LightElement* l) {
      for (LightObjectEntry& entry : l->objectList.entries) entry.set = SelectionSet_AtIndex(StoredNumberOf(entry.set));
    });
  });
  ProjectResolvers_Register(kResolveMasterLights, [nth] {
    ForEachLight([&](LightElement* l) {
      LightSetMaster(l, nth(l->masterLight, kKindLight));
    });
  });
  ProjectResolvers_Register(kResolvePictureDescriptors, [] {
    ForEachLight([](LightElement* l) {
      // Searched in the light's own texture maps, so these must have been read. The null test
      // keeps lights without a picture descriptor out of the lookup.
      l->pictureMap = l->pictureMap ? PictureDescriptorNode(l->textureMaps, StoredNumberOf(l->pictureMap)) : nullptr;
    });
  });
  // The geometry element is looked up among lights, matching the index within the kind written to
  // 'rgin'.
  ProjectResolvers_Register(kResolveRadiosity,
                            [nth] { ForEachLight([&](LightElement* l) { l->geometryElement = nth(l->geometryElement, kKindLight); }); });
  ProjectResolvers_Register(kResolveLightSelectionSets, [] {
    ForEachLight([](LightElement* l) { l->portSet = SelectionSet_AtIndex(StoredNumberOf(l->portSet)); });
  });
}
