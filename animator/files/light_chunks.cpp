#include "animator/files/light_chunks.h"

#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/elements/element_kind_records.h"
#include "animator/files/channel_chunks.h"
#include "animator/files/chunk_body.h"
#include "animator/files/element_chunks.h"
#include "animator/files/locator_forms.h"
#include "animator/files/map_record_chunks.h"
#include "animator/files/object_set_chunks.h"
#include "animator/files/project_forms.h"
#include "animator/files/project_references.h"
#include "animator/files/project_writer.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/selection_set.h"
#include "base/files/chunk_io.h"
#include "base/object_list.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

constexpr std::int16_t kOptionBit14Version = 3011;
constexpr std::int32_t kChannel1970 = 1970;
constexpr std::int32_t kRollChannel = 1110;
constexpr std::int32_t kAimChannel = 1100;

// The 'bflg' bit of each light switch, in the order of the light's switch
// array: S2, S3, S7 to S20, S22 to S29.
constexpr int kSwitchBits[24] = {2, 3, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                 22, 23, 24, 25, 26, 27, 28, 29};
constexpr int kInvertedBit = 29;
int SwitchIndex(int bit) {
  for (int i = 0; i < 24; ++i)
    if (kSwitchBits[i] == bit) return i;
  return -1;
}

std::uint32_t LightKindBits(const LightElement* l) {
  std::uint32_t word = 0;
  for (int i = 0; i < 24; ++i) {
    const bool on = l->flags[i] != 0;
    if (kSwitchBits[i] == kInvertedBit ? !on : on) word |= 1u << kSwitchBits[i];
  }
  if (Element_HasDisplayOption(l, 1)) word |= 1u << 4;
  if (Element_HasDisplayOption(l, 2)) word |= 1u << 5;
  if (l->fprj & 1) word |= 1u << 21;
  if (Element_GetOptionBits(l) >> 14 & 1u) word |= 1u << 30;
  return word;
}

void ApplyLightKindBits(LightElement* l, std::uint32_t word, std::int16_t version) {
  for (int i = 0; i < 24; ++i) {
    const int bit = kSwitchBits[i];
    if (bit == 7 && version <= 199) continue;
    const bool set = word >> bit & 1u;
    l->flags[i] = bit == kInvertedBit ? !set : set;
  }
  if (word >> 4 & 1u) Element_SetDisplayOption(l, 1, true);
  if (word >> 5 & 1u) Element_SetDisplayOption(l, 2, true);
  if (version <= 200 && (word >> 6 & 1u)) l->lffg |= 1;
}

std::uint32_t SecondSwitchWord(const LightElement* l) {
  std::uint32_t word = 0;
  if (l->secondSwitches[0]) word |= 1u;
  if (!l->secondSwitches[1]) word |= 2u;
  if (l->secondSwitches[2]) word |= 4u;
  if (l->secondMode == 1) word |= 8u;
  if (l->secondMode == 2) word |= 16u;
  return word;
}

void ApplySecondSwitchWord(LightElement* l, std::uint32_t word) {
  l->secondSwitches[0] = word & 1u;
  l->secondSwitches[1] = !(word & 2u);
  l->secondSwitches[2] = (word & 4u) != 0;
  if (word & 8u) l->secondMode = 1;
  if (word & 16u) l->secondMode = 2;
}

void WriteU32(Strm_Stream& s, FourCC id, std::uint32_t v) {
  ChunkWriteHeader(s, id, 4);
  Atlas::Strm_Write32(s, v);
}
void WriteU16(Strm_Stream& s, FourCC id, std::uint16_t v) {
  ChunkWriteHeader(s, id, 2);
  Atlas::Strm_Write16(s, v);
}


PairVector ObjectSetOf(const LightElement* l) {
  PairVector v;
  for (const auto& entry : l->sets.entries) v.push_back({std::uint32_t(entry.value), entry.set});
  return v;
}

void StoreScalar(Element* e, std::int32_t id, double value) {
  if (Channel* c = Channel_FindById(Element_GetChannels(e), id)) Channel_StoreValue(c, KeyAll, ValueTypeDouble, &value);
}

