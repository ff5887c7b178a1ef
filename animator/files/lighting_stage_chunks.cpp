/*
 * Saves and loads lighting stages as nested FORMs of small tagged chunks. The writer puts the type
 * and light count ahead of the per-light tables, and the reader relies on that order, checking
 * each table against what it has already stored. Links to master lights and object sets are read
 * as plain numbers held in pointer fields, and the two registered resolvers later swap them for
 * real elements and sets. After each stage the list reader loads the stage's image again if it has
 * one.
 */
#include "animator/files/lighting_stage_chunks.h"

#include <vector>

#include "animator/elements/records/lighting_stage_record.h"
#include "animator/files/channel_chunks.h"
#include "animator/files/chunk_body.h"
#include "animator/files/element_chunks.h"
#include "animator/files/image_options_chunks.h"
#include "animator/files/object_set_chunks.h"
#include "animator/files/project_forms.h"
#include "animator/files/project_references.h"
#include "animator/files/project_writer.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/selection_set.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

// The stage's 'bflg' bits besides the common ones (0-2): 3 display option 1;
// the stage's switches 5 flagBit5, 6 flagBit6, 7 lightsViews inverted, 8 the
// image's switch, 10 rangeOn, 11 weightByBrightness, 12 shadowsOn, 13
// specularOn, 14 showImage, 31 uniformScale; 30 element option bit 14.  The
// stage element keeps the same fields (element_kind_records.h).
std::uint32_t StageKindBits(const StageElement* s) {
  std::uint32_t w = 0;
  auto put = [&](int bit, bool on) {
    if (on) w |= 1u << bit;
  };
  put(3, Element_HasDisplayOption(s, 1));
  put(5, s->flags[kStageFlagBit5]);
  put(6, s->flags[kStageFlagBit6]);
  // Stored inverted, so a word with bit 7 clear reads back as kStageLightsViews on.
  put(7, !s->flags[kStageLightsViews]);
  put(8, s->mapp.on);
  put(10, s->flags[kStageRangeOn]);
  put(11, s->weightByBrightness);
  put(12, s->flags[kStageShadowsOn]);
  put(13, s->flags[kStageSpecularOn]);
  put(14, s->showImage);
  // The shift binds before the mask: option bit 14 is brought down to bit 0, then stored as bit
  // 30.
  put(30, Element_GetOptionBits(s) >> 14 & 1u);
  put(31, s->uniformScale);
  return w;
}

// The mirror of StageKindBits; a bit changed in one must change in the other. Bits 4, 9 and 15 to
// 29 are neither set there nor looked at here.
void ApplyStageKindBits(StageElement* s, std::uint32_t w) {
  auto bit = [&](int n) -> std::uint8_t { return (w >> n & 1u) ? 1 : 0; };
  Element_SetDisplayOption(s, 1, bit(3));
  s->flags[kStageFlagBit5] = bit(5);
  s->flags[kStageFlagBit6] = bit(6);
  s->flags[kStageLightsViews] = !bit(7);
  s->mapp.on = bit(8);
  s->flags[kStageRangeOn] = bit(10);
  s->weightByBrightness = bit(11);
  s->flags[kStageShadowsOn] = bit(12);
  s->flags[kStageSpecularOn] = bit(13);
  s->showImage = bit(14);
  s->uniformScale = bit(31);
  // The option word is set as a whole, so the present bits are ORed in to keep them. A clear bit
  // 30 leaves the word as it stands.
  if (bit(30)) Element_SetOptionBlock(s, Element_GetOptionBits(s) | 1u << 14);
}


// A table chunk must hold exactly `count` records of `width` bytes.
void RequireSize(const ProjectChunk& c, std::size_t count, std::size_t width) {
  // The fit is exact in both directions: three lights at 16 bytes need 48, and both 47 and 64
  // raise the error. A count of 0 accepts only an empty table.
  if (c.size != count * width) throw Atlas::Strm_FormatErrorX();
}

// Elements of the kind for which LightingStage_Record gives nothing are passed over, so callers
// get a usable record each time.
template <class Each>
void ForEachStage(Each each) {
  for (Element* e = Element_FirstOfKind(kKindLightingStage); e; e = Element_NextOfKind(e))
    if (StageElement* s = LightingStage_Record(e)) each(s);
}

}  // namespace

