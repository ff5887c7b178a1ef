/*
 * Writes each smoke element as a FORM 'smke' inside the list FORM 'smkl', and fills elements from
 * such forms again. Both directions first check the element's kind and do nothing for another one.
 * Reading runs in two stages: a walk over the chunks that sets fields as they come, then steps
 * that need the finished channel list, namely the old parameter values and the transform modes.
 * The file version, handed down from the registered reader, decides which old rules apply.
 */
#include "animator/files/smoke_chunks.h"

#include <cmath>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/display/drawing/region.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/files/channel_chunks.h"
#include "animator/files/chunk_body.h"
#include "animator/files/constraint_list_chunks.h"
#include "animator/files/element_chunks.h"
#include "animator/files/project_forms.h"
#include "animator/files/project_writer.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "base/files/chunk_io.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

constexpr std::int16_t kOptionBitVersion = 3011;
constexpr std::int16_t kLastLegacyVersion = 2800;
// Places in the file's 'bflg' word, which differ from those in the element: the option is bit 5 in
// the file but bit 14 in the element's option word.
constexpr std::uint32_t kSwitchBit = 1u << 2, kDisplayBit = 1u << 3, kOptionBit = 1u << 5;
constexpr std::uint32_t kOptionWordBit = 1u << 14;

// The parameters older files kept as chunks, and their channels now.
struct Legacy {
  FourCC chunk;
  std::int32_t channel;
};
// The position in this table is also the index into the reader's array of collected values, so
// both loops over it must run in the same order.
constexpr Legacy kLegacy[] = {{MakeFourCC("smpl"), 2070},
                              {MakeFourCC("limt"), 2080},
                              {MakeFourCC("bdtl"), 2090},
                              {MakeFourCC("ldtl"), 2100}};

// Gives null for a null element or one of another kind, which callers take as nothing to do; the
// static_cast relies on the kind check before it.
SmokeElement* Smoke(Element* e) {
  return e && Atlas::ObjectNodeKind(e) == kKindSmoke ? static_cast<SmokeElement*>(e) : nullptr;
}

}  // namespace

void WriteSmokeElement(Strm_Stream& s, Element* e) {
  SmokeElement* k = Smoke(e);
  if (!k) return;
  FormScope form(s, MakeFourCC("smke"));
  std::uint32_t bits = 0;
  if (k->byteValue) bits |= kSwitchBit;
  if (Element_HasDisplayOption(k, 1)) bits |= kDisplayBit;
  if (Element_GetOptionBits(k) & kOptionWordBit) bits |= kOptionBit;
  // The smoke's own bits are handed to CommonFlagWord, so one word carries them together with the
  // flags shared by elements.
  WriteChunkU32(s, MakeFourCC("bflg"), CommonFlagWord(k, bits));
  // Just the top bit of the value is stored, moved down to give 0 or 1. The cast to unsigned keeps
  // the shift from copying the sign into the other bits.
  WriteChunkU32(s, MakeFourCC("rflg"), std::uint32_t(k->value) >> 31);
  Element* source = nullptr;
  std::int32_t value3 = 0;
  Element_GetDeformLinks(k, &source, nullptr, &value3, nullptr);
  // Without a source neither chunk is written, so the pair is present or absent together.
  if (source) {
    WriteChunkU32(s, MakeFourCC("flst"), std::uint32_t(ModelFileNumber(source)));
    WriteChunkU32(s, MakeFourCC("alst"), std::uint32_t(value3));
  }
  WriteNameChunks(s, k);
  double box[6];
  RegionGetBoxDoubles(k->kindData.boxRegion, box);
  // Six doubles of 8 bytes each make the 48 declared here.
  ChunkWriteHeader(s, MakeFourCC("xtnt"), 48);
  for (double v : box) Atlas::Strm_WriteDouble(s, v);
  WriteChunkU16(s, MakeFourCC("rord"), std::uint16_t(Element_GetRotationMode(k)));
  // The declared 48 bytes cover both vectors at three doubles each; a change to either array's
  // length must change this number too.
  ChunkWriteHeader(s, MakeFourCC("dspl"), 48);
  for (double v : k->point) Atlas::Strm_WriteDouble(s, v);
  for (double v : k->secondVector) Atlas::Strm_WriteDouble(s, v);
  WriteChunkU32(s, MakeFourCC("dspf"), std::uint32_t(k->dspf));
  WriteChannelList(s, k);
  WriteConstraintList(s, k);
  form.Complete();
}

void WriteSmokeList(Strm_Stream& s) { WriteElementList(s, kKindSmoke, MakeFourCC("smkl"), nullptr, WriteSmokeElement); }

