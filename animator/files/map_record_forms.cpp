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

// The map record FORM of each role.
FourCC RecordType(std::int32_t role) {
  switch (role) {
    case 1: return MakeFourCC("tmap");
    case 2: return MakeFourCC("rmap");
    case 3: return MakeFourCC("pmap");
    default: return 0;
  }
}

std::int32_t RoleOf(FourCC type) {
  for (std::int32_t role : {1, 2, 3})
    if (RecordType(role) == type) return role;
  return 0;
}

void ReadChannel(Strm_Stream& b, std::uint32_t size, Channel** channels) {
  if (channels) ReadPortableChannel(b, size, *channels);
}

}  // namespace

void WriteMapRecordForm(Strm_Stream& s, FourCC formType, const MapRecord& map, Channel* channels) {
  FormScope form(s, formType);
  ChunkWriteHeader(s, MakeFourCC("vers"), 4);
  Atlas::Strm_Write32(s, std::uint32_t(kMapRecordVersion));
  if (const FourCC type = RecordType(map.role)) WriteMapRecord(s, type, map);
  if (Channel* folder = channels && map.channelFolder ? Channel_FindById(channels, map.channelFolder) : nullptr) {
    WritePortableChannel(s, folder);
    Channel* c = folder;
    for (std::int32_t n = 0; n < folder->descendantCount && (c = Channel_Next(c)); ++n) WritePortableChannel(s, c);
  }
  form.Complete();
}

std::int32_t ReadMapRecordForm(Strm_Stream& s, std::uint32_t size, MapRecord*& out, Channel** channels) {
  std::int32_t version = kMapRecordVersion;
  out = nullptr;
  try {
    WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
      if (c.id == MakeFourCC("vers")) {
        version = std::int32_t(Atlas::Strm_Read32(b));
      } else if (c.IsForm(MakeFourCC("chnl"))) {
        ReadChannel(b, c.size, channels);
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
    if (out) Materials::Require("materials").MapRecordListFree(out);
    out = nullptr;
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
      RotoscopeLayer* last = *layers;
      while (last && last->Next()) last = last->Next();
      *layers = RotoscopeLayerInsert(*layers, layer, last);
    }
  });
  if (channels) Channel_ResetRefCounts(*channels);
  return version;
}