// The order of chunks is part of the format: 'mode' and 'stot' must precede 'sdat', 'stot' must
// precede 'cdat', and 'cdat' must precede 'idat'. An element without a stage record writes
// nothing, not even an empty FORM.
void WriteLightingStageElement(Strm_Stream& s, Element* e) {
  StageElement* st = LightingStage_Record(e);
  if (!st) return;
  FormScope form(s, MakeFourCC("list"));
  ChunkWriteHeader(s, MakeFourCC("bflg"), 4);
  Atlas::Strm_Write32(s, CommonFlagWord(st, StageKindBits(st)));
  WriteNameChunks(s, st);
  WriteChunkU16(s, MakeFourCC("lmde"), std::uint16_t(st->lmde));
  WriteChunkU16(s, MakeFourCC("mdgi"), std::uint16_t(st->modeWord));
  WriteChunkU16(s, MakeFourCC("mode"), std::uint16_t(st->mode));
  WriteChunkDouble(s, MakeFourCC("stag"), st->stag);
  const std::int32_t n = LightingStageGetLightCount(st);
  WriteChunkU32(s, MakeFourCC("stot"), std::uint32_t(n));
  // Domes keep angle and radius, boxes x and z; a sphere's lights come
  // back from its type and count.
  if (st->mode == kStageDome || st->mode == kStageBox) {
    // Two doubles per light, so five lights make 80 bytes; the header's size must agree with what
    // the loop writes.
    ChunkWriteHeader(s, MakeFourCC("sdat"), std::uint32_t(16 * n));
    for (std::int32_t i = 0; i < n; ++i) {
      const double* pair = st->mode == kStageBox ? st->shortEntries[std::size_t(i)].direction
                                                 : st->longEntries[std::size_t(i)].position;
      Atlas::Strm_WriteDouble(s, pair[0]);
      Atlas::Strm_WriteDouble(s, pair[1]);
    }
  }
  // Both tables must match the light count. Tables left at another length are not written, since
  // the reader would reject them and the open would fail.
  if (LightingStageHasImage(st) && st->lightColours.size() == std::size_t(n) &&
      st->lightWeights.size() == std::size_t(n)) {
    ChunkWriteHeader(s, MakeFourCC("cdat"), std::uint32_t(4 * n));
    for (const auto& c : st->lightColours) ChunkWriteBytes(s, c.data(), 4);
    ChunkWriteHeader(s, MakeFourCC("idat"), std::uint32_t(4 * n));
    for (float w : st->lightWeights) Atlas::Strm_WriteFloat(s, w);
  }
  WriteChunkDouble(s, MakeFourCC("dome"), st->dome);
  ChunkWriteHeader(s, MakeFourCC("boxx"), 24);
  for (double v : st->boxx) Atlas::Strm_WriteDouble(s, v);
  Element* source = nullptr;
  std::int32_t value3 = 0;
  // The reading side has no case of its own for 'flst' and 'glst'; they fall through to
  // ReadCommonChunk.
  Element_GetDeformLinks(st, &source, nullptr, &value3, nullptr);
  if (source) {
    WriteChunkU32(s, MakeFourCC("flst"), std::uint32_t(ModelFileNumber(source)));
    WriteChunkU32(s, MakeFourCC("glst"), std::uint32_t(value3));
  }
  WriteShadowSettings(s, st->shadow, MakeFourCC("shdw"));
  WriteImageOptions(s, st->mapp, MakeFourCC("mapp"));
  WriteChunkU32(s, MakeFourCC("dmap"), std::uint32_t(st->dmap));
  // Widened with its sign into 32 bits: a mode of -1 is written as 0xFFFFFFFF, and the reader gets
  // -1 back from the low 16 bits.
  WriteChunkU32(s, MakeFourCC("lexm"), std::uint32_t(std::int32_t(std::int16_t(st->sets.mode))));
  PairVector set;
  for (const SelectionSetPairs::Entry& entry : st->sets.entries) set.push_back({std::uint32_t(entry.value), entry.set});
  WriteObjectSet(s, MakeFourCC("luml"), set);
  // The mask is written only along with a master; without one the reader leaves both fields as the
  // new stage has them.
  if (st->masterLight) {
    WriteChunkU32(s, MakeFourCC("mlgt"), std::uint32_t(Element_IndexInKind(st->masterLight)));
    WriteChunkU32(s, MakeFourCC("mflg"), st->linkMask);
  }
  WriteChunkDouble(s, MakeFourCC("luxv"), st->luxv);
  WriteChannelList(s, st);
  form.Complete();
}

