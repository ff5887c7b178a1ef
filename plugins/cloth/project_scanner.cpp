/*
 * Applies the host's notices to one shared table of scene objects and answers questions of
 * ancestry from it. HandleNotification sorts a notice by its mode; a project change builds the
 * table on first use, then edits it record by record from the descriptions the notice carries.
 * FindIndex turns an id into a table index by linear search, and the other queries build on it.
 * Edits leave depth and parentIndex unlinked, so LinkTable has to run after them and before
 * HasFlaggedBranch, while IsDescendant follows parent ids and needs no linking.
 */
#include "plugins/cloth/project_scanner.h"

#include <cstring>

#include "plugins/kit/plugin_shell.h"

ProjectTable& SharedProjectTable() {
  static ProjectTable table;
  return table;
}

namespace {

ProjectObjectRecord FromBlock(const HostObjectBlock& block) {
  ProjectObjectRecord r;
  r.id = block.object.id;
  r.kind = block.object.kind;
  std::memcpy(r.name, block.object.name, sizeof r.name);
  // Byte 0 is the length, so lowering it is enough to cut a name to 254 characters.
  if (r.name[0] > 254) r.name[0] = 254;
  r.position = block.object.index;
  r.parentId = block.object.parent;
  r.flags = block.object.flags;
  return r;
}

// A notice names its objects by id alone; their data lies in the record's separate description
// array, which may be null.
const HostObjectBlock* Carried(const PlugInNoticeRecord& record, PlugInObjectId id) {
  if (!record.descriptions) return nullptr;
  for (std::int32_t i = 0; i < record.descriptionCount; ++i)
    if (record.descriptions[i].object.id == id) return &record.descriptions[i];
  return nullptr;
}

}  // namespace

CProjectScanner::CProjectScanner() {
  ++SharedProjectTable().scanners;
  SharedProjectTable().lastNoticeKind = 0;
}

CProjectScanner::~CProjectScanner() {
  ProjectTable& table = SharedProjectTable();
  // The last scanner to go empties the table and clears built, so the next project change reads
  // the scene anew.
  if (--table.scanners == 0) {
    table.records.Free();
    table.built = false;
  }
}

void CProjectScanner::HandleNotification(const PlugInNoticeRecord& record) {
  if (record.passes != 0) return;
  // Kept for modes without a handler too: EvaluateRun reads it later to tell playback from an
  // edit.
  SharedProjectTable().lastNoticeKind = record.mode;
  switch (record.mode) {
    case kNoticeModeTime:
      ProjectChanged(record);
      break;
    case kNoticeModeDrag:
      NotificationDrag(record);
      break;
    case kNoticeModeTimeRecord:
      NotificationTime(record);
      break;
    default:
      break;
  }
}

void CProjectScanner::BuildTable() {
  ProjectTable& table = SharedProjectTable();
  if (table.built) return;
  // Set before the host is asked, so a refused call is not repeated at the next notice; the
  // records read until then stay.
  table.built = true;
  table.records.Free();
  HostObjectBlock block{};
  block.selector = -1;
  if (!CallHost(kHost_UOBJ, sizeof block, &block)) return;
  // For selector -1 the index field holds the object count; selectors 1 to count then fetch the
  // objects one by one.
  const std::int32_t count = block.object.index;
  for (std::int32_t n = 1; n <= count; ++n) {
    HostObjectBlock one{};
    one.selector = n;
    if (!CallHost(kHost_UOBJ, sizeof one, &one)) return;
    *table.records.ElemNew() = FromBlock(one);
  }
}

