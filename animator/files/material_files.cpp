#include "animator/files/material_files.h"

#include <exception>
#include <optional>

#include "animator/channels/channel.h"
#include "animator/files/channel_chunks.h"
#include "animator/files/chunk_body.h"
#include "animator/files/image_options_chunks.h"
#include "animator/files/map_record_chunks.h"
#include "animator/files/map_record_forms.h"
#include "animator/files/portable_channel_forms.h"
#include "animator/files/preview_image_form.h"
#include "animator/files/project_state.h"
#include "animator/files/surface_optics_chunks.h"
#include "animator/files/surface_record.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/map_record.h"
#include "animator/scene/materials_services.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_safe_save.h"
#include "base/files/strm_file_stream.h"
#include "base/files/strm_memory_stream.h"
#include "framework/draw/image_buffer.h"

using Atlas::MakeFourCC;
using Atlas::ObjectNode;
using Atlas::Strm_Stream;

namespace {

// Stops the walk of the top-level chunks once the wanted FORM is read.
struct FoundForm {};

constexpr Atlas::FourCC kMATR = MakeFourCC("MATR");
constexpr Atlas::FourCC kMAPP = MakeFourCC("MAPP");
constexpr Atlas::FourCC kChnl = MakeFourCC("chnl");
constexpr Atlas::FourCC kROTO = MakeFourCC("ROTO");
// The surface's channels hang under this folder.
constexpr std::int32_t kSurfaceChannelFolder = 2000;
// The keep mark of a map: a mark of the list in memory, never stored.
constexpr std::uint32_t kMapKeepMark = 1u << 7;

// Clears a map's keep mark while it is written and puts it back after,
// also when the write raises.
class KeepMarkCleared {
 public:
  explicit KeepMarkCleared(MapRecord& map) : map_(map), kept_(map.mapFlags & kMapKeepMark) {
    map_.mapFlags &= ~kMapKeepMark;
  }
  ~KeepMarkCleared() { map_.mapFlags |= kept_; }
  KeepMarkCleared(const KeepMarkCleared&) = delete;
  KeepMarkCleared& operator=(const KeepMarkCleared&) = delete;

 private:
  MapRecord& map_;
  std::uint32_t kept_;
};

// The FORMs 'chnl' of a body into the list (when given), as of the
// current project version.
void ReadChannelForms(Strm_Stream& s, std::uint32_t size, Channel** list) {
  if (!list) return;
  try {
    WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
      if (c.IsForm(kChnl)) ReadDetachedChannel(b, c.size, *list);
    });
  } catch (...) {
    Channel_ResetRefCounts(*list);
    throw;
  }
  Channel_ResetRefCounts(*list);
}

// Channels in material files are stored as of the current project version.
struct CurrentVersion {
  CurrentVersion() : kept(Project_State().version) { Project_State().version = kProjectFileVersion; }
  ~CurrentVersion() { Project_State().version = kept; }
  std::int16_t kept;
};

// Appends a node at the end of a list of nodes.
void AppendNode(ObjectNode** list, ObjectNode* node) {
  ObjectNode** end = list;
  while (*end) end = &(*end)->next;
  *end = node;
}

// A pipe or a device of a material's name would hold its reader on the open
// or the read: such a file holds no material.  A missing file still raises.
bool IsSpecialFile(const Atlas::FS_Locator& file) {
  return Atlas::FS_FileExists(file) && !Atlas::FS_IsRegularFile(file);
}

}  // namespace

void WriteMapForm(Strm_Stream& s, MapRecord& map, Channel* mapChannels) {
  KeepMarkCleared cleared(map);
  WriteMapRecordForm(s, kMAPP, map, mapChannels);
}

bool IsMaterialFile(const Atlas::FS_Locator& file) {
  if (IsSpecialFile(file)) return false;
  Atlas::Strm_FileStream s(file, Atlas::kStrmRead);
  try {
    WalkChunks(s, ChunkWalkToEnd, [](const ProjectChunk& c, Atlas::Strm_Stream&) {
      if (c.IsForm(MakeFourCC("MATR"))) throw FoundForm();
    });
  } catch (const FoundForm&) {
    return true;
  } catch (...) {
    // A damaged file, a cancel: not a material file to list.
  }
  return false;
}