void WriteLightingStageList(Strm_Stream& s) {
  const std::vector<float> prim = {1.0f, 1.0f, 0.0f, 1.0f};
  WriteElementList(s, kKindLightingStage, MakeFourCC("lisl"), &prim, WriteLightingStageElement);
}

// Chunks are applied in the order the file holds them, and a chunk that is absent leaves its field
// as it was. Types with no case here, FORMs and plain chunks alike, go to ReadCommonChunk, which
// shares one state for the whole stage.
void ReadLightingStageElement(Strm_Stream& s, Element* e, std::uint32_t size, std::int16_t version) {
  StageElement* st = LightingStage_Record(e);
  if (!st) throw Atlas::Strm_FormatErrorX();
  CommonChunkState common;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.IsForm()) {
      switch (c.formType) {
        case MakeFourCC("chll"): ReadChannelListReplacingTransform(b, c.size, st); return;
        case MakeFourCC("shdw"): ReadShadowSettings(b, st->shadow, Element_GetChannels(st), c.size, version); return;
        case MakeFourCC("mapp"): {
          // Works on a copy of the present options: the image switch that 'bflg' may already have
          // set is carried along, and a read that throws leaves the stage's own options unchanged.
          ImageOptions options = st->mapp;
          ReadImageOptions(b, options, c.size);
          st->mapp = options;
          return;
        }
        case MakeFourCC("luml"): {
          PairVector set;
          ReadObjectSet(b, set, c.size);
          // Cleared only once the whole set has been read. The objects stored below are still
          // numbers in pointer form and must not be followed before kResolveObjectSets has run.
          st->sets.entries.clear();
          for (const PairVectorEntry& entry : set)
            st->sets.entries.push_back({static_cast<SelectionSet*>(entry.object), std::int32_t(entry.flags)});
          return;
        }
        default: ReadCommonChunk(c, b, st, version, common); return;
      }
    }
    switch (c.id) {
      case MakeFourCC("bflg"):
        ReadCommonChunk(c, b, st, version, common);
        // Must follow ReadCommonChunk, which is what puts the word just read into common.flagWord.
        ApplyStageKindBits(st, common.flagWord);
        return;
      case MakeFourCC("lmde"): st->lmde = std::int16_t(Atlas::Strm_Read16(b)); return;
      case MakeFourCC("mdgi"): st->modeWord = std::int16_t(Atlas::Strm_Read16(b)); return;
      case MakeFourCC("mode"): LightingStageSetType(st, std::int16_t(Atlas::Strm_Read16(b))); return;
      case MakeFourCC("stag"): st->stag = Atlas::Strm_ReadDouble(b); return;
      case MakeFourCC("dome"): st->dome = Atlas::Strm_ReadDouble(b); return;
      case MakeFourCC("luxv"): st->luxv = Atlas::Strm_ReadDouble(b); return;
      case MakeFourCC("boxx"):
        for (double& v : st->boxx) v = Atlas::Strm_ReadDouble(b);
        return;
      case MakeFourCC("dmap"): st->dmap = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("mflg"): st->linkMask = Atlas::Strm_Read32(b); return;
      case MakeFourCC("lexm"): st->sets.mode = std::int16_t(Atlas::Strm_Read32(b) & 0xFFFF); return;
      case MakeFourCC("stot"): {
        const std::int32_t n = std::int32_t(Atlas::Strm_Read32(b));
        // Checked before the count reaches the stage, as the tables and all later size checks
        // depend on it. A stored 0xFFFFFFFF becomes -1 and is refused.
        if (n < 0 || n > kLightingStageMaxLights) throw Atlas::Strm_FormatErrorX();
        LightingStageSetLightCount(st, n);
        return;
      }
      case MakeFourCC("sdat"): {
        // The type read so far picks the table to fill; for any type but these two the chunk is
        // ignored.
        if (st->mode != kStageDome && st->mode != kStageBox) return;
        const std::size_t n = std::size_t(LightingStageGetLightCount(st));
        RequireSize(c, n, 16);
        for (std::size_t i = 0; i < n; ++i) {
          double* pair = st->mode == kStageBox ? st->shortEntries[i].direction : st->longEntries[i].position;
          pair[0] = Atlas::Strm_ReadDouble(b);
          pair[1] = Atlas::Strm_ReadDouble(b);
          // The file holds two of a dome light's three numbers; the third is always 1.
          if (st->mode == kStageDome) st->longEntries[i].position[2] = 1;
        }
        return;
      }
      case MakeFourCC("cdat"): {
        const std::size_t n = std::size_t(LightingStageGetLightCount(st));
        RequireSize(c, n, 4);
        st->lightColours.assign(n, {255, 255, 255, 255});
        // Equal weights adding up to 1, such as 0.25 each for four lights, stand in case no 'idat'
        // follows. The test on n avoids a division by zero for an empty stage.
        st->lightWeights.assign(n, n ? 1.0f / float(n) : 0.0f);
        for (auto& colour : st->lightColours) b.Read(colour.data(), 4);
        return;
      }
      case MakeFourCC("idat"): {
        // Measured against the colours, not the light count, so a non-empty 'idat' with no 'cdat'
        // before it raises the format error.
        const std::size_t n = st->lightColours.size();
        RequireSize(c, n, 4);
        st->lightWeights.assign(n, 0.0f);
        for (float& w : st->lightWeights) w = Atlas::Strm_ReadFloat(b);
        return;
      }
      // The master stays a number until the read's references are resolved.
      case MakeFourCC("mlgt"): st->masterLight = StoredNumber<Element>(std::int32_t(Atlas::Strm_Read32(b))); return;
      default: ReadCommonChunk(c, b, st, version, common); return;
    }
  });
  // Waits until all chunks are in, because a channel list among them replaces the stage's
  // transform channels.
  Element_DeriveTransformModes(st);
}

