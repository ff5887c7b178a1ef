/*
 * Writes a group's map entries as nested chunk FORMs and reads them back. Writing puts out one
 * inner FORM per entry. Reading builds a separate list and hands it to the group only after the
 * whole body has been walked, so an exception leaves the group's own list as it was. The entry
 * being read belongs to the reading loop, which frees it when its version is unknown or its chunks
 * throw.
 */
#include "animator/files/group_map_entry_chunks.h"

#include <vector>

#include "animator/files/chunk_body.h"
#include "animator/files/element_chunks.h"
#include "animator/files/map_record_chunks.h"
#include "animator/scene/group_element.h"
#include "animator/scene/group_map_entry.h"
#include "animator/scene/groups_services.h"
#include "animator/scene/map_record.h"
#include "animator/scene/materials_services.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/object_list.h"

using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

constexpr std::uint32_t kEntryVersion = 1;
constexpr std::uint32_t kNameField = 256;
constexpr std::int32_t kNamed = 1, kWrapsMap = 2;
constexpr std::int32_t kEntryMapKind = 4;
constexpr std::uint32_t kOn = 1;

// entryKind picks the name or the map record; an entry of neither kind still gets its flag,
// colour, value and data.
void WriteEntry(Strm_Stream& s, const GroupMapEntry& e) {
  FormScope form(s, MakeFourCC("stri"));
  WriteChunkU32(s, MakeFourCC("vers"), kEntryVersion);
  if (e.entryKind == kNamed) WriteNameFieldChunks(s, e.name, kNameField);
  if (e.entryKind == kWrapsMap && e.map) WriteMapRecord(s, MakeFourCC("txtr"), *e.map);
  // Only bit 0 goes into the file: flags of 5 are written as 1.
  WriteChunkU32(s, MakeFourCC("flag"), e.flags & kOn);
  WriteChunkU32(s, MakeFourCC("colr"), e.colour);
  WriteChunkU32(s, MakeFourCC("type"), std::uint32_t(e.value));
  WriteChunkU32(s, MakeFourCC("size"), std::uint32_t(e.data.size()));
  ChunkWriteHeader(s, MakeFourCC("data"), std::uint32_t(e.data.size()));
  if (!e.data.empty()) ChunkWriteBytes(s, e.data.data(), std::uint32_t(e.data.size()));
  form.Complete();
}

// False for an entry of a version this program does not write: its chunks
// after 'vers' are passed over and the entry is not kept.
bool ReadEntry(Strm_Stream& s, std::uint32_t size, GroupMapEntry* e, GroupElement* group, std::int32_t version) {
  bool known = true;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    // Stays quiet after an unknown 'vers'. What earlier chunks set is thrown away with the entry
    // by the caller; an entry without a 'vers' counts as known.
    if (!known) return;
    if (c.IsForm()) {
      if (c.formType != MakeFourCC("txtr")) return;
      MapRecord* map = ReadMapRecord(b, c.size, kEntryMapKind, group, version);
      if (!map) return;
      if (e->map) Materials::Require("materials").MapRecordListFree(e->map);  // a second map FORM replaces the first
      e->map = map;
      e->entryKind = kWrapsMap;
      return;
    }
    switch (c.id) {
      case MakeFourCC("name"): {
        FWDynamicString name;
        Atlas::Strm_ReadPString(b, name, kNameField, c.size);
        e->name.Set(name.CString());
        e->entryKind = kNamed;
        return;
      }
      case MakeFourCC("unom"): {
        FWDynamicString name;
        if (Atlas::Strm_ReadWideString(b, name, 255)) e->name.Set(name.CString());
        e->entryKind = kNamed;
        return;
      }
      // Bit 0 comes from the file and the other bits stay the entry's: 6 in the entry and 3 in the
      // file give 7.
      case MakeFourCC("flag"): e->flags = (e->flags & ~kOn) | (Atlas::Strm_Read32(b) & kOn); return;
      case MakeFourCC("colr"): e->colour = Atlas::Strm_Read32(b); return;
      case MakeFourCC("type"): e->value = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("data"): {
        // The chunk's own size counts the bytes, whatever 'size' said.
        if (c.size > Atlas::Strm_BytesLeft(b)) throw Atlas::FS_EndOfDataX();
        // Allocated only after the size has been checked against the bytes left, so a damaged size
        // ends in the exception and not in a huge buffer.
        std::vector<std::uint8_t> bytes(c.size);
        if (c.size) b.Read(bytes.data(), c.size);
        e->data = std::move(bytes);
        return;
      }
      case MakeFourCC("vers"): known = Atlas::Strm_Read32(b) == kEntryVersion; return;
      default: return;  // 'size' and what a later version adds
    }
  });
  return known;
}

}  // namespace

void WriteGroupMapEntryList(Strm_Stream& s, const GroupElement* group) {
  if (!group || !group->strengthMaps) return;
  FormScope form(s, MakeFourCC("strg"));
  for (Atlas::ObjectNode* n = group->strengthMaps; n; n = Atlas::ObjectNodeNext(n))
    WriteEntry(s, *static_cast<const GroupMapEntry*>(n));
  form.Complete();
}

void ReadGroupMapEntryList(Strm_Stream& s, std::uint32_t size, GroupElement* group, std::int32_t version) {
  GroupsServices& groups = Groups::Require("groups");
  Atlas::ObjectNode* read = nullptr;
  Atlas::ObjectNode* last = nullptr;  // appending at the tail keeps a list of many maps linear to read
  try {
    WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
      if (!c.IsForm(MakeFourCC("stri"))) return;
      GroupMapEntry* entry = NewGroupMapEntry(group);
      bool keep = false;
      try {
        keep = ReadEntry(b, c.size, entry, group, version);
      } catch (...) {
        // The entry is not in the list yet, so the outer handler would not reach it.
        groups.FreeGroupMapEntryList(entry);
        throw;
      }
      if (!keep) {
        groups.FreeGroupMapEntryList(entry);
        return;
      }
      // The first entry kept becomes the head. Skipped entries never become `last`, so the chain
      // has no gaps.
      if (last) Atlas::ObjectNodeInsertAfter(last, entry);
      else read = entry;
      last = entry;
    });
  } catch (...) {
    if (read) groups.FreeGroupMapEntryList(read);
    throw;
  }
  // Reached only when the walk ended without an exception. A body without usable entries leaves
  // `read` null and so empties the group's list.
  if (group->strengthMaps) groups.FreeGroupMapEntryList(group->strengthMaps);
  group->strengthMaps = read;
}
