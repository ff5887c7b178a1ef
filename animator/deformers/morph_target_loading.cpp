/*
 * Turns the groups of an object file into morph targets for the groups of a model. The file
 * services fill a MorphGroupTable with one entry per form, MorphMatchGroup picks an entry for each
 * model group, and MorphTargetFromEntry copies that entry's chunk locations into a new target.
 * Only then is the vertex data read, in one call for the whole list. The pairing rule is one
 * process-wide setting, MorphMatchMode. Match results count from 1 so that 0 can mean no pair,
 * while table indexes count from 0.
 */
#include "animator/deformers/morph_target_loading.h"

#include "animator/deformers/morph_file_services.h"
#include "animator/deformers/morph_sets.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/scene/hierarchy.h"
#include "base/files/fs_locator.h"
#include "base/object_list.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::ObjectNode;

namespace {

constexpr FourCC kGRUP = MakeFourCC("GRUP");

// The filling functions rely on this null result to ignore a missing table or a bad index.
GroupTableEntry* EntryAt(MorphGroupTable* table, std::int32_t index) {
  if (!table || index < 0 || std::size_t(index) >= table->entries.size()) return nullptr;
  return &table->entries[std::size_t(index)];
}

// Only the chunk's location is copied; the slot's vertex list is not touched here.
void CopySlot(const GroupTableSlot& from, MorphDataSlot& to) {
  to.chunkCode = from.code;
  to.size = from.size;
  to.position = from.position;
}

}  // namespace

std::int32_t GroupTableAppend(MorphGroupTable* table) {
  if (!table) return 0;
  try {
    table->entries.emplace_back();
  } catch (...) {
    return 0;
  }
  // The index of the entry just added: the third append returns 2.
  return std::int32_t(table->entries.size() - 1);
}

void GroupTableSetHeader(MorphGroupTable* table, std::int32_t index, FourCC kind, const FWString* name,
                         std::int32_t position) {
  GroupTableEntry* e = EntryAt(table, index);
  if (!e) return;
  e->kind = kind;
  e->position = position;
  // A null name keeps the name the entry already has.
  if (name) e->name = *name;
}

void GroupTableSetPositions(MorphGroupTable* table, std::int32_t index, FourCC code, std::int32_t size,
                            std::int32_t position) {
  if (GroupTableEntry* e = EntryAt(table, index)) e->positions = {code, size, position};
}

void GroupTableSetNormals(MorphGroupTable* table, std::int32_t index, FourCC code, std::int32_t size,
                          std::int32_t position) {
  if (GroupTableEntry* e = EntryAt(table, index)) e->normals = {code, size, position};
}

void GroupTableSetCount(MorphGroupTable* table, std::int32_t index, std::int32_t count) {
  if (GroupTableEntry* e = EntryAt(table, index)) e->vertexCount = count;
}

std::int32_t GroupTablePointCount(FourCC code, std::int32_t size) {
  std::int32_t point = 0;
  switch (code) {
    case MakeFourCC("CORD"): point = 12; break;
    case MakeFourCC("DCOR"): point = 24; break;
    case MakeFourCC("WCOR"): point = 32; break;
    case MakeFourCC("XCOR"): point = 30; break;
    default: return 0;
  }
  // Integer division drops a partial point: a DCOR chunk of 250 bytes gives 10 points. A size of
  // zero or less gives 0.
  return size > 0 ? size / point : 0;
}

// Returned by reference, so a caller changes the mode by assigning to it, and the change holds for
// later matches everywhere.
std::int32_t& MorphMatchMode() {
  static std::int32_t mode = kMatchNameAndCount;
  return mode;
}

FWDynamicString MorphGroupName(const Element* group) {
  FWDynamicString name;
  if (group) Element_GetName(group, name);
  return name;
}

std::int32_t MorphGroupVertexCount(const Element* group) {
  const GroupDisplayMesh* mesh = group ? Element_GetGroupModel(group) : nullptr;
  if (!mesh) return 0;
  // Vertices in memory give the count directly. Otherwise it is worked out from the coordinate
  // chunk's code and size, so a group can be matched before its points are loaded: a CORD chunk of
  // 1200 bytes counts as 100.
  if (mesh->vertices) return mesh->vertices->Count();
  const MeshSourceSlot& coordinates = mesh->source.slots[0];
  return GroupTablePointCount(coordinates.id, std::int32_t(coordinates.size));
}

// A null group gives 0, which is also a valid form index.
std::int32_t MorphGroupHint(const Element* group) {
  std::int32_t hint = 0;
  if (group) Element_GetDeformLinks(group, nullptr, nullptr, &hint, nullptr);
  return hint;
}

