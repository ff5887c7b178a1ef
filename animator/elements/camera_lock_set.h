#pragma once
// The projection lock set: for a camera texture map that is locked, the
// world matrix each group the camera reaches had at the moment of locking,
// which the projection then uses in place of the group's current matrix.
// One table for the program, looked up by any of its three keys (camera,
// group, map) through one index per key; entries with the same key value
// form a chain whose head the index holds.  Stored in the project as FORM
// 'CMLS', recorded in undo (kind 70), cleaned when a key leaves the scene.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "base/math/matrix4.h"

namespace Atlas {
struct ObjectNode;
class Strm_Stream;
}  // namespace Atlas

constexpr int kCLSetCamera = 0;
constexpr int kCLSetGroup = 1;
constexpr int kCLSetMap = 2;

// Bits of an entry's flags.
constexpr std::uint32_t kCLSetHasMatrix = 1u << 0;
constexpr std::uint32_t kCLSetUnresolved = 1u << 1;

struct CLSetEntry {
  // Keeps the matrix only when it is not the identity.
  CLSetEntry(Atlas::ObjectNode* camera, Atlas::ObjectNode* group, Atlas::ObjectNode* map,
             const Atlas::Matrix4* matrix);
  CLSetEntry(const CLSetEntry&) = delete;
  CLSetEntry& operator=(const CLSetEntry&) = delete;

  // One entry record: 'LINF', three references, the flags and, with a
  // matrix, its sixteen elements as floats.  A read leaves the entry
  // unresolved; a record that does not start with 'LINF' fails the read.
  void Read(Atlas::Strm_Stream& s);
  void Write(Atlas::Strm_Stream& s) const;
  // Turns the stored references into the elements and map they name;
  // false when a key is of the wrong kind, leaving the later ones
  // unresolved.  A project's references are one lower when the scene has
  // no world; undo's are the scene's own.
  enum class References { kProject, kUndo };
  bool Resolve(References from = References::kProject);
  bool IsResolved() const { return !(flags & kCLSetUnresolved); }

  Atlas::ObjectNode* keys[3] = {};    // camera, group, map
  std::int32_t references[3] = {};    // while unresolved
  CLSetEntry* chainPrevious[3] = {};
  CLSetEntry* listPrevious = nullptr;
  CLSetEntry* chainNext[3] = {};
  CLSetEntry* listNext = nullptr;
  std::uint32_t flags = 0;
  std::unique_ptr<Atlas::Matrix4> matrix;
};

// The index of one key: the head of each key value's chain.
class CLSetIndex {
 public:
  virtual ~CLSetIndex() = default;
  // The head whose key equals the entry's, or null.
  virtual CLSetEntry* Find(const CLSetEntry* entry) const = 0;
  virtual bool Erase(const CLSetEntry* entry) = 0;
  // Stores the entry unless its key is present.
  virtual void Insert(CLSetEntry* entry) = 0;
  virtual void CollectAll(std::vector<CLSetEntry*>* out) const = 0;
};

template <int N>
class CIndexSet final : public CLSetIndex {
 public:
  CLSetEntry* Find(const CLSetEntry* entry) const override {
    const auto found = heads_.find(entry->keys[N]);
    return found == heads_.end() ? nullptr : found->second;
  }
  bool Erase(const CLSetEntry* entry) override { return heads_.erase(entry->keys[N]) > 0; }
  void Insert(CLSetEntry* entry) override { heads_.emplace(entry->keys[N], entry); }
  void CollectAll(std::vector<CLSetEntry*>* out) const override {
    out->clear();
    for (const auto& [key, head] : heads_) out->push_back(head);
  }

 private:
  std::map<const Atlas::ObjectNode*, CLSetEntry*> heads_;
};

class CLSet {
 public:
  CLSet();
  ~CLSet();
  CLSet(const CLSet&) = delete;
  CLSet& operator=(const CLSet&) = delete;