// Older lights have no roll channel; it goes after the aim channel.
void AddMissingRoll(Element* light) {
  Channel* head = Element_GetChannels(light);
  if (Channel_FindById(head, kRollChannel)) return;
  Channel* aim = Channel_FindById(head, kAimChannel);
  ChannelDeclaration d;
  d.valueKind = ChannelScalar;
  d.id = kRollChannel;
  d.element = light;
  d.group = 1;
  d.unit = 5;
  Channel* roll = Channel_Create(d);
  if (!roll) return;
  head = ChannelList_Append(head, roll, Channel_InsertionPoint(head, nullptr, aim));
  Element_SetChannels(light, head);
  Channel_ResetRefCounts(head);
  const double zero = 0;
  Channel_StoreValue(roll, KeyAll, ValueTypeDouble, &zero);
}

template <class Each>
void ForEachLight(Each each) {
  for (Element* e = Element_FirstOfKind(kKindLight); e; e = Element_NextOfKind(e)) each(static_cast<LightElement*>(e));
}

}  // namespace

void WriteLightElement(Strm_Stream& s, Element* e) {
  auto* l = static_cast<LightElement*>(e);
  FormScope form(s, MakeFourCC("lite"));
  // 'bflg' first, 'bfl2' before the name; the model file link after 'mdgi'.
  ChunkWriteHeader(s, MakeFourCC("bflg"), 4);
  Atlas::Strm_Write32(s, CommonFlagWord(l, LightKindBits(l)));
  WriteU32(s, MakeFourCC("bfl2"), SecondSwitchWord(l));
  WriteNameChunks(s, l);
  WriteU16(s, MakeFourCC("mode"), std::uint16_t(l->mode));
  WriteU16(s, MakeFourCC("mdgi"), std::uint16_t(l->mdgi));
  Element* source = nullptr;
  std::int32_t value3 = 0;
  Element_GetDeformLinks(l, &source, nullptr, &value3, nullptr);
  if (source) {
    WriteU32(s, MakeFourCC("flst"), std::uint32_t(ModelFileNumber(source)));
    WriteU32(s, MakeFourCC("glst"), std::uint32_t(value3));
  }
  WriteU32(s, MakeFourCC("dftp"), std::uint32_t(l->dftp));
  const PhotonProgramValues& p = gPhotonProgramValues;
  ChunkWriteHeader(s, MakeFourCC("phm3"), 20);
  Atlas::Strm_Write32(s, std::uint32_t(p.a));
  Atlas::Strm_Write32(s, std::uint32_t(p.b));
  Atlas::Strm_WriteFloat(s, p.c);
  Atlas::Strm_Write32(s, std::uint32_t(p.d));
  ChunkWriteBytes(s, p.e, 4);
  WriteU32(s, MakeFourCC("phm4"), std::uint32_t(p.f));
  ChunkWriteHeader(s, MakeFourCC("phm5"), 8);
  Atlas::Strm_WriteFloat(s, p.g);
  Atlas::Strm_Write32(s, std::uint32_t(p.h));
  WriteU32(s, MakeFourCC("fprj"), std::uint32_t(l->fprj));
  WriteElementTextureMaps(s, l);
  WriteShadowSettings(s, l->shadow, MakeFourCC("shdw"));
  if (l->mode == 7) WriteU32(s, MakeFourCC("aflg"), std::uint32_t(l->aflg));
  ChunkWriteHeader(s, MakeFourCC("luxv"), 8);
  Atlas::Strm_WriteDouble(s, l->luxv);
  WriteU32(s, MakeFourCC("rgty"), std::uint32_t(l->file.rgty));
  ChunkWriteHeader(s, MakeFourCC("rgsc"), 24);
  for (double v : l->file.rgsc) Atlas::Strm_WriteDouble(s, v);
  WriteU32(s, MakeFourCC("rgsi"), l->file.rgsi ? 1u : 0u);
  WriteU32(s, MakeFourCC("twos"), l->file.twos ? 1u : 0u);
  if (!l->file.rgex.IsEmpty()) WriteLocatorForm(s, MakeFourCC("rgex"), l->file.rgex);
  if (l->file.rgin) WriteU32(s, MakeFourCC("rgin"), std::uint32_t(Element_IndexInKind(l->file.rgin)));
  WriteU32(s, MakeFourCC("port"), std::uint32_t(Atlas::ObjectNodePosition(l->portal)));
  WriteU32(s, MakeFourCC("lexm"), std::uint32_t(std::int32_t(std::int16_t(l->sets.mode))));
  WriteObjectSet(s, MakeFourCC("luml"), ObjectSetOf(l));
  if (l->smkg) WriteU32(s, MakeFourCC("smkg"), std::uint32_t(Element_IndexInKind(l->smkg)));
  if (l->smkf) WriteU32(s, MakeFourCC("smkf"), std::uint32_t(Element_IndexInKind(l->smkf)));
  WriteU32(s, MakeFourCC("lffg"), std::uint32_t(l->lffg));
  WriteU32(s, MakeFourCC("mlgt"), l->master ? std::uint32_t(Element_IndexInKind(l->master)) : 0u);
  WriteU32(s, MakeFourCC("mflg"), std::uint32_t(l->mflg));
  WriteChannelList(s, l);
  form.Complete();
}