void ReadSmokeElement(Strm_Stream& s, std::uint32_t size, Element* e, std::int16_t version) {
  SmokeElement* k = Smoke(e);
  if (!k) return;
  CommonChunkState common;
  // Starts at zero, so in a file old enough for these chunks a missing one sets its channel to 0.
  std::int32_t legacy[4] = {};
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.IsForm(MakeFourCC("chll"))) {
      // The transform run the smoke declared gives way to the file's.
      ReadChannelListReplacingTransform(b, c.size, k);
      return;
    }
    if (c.IsForm(MakeFourCC("conl"))) {
      ReadConstraintList(b, c.size, k);
      return;
    }
    if (c.IsForm()) return;
    for (int i = 0; i < 4; ++i)
      if (c.id == kLegacy[i].chunk) {
        legacy[i] = std::int32_t(Atlas::Strm_Read32(b));
        return;
      }
    switch (c.id) {
      case MakeFourCC("bflg"): {
        // The shared reader runs first because it fills common.flagWord, from which the smoke's
        // own bits are then taken.
        ReadCommonChunk(c, b, k, version, common);
        const std::uint32_t w = common.flagWord;
        k->byteValue = (w & kSwitchBit) ? 1 : 0;
        Element_SetDisplayOption(k, 1, (w & kDisplayBit) != 0);
        // In files before version 3011 bit 5 is not consulted and the element keeps the option it
        // already has.
        if (version >= kOptionBitVersion) {
          const std::uint32_t options = Element_GetOptionBits(k) & ~kOptionWordBit;
          Element_SetOptionBlock(k, (w & kOptionBit) ? options | kOptionWordBit : options);
        }
        return;
      }
      case MakeFourCC("rflg"): {
        // Only the top bit comes from the file; the lower 31 stay as they are. A value of 5 with a
        // stored 1 becomes 0x80000005, and with a stored 0 stays 5.
        const std::uint32_t high = (Atlas::Strm_Read32(b) & 1u) << 31;
        k->value = std::int32_t((std::uint32_t(k->value) & 0x7FFFFFFFu) | high);
        return;
      }
      case MakeFourCC("xtnt"): {
        ReadCommonChunk(c, b, k, version, common);
        const double* v = common.box;
        RegionSetBox(&k->kindData.boxRegion, v[0], v[1], v[2], v[3], v[4], v[5]);
        // The sizes are kept in step with the box, and taken as absolute so that swapped corners
        // still give a positive size: corners at -10 and 30 give 40.
        for (int axis = 0; axis < 3; ++axis) k->sizes[axis] = std::fabs(v[axis + 3] - v[axis]);
        return;
      }
      case MakeFourCC("dspl"):
        for (double& v : k->point) v = Atlas::Strm_ReadDouble(b);
        for (double& v : k->secondVector) v = Atlas::Strm_ReadDouble(b);
        return;
      case MakeFourCC("dspf"): k->dspf = std::int32_t(Atlas::Strm_Read32(b)); return;
      // Chunks without a case of their own, such as the rotation order, go to the shared reader
      // with the same state for the whole element.
      default: ReadCommonChunk(c, b, k, version, common); return;
    }
  });
  // Done after the walk because a 'chll' form may replace channels at any point in it; a value set
  // earlier could be lost. Files later than 2800 skip this, even if they hold such chunks, and a
  // channel that is not found is passed over.
  if (version <= kLastLegacyVersion) {
    for (int i = 0; i < 4; ++i) {
      Channel* channel = Channel_FindById(Element_GetChannels(k), kLegacy[i].channel);
      const double value = legacy[i];
      if (channel) Channel_SetValue(channel, ValueTypeDouble, &value, 0);
    }
  }
  // The option word's bit 14 is the file's, not the channels'.
  const std::uint32_t kept = Element_GetOptionBits(k) & kOptionWordBit;
  // Comes after the old values are set, so it works from the channels in their final state.
  Element_DeriveTransformModes(k);
  Element_SetOptionBlock(k, Element_GetOptionBits(k) | kept);
}

void ReadSmokeList(Strm_Stream& s, std::uint32_t size, std::int16_t version) {
  // The list reader's callback has no version argument, so the lambda carries it to each element.
  ReadElementList(s, size, kKindSmoke, MakeFourCC("smke"),
                  [&](Strm_Stream& b, std::uint32_t bodySize, Element* e) { ReadSmokeElement(b, bodySize, e, version); });
}

void SmokeChunks_Register() {
  ProjectForms_Register(
      MakeFourCC("smkl"), [](Strm_Stream& s) { WriteSmokeList(s); },
      [](Strm_Stream& s, std::uint32_t size, const ProjectReadContext& context) {
        ReadSmokeList(s, size, context.version);
      });
}
