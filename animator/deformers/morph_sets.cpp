/*
 * Keeps the tree of morph sets, their records and the records' targets, where a parent owns its
 * children and each target owns its vertex lists. Children are linked through next and added at
 * the tail. Sets and records refer to channels of the owner element by id only, so creating or
 * removing one has to keep the nodes and the owner's channel list in step. Loading, undo,
 * questions and alerts go through services that may not be installed, and the code then goes on
 * without them. Blending reads the tree through a one-entry cache in each record, which must not
 * outlive the target it points to.
 */
#include "animator/deformers/morph_sets.h"

#include "animator/channels/channel.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/channels/custom_channels.h"
#include "animator/channels/path_window_commands.h"
#include "animator/deformers/morph_file_services.h"
#include "animator/deformers/morph_target_loading.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_geometry.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/undo_services.h"
#include "base/files/fs_locator.h"
#include "base/fw_string.h"
#include "base/object_list.h"
#include "base/string_lists.h"

using Atlas::ObjectNode;

namespace {

constexpr std::int16_t kAlertNote = 1;

// One block of custom channels of the owner, ended however the block is left.
class MorphChannelBlock {
 public:
  explicit MorphChannelBlock(Element* owner) {
    CustomChannels_BeginAtEnd(owner, kMorphChannelGroup, 1, kMorphChannelBase, kMorphRowName, kMorphChannelBase);
  }
  ~MorphChannelBlock() { CustomChannels_End(); }
  // A copy would end the same block a second time.
  MorphChannelBlock(const MorphChannelBlock&) = delete;
  MorphChannelBlock& operator=(const MorphChannelBlock&) = delete;
};

void NoteAlert(std::int16_t item) {
  UserFeedbackServices* feedback = UserFeedback::Get();
  // Without a feedback service the note is dropped; callers still report the failure through their
  // return value.
  if (!feedback) return;
  FWDynamicString text;
  text.SetFromStringList(kMorphNoteList, item);
  feedback->ShowAlert(kAlertNote, text);
}

// Deletes a channel (with what it holds) from the owner's list.
void DeleteOwnerChannel(Element* owner, std::int32_t id) {
  // Id 0 means no channel. An id that is no longer in the list is passed over too, so callers need
  // not check whether the channel still exists.
  if (!owner || id == 0 || !Channel_FindById(Element_GetChannels(owner), id)) return;
  Channel_DeleteGroup(owner, id);
  Channel_ResetRefCounts(Element_GetChannels(owner));
}

// The cached target counts only if its group still matches, so repeated calls for one group cost a
// comparison and a change of group searches again. A miss stores null, so a group without a target
// is searched for each time. The cache is a bare pointer: code that frees a single target has to
// clear it.
MorphTarget* TargetFor(const Element* group, MorphRecord* record) {
  if (!record) return nullptr;
  MorphTarget* t = record->lastTarget;
  if (!t || t->group != group) t = MorphRecordFindTarget(record->targets, group);
  record->lastTarget = t;
  return t;
}

// Selectors 3 and 4 share the normals slot, since the sign is left to the blend. An unknown
// selector answers null before the record's cache is touched.
const MorphDataSlot* SlotFor(const Element* group, MorphRecord* record, std::int32_t selector) {
  int slot;
  switch (selector) {
    case 1: slot = kMorphThirdSlot; break;
    case 2: slot = kMorphPositions; break;
    case 3:
    case 4: slot = kMorphNormals; break;
    default: return nullptr;
  }
  MorphTarget* t = TargetFor(group, record);
  return t ? &t->slots[slot] : nullptr;
}

ObjectNode* Append(ObjectNode* head, ObjectNode* node) { return Atlas::ListAppendAfterTail(head, node, nullptr); }

// One value for the whole program, handed out by reference so that callers can assign to it. It
// starts as Hermite.
std::int32_t& CurveKindSetting() {
  static std::int32_t kind = CurveHermite;
  return kind;
}

}  // namespace

std::int32_t& MorphChannelCurveKind() { return CurveKindSetting(); }

// Answers the first record; the others follow through next.
MorphRecord* ElementGetMorphTargets(const MorphSet* set) {
  return set ? static_cast<MorphRecord*>(set->records) : nullptr;
}

std::int32_t MorphSetRecordCount(const MorphSet* set) { return set ? Atlas::ObjectNodeCount(set->records) : 0; }

MorphRecord* MorphSetFindRecord(const MorphSet* set, std::int32_t id) {
  return set ? static_cast<MorphRecord*>(Atlas::ObjectNodeFindID(set->records, id)) : nullptr;
}

