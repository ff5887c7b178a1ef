/*
 * Scans an object file for its groups, cameras and lights, noting where each group's point and
 * normal chunks lie, and fills target slots from such places. The scan takes only names, sizes and
 * offsets; ReadObjectFileSlots fetches the lists by absolute offset, so the file must not change
 * between the two. A failed scan ends in an empty table, while a failed slot read throws to the
 * caller. The Services object makes both reachable through MorphFiles.
 */
#include "animator/files/morph_file_services.h"

#include "animator/deformers/morph_file_services.h"
#include "animator/deformers/morph_target_loading.h"
#include "animator/files/fact_record_transfer.h"
#include "animator/files/mesh_part_loading.h"
#include "animator/files/morph_target_loading.h"
#include "animator/files/object_file_format.h"
#include "animator/files/object_form_common.h"
#include "animator/files/object_file_upkeep.h"
#include "animator/scene/deformation_records.h"
#include "animator/scene/fact_records.h"
#include "base/files/strm_file_stream.h"
#include "base/fw_string.h"

using namespace FactIds;
using Atlas::Strm_Stream;

namespace {

bool IsPositionChunk(Atlas::FourCC id) { return id == kCORD || id == kDCOR || id == kWCOR || id == kXCOR; }

// The name of a 'GINF' header: a counted string of at most 31 characters.
FWDynamicString HeaderName(Strm_Stream& s, std::uint32_t size) {
  GroupInfoRecord header;
  TransferObjectHeader(s, &header, std::int32_t(size), 0);
  FWDynamicString name;
  // Byte 0 is the count and the text starts at byte 1; a count of 40 is cut to 31.
  name.Set(header.name + 1, header.name[0] > 31 ? 31u : header.name[0]);
  return name;
}

void ScanGroupHeader(Strm_Stream& s, std::uint32_t size, MorphGroupTable* table, std::int32_t index,
                     std::int32_t position) {
  FactChunk c;
  while (NextFactChunk(s, size, c)) {
    const std::uint32_t body = s.GetPosition();
    if (!c.IsForm() && c.id == kGINF) {
      const FWDynamicString name = HeaderName(s, c.size);
      GroupTableSetHeader(table, index, kGRUP, &name, position);
    }
    s.SetPosition(body + c.size);
  }
}

void ScanGroup(Strm_Stream& s, std::uint32_t size, MorphGroupTable* table, std::int32_t position) {
  // The entry is made before any chunk is seen, so a group without a header still takes its place
  // in the table.
  const std::int32_t index = GroupTableAppend(table);
  FactChunk c;
  while (NextFactChunk(s, size, c)) {
    const std::uint32_t body = s.GetPosition();
    if (c.IsForm() && c.formType == kGHDR) {
      ScanGroupHeader(s, c.size, table, index, position);
    } else if (!c.IsForm() && IsPositionChunk(c.id)) {
      // body is the absolute offset of the chunk's data, past its id and size.
      GroupTableSetPositions(table, index, c.id, std::int32_t(c.size), std::int32_t(body));
      // The whole points the chunk holds, whatever its size claims beyond.
      GroupTableSetCount(table, index, GroupTablePointCount(c.id, std::int32_t(c.size)));
    } else if (!c.IsForm() && c.id == kNVRT) {
      GroupTableSetNormals(table, index, c.id, std::int32_t(c.size), std::int32_t(body));
    }
    s.SetPosition(body + c.size);
  }
}

class Services : public MorphFileServices {
 public:
  void ObjectFileUpgrade(const Atlas::FS_Locator& file) override { (void)UpgradeObjectFileIfOld(file); }
  std::int32_t LoadObjectFileGroups(const Atlas::FS_Locator& file, MorphGroupTable* table) override {
    // The qualifier is needed: without it the name would find this member, which would call itself
    // without end.
    return ::LoadObjectFileGroups(file, table);
  }
  void ReadObjectFileSlots(const Atlas::FS_Locator& file, Atlas::ObjectNode* firstTarget) override {
    ::ReadObjectFileSlots(file, firstTarget);
  }
  void MorphReloadTargetData(Element* owner) override { LoadMorphTargetListsOf(owner); }
};

}  // namespace

std::int32_t LoadObjectFileGroups(const Atlas::FS_Locator& file, MorphGroupTable* table) {
  if (!table) return 0;
  table->entries.clear();
  try {
    Atlas::Strm_FileStream s(file, Atlas::kStrmRead);
    std::uint32_t left = s.GetSize();
    FactChunk c;
    while (NextFactChunk(s, left, c)) {
      if (!(c.IsForm() && c.formType == k3DFL)) {
        s.SetPosition(s.GetPosition() + c.size);
        continue;
      }
      std::uint32_t inside = c.size;
      FactChunk f;
      while (NextFactChunk(s, inside, f)) {
        const std::uint32_t body = s.GetPosition();
        // A FORM's id, size and type take 12 bytes, so a body at 112 belongs to a form that starts
        // at 100.
        const std::int32_t position = std::int32_t(body) - 12;
        if (f.IsForm() && f.formType == kGRUP) {
          ScanGroup(s, f.size, table, position);
        } else if (f.IsForm() && (f.formType == kCAMR || f.formType == kLITE)) {
          // Cameras and lights get entries without a name or points, so the table keeps the file's
          // order of objects.
          GroupTableSetHeader(table, GroupTableAppend(table), f.formType, nullptr, position);
        }
        s.SetPosition(body + f.size);
      }
      // Only the first k3DFL form is scanned.
      break;
    }
  } catch (...) {
    // A file cut or damaged anywhere pairs nothing: no half table.
    table->entries.clear();
    return 0;
  }
  return std::int32_t(table->entries.size());
}

void ReadObjectFileSlots(const Atlas::FS_Locator& file, Atlas::ObjectNode* firstTarget) {
  // Returns before the file is opened, so an empty list cannot raise a file error.
  if (!firstTarget) return;
  Atlas::Strm_FileStream s(file, Atlas::kStrmRead);
  for (Atlas::ObjectNode* t = firstTarget; t; t = t->next)
    for (MorphDataSlot& slot : static_cast<MorphTarget*>(t)->slots) {
      // Slots without a position keep the list they have.
      if (slot.position <= 0) continue;
      slot.list = ReadVertexListAt(s, slot.chunkCode, std::uint32_t(slot.position), std::uint32_t(slot.size));
    }
}

void MorphFileServices_Install() {
  // Static, because the object must outlive this call for MorphFiles to go on using it.
  static Services services;
  MorphFiles::Install(&services);
}