std::unique_ptr<ImageBuffer> ReadMaterialPreview(const Atlas::FS_Locator& file) {
  if (IsSpecialFile(file)) return nullptr;
  Atlas::Strm_FileStream s(file, Atlas::kStrmRead);
  std::unique_ptr<ImageBuffer> image;
  try {
    WalkChunks(s, ChunkWalkToEnd, [&](const ProjectChunk& c, Atlas::Strm_Stream& body) {
      if (!c.IsForm(MakeFourCC("PRVW"))) return;
      image = ReadImageBlock(body, c.size);
      throw FoundForm();
    });
  } catch (const FoundForm&) {
  } catch (...) {
    image.reset();
  }
  return image;
}

std::int32_t WriteMaterialForms(Strm_Stream& s, const MaterialRecord* record, const Channel* surfaceFolder,
                                ObjectNode* maps, Channel* mapChannels, bool selectedOnly) {
  if (record) {
    WriteSurfaceOptics(s, kMATR, *record, surfaceFolder);
  }
  std::int32_t leftOut = 0;
  for (ObjectNode* node = maps; node; node = node->next) {
    auto& map = *static_cast<MapRecord*>(node);
    if (selectedOnly && !(map.listMarks & kMapListMark)) continue;
    // A role without a record FORM would read back as its channels alone.
    if (!MapRecordFormType(map.role)) {
      ++leftOut;
      continue;
    }
    WriteMapForm(s, map, mapChannels);
  }
  return leftOut;
}

bool WriteMaterialFile(const MaterialRecord& record, const Atlas::FS_Locator& file, const Channel* surfaceFolder,
                       ObjectNode* maps, Channel* mapChannels, const ImageBuffer* preview,
                       MaterialWriteReport* report) {
  try {
    Atlas::FS_SafeSave save(file, Atlas::kStrmWrite);
    Strm_Stream& s = save.Stream();
    ChunkResetStack();
    WriteImageBlock(s, preview);
    const std::int32_t leftOut = WriteMaterialForms(s, &record, surfaceFolder, maps, mapChannels, false);
    save.Commit();
    if (report) report->mapsLeftOut = leftOut;
    return true;
  } catch (const std::exception& e) {
    if (report) report->error = e.what();
  } catch (...) {
    if (report) report->error = "unknown error";
  }
  return false;
}

bool ReadMaterialForms(MaterialRecord* record, Strm_Stream& s, Channel** surfaceChannels, ObjectNode** maps,
                       Channel** mapChannels) {
  CurrentVersion version;
  // The file's surface is its first surface FORM: a later one (joined or
  // damaged files) would give the record its values and not its channels.
  // Without one read, an empty or foreign file would apply as the defaults.
  bool surfaceRead = false;
  try {
    WalkChunks(s, ChunkWalkToEnd, [&](const ProjectChunk& c, Strm_Stream& body) {
      if (c.IsForm(kMATR) && record && !surfaceRead) {
        surfaceRead = true;
        const std::uint32_t start = body.GetPosition();
        ReadSurfaceOptics(body, c.size, *record);
        body.SetPosition(start);
        ReadChannelForms(body, c.size, surfaceChannels);
      } else if (c.IsForm(kMAPP) && maps) {
        MapRecord* map = nullptr;
        ReadMapRecordForm(body, c.size, map, mapChannels);
        if (map) AppendNode(maps, map);
      }
    });
  } catch (...) {
    return false;
  }
  return surfaceRead || !record;
}