void WriteLightList(Strm_Stream& s) {
  const std::vector<float> prim(std::begin(gLightIconSizes), std::end(gLightIconSizes));
  WriteElementList(s, kKindLight, MakeFourCC("litl"), &prim, WriteLightElement);
}

void ReadLightElement(Strm_Stream& s, Element* e, std::uint32_t size, std::int16_t version) {
  auto* l = static_cast<LightElement*>(e);
  CommonChunkState common;
  double ssgl = 100, ssfg = 100;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.IsForm()) {
      switch (c.formType) {
        case MakeFourCC("chll"):
          if (Channel* folder = Channel_FindById(Element_GetChannels(l), kChannel1970))
            Element_SetChannels(l, Channel_DeleteChildren(Element_GetChannels(l), folder, false));
          ReadChannelList(b, c.size, l);
          return;
        case MakeFourCC("shdw"): ReadShadowSettings(b, l->shadow, Element_GetChannels(l), c.size, version); return;
        case MakeFourCC("luml"): {
          PairVector set;
          ReadObjectSet(b, set, c.size);
          l->sets.entries.clear();
          for (const PairVectorEntry& entry : set)
            l->sets.entries.push_back({static_cast<SelectionSet*>(entry.object), std::int32_t(entry.flags)});
          return;
        }
        case MakeFourCC("rgex"): ReadLocatorForm(b, c.size, l->file.rgex); return;
        case MakeFourCC("rflc"):
        case MakeFourCC("txtr"): ReadElementMapForm(b, c.size, 2, l, version); return;
        case MakeFourCC("txtp"): return;
        default: ReadCommonChunk(c, b, l, version, common); return;
      }
    }
    switch (c.id) {
      case MakeFourCC("bflg"):
        ReadCommonChunk(c, b, l, version, common);
        ApplyLightKindBits(l, common.flagWord, version);
        return;
      case MakeFourCC("bfl2"): ApplySecondSwitchWord(l, Atlas::Strm_Read32(b)); return;
      case MakeFourCC("avis"):
        if (ChunkReadFlag(b, int(c.size))) l->flags[SwitchIndex(2)] = 1;
        return;
      case MakeFourCC("mode"): l->mode = std::int16_t(Atlas::Strm_Read16(b)); return;
      case MakeFourCC("mdgi"): l->mdgi = std::int16_t(Atlas::Strm_Read16(b)); return;
      case MakeFourCC("dftp"): l->dftp = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("fprj"): l->fprj = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("lffg"): l->lffg |= std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("mflg"): l->mflg = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("aflg"): l->aflg = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("rgty"): l->file.rgty = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("luxv"): l->luxv = Atlas::Strm_ReadDouble(b); return;
      case MakeFourCC("rgsc"):
        for (double& v : l->file.rgsc) v = Atlas::Strm_ReadDouble(b);
        return;
      case MakeFourCC("rgsi"): l->file.rgsi = Atlas::Strm_Read32(b) == 1; return;
      case MakeFourCC("twos"): l->file.twos = Atlas::Strm_Read32(b) == 1; return;
      case MakeFourCC("lexm"): l->sets.mode = std::int16_t(Atlas::Strm_Read32(b) & 0xFFFFu); return;
      case MakeFourCC("phm3"): {
        PhotonProgramValues& p = gPhotonProgramValues;
        p.a = std::int32_t(Atlas::Strm_Read32(b));
        p.b = std::int32_t(Atlas::Strm_Read32(b));
        p.c = Atlas::Strm_ReadFloat(b);
        p.d = std::int32_t(Atlas::Strm_Read32(b));
        b.Read(p.e, 4);
        return;
      }
      case MakeFourCC("phm4"): gPhotonProgramValues.f = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("phm5"):
        gPhotonProgramValues.g = Atlas::Strm_ReadFloat(b);
        gPhotonProgramValues.h = std::int32_t(Atlas::Strm_Read32(b));
        return;
      // References stay numbers until the read's references are resolved.
      case MakeFourCC("rgin"): l->file.rgin = StoredNumber<Element>(std::int32_t(Atlas::Strm_Read32(b))); return;
      case MakeFourCC("mlgt"): l->master = StoredNumber<Element>(std::int32_t(Atlas::Strm_Read32(b))); return;
      case MakeFourCC("smkg"): l->smkg = StoredNumber<Element>(std::int32_t(Atlas::Strm_Read32(b))); return;
      case MakeFourCC("smkf"): l->smkf = StoredNumber<Element>(std::int32_t(Atlas::Strm_Read32(b))); return;
      case MakeFourCC("port"): l->portal = StoredNumber<SelectionSet>(std::int32_t(Atlas::Strm_Read32(b))); return;
      case MakeFourCC("ssgl"): ssgl = double(std::int32_t(Atlas::Strm_Read32(b))); return;
      case MakeFourCC("ssfg"): ssfg = double(std::int32_t(Atlas::Strm_Read32(b))); return;
      default: ReadCommonChunk(c, b, l, version, common); return;
    }
  });
  if (version <= 112) l->flags[SwitchIndex(13)] = 1;
  if (version <= 113) l->flags[SwitchIndex(14)] = 1;
  if (version <= 253) l->flags[SwitchIndex(20)] = 1;
  AddMissingRoll(l);
  if (version <= 2800) {
    StoreScalar(l, 2220, ssgl);
    StoreScalar(l, 2230, ssfg);
  }
  Element_DeriveTransformModes(l);
  if (common.flagWordRead && version >= kOptionBit14Version && (common.flagWord >> 30 & 1u))
    Element_SetOptionBlock(l, Element_GetOptionBits(l) | 1u << 14);
}

