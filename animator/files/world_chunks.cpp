/*
 * Writes each world as a form of small chunks and reads it back, accepting the chunks in whatever
 * order they come. The selection set travels as a number: reading parks that number in the giSet
 * pointer, and the resolver registered at the end replaces it with the real set. Once a world's
 * chunks are read, channels of older files are turned into giLevel or removed.
 */
#include "animator/files/world_chunks.h"

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/files/channel_chunks.h"
#include "animator/files/chunk_body.h"
#include "animator/files/element_chunks.h"
#include "animator/files/map_record_chunks.h"
#include "animator/files/project_forms.h"
#include "animator/files/project_references.h"
#include "animator/scene/material_world_records.h"
#include "animator/scene/map_record.h"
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

constexpr std::int16_t kLinkBitVersion = 3011;
constexpr std::int32_t kRetiredChannel = 2090;
constexpr std::int32_t kLevelChannel = 2530;
constexpr std::int32_t kLevelBaseChannel = 2520;

void WriteU32(Strm_Stream& s, FourCC id, std::uint32_t v) {
  ChunkWriteHeader(s, id, 4);
  Atlas::Strm_Write32(s, v);
}


// Deleting may change the head of the list, so the returned head is stored back on the world
// before the reference counts are rebuilt. A missing channel is no error.
void DeleteChannelTree(Element* world, std::int32_t id) {
  Channel* head = Element_GetChannels(world);
  Channel* channel = Channel_FindById(head, id);
  if (!channel) return;
  head = Channel_DeleteChildren(head, channel, true);
  Element_SetChannels(world, head);
  Channel_ResetRefCounts(head);
}

// On false the value must not be used; both callers give up at that point.
bool IntegerAtStart(Channel* channel, std::int32_t* out) {
  ChannelTiming timing;
  ChannelTiming_Init(&timing, 1, 0, 1, 0, Time_FrameDuration());
  return Channel_Evaluate(channel, &timing, ValueTypeInt32, out);
}

}  // namespace

void WriteWorldElement(Strm_Stream& s, Element* e) {
  auto* w = static_cast<WorldElement*>(e);
  FormScope form(s, MakeFourCC("wrld"));
  std::uint32_t flags = 0;
  if (Element_IsVisible(w)) flags |= 1u;
  if (Element_FlagBit2(w)) flags |= 2u;
  // Bit 2 of links[0] is stored as 4, because 2 is already taken by the element's own flag.
  if (w->links[0] & 2) flags |= 4u;
  WriteU32(s, MakeFourCC("bflg"), flags);
  WriteNameChunks(s, w);
  WriteU32(s, MakeFourCC("rflg"), std::uint32_t(w->optionWord));
  // A negative value survives the 32-bit chunk: -1 goes out as FFFFFFFF, and the reader's cast to
  // int16 gives -1 again. The same holds for 'fmde'.
  WriteU32(s, MakeFourCC("fopt"), std::uint32_t(std::int32_t(w->fogColourSource)));
  WriteU32(s, MakeFourCC("fmde"), std::uint32_t(std::int32_t(w->fogType)));
  ChunkWriteHeader(s, MakeFourCC("gill"), 12);
  Atlas::Strm_Write32(s, std::uint32_t(w->giValueA));
  Atlas::Strm_Write32(s, std::uint32_t(w->giValueB));
  // A pointer means nothing in a file, so the set is written as its position in its list.
  Atlas::Strm_Write32(s, std::uint32_t(Atlas::ObjectNodePosition(w->giSet)));
  WriteU32(s, MakeFourCC("gil2"), std::uint32_t(w->giLevel));
  WriteChannelList(s, w);
  WriteElementTextureMaps(s, w);
  form.Complete();
}

void WriteWorldList(Strm_Stream& s) { WriteElementList(s, kKindWorld, MakeFourCC("wrll"), nullptr, WriteWorldElement); }

