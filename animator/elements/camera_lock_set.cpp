/*
 * Remembers, for a camera's locked texture map, the groups it was locked to and each group's world
 * matrix at that moment. One list owns the entries; a resolved entry is also linked into three
 * chains, by camera, group and map, whose heads sit in the indexes. Entries read from a project
 * carry only numbers until ResolveAfterLoad turns them into pointers. Undo data passes through
 * scratch_, which is filled before recording and emptied afterwards. One table is current, and
 * another can be set aside and later brought back or merged.
 */
#include "animator/elements/camera_lock_set.h"

#include <utility>

#include "animator/elements/camera_map_fields.h"
#include "animator/elements/camera_settings.h"
#include "animator/files/project_forms.h"
#include "animator/files/project_references.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/undo_setting_records.h"
#include "animator/feedback/user_feedback_services.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_stream.h"
#include "base/fourcc.h"
#include "base/math/matrix.h"
#include "base/object_list.h"
#include "base/string_lists.h"

using Atlas::Matrix4;
using Atlas::ObjectNode;
using Atlas::Strm_Stream;

namespace {

const Atlas::FourCC kRecordTag = Atlas::MakeFourCC("LINF");
const Atlas::FourCC kFormType = Atlas::MakeFourCC("CMLS");
constexpr std::int32_t kTextureMapKind = 12;
// The tag names what replaying does: undoing a lock removes entries, undoing a removal inserts
// them.
constexpr std::uint32_t kUndoRemove = 1;
constexpr std::uint32_t kUndoInsert = 2;
constexpr std::int16_t kQuestionList = 25103;
constexpr std::int16_t kLockQuestion = 41;
constexpr std::int16_t kUnlockQuestion = 42;

std::unique_ptr<CLSet>& Current() {
  static std::unique_ptr<CLSet> table;
  return table;
}

std::unique_ptr<CLSet>& SetAside() {
  static std::unique_ptr<CLSet> table;
  return table;
}

std::int32_t KindOf(const ObjectNode* node) { return node ? Atlas::ObjectNodeKind(node) : 0; }

Element* ElementAt(std::int32_t n) {
  if (n < 1 || n > Atlas::ObjectNodeCount(Element_ListHead())) return nullptr;
  return static_cast<Element*>(Atlas::ObjectNodeAt(Element_ListHead(), n));
}

// A null argument is a wildcard that fits any key.
bool Matches(const CLSetEntry* e, ObjectNode* camera, ObjectNode* group, ObjectNode* map) {
  return (!camera || e->keys[kCLSetCamera] == camera) && (!group || e->keys[kCLSetGroup] == group) &&
         (!map || e->keys[kCLSetMap] == map);
}

// Whether the entry's keys are a camera, a group and a texture map.
bool NamesAllKeys(const CLSetEntry* e) {
  return KindOf(e->keys[kCLSetCamera]) == kKindCamera && KindOf(e->keys[kCLSetGroup]) == kKindGroup &&
         KindOf(e->keys[kCLSetMap]) == kTextureMapKind;
}

// The camera whose texture maps hold the map, or null.
Element* OwnerCamera(const ObjectNode* map) {
  if (KindOf(map) != kTextureMapKind) return nullptr;
  for (Element* c = Element_FirstOfKind(kKindCamera); c; c = Element_NextOfKind(c))
    if (Atlas::ObjectNodeIndexOf(Element_GetTextureMaps(c), map) > 0) return c;
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Entries

CLSetEntry::CLSetEntry(ObjectNode* camera, ObjectNode* group, ObjectNode* map, const Matrix4* m) {
  keys[kCLSetCamera] = camera;
  keys[kCLSetGroup] = group;
  keys[kCLSetMap] = map;
  // An identity matrix is not stored and its flag stays clear; FindMatrix then answers a default
  // Matrix4 in its place.
  if (m && !Atlas::MatrixIsIdentity(*m)) {
    matrix = std::make_unique<Matrix4>(*m);
    flags |= kCLSetHasMatrix;
  }
}

void CLSetEntry::Read(Strm_Stream& s) {
  if (Atlas::ReadFourCC(s) != kRecordTag) throw Atlas::Strm_FormatErrorX();
  matrix.reset();
  for (std::int32_t& r : references) r = std::int32_t(Atlas::Strm_Read32(s));
  // Whatever flags the stream holds, the numbers just read are not pointers yet, so the entry
  // starts unresolved and Insert keeps it out of the chains.
  flags = Atlas::Strm_Read32(s) | kCLSetUnresolved;
  for (ObjectNode*& k : keys) k = nullptr;
  if (flags & kCLSetHasMatrix) {
    auto m = std::make_unique<Matrix4>();
    for (auto& row : m->m)
      for (double& v : row) v = Atlas::Strm_ReadFloat(s);
    matrix = std::move(m);
  }
}

void CLSetEntry::Write(Strm_Stream& s) const {
  Atlas::WriteFourCC(s, kRecordTag);
  // An entry not yet resolved writes back the numbers it was read with, so saving it loses no
  // reference.
  if (!IsResolved()) {
    for (std::int32_t r : references) Atlas::Strm_Write32(s, std::uint32_t(r));
  } else {
    auto* camera = static_cast<Element*>(keys[kCLSetCamera]);
    auto* group = static_cast<Element*>(keys[kCLSetGroup]);
    const ObjectNode* map = keys[kCLSetMap];
    Atlas::Strm_Write32(s, std::uint32_t(camera ? Element_IndexInGlobalList(camera) : 0));
    Atlas::Strm_Write32(s, std::uint32_t(group ? Element_IndexInGlobalList(group) : 0));
    // The map's number counts within the camera's own maps, so without a camera it means nothing
    // and 0 is written.
    Atlas::Strm_Write32(s, std::uint32_t(map && camera ? Atlas::ObjectNodeIndexOf(Element_GetTextureMaps(camera), map) : 0));
  }
  const bool withMatrix = (flags & kCLSetHasMatrix) && matrix;
  // The flag is cleared when there is no matrix, or Read would take the bytes that follow for
  // matrix values.
  Atlas::Strm_Write32(s, withMatrix ? flags : flags & ~kCLSetHasMatrix);
  if (withMatrix)
    for (const auto& row : matrix->m)
      for (double v : row) Atlas::Strm_WriteFloat(s, float(v));
}

// Turns the numbers into keys. The unresolved flag is cleared first, so a failure can leave some
// keys set, and the caller must then drop the entry or put the flag back. A reference of 0 leaves
// its key null and still counts as success. In a scene without a world element, a loaded element
// reference 5 is looked up as 4; map numbers are never adjusted.
bool CLSetEntry::Resolve(References from) {
  if (IsResolved()) return false;
  flags &= ~kCLSetUnresolved;
  // Undo wrote its references from this scene: they need no adjustment.
  const std::int32_t adjust = from == References::kUndo || Element_FirstOfKind(kKindWorld) ? 0 : -1;
  if (references[kCLSetCamera] != 0) {
    Element* camera = ElementAt(references[kCLSetCamera] + adjust);
    keys[kCLSetCamera] = camera;
    if (KindOf(camera) != kKindCamera) return false;
  }
  if (references[kCLSetGroup] != 0) {
    Element* group = ElementAt(references[kCLSetGroup] + adjust);
    keys[kCLSetGroup] = group;
    if (KindOf(group) != kKindGroup) return false;
  }
  if (references[kCLSetMap] != 0) {
    auto* camera = static_cast<Element*>(keys[kCLSetCamera]);
    ObjectNode* maps = camera ? Element_GetTextureMaps(camera) : nullptr;
    const std::int32_t n = references[kCLSetMap];
    ObjectNode* map = maps && n >= 1 && n <= Atlas::ObjectNodeCount(maps) ? Atlas::ObjectNodeAt(maps, n) : nullptr;
    keys[kCLSetMap] = map;
    if (KindOf(map) != kTextureMapKind) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// The table

CLSet::CLSet() : indexes_{&byCamera_, &byGroup_, &byMap_} {}

CLSet::~CLSet() { Clear(); }

// The index only decides which chain is walked; Matches still checks the other keys. Three nulls
// give -1, so an empty query finds nothing instead of everything.
int CLSet::IndexFor(ObjectNode* camera, ObjectNode* group, ObjectNode* map) const {
  if (group) return kCLSetGroup;
  if (map) return kCLSetMap;
  return camera ? kCLSetCamera : -1;
}

CLSetEntry* CLSet::FindFirst(ObjectNode* camera, ObjectNode* group, ObjectNode* map) const {
  const int k = IndexFor(camera, group, map);
  if (k < 0) return nullptr;
  const CLSetEntry probe(camera, group, map, nullptr);
  for (CLSetEntry* e = indexes_[k]->Find(&probe); e; e = e->chainNext[k])
    if (Matches(e, camera, group, map)) return e;
  return nullptr;
}

// The keys must be those given to FindFirst, since they decide which chain is followed from the
// entry.
CLSetEntry* CLSet::FindNext(CLSetEntry* entry, ObjectNode* camera, ObjectNode* group, ObjectNode* map) const {
  const int k = IndexFor(camera, group, map);
  if (k < 0 || !entry) return nullptr;
  for (CLSetEntry* e = entry->chainNext[k]; e; e = e->chainNext[k])
    if (Matches(e, camera, group, map)) return e;
  return nullptr;
}

void CLSet::Collect(ObjectNode* camera, ObjectNode* group, ObjectNode* map, std::vector<CLSetEntry*>* out) const {
  out->clear();
  for (CLSetEntry* e = FindFirst(camera, group, map); e; e = FindNext(e, camera, group, map)) out->push_back(e);
}

bool CLSet::FindMatrix(ObjectNode* camera, ObjectNode* group, ObjectNode* map, Matrix4* out) const {
  const CLSetEntry* e = FindFirst(camera, group, map);
  if (!e) return false;
  if (out) *out = e->matrix ? *e->matrix : Matrix4{};
  return true;
}

CLSetEntry* CLSet::Add(ObjectNode* camera, ObjectNode* group, ObjectNode* map, const Matrix4* matrix) {
  auto entry = std::make_unique<CLSetEntry>(camera, group, map, matrix);
  CLSetEntry* raw = entry.get();
  Insert(std::move(entry));
  return raw;
}

// A new entry goes right behind the head of its chain, so the index need not change: A, B plus C
// becomes A, C, B. Only when a key has no chain yet does the entry itself enter the index as head.
void CLSet::LinkChains(CLSetEntry* e) {
  for (int k = 0; k < 3; ++k) {
    if (CLSetEntry* headOfChain = indexes_[k]->Find(e)) {
      e->chainPrevious[k] = headOfChain;
      e->chainNext[k] = headOfChain->chainNext[k];
      if (CLSetEntry* next = headOfChain->chainNext[k]) next->chainPrevious[k] = e;
      headOfChain->chainNext[k] = e;
    } else {
      e->chainPrevious[k] = e->chainNext[k] = nullptr;
      indexes_[k]->Insert(e);
    }
  }
}

void CLSet::Insert(std::unique_ptr<CLSetEntry> owned) {
  CLSetEntry* e = owned.release();
  if (e->IsResolved()) LinkChains(e);
  e->listPrevious = tail_;
  e->listNext = nullptr;
  if (tail_)
    tail_->listNext = e;
  else
    head_ = e;
  tail_ = e;
  ++count_;
}

// Takes the entry out and hands its ownership back; a caller that ignores the result, as
// RemoveEntries does, deletes it. The chains are touched only for a resolved entry, so the flag
// must agree with whether it was linked.
std::unique_ptr<CLSetEntry> CLSet::Unlink(CLSetEntry* e) {
  if (!e) return nullptr;
  if (e->IsResolved()) {
    for (int k = 0; k < 3; ++k) {
      CLSetEntry* previous = e->chainPrevious[k];
      CLSetEntry* next = e->chainNext[k];
      if (previous) previous->chainNext[k] = next;
      if (next) next->chainPrevious[k] = previous;
      // When a head leaves, its successor has to take its place in the index, or the rest of the
      // chain could not be found. The old head is erased first because both have the same key.
      if (!previous && indexes_[k]->Find(e) == e) {
        indexes_[k]->Erase(e);
        if (next) indexes_[k]->Insert(next);
      }
      e->chainPrevious[k] = e->chainNext[k] = nullptr;
    }
  }
  if (e->listPrevious)
    e->listPrevious->listNext = e->listNext;
  else
    head_ = e->listNext;
  if (e->listNext)
    e->listNext->listPrevious = e->listPrevious;
  else
    tail_ = e->listPrevious;
  e->listPrevious = e->listNext = nullptr;
  --count_;
  return std::unique_ptr<CLSetEntry>(e);
}

void CLSet::RemoveEntries(const std::vector<CLSetEntry*>& entries) {
  for (CLSetEntry* e : entries) Unlink(e);
}

void CLSet::RecordUndo() {
  try {
    // Null keys are enough, as CollectForUndo keeps a scratch_ that is already filled. It is
    // emptied on both paths because it may point at an entry local to LockMap.
    Undo_RecordCLSet(nullptr, nullptr, nullptr);
  } catch (...) {
    scratch_.clear();
    throw;
  }
  scratch_.clear();
}

void CLSet::RemoveMatching(ObjectNode* camera, ObjectNode* group, ObjectNode* map, bool recordUndo) {
  std::vector<CLSetEntry*> matching;
  Collect(camera, group, map, &matching);
  if (matching.empty()) return;
  if (recordUndo) {
    // Recording comes before removal: the entries must still exist to be written, and a failure
    // here leaves the table unchanged.
    scratch_ = matching;
    RecordUndo();
  }
  RemoveEntries(matching);
}

void CLSet::LockMap(ObjectNode* camera, ObjectNode* map) {
  std::vector<Element*> groups;
  CameraCollectMapTargets(static_cast<Element*>(camera), kKindGroup, &groups);
  if (groups.empty()) return;
  std::vector<CLSetEntry*> added;
  // With the room reserved, push_back cannot fail after Add has put an entry in the table, so the
  // rollback below misses none.
  added.reserve(groups.size());
  try {
    for (Element* g : groups) {
      Matrix4 world;
      Element_GetWorldMatrix(g, &world);
      added.push_back(Add(camera, g, map, &world));
    }
    // Undoing the lock removes every entry of this camera and map.
    CLSetEntry pair(camera, nullptr, map, nullptr);
    // The null second element tells WriteUndoEntries to write a removal. The pair's group is null
    // and so fits every group, which lets one record undo all the entries added above.
    scratch_ = {&pair, nullptr};
    RecordUndo();
  } catch (...) {
    // A lock that undo could not take back is not made.
    RemoveEntries(added);
    throw;
  }
}

void CLSet::UpdateMapLink(ObjectNode* map) {
  Element* camera = OwnerCamera(map);
  if (!camera) return;
  // The option word is read as the state before the switch: a locked map loses its entries, an
  // unlocked one gains them. The word itself is not changed here.
  if (CameraMap_OptionWord(map) & kCameraMapLocked)
    RemoveMatching(nullptr, nullptr, map, true);
  else
    LockMap(camera, map);
  Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
}

bool CLSet::ConfirmMapLink(ObjectNode* map) {
  if (!OwnerCamera(map)) return false;
  UserFeedbackServices* feedback = UserFeedback::Get();
  if (!feedback) return false;
  FWDynamicString question;
  GetIndStringToFWString(question, kQuestionList,
                         (CameraMap_OptionWord(map) & kCameraMapLocked) ? kUnlockQuestion : kLockQuestion);
  return feedback->AskYesNo(question);
}

// The list order is kept, and resolved entries join this table's chains. The other table must not
// be this one, or the loop would never end.
void CLSet::MoveAllFrom(CLSet& other) {
  while (CLSetEntry* e = other.head_) Insert(other.Unlink(e));
}

void CLSet::ResolveAfterLoad() {
  for (CLSetEntry* e = head_; e;) {
    CLSetEntry* next = e->listNext;
    // An entry found by an earlier pass stays as it is.
    if (e->IsResolved()) {
      e = next;
      continue;
    }
    const bool resolved = e->Resolve();
    // Resolve accepts a reference of 0, so NamesAllKeys is needed to drop an entry that lacks a
    // key.
    if (!resolved || !NamesAllKeys(e)) {
      // Still in the list only: take it out as an unresolved entry.
      e->flags |= kCLSetUnresolved;
      Unlink(e);
    } else {
      LinkChains(e);
    }
    e = next;
  }
}

void CLSet::Clear() {
  while (head_) {
    head_->flags |= kCLSetUnresolved;  // the indexes go below as a whole
    Unlink(head_);
  }
  // Emptied in place, so the addresses held in indexes_ stay good and the table can be filled
  // again.
  byCamera_ = {};
  byGroup_ = {};
  byMap_ = {};
  scratch_.clear();
}

void CLSet::Write(Strm_Stream& s) const {
  Atlas::Strm_Write32(s, std::uint32_t(count_));
  for (const CLSetEntry* e = head_; e; e = e->listNext) e->Write(s);
}

void CLSet::Read(Strm_Stream& s) {
  const std::int32_t n = std::int32_t(Atlas::Strm_Read32(s));
  if (n < 0) throw Atlas::Strm_FormatErrorX();
  for (std::int32_t i = 0; i < n; ++i) {
    auto entry = std::make_unique<CLSetEntry>(nullptr, nullptr, nullptr, nullptr);
    entry->Read(s);
    Insert(std::move(entry));
  }
}

bool CLSet::CollectForUndo(ObjectNode* camera, ObjectNode* group, ObjectNode* map) {
  if (!scratch_.empty()) return true;
  Collect(camera, group, map, &scratch_);
  return !scratch_.empty();
}

void CLSet::WriteUndoEntries(Strm_Stream& s) {
  // Collected entries are never null, so two real entries cannot be mistaken for the removal pair.
  if (scratch_.size() == 2 && !scratch_[1]) {
    Atlas::Strm_Write32Native(s, kUndoRemove);
    scratch_[0]->Write(s);
  } else {
    Atlas::Strm_Write32Native(s, kUndoInsert);
    Atlas::Strm_Write32Native(s, std::uint32_t(scratch_.size()));
    for (const CLSetEntry* e : scratch_) e->Write(s);
  }
  scratch_.clear();
}

void CLSet::ReplayUndo(Strm_Stream& s) {
  const std::uint32_t tag = Atlas::Strm_Read32Native(s);
  if (tag == kUndoRemove) {
    CLSetEntry pair(nullptr, nullptr, nullptr, nullptr);
    pair.Read(s);
    // With a key that does not resolve the match would be wider.
    if (!pair.Resolve(CLSetEntry::References::kUndo)) return;
    std::vector<CLSetEntry*> matching;
    Collect(pair.keys[kCLSetCamera], pair.keys[kCLSetGroup], pair.keys[kCLSetMap], &matching);
    RemoveEntries(matching);
  } else if (tag == kUndoInsert) {
    const std::int32_t n = std::int32_t(Atlas::Strm_Read32Native(s));
    if (n < 0) throw Atlas::Strm_FormatErrorX();
    for (std::int32_t i = 0; i < n; ++i) {
      auto entry = std::make_unique<CLSetEntry>(nullptr, nullptr, nullptr, nullptr);
      entry->Read(s);
      // An entry whose objects cannot be found is freed at the end of the turn, and the others
      // still go in.
      if (entry->Resolve(CLSetEntry::References::kUndo) && NamesAllKeys(entry.get())) Insert(std::move(entry));
    }
  }
}

// ---------------------------------------------------------------------------
// The program's table

CLSet& GetGlobalCLSet() {
  if (!Current()) Current() = std::make_unique<CLSet>();
  return *Current();
}

void CLSet_SetAside() {
  SetAside() = std::move(Current());
}

// After the swap the table set aside is current again and the newer one is in its place. With
// merge, 3 old entries and 2 newer ones give 5, the newer last; without it the newer ones are
// freed.
void CLSet_RestoreAndMerge(bool merge) {
  std::swap(Current(), SetAside());
  if (merge && SetAside()) GetGlobalCLSet().MoveAllFrom(*SetAside());
  SetAside().reset();
}

void CLSet_FreeAll() {
  Current().reset();
  SetAside().reset();
}

// With recordUndo the object must still be in its list, because the entries are written with its
// number there. A role other than the three kinds does nothing.
void CLSet_Forget(ObjectNode* object, std::int32_t role, bool recordUndo) {
  if (!object || !Current()) return;
  switch (role) {
    case kKindCamera: Current()->RemoveMatching(object, nullptr, nullptr, recordUndo); break;
    case kKindGroup: Current()->RemoveMatching(nullptr, object, nullptr, recordUndo); break;
    case kTextureMapKind: Current()->RemoveMatching(nullptr, nullptr, object, recordUndo); break;
    default: break;
  }
}

void CLSet_WriteProjectForm(Strm_Stream& s) {
  if (!Current() || Current()->Count() == 0) return;
  FormScope form(s, kFormType);
  Current()->Write(s);
  form.Complete();
}

void CLSet_ReadProjectForm(Strm_Stream& s, std::uint32_t size) {
  const std::uint32_t start = s.GetPosition();
  // Replaces the current table, so one that is to be kept must go through CLSet_SetAside first.
  Current() = std::make_unique<CLSet>();
  Current()->Read(s);
  if (s.GetPosition() - start != size) throw Atlas::Strm_FormatErrorX();
}

void CLSet_RegisterProjectForm() {
  ProjectForms_Register(
      kFormType, [](Strm_Stream& s) { CLSet_WriteProjectForm(s); },
      [](Strm_Stream& s, std::uint32_t size, const ProjectReadContext&) { CLSet_ReadProjectForm(s, size); });
  // Resolving is a separate finishing step because the numbers can be looked up only once the
  // elements and their maps are in the scene.
  ProjectResolvers_RegisterFinish([] { GetGlobalCLSet().ResolveAfterLoad(); });
}