void ReadLightList(Strm_Stream& s, std::uint32_t size, std::int16_t version) {
  ReadElementList(
      s, size, kKindLight, MakeFourCC("lite"),
      [&](Strm_Stream& b, std::uint32_t bodySize, Element* e) { ReadLightElement(b, e, bodySize, version); },
      [](const std::vector<float>& sizes) {
        for (std::size_t i = 0; i < 4 && i < sizes.size(); ++i) gLightIconSizes[i] = sizes[i];
      });
}

void LightChunks_Register() {
  ProjectForms_Register(
      MakeFourCC("litl"), [](Strm_Stream& s) { WriteLightList(s); },
      [](Strm_Stream& s, std::uint32_t size, const ProjectReadContext& context) {
        ReadLightList(s, size, context.version);
      });
  auto nth = [](Element* stored, std::int32_t kind) {
    const std::int32_t n = StoredNumberOf(stored);
    return n > 0 ? Element_NthOfKind(kind, n) : nullptr;
  };
  ProjectResolvers_Register(kResolveLightSmoke, [nth] {
    ForEachLight([&](LightElement* l) {
      l->smkg = nth(l->smkg, kKindSmoke);
      l->smkf = nth(l->smkf, kKindSmoke);
    });
  });
  ProjectResolvers_Register(kResolveObjectSets, [] {
    ForEachLight([](LightElement* l) {
      for (auto& entry : l->sets.entries) entry.set = SelectionSet_AtIndex(StoredNumberOf(entry.set));
    });
  });
  ProjectResolvers_Register(kResolveMasterLights, [nth] {
    ForEachLight([&](LightElement* l) {
      l->master = nth(l->master, kKindLight);
      if (l->master) Atlas::ObjectNodeSetAttachment(l->master, l, kAttachLightOrMaterial);
    });
  });
  ProjectResolvers_Register(kResolveRadiosity,
                            [nth] { ForEachLight([&](LightElement* l) { l->file.rgin = nth(l->file.rgin, kKindLight); }); });
  ProjectResolvers_Register(kResolveLightSelectionSets, [] {
    ForEachLight([](LightElement* l) { l->portal = SelectionSet_AtIndex(StoredNumberOf(l->portal)); });
  });
}