namespace {

// Maps read go through the image lookup; when it fails, or the user
// cancels, the maps and every channel read are dropped and only the surface
// stays.
MaterialReadResult ReadAndResolve(MaterialRecord* record, Strm_Stream& s, const Atlas::FS_Locator& file,
                                  Channel** surfaceChannels, ObjectNode** maps, Channel** mapChannels,
                                  const MaterialMapImageResolver& resolve) {
  if (record) MaterialInit(record);
  // Read apart from the caller's lists, so that dropping them leaves those
  // as they were.
  Channel* surfaceRead = nullptr;
  Channel* mapChannelsRead = nullptr;
  ObjectNode* mapsRead = nullptr;
  const bool shared = surfaceChannels == mapChannels;
  const bool ok = ReadMaterialForms(record, s, surfaceChannels ? &surfaceRead : nullptr, maps ? &mapsRead : nullptr,
                                    mapChannels ? (shared ? &surfaceRead : &mapChannelsRead) : nullptr);
  bool found = true;
  if (ok && mapsRead && resolve) {
    try {
      // Every map removed drops the file's maps as a failure does.
      found = resolve(mapsRead, file) && mapsRead;
    } catch (...) {
      found = false;  // a cancel
    }
  }
  if (!found) {
    Materials::Require("materials").MapRecordListFree(mapsRead);
    ChannelList_Free(surfaceRead);
    ChannelList_Free(mapChannelsRead);
    return MaterialReadResult::kSurfaceOnly;
  }
  const auto handOver = [](Channel** list, Channel* read) {
    if (!list || !read) return;
    *list = ChannelList_Append(*list, read, nullptr);
    Channel_ResetRefCounts(*list);
  };
  handOver(surfaceChannels, surfaceRead);
  handOver(mapChannels, mapChannelsRead);
  if (maps && mapsRead) AppendNode(maps, mapsRead);
  return ok ? MaterialReadResult::kRead : MaterialReadResult::kFailed;
}

std::optional<MaterialBytes> FormsToBytes(const MaterialRecord* record, Channel* channels, ObjectNode* maps,
                                          bool selectedOnly, std::int32_t* mapsLeftOut) {
  try {
    Atlas::Strm_MemoryStream s;
    ChunkResetStack();
    const Channel* folder = record ? Channel_FindById(channels, kSurfaceChannelFolder) : nullptr;
    const std::int32_t leftOut = WriteMaterialForms(s, record, folder, maps, channels, selectedOnly);
    if (mapsLeftOut) *mapsLeftOut = leftOut;
    return MaterialBytes(s.Data(), s.Data() + s.Size());
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

MaterialReadResult ReadMaterialFile(MaterialRecord* record, const Atlas::FS_Locator& file, Channel** surfaceChannels,
                                    ObjectNode** maps, Channel** mapChannels, const MaterialMapImageResolver& resolve) {
  if (IsSpecialFile(file)) return MaterialReadResult::kFailed;
  Atlas::Strm_FileStream s(file, Atlas::kStrmRead);
  return ReadAndResolve(record, s, file, surfaceChannels, maps, mapChannels, resolve);
}

std::optional<MaterialBytes> MaterialToBytes(const MaterialRecord& record, Channel* channels, ObjectNode* maps,
                                             std::int32_t* mapsLeftOut) {
  return FormsToBytes(&record, channels, maps, false, mapsLeftOut);
}

std::optional<MaterialBytes> MapsToBytes(ObjectNode* maps, Channel* channels, std::int32_t* mapsLeftOut) {
  return FormsToBytes(nullptr, channels, maps, true, mapsLeftOut);
}

MaterialReadResult MaterialFromBytes(const std::uint8_t* bytes, std::size_t size, MaterialRecord& record,
                                     Channel** channels, ObjectNode** maps, const MaterialMapImageResolver& resolve) {
  if (size > 0xFFFFFFFFu) return MaterialReadResult::kFailed;
  // Read only: the stream never writes into the caller's bytes.
  Atlas::Strm_MemoryStream s(const_cast<std::uint8_t*>(bytes), std::uint32_t(size));
  return ReadAndResolve(&record, s, Atlas::FS_Locator(), channels, maps, channels, resolve);
}

MaterialReadResult MapsFromBytes(const std::uint8_t* bytes, std::size_t size, ObjectNode** maps, Channel** channels,
                                 const MaterialMapImageResolver& resolve) {
  if (size > 0xFFFFFFFFu) return MaterialReadResult::kFailed;
  // Read only: the stream never writes into the caller's bytes.
  Atlas::Strm_MemoryStream s(const_cast<std::uint8_t*>(bytes), std::uint32_t(size));
  return ReadAndResolve(nullptr, s, Atlas::FS_Locator(), channels, maps, channels, resolve);
}

bool RotoFromBytes(const std::uint8_t* bytes, std::size_t size, RotoscopeLayer** layers, Channel** channels) {
  if (size > 0xFFFFFFFFu) return false;
  // Read only: the stream never writes into the caller's bytes.
  Atlas::Strm_MemoryStream s(const_cast<std::uint8_t*>(bytes), std::uint32_t(size));
  CurrentVersion version;
  try {
    WalkChunks(s, ChunkWalkToEnd, [&](const ProjectChunk& c, Strm_Stream& body) {
      if (c.IsForm(kROTO)) ReadImageLayerList(body, c.size, layers, channels);
    });
  } catch (...) {
    return false;
  }
  return true;
}
