/*
 * Reads and writes two small FORMs of a project: a list of object sets with their flags, and a
 * light's shadow settings. Both rely on chunk order, since 'iflg' belongs to the 'iset' before it
 * and the shadow words are filed under the type in force when they are read. The shadow reader
 * also takes chunks that the writer here does not produce and stores their values in channels.
 */
#include "animator/files/object_set_chunks.h"

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/elements/records/light_record.h"
#include "animator/files/chunk_body.h"
#include "animator/files/project_references.h"
#include "base/files/chunk_io.h"
#include "base/object_list.h"

using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {


// A value whose channel is not in the list is dropped without an error.
void StoreChannel(Channel* channels, std::int32_t id, double value) {
  if (Channel* c = Channel_FindById(channels, id)) Channel_StoreValue(c, KeyAll, ValueTypeDouble, &value);
}

// Shadow flag bits every type change sets (4, 24) and clears (25).
constexpr std::int16_t kTypeOneFlagsVersion = 3012;

}  // namespace

// An empty set writes nothing at all, not even an empty FORM. Each set is written as its position
// in its object list, since a pointer would mean nothing in a file.
void WriteObjectSet(Strm_Stream& s, Atlas::FourCC formType, const PairVector& set) {
  const std::int32_t count = PairVector_Count(&set);
  if (count == 0) return;
  FormScope form(s, formType);
  for (std::int32_t n = 1; n <= count; ++n) {
    ChunkWriteHeader(s, MakeFourCC("iset"), 4);
    Atlas::Strm_Write32(s, std::uint32_t(Atlas::ObjectNodePosition(static_cast<const SelectionSet*>(PairVector_ValueAt(&set, n)))));
    ChunkWriteHeader(s, MakeFourCC("iflg"), 4);
    Atlas::Strm_Write32(s, PairVector_FlagsAt(&set, n));
  }
  form.Complete();
}

void ReadObjectSet(Strm_Stream& s, PairVector& set, std::uint32_t size) {
  // Every 'iset' is an entry of its own: entries naming the same set, or
  // none, must keep their own flags.
  std::int32_t current = 0;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.id == MakeFourCC("iset")) {
      // The entry holds the number from the file in the pointer's place, so it must not be
      // followed as a pointer until it has been resolved.
      set.push_back({1, StoredNumber<void>(std::int32_t(Atlas::Strm_Read32(b)))});
      current = PairVector_Count(&set);
    } else if (c.id == MakeFourCC("iflg") && current > 0) {
      // Entries are appended to what the set already holds, and current is the newest one. An
      // 'iflg' ahead of the first 'iset' is ignored.
      PairVector_SetFlagsAt(&set, current, Atlas::Strm_Read32(b));
    }
  });
}

void WriteShadowSettings(Strm_Stream& s, const ShadowSettings& shadow, Atlas::FourCC formType) {
  FormScope form(s, formType);
  ChunkWriteHeader(s, MakeFourCC("type"), 2);
  Atlas::Strm_Write16(s, std::uint16_t(shadow.type));
  // Only types 0 and 1 have a pair of words to save, each type its own; for other types the FORM
  // holds the type alone.
  if (shadow.type == 0 || shadow.type == 1) {
    const auto& words = shadow.values[shadow.type];
    ChunkWriteHeader(s, MakeFourCC("bflg"), 4);
    Atlas::Strm_Write32(s, std::uint32_t(words[0]));
    ChunkWriteHeader(s, MakeFourCC("mbfl"), 4);
    Atlas::Strm_Write32(s, std::uint32_t(words[1]));
    if (shadow.type == 1) {
      ChunkWriteHeader(s, MakeFourCC("rtss"), 4);
      Atlas::Strm_Write32(s, std::uint32_t(shadow.samples));
    }
  }
  form.Complete();
}

void ReadShadowSettings(Strm_Stream& s, ShadowSettings& shadow, Channel* channels, std::uint32_t size,
                        std::int16_t version) {
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    switch (c.id) {
      // Starts the settings afresh for the type read, so it has to come before the chunks that
      // test shadow.type.
      case MakeFourCC("type"): ShadowSettingsInit(shadow, std::int16_t(Atlas::Strm_Read16(b))); return;
      case MakeFourCC("bflg"):
        // For type 1 the word is taken from version 3012 on; in older files, 3011 for instance, it
        // is passed over and the present value stays.
        if (shadow.type == 0) shadow.values[0][0] = std::int32_t(Atlas::Strm_Read32(b));
        else if (shadow.type == 1 && version >= kTypeOneFlagsVersion)
          shadow.values[1][0] = std::int32_t(Atlas::Strm_Read32(b));
        return;
      case MakeFourCC("mbfl"):
        if (shadow.type == 0 || shadow.type == 1)
          shadow.values[shadow.type][1] = std::int32_t(Atlas::Strm_Read32(b));
        return;
      case MakeFourCC("rtss"): shadow.samples = std::int32_t(Atlas::Strm_Read32(b)); return;
      // The second argument is true for versions up to 209 and selects how the real number is
      // read, here and in the three cases below.
      case MakeFourCC("bias"): StoreChannel(channels, 4040, ChunkReadReal(b, version < 210)); return;
      case MakeFourCC("dbas"): StoreChannel(channels, 4050, ChunkReadReal(b, version < 210)); return;
      case MakeFourCC("rfac"): StoreChannel(channels, 4060, ChunkReadReal(b, version < 210)); return;
      case MakeFourCC("rmin"): StoreChannel(channels, 4070, ChunkReadReal(b, version < 210)); return;
      case MakeFourCC("bsze"): {
        // Two separate statements keep the order of the reads fixed, which two calls in one
        // argument list would not.
        const std::int32_t first = std::int32_t(Atlas::Strm_Read32(b));
        const std::int32_t second = std::int32_t(Atlas::Strm_Read32(b));
        // Values below 1 are raised to 1, so a stored pair 0, 512 gives 1 and 512.
        StoreChannel(channels, 4010, first < 1 ? 1 : first);
        StoreChannel(channels, 4020, second < 1 ? 1 : second);
        return;
      }
      // Read as signed: the stored word 0xFFFF gives -1, not 65535.
      case MakeFourCC("msmp"): StoreChannel(channels, 4080, std::int16_t(Atlas::Strm_Read16(b))); return;
      default: return;
    }
  });
}