  // A null key matches anything; no key at all finds nothing.
  CLSetEntry* FindFirst(Atlas::ObjectNode* camera, Atlas::ObjectNode* group, Atlas::ObjectNode* map) const;
  CLSetEntry* FindNext(CLSetEntry* entry, Atlas::ObjectNode* camera, Atlas::ObjectNode* group,
                       Atlas::ObjectNode* map) const;
  void Collect(Atlas::ObjectNode* camera, Atlas::ObjectNode* group, Atlas::ObjectNode* map,
               std::vector<CLSetEntry*>* out) const;
  // False when nothing matches (out untouched); else the first match's
  // matrix, the identity for an entry without one.
  bool FindMatrix(Atlas::ObjectNode* camera, Atlas::ObjectNode* group, Atlas::ObjectNode* map,
                  Atlas::Matrix4* out) const;

  CLSetEntry* Add(Atlas::ObjectNode* camera, Atlas::ObjectNode* group, Atlas::ObjectNode* map,
                  const Atlas::Matrix4* matrix);
  // Takes ownership.  A resolved entry joins its three chains directly
  // behind their heads (or becomes a head); every entry joins the list.
  void Insert(std::unique_ptr<CLSetEntry> entry);
  // Takes the entry out of chains, indexes and list and hands it back.
  std::unique_ptr<CLSetEntry> Unlink(CLSetEntry* entry);
  void RemoveEntries(const std::vector<CLSetEntry*>& entries);
  // Removes every match, recording them for undo first when asked.
  void RemoveMatching(Atlas::ObjectNode* camera, Atlas::ObjectNode* group, Atlas::ObjectNode* map,
                      bool recordUndo);
  // Records, for every group the camera's maps reach, its world matrix now;
  // nothing (no entry, no undo record) when the camera reaches no group.
  void LockMap(Atlas::ObjectNode* camera, Atlas::ObjectNode* map);
  // Locks or unlocks a map of a camera by its option bit 23 (the caller
  // flips the bit in the same undo step).
  void UpdateMapLink(Atlas::ObjectNode* map);
  // Asks the user; false for a map no camera owns.
  bool ConfirmMapLink(Atlas::ObjectNode* map);
  void MoveAllFrom(CLSet& other);
  // After a project read: resolves every entry not yet resolved, drops
  // those whose keys are missing or of the wrong kinds, indexes the rest.
  void ResolveAfterLoad();
  void Clear();

  // The entry count and records.  A negative count or a bad record fails
  // the read; entries are read one at a time, so the count sizes nothing.
  void Write(Atlas::Strm_Stream& s) const;
  void Read(Atlas::Strm_Stream& s);

  // Undo: the entries matching the keys (or those the set prepared) for a
  // record of kind 70; its body; and replaying one.
  bool CollectForUndo(Atlas::ObjectNode* camera, Atlas::ObjectNode* group, Atlas::ObjectNode* map);
  void WriteUndoEntries(Atlas::Strm_Stream& s);
  void ReplayUndo(Atlas::Strm_Stream& s);

  std::int32_t Count() const { return count_; }
  CLSetEntry* Head() const { return head_; }

 private:
  int IndexFor(Atlas::ObjectNode* camera, Atlas::ObjectNode* group, Atlas::ObjectNode* map) const;
  void LinkChains(CLSetEntry* entry);
  void RecordUndo();

  CLSetEntry* head_ = nullptr;
  CLSetEntry* tail_ = nullptr;
  std::int32_t count_ = 0;
  CIndexSet<kCLSetCamera> byCamera_;
  CIndexSet<kCLSetGroup> byGroup_;
  CIndexSet<kCLSetMap> byMap_;
  CLSetIndex* indexes_[3];
  std::vector<CLSetEntry*> scratch_;
};

// The program's current table, made empty on first use.
CLSet& GetGlobalCLSet();
// Merging another project: the current table goes aside while the other's
// is read; restoring brings it back, with the other's entries when merge is
// true.
void CLSet_SetAside();
void CLSet_RestoreAndMerge(bool merge);
void CLSet_FreeAll();
// An object leaving the scene in a role (1 camera, 5 group, 12 texture map)
// takes its entries with it, recorded for undo when asked.
void CLSet_Forget(Atlas::ObjectNode* object, std::int32_t role, bool recordUndo);
// FORM 'CMLS' when the current table has entries.
void CLSet_WriteProjectForm(Atlas::Strm_Stream& s);
// Replaces the current table by the FORM's entries (unresolved); the
// content must end exactly at its size.
void CLSet_ReadProjectForm(Atlas::Strm_Stream& s, std::uint32_t size);
// The FORM's writer and reader, and the reference pass's resolution.
void CLSet_RegisterProjectForm();
