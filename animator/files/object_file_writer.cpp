/*
 * Flattens scene elements into an ordered list and writes one form for each listed element of a
 * supported kind. BuildObjectList settles the order and the child counts, and BuildFileInfo then
 * sums the list, because the file header stands ahead of the element forms and needs the totals
 * first. WriteObjectFile runs both before it opens the safe save, then writes the forms in list
 * order and commits last.
 */
#include "animator/files/object_file_writer.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "animator/feedback/busy_cursor_services.h"
#include "animator/files/object_camera_form.h"
#include "animator/files/object_file_format.h"
#include "animator/files/object_file_header.h"
#include "animator/files/object_group_forms.h"
#include "animator/files/object_light_smoke_forms.h"
#include "animator/files/object_record_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/fact_records.h"
#include "base/env_exception.h"
#include "base/file_info_record.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_safe_save.h"

using namespace FactIds;

namespace {

// These kinds must match the cases in WriteObjectFile: a kind accepted here without a case there
// would be listed and included in its parent's counts, yet get no form.
bool Writable(const Element* e) {
  switch (Atlas::ObjectNodeKind(e)) {
    case kKindCamera:
    case kKindLight:
    case kKindGroup:
    case kKindEffector:
    case kKindSmoke:
    case kKindForce:
      return true;
    default:
      return false;
  }
}

// Scans the whole element registry for each parent, so children come in registry order and listing
// a large scene costs a full scan per element. The test against the parent itself keeps an element
// from being its own child.
std::vector<Element*> ChildrenOf(Element* parent) {
  std::vector<Element*> children;
  for (Element* e = Element_FirstFull(); e; e = Element_NextFull(e))
    if (e != parent && Element_GetParent(e) == parent && Writable(e)) children.push_back(e);
  return children;
}

// Appends the element and its tree in pre-order; answers its descendant count.
std::int32_t AppendTree(Element* element, std::vector<ObjectListEntry>& list, std::set<Element*>& listed) {
  // The set keeps an element from being listed twice and also ends the recursion if parent links
  // form a loop.
  if (!listed.insert(element).second) return 0;
  // An index is kept instead of a reference, since the recursive calls push to the same vector and
  // may move its storage.
  const std::size_t at = list.size();
  list.push_back({element, 0, 0});
  std::int32_t children = 0, descendants = 0;
  for (Element* child : ChildrenOf(element)) {
    // A child listed earlier is not counted again. If B is chosen before its parent A, B stands
    // ahead of A as a tree of its own and A gets 0 children.
    if (listed.count(child)) continue;
    ++children;
    // For A with children B and C, and D below B, the order is A, B, D, C. B answers 1, so A ends
    // with 2 children and 1 + 1 + 1 = 3 descendants.
    descendants += 1 + AppendTree(child, list, listed);
  }
  list[at].childCount = children;
  list[at].descendantCount = descendants;
  return descendants;
}

// Totals of headers a damaged file may have filled stop at the largest count.
std::int32_t AddCounts(std::int32_t total, std::int32_t count) {
  // Adding in 64 bits keeps the sum from overflowing before it is clamped: 2147483647 plus 1 stays
  // 2147483647.
  const std::int64_t sum = std::int64_t(total) + count;
  return std::int32_t(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
}

// `box` holds the three minima first and the three maxima after them. The first box is taken as it
// is, so the values of the cleared record never enter the bounds.
void AddBox(FileInfoRecord& info, const float box[6], bool& haveBox) {
  for (int i = 0; i < 3; ++i) {
    info.boxMin[i] = haveBox ? std::min(info.boxMin[i], box[i]) : box[i];
    info.boxMax[i] = haveBox ? std::max(info.boxMax[i], box[i + 3]) : box[i + 3];
  }
  haveBox = true;
}

}  // namespace

std::vector<ObjectListEntry> BuildObjectList(const std::vector<Element*>& elements, std::int32_t listKind) {
  std::vector<ObjectListEntry> list;
  // No set is used in this mode, so an element given twice is listed twice.
  if (listKind == kObjectListGiven) {
    // Elements of other kinds are not written: a list of only those is empty.
    for (Element* e : elements)
      if (e && Writable(e)) list.push_back({e, 0, 0});
    return list;
  }
  // One set serves all chosen trees, so choosing both a parent and its child, parent first, lists
  // the child once, below the parent.
  std::set<Element*> listed;
  if (!elements.empty()) {
    for (Element* e : elements)
      if (e && Writable(e)) AppendTree(e, list, listed);
    return list;
  }
  for (Element* e = Element_FirstFull(); e; e = Element_NextFull(e))
    if (!Element_GetParent(e)) AppendTree(e, list, listed);
  return list;
}

void BuildFileInfo(FileInfoRecord& info, const std::vector<ObjectListEntry>& list) {
  ClearFileInfoRecord(info);
  bool haveBox = false;
  for (const ObjectListEntry& entry : list) {
    Element* e = entry.element;
    switch (Atlas::ObjectNodeKind(e)) {
      case kKindGroup: {
        GroupInfoRecord header;
        // The child counts are passed as 0 because only the coordinate and polygon counts and the
        // box are taken from this header.
        MakeObjectGroupHeader(e, 0, 0, &header);
        info.coordinateCount = AddCounts(info.coordinateCount, header.coordinateCount);
        info.polygonCount = AddCounts(info.polygonCount, header.polygonCount);
        AddBox(info, header.box, haveBox);
        ++info.objectCount;
        break;
      }
      case kKindEffector: {
        GroupInfoRecord header;
        // Only the box is used here; an effector adds nothing to the coordinate and polygon
        // totals.
        ObjectRecords::Require("camera, light and effector records").EffectorFillGroupHeader(e, &header);
        AddBox(info, header.box, haveBox);
        ++info.objectCount;
        break;
      }
      case kKindSmoke:
      case kKindForce:
        // Their records carry no box.
        ++info.objectCount;
        break;
      default:
        break;
    }
  }
}

bool WriteObjectFile(const Atlas::FS_Locator& target, const std::vector<Element*>& elements, std::int32_t listKind,
                     std::uint32_t options) {
  BusyCursorScope cursor(60);
  std::vector<ObjectListEntry> list;
  try {
    list = BuildObjectList(elements, listKind);
  } catch (const Atlas::Env_ExceptionX&) {
    // An environment exception while listing is treated like an empty list and answers false,
    // whereas later failures reach the caller.
    list.clear();
  }
  // Returning here, before the safe save exists, is what keeps the target untouched.
  if (list.empty()) return false;
  FileInfoRecord info;
  BuildFileInfo(info, list);
  Atlas::FS_SafeSave save(target, Atlas::kStrmWrite);
  Atlas::Strm_Stream& s = save.Stream();
  ChunkResetStack();
  {
  FormScope form(s, k3DFL);
  WriteObjectFileHeader(s, info);
  for (const ObjectListEntry& entry : list) {
    cursor.Animate();
    Element* e = entry.element;
    // The export options matter only to groups and effectors; the other writers do not receive
    // them.
    switch (Atlas::ObjectNodeKind(e)) {
      case kKindCamera: WriteObjectCamera(s, e, entry.childCount, entry.descendantCount); break;
      case kKindLight: WriteObjectLight(s, e, entry.childCount, entry.descendantCount); break;
      case kKindGroup: WriteObjectGroup(s, e, entry.childCount, entry.descendantCount, options); break;
      case kKindEffector: WriteObjectEffector(s, e, entry.childCount, entry.descendantCount, true, options); break;
      case kKindSmoke: WriteObjectSmoke(s, e, entry.childCount, entry.descendantCount, true); break;
      case kKindForce: WriteObjectForce(s, e, entry.childCount, entry.descendantCount, true); break;
      default: break;
    }
  }
  form.Complete();
  }  // the FORM's size is written as it closes, before the commit
  save.Commit();
  return true;
}