void CProjectScanner::ProjectChanged(const PlugInNoticeRecord& record) {
  BuildTable();
  // The hook sees the built table before this notice's edits, and runs even when the notice list
  // is null.
  BeforeChanges();
  TVector<ProjectObjectRecord>& records = SharedProjectTable().records;
  const auto add = [&](PlugInObjectId id) {
    const HostObjectBlock* carried = Carried(record, id);
    // A table built just now may already hold the new object, so a known id is skipped rather than
    // entered twice.
    if (FindIndex(id) >= 0 || !carried) return;
    ProjectObjectRecord r = FromBlock(*carried);
    r.position = records.Count() + 1 + 1;
    *records.ElemNew() = r;
  };
  const auto update = [&](PlugInObjectId id, bool flagsOnly) {
    const std::int32_t at = FindIndex(id);
    const HostObjectBlock* carried = Carried(record, id);
    if (at < 0 || !carried) return;
    ProjectObjectRecord& r = records.At(at);
    if (flagsOnly) {
      r.flags = carried->object.flags;
      return;
    }
    // FromBlock takes the position from the carried block, so the table's own is put back. The
    // parent link and depth fall to -1 and 0 until LinkTable runs.
    const std::int32_t position = r.position;
    r = FromBlock(*carried);
    r.position = position;
  };
  if (!record.notices) return;
  for (std::int32_t i = 0; i < record.noticeCount; ++i) {
    const PlugInNotice& n = record.notices[i];
    switch (n.code) {
      case kNoticeUpdateSecond:
        update(n.second, false);
        break;
      case kNoticeAddFirst:
        add(n.object);
        break;
      case kNoticeUpdateFirst:
        update(n.object, false);
        break;
      case kNoticeAddSecond:
        add(n.second);
        break;
      case kNoticeFlagsFirst:
      case kNoticeFlagsFirstToo:
        update(n.object, true);
        break;
      default:
        break;
    }
  }
}

void CProjectScanner::LinkTable() {
  TVector<ProjectObjectRecord>& records = SharedProjectTable().records;
  for (std::int32_t i = 0; i < records.Count(); ++i) {
    ProjectObjectRecord& r = records.At(i);
    // Parent 0 and a parent outside the table both give -1, which ends the walk below. This is a
    // pass of its own because a parent may stand after its child. Object 10 at the top, 20 under
    // it and 30 under 20 get depths 0, 1 and 2.
    r.parentIndex = r.parentId == 0 ? -1 : FindIndex(r.parentId);
  }
  for (std::int32_t i = 0; i < records.Count(); ++i) {
    std::int32_t depth = 0;
    // A loop of parents in a broken table ends after as many steps as records.
    for (std::int32_t at = records.At(i).parentIndex; at >= 0 && depth < records.Count();
         at = records.At(at).parentIndex)
      ++depth;
    records.At(i).depth = depth;
  }
}

std::int32_t CProjectScanner::FindIndex(PlugInObjectId id) {
  const TVector<ProjectObjectRecord>& records = SharedProjectTable().records;
  for (std::int32_t i = 0; i < records.Count(); ++i)
    if (records.At(i).id == id) return i;
  return -1;
}

bool CProjectScanner::IsDescendant(PlugInObjectId id, PlugInObjectId ancestor) {
  const TVector<ProjectObjectRecord>& records = SharedProjectTable().records;
  std::int32_t at = FindIndex(id);
  for (std::int32_t steps = 0; at >= 0 && steps <= records.Count(); ++steps) {
    const PlugInObjectId parent = records.At(at).parentId;
    // Compared before the parent is looked up, so the ancestor itself need not be in the table.
    if (parent == ancestor) return true;
    at = FindIndex(parent);
  }
  return false;
}

void CProjectScanner::CollectDescendants(PlugInObjectId ancestor, TVector<const ProjectObjectRecord*>& out,
                                         const std::uint32_t* kinds) {
  out.Free();
  const TVector<ProjectObjectRecord>& records = SharedProjectTable().records;
  for (std::int32_t i = 0; i < records.Count(); ++i) {
    const ProjectObjectRecord& r = records.At(i);
    bool kindListed = !kinds;
    for (const std::uint32_t* k = kinds; k && *k; ++k) kindListed = kindListed || *k == r.kind;
    // The results point into the shared table and are not copies: they end when its records are
    // freed.
    if (kindListed && IsDescendant(r.id, ancestor)) *out.ElemNew() = &r;
  }
}

bool CProjectScanner::HasFlaggedBranch(PlugInObjectId id) {
  const TVector<ProjectObjectRecord>& records = SharedProjectTable().records;
  std::int32_t at = FindIndex(id);
  // The walk starts at the object itself, so its own flag counts; the step limit ends a loop of
  // parents.
  for (std::int32_t steps = 0; at >= 0 && steps <= records.Count(); ++steps) {
    if (records.At(at).flags & kObjectFlagBranch) return true;
    at = records.At(at).parentIndex;
  }
  return false;
}