std::int32_t MorphMatchGroup(const MorphGroupTable* table, const Element* group, std::int32_t hint) {
  if (!table || !group) return 0;
  const auto& entries = table->entries;
  const std::int32_t n = std::int32_t(entries.size());
  const FWDynamicString name = MorphGroupName(group);
  const std::int32_t count = MorphGroupVertexCount(group);
  // Returns 1 + the index of the first entry that fits, so a fit at index 0 is not mistaken for
  // none. A negative start is taken as 0.
  auto first = [&](std::int32_t from, auto fits) -> std::int32_t {
    for (std::int32_t i = from < 0 ? 0 : from; i < n; ++i)
      if (fits(entries[std::size_t(i)])) return i + 1;
    return 0;
  };
  auto named = [&](const GroupTableEntry& e) { return e.name.Compare(name); };
  switch (MorphMatchMode()) {
    // The group itself plays no part here, so all groups get the same entry.
    case kMatchFirstGroup: return first(0, [](const GroupTableEntry& e) { return e.kind == kGRUP; });
    case kMatchNameAndCount: {
      auto fits = [&](const GroupTableEntry& e) { return named(e) && e.vertexCount == count; };
      // The hint counts only if name and vertex count agree as well. It lets two groups alike in
      // both pair by their place: a fitting hint of 3 returns 4 even if entry 1 fits too.
      if (hint >= 0 && hint < n && fits(entries[std::size_t(hint)])) return hint + 1;
      return first(0, fits);
    }
    // Entries before the hint are not considered. With forms GRUP, LITE, GRUP and hint 1, the
    // light is skipped and index 2 fits, so the result is 3.
    case kMatchOrder: return hint < 0 ? 0 : first(hint, [](const GroupTableEntry& e) { return e.kind == kGRUP; });
    case kMatchName: return first(0, [&](const GroupTableEntry& e) { return e.kind == kGRUP && named(e); });
    case kMatchCount:
      return first(0, [&](const GroupTableEntry& e) { return e.kind == kGRUP && e.vertexCount == count; });
    default: return 0;
  }
}

// The entry is a plain index from 0, so a match result must be lowered by 1 first. The new target
// goes to the end of the list, which keeps the targets in pairing order.
bool MorphTargetFromEntry(const MorphGroupTable* table, std::int32_t entry, Element* group, MorphRecord* record,
                          ObjectNode** list) {
  if (!table || !list || entry < 0 || std::size_t(entry) >= table->entries.size()) return false;
  const GroupTableEntry& e = table->entries[std::size_t(entry)];
  try {
    MorphTarget* target = NewMorphTarget(record, group);
    CopySlot(e.positions, target->slots[kMorphPositions]);
    CopySlot(e.normals, target->slots[kMorphNormals]);
    CopySlot(e.third, target->slots[kMorphThirdSlot]);
    *list = Atlas::ListAppendAfterTail(*list, target, nullptr);
  } catch (...) {
    return false;
  }
  return true;
}

bool MorphLoadTargets(const Atlas::FS_Locator& file, Element* owner, MorphRecord* record, ObjectNode** list,
                      bool* unmatched) {
  MorphFileServices* files = MorphFiles::Get();
  if (!files || !owner || !list) return false;
  // The upgrade comes before the scan, because the positions in the table must fit the file that
  // the data is read from afterwards.
  files->ObjectFileUpgrade(file);
  MorphGroupTable table;
  const std::int32_t entries = files->LoadObjectFileGroups(file, &table);
  if (entries <= 0) return false;
  bool made = false;
  auto pair = [&](Element* group) -> bool {
    const std::int32_t hint = MorphGroupHint(group);
    // A group whose form index exceeds the number of entries gets no pair in any mode: 3 entries
    // and hint 5 give 0.
    const std::int32_t match = entries >= hint ? MorphMatchGroup(&table, group, hint) : 0;
    if (match) made = MorphTargetFromEntry(&table, match - 1, group, record, list);
    return match != 0;
  };
  if (Atlas::ObjectNodeKind(owner) == kKindModelFile) {
    ElementStack walk;
    for (Element* e = ModelFile_FirstGroup(owner, walk); e; e = TreeWalk_Next(walk)) {
      // The walk also yields elements of other kinds, which have nothing to pair.
      if (Atlas::ObjectNodeKind(e) != kKindGroup) continue;
      // Cleared before matching, so a mark left by an earlier load does not outlive a successful
      // pairing.
      Element_SetFlagBit16(e, false);
      if (pair(e)) continue;
      // Only ever raised here, so the caller sets it to false before the call.
      if (unmatched) *unmatched = true;
      Element_SetFlagBit16(e, true);
    }
  } else if (Atlas::ObjectNodeKind(owner) == kKindGroup) {
    // A lone group is paired without touching its flag bit or the unmatched result.
    pair(owner);
  }
  if (!made) return false;
  // The whole list is passed, including any targets it held on entry.
  files->ReadObjectFileSlots(file, *list);
  return true;
}

bool MorphScanTargetFile(const Atlas::FS_Locator* file, ObjectNode* firstTarget) {
  MorphFileServices* files = MorphFiles::Get();
  if (!file || !firstTarget || !files) return false;
  files->ObjectFileUpgrade(*file);
  MorphGroupTable table;
  (void)files->LoadObjectFileGroups(*file, &table);
  return false;
}
