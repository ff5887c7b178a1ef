/*
 * Stores one texture map record, or reads back such a record or a list of image layers, along with
 * the channels that animate them. Both readers walk the chunks in stored order and carry a version
 * that starts at 4500 and changes when a 'vers' chunk is met. Given a channel list, they put the
 * channel runs into it and rebuild its reference counts after the walk.
 */
#include "animator/files/map_record_forms.h"

#include "animator/channels/channel.h"
#include "animator/elements/records/rotoscope_layer_record.h"
#include "animator/files/chunk_body.h"
#include "animator/files/image_options_chunks.h"
#include "animator/files/map_record_chunks.h"
#include "animator/files/portable_channel_forms.h"
#include "animator/scene/map_record.h"
#include "animator/scene/materials_services.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_stream.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

std::int32_t RoleOf(FourCC type) {
  for (std::int32_t role : {1, 2, 3})
    if (MapRecordFormType(role) == type) return role;
  return 0;
}

void ReadChannel(Strm_Stream& b, std::uint32_t size, Channel** channels) {
  if (channels) ReadDetachedChannel(b, size, *channels);
}

}  // namespace

FourCC MapRecordFormType(std::int32_t role) {
  switch (role) {
    case 1: return MakeFourCC("tmap");
    case 2: return MakeFourCC("rmap");
    case 3: return MakeFourCC("pmap");
    default: return 0;
  }
}

// The version goes first because ReadMapRecordForm decodes the map with the version it has met so
// far. A map whose role is not 1, 2 or 3 leaves no record; a channel run written after it is then
// passed over on reading, as no map came before it.
void WriteMapRecordForm(Strm_Stream& s, FourCC formType, const MapRecord& map, Channel* channels) {
  FormScope form(s, formType);
  ChunkWriteHeader(s, MakeFourCC("vers"), 4);
  Atlas::Strm_Write32(s, std::uint32_t(kMapRecordVersion));
  if (const FourCC type = MapRecordFormType(map.role)) WriteMapRecord(s, type, map);
  if (channels && map.channelFolder) WritePortableChannelRun(s, Channel_FindById(channels, map.channelFolder));
  form.Complete();
}

std::int32_t ReadMapRecordForm(Strm_Stream& s, std::uint32_t size, MapRecord*& out, Channel** channels) {
  std::int32_t version = kMapRecordVersion;
  // The old pointer is dropped without being freed, so the caller must not pass its only pointer
  // to a live map.
  out = nullptr;
  try {
    WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
      if (c.id == MakeFourCC("vers")) {
        version = std::int32_t(Atlas::Strm_Read32(b));
      } else if (c.IsForm(MakeFourCC("chnl"))) {
        // The channels follow their map: without one read they would hang
        // in the list with no map to own them.
        if (out) ReadChannel(b, c.size, channels);
      } else if (c.IsForm()) {
        const std::int32_t role = RoleOf(c.formType);
        if (!role) return;
        MapRecord* map = ReadMapRecord(b, c.size, role, nullptr, version);
        if (!map) return;
        // A second record takes the place of the first.
        if (out) Materials::Require("materials").MapRecordListFree(out);
        out = map;
      }
    });
  } catch (...) {
    // An earlier map is still held here when a later record or channel run throws, so it is freed
    // before the error passes on.
    if (out) Materials::Require("materials").MapRecordListFree(out);
    out = nullptr;
    // The channels read so far stay, as the other readers leave theirs:
    // their folders' runs must still be counted.
    if (channels) Channel_ResetRefCounts(*channels);
    throw;
  }
  if (channels) Channel_ResetRefCounts(*channels);
  return version;
}

std::int32_t ReadImageLayerList(Strm_Stream& s, std::uint32_t size, RotoscopeLayer** layers, Channel** channels) {
  std::int32_t version = kMapRecordVersion;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.id == MakeFourCC("vers")) {
      version = std::int32_t(Atlas::Strm_Read32(b));
    } else if (c.IsForm(MakeFourCC("chnl"))) {
      ReadChannel(b, c.size, channels);
    } else if (c.IsForm(MakeFourCC("roto")) && layers) {
      RotoscopeLayer* layer = ReadImageLayer(b, c.size, nullptr);
      if (!layer) return;
      // Inserting after the last layer keeps the file's order; for an empty list `last` is null.
      RotoscopeLayer* last = *layers;
      while (last && last->Next()) last = last->Next();
      *layers = RotoscopeLayerInsert(*layers, layer, last);
    }
  });
  if (channels) Channel_ResetRefCounts(*channels);
  return version;
}