// n counts down along the links: n 3 follows two of them, n 1 none. A list shorter than n ends in
// null.
MorphRecord* MorphSetRecordAt(const MorphSet* set, std::int32_t n) {
  if (!set || n < 1) return nullptr;
  ObjectNode* r = set->records;
  while (r && --n > 0) r = r->next;
  return static_cast<MorphRecord*>(r);
}

MorphSet* MorphSetAt(ObjectNode* firstSet, std::int32_t n) {
  if (n < 1) return nullptr;
  ObjectNode* s = firstSet;
  while (s && --n > 0) s = s->next;
  return static_cast<MorphSet*>(s);
}

Element* MorphSetGetOwner(const MorphSet* set) { return set ? set->owner : nullptr; }
Element* MorphRecordGetElement(const MorphRecord* record) { return record ? MorphSetGetOwner(record->set) : nullptr; }
Element* MorphTargetGetElement(const MorphTarget* target) {
  return target ? MorphRecordGetElement(target->record) : nullptr;
}

// A null set leaves out as it was, so the caller's earlier text stays.
void MorphSetGetName(const MorphSet* set, FWString& out) {
  if (set) out = set->name;
}

// The first match wins. A null group finds the first target that is tied to no group, such as one
// just made by MorphRecordAddTarget.
MorphTarget* MorphRecordFindTarget(ObjectNode* firstTarget, const Element* group) {
  for (ObjectNode* t = firstTarget; t; t = t->next)
    if (static_cast<MorphTarget*>(t)->group == group) return static_cast<MorphTarget*>(t);
  return nullptr;
}

// The list still belongs to its slot, so the caller must not free it. Null means that there is no
// target for the group, or that its slot is empty.
VertexList* MorphRecordGetList(const Element* group, MorphRecord* record, std::int32_t selector) {
  const MorphDataSlot* slot = SlotFor(group, record, selector);
  return slot ? slot->list.get() : nullptr;
}

// 0 stands both for a missing target and for a slot whose stored position is 0.
std::int32_t MorphRecordGetPosition(const Element* group, MorphRecord* record, std::int32_t selector) {
  const MorphDataSlot* slot = SlotFor(group, record, selector);
  return slot ? slot->position : 0;
}

// The new set is linked into no list; that is left to the caller. With a channel, the label and
// its end label are both added before the set takes the folder id.
MorphSet* NewMorphSet(const FWString* name, Element* owner, bool withChannel) {
  MorphSet* set = MorphSet_New();
  set->owner = owner;
  set->flags = kMorphEnabled;
  if (name) set->name = *name;
  if (!withChannel) return set;
  try {
    MorphChannelBlock block(owner);
    const FWDynamicString text(set->name);
    const std::int32_t folder = Channel_AddCustom(CustomLabel, nullptr, text.CString(), 0, true, false, nullptr, 0, 0);
    Channel_AddCustom(CustomLabelEnd, nullptr, nullptr, 0, false, false, nullptr, 0, 0);
    set->channelFolder = folder;
  } catch (...) {
    delete set;
    throw;
  }
  return set;
}

// The record points to its set, but the set does not hold it yet: the caller links it or frees it.
MorphRecord* NewMorphRecord(MorphSet* set, const Atlas::FS_Locator* file) {
  MorphRecord* record = MorphRecord_New();
  record->set = set;
  record->flags = kMorphEnabled;
  if (file) record->file = *file;
  return record;
}

MorphTarget* NewMorphTarget(MorphRecord* record, Element* group) {
  MorphTarget* target = MorphTarget_New();
  target->record = record;
  target->group = group;
  // The id is kept beside the pointer so that MorphResolveTargetGroups can find the element again
  // later.
  target->groupId = group ? group->id : 0;
  return target;
}

MorphTarget* MorphRecordAddTarget(MorphRecord* record) {
  if (!record) return nullptr;
  MorphTarget* target = NewMorphTarget(record, nullptr);
  record->targets = Append(record->targets, target);
  return target;
}

void MorphTargetCopy(const MorphTarget* source, MorphTarget* destination, MorphRecord* record, Element* group) {
  if (!source || !destination) return;
  destination->record = record;
  destination->group = group;
  destination->groupId = group ? group->id : 0;
  for (int k = 0; k < 3; ++k) {
    const MorphDataSlot& from = source->slots[k];
    MorphDataSlot& to = destination->slots[k];
    to.position = from.position;
    to.size = from.size;
    to.chunkCode = from.chunkCode;
    // Cloned, because each slot owns its list: source and copy can be changed or freed
    // independently. A list already in the destination slot is replaced, by nothing if the source
    // has none.
    to.list = from.list ? from.list->Clone() : nullptr;
  }
}