void ReadWorldElement(Strm_Stream& s, Element* e, std::uint32_t size, std::int16_t version) {
  auto* w = static_cast<WorldElement*>(e);
  CommonChunkState common;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.IsForm(MakeFourCC("chll"))) {
      ReadChannelList(b, c.size, w);
      return;
    }
    if (c.IsForm(MakeFourCC("rflc"))) {
      // Map types 18 to 22 are kept and others become 11: type 20 stays 20, type 3 turns into 11.
      if (MapRecord* map = ReadElementMapForm(b, c.size, 2, w, version))
        if (map->mapType < 18 || map->mapType > 22) map->mapType = 11;
      return;
    }
    // Unrecognised forms are skipped here, so ReadCommonChunk gets plain chunks only.
    if (c.IsForm()) return;
    switch (c.id) {
      case MakeFourCC("bflg"): {
        const std::uint32_t flags = Atlas::Strm_Read32(b);
        Element_SetVisible(w, flags & 1u);
        Element_SetFlagBit2(w, flags & 2u);
        // In older files this bit is ignored and links[0] keeps the value it had.
        if (version >= kLinkBitVersion) {
          w->links[0] = flags & 4u ? w->links[0] | 2 : w->links[0] & ~2;
        }
        return;
      }
      case MakeFourCC("rflg"): w->optionWord = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("fopt"): w->fogColourSource = std::int16_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("fmde"): w->fogType = std::int16_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("gil2"): w->giLevel = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("gill"):
        w->giValueA = std::int32_t(Atlas::Strm_Read32(b));
        w->giValueB = std::int32_t(Atlas::Strm_Read32(b));
        // Until the resolver has run, giSet holds a number dressed as a pointer and must not be
        // dereferenced.
        w->giSet = StoredNumber<SelectionSet>(std::int32_t(Atlas::Strm_Read32(b)));
        return;
      default: ReadCommonChunk(c, b, w, version, common); return;
    }
  });
  // Done after the walk, since the channel list may come before or after the other chunks. If the
  // level channel exists, the level derived from it replaces one read from 'gil2'. The channel is
  // deleted only after it has been evaluated; the base channel stays.
  DeleteChannelTree(w, kRetiredChannel);
  if (Channel_FindById(Element_GetChannels(w), kLevelChannel)) {
    WorldDeriveGil2Level(w);
    DeleteChannelTree(w, kLevelChannel);
  }
}

// The level stays 1 if either channel is missing or cannot be evaluated, except that a level
// channel of zero gives 0 without looking at the base.
void WorldDeriveGil2Level(Element* e) {
  auto* w = static_cast<WorldElement*>(e);
  w->giLevel = 1;
  Channel* level = Channel_FindById(Element_GetChannels(w), kLevelChannel);
  std::int32_t value = 0;
  if (!level || !IntegerAtStart(level, &value)) return;
  if (value == 0) {
    w->giLevel = 0;
    return;
  }
  Channel* base = Channel_FindById(Element_GetChannels(w), kLevelBaseChannel);
  std::int32_t baseValue = 0;
  if (!base || !IntegerAtStart(base, &baseValue)) return;
  // A base below 1 counts as 1, which also avoids dividing by zero. With a base of 100, a value of
  // 60 gives 0.6 and level 1, 80 gives 0.8 and level 2, and 100 or more gives level 3.
  const double ratio = double(value) / double(baseValue > 1 ? baseValue : 1);
  w->giLevel = ratio < 0.75 ? 1 : ratio < 1 ? 2 : 3;
}

void ReadWorldList(Strm_Stream& s, std::uint32_t size, std::int16_t version) {
  ReadElementList(s, size, kKindWorld, MakeFourCC("wrld"),
                  [&](Strm_Stream& b, std::uint32_t bodySize, Element* e) { ReadWorldElement(b, e, bodySize, version); });
}

void WorldChunks_Register() {
  ProjectForms_Register(
      MakeFourCC("wrll"), [](Strm_Stream& s) { WriteWorldList(s); },
      [](Strm_Stream& s, std::uint32_t size, const ProjectReadContext& context) {
        ReadWorldList(s, size, context.version);
      });
  // Must run after the selection sets are loaded, and once per read: a second run would take the
  // real pointer for a stored number.
  ProjectResolvers_Register(kResolveWorldSelectionSet, [] {
    for (Element* e = Element_FirstOfKind(kKindWorld); e; e = Element_NextOfKind(e)) {
      auto* w = static_cast<WorldElement*>(e);
      w->giSet = SelectionSet_AtIndex(StoredNumberOf(w->giSet));
    }
  });
}
