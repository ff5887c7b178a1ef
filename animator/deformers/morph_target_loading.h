#pragma once
// Pairing the groups of a target object file with the groups of a morphed
// model, and the targets made from the pairs: the table of the file's
// top-level forms that the object-file scanner fills, the five pairing
// modes, and the loading of the paired groups' position and normal data.
#include <cstdint>
#include <vector>

#include "animator/scene/deformation_records.h"
#include "base/fourcc.h"
#include "base/fw_string.h"

namespace Atlas {
class FS_Locator;
}

// Where one chunk of a group lies in the file.
struct GroupTableSlot {
  Atlas::FourCC code = kMorphNoChunk;
  std::int32_t size = 0;
  std::int32_t position = 0;  // of the chunk's data
};

struct GroupTableEntry {
  Atlas::FourCC kind = kMorphNoChunk;  // 'GRUP', 'CAMR', 'LITE'; "????" for a group without a header
  FWStr<31> name;
  std::int32_t position = 0;
  std::int32_t vertexCount = 0;
  GroupTableSlot positions;
  GroupTableSlot normals;
  GroupTableSlot third;  // never set
};

// One load's table, in file order.
struct MorphGroupTable {
  std::vector<GroupTableEntry> entries;
};

// The filling operations the scanner calls; a null table or an index past
// the table changes nothing.
std::int32_t GroupTableAppend(MorphGroupTable* table);  // the new entry's index
void GroupTableSetHeader(MorphGroupTable* table, std::int32_t index, Atlas::FourCC kind, const FWString* name,
                         std::int32_t position);
void GroupTableSetPositions(MorphGroupTable* table, std::int32_t index, Atlas::FourCC code, std::int32_t size,
                            std::int32_t position);
void GroupTableSetNormals(MorphGroupTable* table, std::int32_t index, Atlas::FourCC code, std::int32_t size,
                          std::int32_t position);
void GroupTableSetCount(MorphGroupTable* table, std::int32_t index, std::int32_t count);
// The points a position chunk of that code and size holds: its whole
// points only (12, 24, 32 or 30 bytes each), 0 for another code.
std::int32_t GroupTablePointCount(Atlas::FourCC code, std::int32_t size);

// How groups pair: 0 every group with the first group; 1 by hint, else by
// name and vertex count; 2 the first group at or after the hint; 3 by name;
// 4 by vertex count.  The morph dialog chooses it.
enum MorphMatchModeCode : std::int32_t {
  kMatchFirstGroup = 0,
  kMatchNameAndCount = 1,
  kMatchOrder = 2,
  kMatchName = 3,
  kMatchCount = 4,
};
std::int32_t& MorphMatchMode();

// 1 + the index of the entry the mode pairs with the group, 0 for none.
// The hint is the group's form index in its own object file.
std::int32_t MorphMatchGroup(const MorphGroupTable* table, const Element* group, std::int32_t hint);
bool MorphTargetFromEntry(const MorphGroupTable* table, std::int32_t entry, Element* group, MorphRecord* record,
                          Atlas::ObjectNode** list);
// Pairs the owner's groups with the file's and reads the paired data; true
// when targets were made.  `unmatched` tells whether a group of a model file
// found no pair (those groups carry flag bit 16).
bool MorphLoadTargets(const Atlas::FS_Locator& file, Element* owner, MorphRecord* record, Atlas::ObjectNode** list,
                      bool* unmatched);
bool MorphScanTargetFile(const Atlas::FS_Locator* file, Atlas::ObjectNode* firstTarget);

// What pairing knows of a group of the morphed model: the name and point
// count of its header, and its form index.
FWDynamicString MorphGroupName(const Element* group);
std::int32_t MorphGroupVertexCount(const Element* group);
std::int32_t MorphGroupHint(const Element* group);