// The copy is linked only once it is complete, so a failure frees that one target and leaves the
// record's list unchanged.
MorphTarget* MorphRecordCopyTarget(MorphRecord* record, const MorphTarget* source, Element* group) {
  if (!record || !source) return nullptr;
  MorphTarget* target = MorphTarget_New();
  try {
    MorphTargetCopy(source, target, source->record, group);
  } catch (...) {
    FreeMorphTarget(target);
    throw;
  }
  record->targets = Append(record->targets, target);
  return target;
}

// lastTarget is deliberately left out, as it would point into the source's targets.
void MorphRecordCopy(const MorphRecord* source, MorphRecord* destination, MorphSet* set, Element* newOwner) {
  if (!source || !destination) return;
  destination->set = set;
  destination->flags = source->flags;
  destination->file = source->file;
  destination->weight = source->weight;
  // Only the number is copied and no channel is made. If the new owner has no channel with this
  // id, the weight lookup falls back to the stored weight.
  destination->amountChannel = source->amountChannel;
  for (ObjectNode* t = source->targets; t; t = t->next) {
    MorphTarget* copy = MorphTarget_New();
    destination->targets = Append(destination->targets, copy);  // freed with the destination on failure
    MorphTargetCopy(static_cast<MorphTarget*>(t), copy, destination, newOwner);
  }
}

void MorphSetCopy(const MorphSet* source, MorphSet* destination, Element* newOwner) {
  if (!source || !destination) return;
  destination->owner = newOwner;
  destination->name = source->name;
  destination->flags = source->flags;
  destination->channelFolder = source->channelFolder;
  for (ObjectNode* r = source->records; r; r = r->next) {
    MorphRecord* copy = MorphRecord_New();
    // Linked while still empty, so if the copying below throws, the part already made is reachable
    // from the destination and is freed with it.
    destination->records = Append(destination->records, copy);
    MorphRecordCopy(static_cast<MorphRecord*>(r), copy, destination, newOwner);
  }
}

void MorphSetRename(MorphSet* set, const FWString& name) {
  if (!set) return;
  set->name = name;
  // The folder's name is kept in the channel name table under nameIndex, so it has to be changed
  // there as well. A set without an owner or folder changes only its own name.
  if (Channel* folder = set->owner && set->channelFolder
                            ? Channel_FindById(Element_GetChannels(set->owner), set->channelFolder)
                            : nullptr)
    ChannelNameTable().Set(folder->nameIndex, name);
}

// Without a file an empty record is added at once, and withChannel has no effect. With one, the
// steps are a duplicate check, the load, a possible question, the linking and last the amount
// channel; a failure at any step leaves the set's list as it was.
MorphRecord* MorphSetAddRecordFromFile(MorphSet* set, const Atlas::FS_Locator* file, bool withChannel) {
  if (!set) return nullptr;
  if (!file) {
    MorphRecord* record = NewMorphRecord(set, nullptr);
    set->records = Append(set->records, record);
    return record;
  }
  // Checked before anything is loaded, so a file already held costs no reading and sets off no
  // question.
  for (ObjectNode* r = set->records; r; r = r->next)
    if (static_cast<MorphRecord*>(r)->file.Equals(*file)) {
      NoteAlert(kMorphFileHeld);
      return nullptr;
    }
  // The question lists groups by bit 16, so the marks must last until it has been asked and be
  // gone afterwards. The destructor clears them on every way out below, a throw included.
  struct ClearMarks {
    ~ClearMarks() { Element_SetFlagBitAll(16, false); }
  } clear;
  Element* owner = set->owner;
  const bool modelFile = owner && Atlas::ObjectNodeKind(owner) == kKindModelFile;
  MorphRecord* record = NewMorphRecord(set, file);
  // The loaded targets stay in this local list until they are accepted, which is why each failure
  // path frees the list and the record separately.
  ObjectNode* targets = nullptr;
  bool unmatched = false;
  bool loaded = false;
  try {
    loaded = MorphLoadTargets(*file, owner, record, &targets, &unmatched);
  } catch (...) {
    FreeMorphTargetList(targets);
    FreeMorphRecord(record);
    throw;
  }
  MorphQuestionServices* questions = MorphQuestions::Get();
  // An answer of true turns a successful load into a discarded one. If nothing was loaded, a model
  // file's question is still asked but its answer changes nothing, while a group gets an alert
  // instead.
  if (loaded && unmatched && modelFile && questions && questions->AskUnmatchedTarget(owner)) loaded = false;
  else if (!loaded) {
    if (modelFile && questions) (void)questions->AskUnmatchedTarget(owner);
    else if (owner && Atlas::ObjectNodeKind(owner) == kKindGroup) NoteAlert(kMorphFileMatchesNothing);
  }
  if (!loaded) {
    FreeMorphTargetList(targets);
    FreeMorphRecord(record);
    return nullptr;
  }
  record->targets = targets;
  set->records = Append(set->records, record);
  if (!withChannel) return record;
  // By now the record is in the set, so a failure has to unlink it before freeing it, or the set
  // would keep a dangling link.
  try {
    MorphChannelBlock block(owner);
    const FWDynamicString leaf = file->Leaf();
    const double zero = 0.0;
    // The channel is named after the file's leaf name and given the set's folder id, so that it
    // belongs with the set's other channels.
    record->amountChannel = Channel_AddCustom(CustomReal, nullptr, leaf.CString(), MorphChannelCurveKind(), true,
                                              false, &zero, 0, set->channelFolder);
  } catch (...) {
    set->records = Atlas::ObjectNodeUnlink(set->records, record);
    FreeMorphRecord(record);
    throw;
  }
  return record;
}