void ReadLightingStageList(Strm_Stream& s, std::uint32_t size, std::int16_t version) {
  ReadElementList(s, size, kKindLightingStage, MakeFourCC("list"),
                  [&](Strm_Stream& b, std::uint32_t bodySize, Element* e) {
                    ReadLightingStageElement(b, e, bodySize, version);
                    // A stage lit by an image takes the image's bounds and
                    // frame total again; the start and count chosen for it
                    // stay as saved (the frame lookup holds them to the image).
                    if (LightingStageHasImage(e)) {
                      StageElement* st = LightingStage_Record(e);
                      const VideoImage::Vid_FileLocator file = st->mapp.image;
                      // File and sequence are copied out first, because loading the image writes
                      // to the same st->mapp they come from.
                      const MovieSequence saved = st->mapp.sequence;
                      LightingStageLoadImage(e, file);
                      // With saved words 5 and 20 both are put back over the loaded ones; with a
                      // first word of 0 the loaded timing stays. Other words of the sequence come
                      // from the load in either case.
                      if (saved.words[0] >= 1) {  // a file without timing takes the image's
                        st->mapp.sequence.words[0] = saved.words[0];
                        st->mapp.sequence.words[1] = saved.words[1];
                      }
                    }
                  });
}

void LightingStageChunks_Register() {
  ProjectForms_Register(
      MakeFourCC("lisl"), [](Strm_Stream& s) { WriteLightingStageList(s); },
      [](Strm_Stream& s, std::uint32_t size, const ProjectReadContext& context) {
        ReadLightingStageList(s, size, context.version);
      });
  // Resolving waits for a pass of its own because a stage can name a set or light that is read
  // after it.
  ProjectResolvers_Register(kResolveObjectSets, [] {
    ForEachStage([](StageElement* st) {
      for (SelectionSetPairs::Entry& entry : st->sets.entries) entry.set = SelectionSet_AtIndex(StoredNumberOf(entry.set));
    });
  });
  ProjectResolvers_Register(kResolveMasterLights, [] {
    ForEachStage([](StageElement* st) {
      // Field and attachment together: the evaluation order reads the latter.
      const std::int32_t n = StoredNumberOf(st->masterLight);
      // Called with null as well: a stored 0 or a negative number leaves the stage without a
      // master in both places, instead of a number posing as a pointer.
      LightOrStageSetMaster(st, n > 0 ? Element_NthOfKind(kKindLight, n) : nullptr);
    });
  });
}