// False only for a null set. A null record, or one that is not in this set, counts as already
// removed and answers true.
bool MorphSetRemoveRecord(MorphSet* set, MorphRecord* record, bool recordUndo) {
  if (!set) return false;
  // Only a record of this set: another's stays where it is.
  if (!record || !Atlas::ObjectNodeIndexOf(set->records, record)) return true;
  Element* owner = set->owner;
  // Undo finds the record's place by its links: recorded while still linked.
  if (UndoServices* undo = recordUndo ? Undo::Get() : nullptr) {
    // The channel is recorded while it still exists, ahead of the record itself;
    // DeleteOwnerChannel below takes it out of the owner's list.
    if (owner && record->amountChannel && Channel_FindById(Element_GetChannels(owner), record->amountChannel))
      undo->Undo_RecordWholeChannel(owner, record->amountChannel);
    undo->Undo_RecordDeletion(record);
  }
  set->records = Atlas::ObjectNodeUnlink(set->records, record);
  DeleteOwnerChannel(owner, record->amountChannel);
  // Freed last, because the line above still reads the channel id from the record.
  FreeMorphRecord(record);
  return true;
}

bool MorphRecordRemoveTarget(MorphRecord* record, MorphTarget* target, bool recordUndo) {
  if (!record) return false;
  if (!target || !Atlas::ObjectNodeIndexOf(record->targets, target)) return true;
  if (UndoServices* undo = recordUndo ? Undo::Get() : nullptr) undo->Undo_RecordDeletion(target);
  record->targets = Atlas::ObjectNodeUnlink(record->targets, target);
  // Cleared whichever target it held, since it may be the one about to be freed; the next lookup
  // fills it again.
  record->lastTarget = nullptr;
  FreeMorphTarget(target);
  return true;
}

void FreeMorphTarget(MorphTarget* target) { delete target; }  // the slots own their lists

void FreeMorphTargetList(ObjectNode* first) {
  while (first) {
    // Read before the node is freed, as the link goes with it.
    ObjectNode* next = first->next;
    FreeMorphTarget(static_cast<MorphTarget*>(first));
    first = next;
  }
}

// Does not unlink: the record must already be out of its set, unless the whole set is being freed.
// The null answer lets a caller clear its pointer in the same statement.
MorphRecord* FreeMorphRecord(MorphRecord* record) {
  if (!record) return nullptr;
  FreeMorphTargetList(record->targets);
  delete record;
  return nullptr;
}

void FreeMorphSetStorage(MorphSet* set) {
  if (!set) return;
  for (ObjectNode* r = set->records; r;) {
    ObjectNode* next = r->next;
    FreeMorphRecord(static_cast<MorphRecord*>(r));
    r = next;
  }
  delete set;
}

// The owner and folder id are copied out first, because the set is gone before the channels are
// handled. The folder's channel tree is recorded for undo before it is deleted; the set's own
// nodes are not recorded here.
void FreeMorphSet(MorphSet* set, bool recordUndo) {
  if (!set) return;
  Element* owner = set->owner;
  const std::int32_t folderId = set->channelFolder;
  FreeMorphSetStorage(set);
  Channel* folder = owner && folderId ? Channel_FindById(Element_GetChannels(owner), folderId) : nullptr;
  if (UndoServices* undo = recordUndo && folder ? Undo::Get() : nullptr) undo->Undo_RecordChannelTree(folder, 1, 11);
  DeleteOwnerChannel(owner, folderId);
}

// Unlike FreeMorphSetStorage, this also deletes each set's channel folder from its owner, and
// without undo.
ObjectNode* FreeMorphSetList(ObjectNode* first) {
  while (first) {
    ObjectNode* next = first->next;
    FreeMorphSet(static_cast<MorphSet*>(first), false);
    first = next;
  }
  return nullptr;
}

// A group refreshes itself and a model file refreshes the groups in its tree. Other kinds, and
// elements without deformations, are left alone.
void RefreshMorphedGeometry(Element* element) {
  if (!element || !Element_HasDeformations(element)) return;
  if (Atlas::ObjectNodeKind(element) == kKindGroup) {
    Element_RefreshGeometry(element);
    return;
  }
  if (Atlas::ObjectNodeKind(element) != kKindModelFile) return;
  ElementStack walk;
  for (Element* e = ModelFile_FirstGroup(element, walk); e; e = TreeWalk_Next(walk))
    if (Atlas::ObjectNodeKind(e) == kKindGroup) Element_RefreshGeometry(e);
}

// The owner is taken from the first set, so the list is expected to belong to one element. Without
// file services the targets keep their data, but the geometry is still refreshed. The changes are
// posted even for an empty list, with kind 0 in the last one.
bool MorphSetReload(ObjectNode* firstSet) {
  Element* owner = firstSet ? static_cast<MorphSet*>(firstSet)->owner : nullptr;
  if (MorphFileServices* files = MorphFiles::Get(); files && owner) files->MorphReloadTargetData(owner);
  RefreshMorphedGeometry(owner);
  Element_PostChange(9, nullptr, 0x7FFFF000);
  Element_PostChange(1, nullptr, 0x7FFFFF00);
  Element_PostChange(14, ChangeNumber(owner ? Atlas::ObjectNodeKind(owner) : 0), 0x7FFFFF00);
  return true;
}

// Rebuilds the group pointers from the stored ids. An id of 0, or one that no element has, gives a
// null group, and lookups for a real group then pass the target over. No cache needs clearing,
// because TargetFor compares the group before it uses the cached target.
std::int32_t MorphResolveTargetGroups(ObjectNode* firstSet) {
  for (ObjectNode* s = firstSet; s; s = s->next)
    for (ObjectNode* r = static_cast<MorphSet*>(s)->records; r; r = r->next)
      for (ObjectNode* t = static_cast<MorphRecord*>(r)->targets; t; t = t->next) {
        auto* target = static_cast<MorphTarget*>(t);
        target->group = target->groupId ? Element_FindById(target->groupId) : nullptr;
      }
  return 1;
}

bool MorphUpgradeTargetFiles(ObjectNode* firstSet) {
  for (ObjectNode* s = firstSet; s; s = s->next)
    for (ObjectNode* r = static_cast<MorphSet*>(s)->records; r; r = r->next) {
      auto* record = static_cast<MorphRecord*>(r);
      // A record made without a file has nothing to scan. The scan is given the record's own
      // locator and target list, not copies.
      if (!record->file.IsEmpty()) MorphScanTargetFile(&record->file, record->targets);
    }
  return false;
}

// Does nothing without a path window service or an owner. Records with no amount channel, or whose
// channel is gone, are skipped, and the window is refreshed after each channel it accepts.
void MorphSetShowCurves(MorphSet* set) {
  PathWindowCommandServices* path = PathWindowCommands::Get();
  if (!set || !set->owner || !path) return;
  for (ObjectNode* r = set->records; r; r = r->next) {
    const std::int32_t id = static_cast<MorphRecord*>(r)->amountChannel;
    Channel* channel = id ? Channel_FindById(Element_GetChannels(set->owner), id) : nullptr;
    if (channel && path->PathWindow_AddChannel(channel, true)) path->PathWindow_Refresh();
  }
}

// The group's own sets win outright; they are not combined with the model file's. The cast only
// lets the group be returned as the editable element that callers expect, and null means that
// nothing deforms it.
Element* MorphSourceOf(const Element* group) {
  if (!group) return nullptr;
  if (Element_HasDeformations(group)) return const_cast<Element*>(group);
  if (Element_HasDeformationsAny(group)) return group->modelFile;
  return nullptr;
}
