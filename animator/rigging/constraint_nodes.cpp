/*
 * Makes, copies, checks, evaluates and removes constraint nodes, keeping a node's targets, its
 * owner's weight channels and the undo record in step. A node owns its engine, and the engine's
 * owner pointer leads from the node to the constrained element. ConstraintAddTargetOfKind and
 * ConstraintRemoveTarget combine the smaller steps into whole commands, whose order matters
 * because undo has to record things before they are deleted. ConstraintCollectTargets turns
 * targets into weighted entries for the engine, and targetsChanged tells it when the cached
 * entries must be rebuilt. ConstraintSceneOwners passes the scene's requests on to the same
 * functions.
 */
#include "animator/rigging/constraint_nodes.h"

#include <memory>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/channels/curves/timing.h"
#include "animator/channels/custom_channels.h"
#include "animator/rigging/constraint_node_lists.h"
#include "animator/scene/constraint_driver.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/rigging_services.h"
#include "animator/scene/undo_services.h"
#include "base/bit_fields.h"
#include "base/fw_string.h"

namespace {

ConstraintNode* Next(const Atlas::ObjectNode* node) { return static_cast<ConstraintNode*>(Atlas::ObjectNodeNext(node)); }

Element* OwnerOf(const ConstraintNode* node) { return node && node->engine ? node->engine->owner : nullptr; }

// Unlinks and deletes one channel of the element, recounting its folders.
void DeleteChannel(Element* element, std::int32_t id) {
  // Id 0 and an id the element lacks are both no-ops. The head is stored back because the deleted
  // channel may have been the first one.
  Channel* head = Element_GetChannels(element);
  Channel* channel = id ? Channel_FindById(head, id) : nullptr;
  if (!channel) return;
  head = static_cast<Channel*>(Atlas::ListUnlinkIfAny(head, channel));
  Channel_Delete(channel);
  Channel_ResetRefCounts(head);
  Element_SetChannels(element, head);
}

// The constraint folder, made inside the transform folder when missing.
// A channel the constraint made, for undo to take away again.
void RecordCreated(Element* element, std::int32_t id) {
  UndoServices* undo = Undo::Get();
  Channel* c = id ? Channel_FindById(Element_GetChannels(element), id) : nullptr;
  if (undo && c) undo->Undo_RecordChannelTree(c, 1, 10);
}

// The lock bits of the channels a node drives, before they change back.
void RecordLocks(ConstraintNode* node) {
  UndoServices* undo = Undo::Get();
  Element* owner = node && node->engine ? node->engine->owner : nullptr;
  if (!undo || !owner) return;
  for (const ConstraintChannelTarget& t : node->channelTargets)
    if (Channel_FindById(Element_GetChannels(owner), t.channelId)) undo->Undo_RecordChannelFlags(owner, t.channelId);
}

void EnsureConstraintFolder(Element* element) {
  Channel* head = Element_GetChannels(element);
  if (Channel_FindById(head, kConstraintFolderChannel)) return;
  Channel* transform = Channel_FindById(head, kConstraintTransformFolder);
  ChannelDeclaration d;
  d.valueKind = ChannelFolder;
  d.id = kConstraintFolderChannel;
  d.group = kConstraintChannelGroup;
  d.nameIndex = kConstraintFolderName;
  d.element = element;
  d.parent = transform;
  d.unit = 5;
  Channel* folder = Channel_Create(d);
  if (!folder) return;
  // An element without channels gets the folder as its whole list.
  head = head ? ChannelList_Append(head, folder, Channel_InsertionPoint(head, transform, nullptr)) : folder;
  Element_SetChannels(element, head);
  Channel_ResetRefCounts(head);
  // Has to follow Element_SetChannels, because RecordCreated looks the folder up in the element's
  // own list.
  RecordCreated(element, kConstraintFolderChannel);
}

// Brackets calls to Channel_AddCustom for one element. The destructor closes the block on every
// way out, also when an exception passes, and copying is deleted so that one Begin cannot get two
// Ends.
class CustomBlock {
 public:
  explicit CustomBlock(Element* element) {
    CustomChannels_Begin(element, kConstraintChannelGroup, 0, kConstraintFolderChannel, 0, kConstraintFolderName,
                         kFirstConstraintChannel);
  }
  ~CustomBlock() { CustomChannels_End(); }
  CustomBlock(const CustomBlock&) = delete;
  CustomBlock& operator=(const CustomBlock&) = delete;
};

double WeightOf(Channel* head, std::int32_t id, const ChannelTiming& now) {
  if (id == 0) return 1.0;
  Channel* channel = Channel_FindById(head, id);
  if (!channel) return 1.0;  // a weight channel gone counts as no weight channel
  // Stays 1 if the evaluation stores nothing. The value is passed on as the curve gives it; no
  // lower limit is applied here.
  double value = 1.0;
  Channel_Evaluate(channel, &now, ValueTypeDouble, &value);
  return value;
}

// The ids a channel-list record stands for on the element, by its modes.
void AppendDriven(std::int32_t id, std::uint32_t modes, std::vector<std::int32_t>* out) {
  // Each mode is a 4-bit field of the option bits. With modes 0x1121, record 1010 gives 1010,
  // record 1100 gives 1110, 1240, 1250 and 1260, and records 1020 and 1230 give themselves. A mode
  // value not listed for a record adds nothing.
  auto mode = [&](int shift) { return std::int32_t(Atlas::GetBitField32(modes, shift, 4)); };
  switch (id) {
    case 1010:
      if (mode(0) == 1) out->push_back(1010);
      else if (mode(0) == 2) out->insert(out->end(), {1030, 1040, 1050});
      return;
    case 1020:
      if (mode(8) == 1) out->push_back(1020);
      else if (mode(8) == 2) out->insert(out->end(), {1060, 1070, 1080});
      return;
    case 1100:
    case 1150:
      // Records 1100 and 1150 share one mode field and expand alike; 1150 itself is never added.
      if (mode(4) == 1) out->insert(out->end(), {1110, 1100});
      else if (mode(4) == 2) out->insert(out->end(), {1110, 1240, 1250, 1260});
      else if (mode(4) == 3) out->insert(out->end(), {1120, 1130, 1140});
      return;
    case 1230:
      if (mode(12) == 1) out->push_back(1230);
      else if (mode(12) == 2) out->insert(out->end(), {1200, 1210, 1220});
      return;
    default:
      out->push_back(id);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Making and freeing nodes

ConstraintNode* ConstraintNodeNewFromFile(ConstraintEngine* engine) {
  ConstraintNode* node = ConstraintNodeNew();
  node->engine = engine;
  if (engine) {
    node->typeCode = engine->GetTypeCode();
    node->secondCode = engine->GetSubCode();
  }
  return node;
}

ConstraintNode* ConstraintNodeNewOfKind(Element* element, std::int32_t typeCode, std::int32_t subCode) {
  // Holds the engine until a node exists to own it, so a failed node allocation does not leak it.
  std::unique_ptr<ConstraintEngine> engine(ConstraintInventoryFind(element, typeCode, subCode));
  ConstraintNode* node = ConstraintNodeNewFromFile(engine.get());
  engine.release();
  // The requested codes are stored even when no engine was found, so a node of an unknown kind
  // still tells which kind it stands for.
  node->typeCode = typeCode;
  node->secondCode = subCode;
  return node;
}

ConstraintNode* ConstraintNodeNewFromRecord(ConstraintEngine* engine, const std::vector<ConstraintTarget>& targets,
                                            std::int32_t folderId) {
  // A plain unique_ptr frees the node but not an engine. Copying the targets can throw, and the
  // engine is attached only after that, so on failure it still belongs to the caller.
  std::unique_ptr<ConstraintNode> node(ConstraintNodeNewFromFile(nullptr));
  node->targets = targets;
  node->channelId = folderId;
  node->engine = engine;
  if (engine) {
    node->typeCode = engine->GetTypeCode();
    node->secondCode = engine->GetSubCode();
  }
  return node.release();
}

// Does not touch the neighbours' links: a node still in a list must be unlinked first, unless the
// whole list is going.
void ConstraintNodeFree(ConstraintNode* node) {
  if (!node) return;
  delete node->engine;
  delete node;
}

Atlas::ObjectNode* ConstraintListFree(Atlas::ObjectNode* first) {
  for (Atlas::ObjectNode* n = first; n;) {
    // Read before the node is freed, since the link lives inside it.
    Atlas::ObjectNode* next = Atlas::ObjectNodeNext(n);
    ConstraintNodeFree(static_cast<ConstraintNode*>(n));
    n = next;
  }
  return nullptr;
}

// The clone is made for the given element, so the copy constrains that one and not the source's
// owner. Channel ids are copied as plain numbers and no channels are made; they work only if the
// element has channels with the same ids. The evaluation entries are not copied, and
// targetsChanged makes the first evaluation build them.
void ConstraintNodeCopy(const ConstraintNode& source, ConstraintNode& destination, Element* element) {
  delete destination.engine;
  destination.engine = source.engine ? ConstraintEngineClone(element, *source.engine) : nullptr;
  destination.typeCode = source.typeCode;
  destination.secondCode = source.secondCode;
  destination.channelId = source.channelId;
  destination.targets = source.targets;
  destination.channelTargets = source.channelTargets;
  destination.targetsChanged = true;
}

// Appends each copy at the tail, which keeps the source order without asking for priorities again.
// On an exception the unlinked copy is freed by the inner handler and the finished part of the
// list by the outer one, so the caller gets either a full list or nothing.
Atlas::ObjectNode* ConstraintListFromTargets(Atlas::ObjectNode* first, Element* element) {
  ConstraintNode* head = nullptr;
  ConstraintNode* last = nullptr;
  try {
    for (ConstraintNode* n = static_cast<ConstraintNode*>(first); n; n = Next(n)) {
      ConstraintNode* copy = ConstraintNodeNew();
      try {
        ConstraintNodeCopy(*n, *copy, element);
      } catch (...) {
        ConstraintNodeFree(copy);
        throw;
      }
      if (last)
        Atlas::ObjectNodeInsertAfter(last, copy);
      else
        head = copy;
      last = copy;
    }
  } catch (...) {
    ConstraintListFree(head);
    throw;
  }
  return head;
}

// ---------------------------------------------------------------------------
// Targets

std::int32_t ConstraintCountOf(const ConstraintNode* node) { return node ? std::int32_t(node->targets.size()) : 0; }

Element* ConstraintTargetAt(const ConstraintNode* node, std::int32_t i) {
  return node && i >= 0 && i < ConstraintCountOf(node) ? node->targets[std::size_t(i)].element : nullptr;
}

std::int32_t ConstraintTargetWeightChannel(const ConstraintNode* node, std::int32_t i) {
  return node && i >= 0 && i < ConstraintCountOf(node) ? node->targets[std::size_t(i)].weightChannel : 0;
}

bool ConstraintFindTarget(const ConstraintNode* node, const Element* element) {
  // Targets whose element is gone hold null, so a null query must not match them.
  if (!node || !element) return false;
  for (const ConstraintTarget& t : node->targets)
    if (t.element == element) return true;
  return false;
}

void ConstraintVectorAssign(const ConstraintNode* node, std::vector<Element*>* out) {
  out->clear();
  if (!node) return;
  // Null elements are kept, so positions in the result agree with the indexes ConstraintTargetAt
  // takes.
  for (const ConstraintTarget& t : node->targets) out->push_back(t.element);
}

// Compares the engine's codes and not the node's stored ones, so a node without an engine is never
// found.
ConstraintNode* ConstraintListFindKind(Atlas::ObjectNode* head, std::int32_t typeCode, std::int32_t subCode) {
  for (ConstraintNode* n = static_cast<ConstraintNode*>(head); n; n = Next(n))
    if (n->engine && n->engine->GetTypeCode() == typeCode && n->engine->GetSubCode() == subCode) return n;
  return nullptr;
}

// The order of the tests decides the code. A duplicate is reported before the engine is asked, and
// being the owner is only looked at once the engine has refused, to give a more exact reason.
std::int32_t ConstraintNodeCheckTarget(const ConstraintNode* node, const Element* element) {
  if (ConstraintFindTarget(node, element)) return kTargetDuplicate;
  if (node && node->engine && node->engine->AcceptsTarget(element)) return kTargetAccepted;
  if (element && element == OwnerOf(node)) return kTargetIsElement;
  return kTargetRefused;
}

// Puts the target in for the length of one ordering attempt and takes it out again on every path,
// so success still leaves the adding to ConstraintNodeAddTarget. If A is already constrained to B,
// trying A as a target of B's node gives kTargetCycle.
std::int32_t ConstraintNodeTryTarget(ConstraintNode* node, Element* element) {
  const std::int32_t code = ConstraintNodeCheckTarget(node, element);
  if (code != kTargetAccepted) return code;
  node->targets.push_back(ConstraintTarget{element});
  bool ordered = false;
  try {
    DependencyList list;
    ordered = Constraints_Collect(nullptr, &list);
  } catch (...) {
    node->targets.pop_back();
    throw;
  }
  node->targets.pop_back();
  return ordered ? kTargetAccepted : kTargetCycle;
}

// Repeats the plain check but not the cycle test; callers that need that run
// ConstraintNodeTryTarget first.
bool ConstraintNodeAddTarget(ConstraintNode* node, Element* element) {
  if (!node || !node->engine || ConstraintNodeCheckTarget(node, element) != kTargetAccepted) return false;
  Element* owner = OwnerOf(node);
  std::int32_t id = 0;
  // Without the node's own channel there is nowhere to put a weight channel, so id stays 0 and the
  // target counts with constant weight 1. Otherwise the new channel carries the target's name and
  // starts at 1.
  if (node->channelId != 0 && Channel_FindById(Element_GetChannels(owner), node->channelId)) {
    CustomBlock block(owner);
    const FWDynamicString name = Element_NameString(element);
    const double one = 1.0;
    id = Channel_AddCustom(CustomReal, nullptr, name.CString(), CurveHermite, true, false, &one, 0, node->channelId);
  }
  RecordCreated(owner, id);
  node->targets.push_back(ConstraintTarget{element, 0, id});
  node->targetsChanged = true;
  return true;
}

// Takes out the first match and returns at once, as the erase makes the iterator invalid. A node
// left without targets is not removed here; ConstraintRemoveTarget sees to that.
bool ConstraintNodeRemoveTarget(ConstraintNode* node, Element* element, bool recordUndo) {
  if (!node || !node->engine || !element) return false;
  for (auto t = node->targets.begin(); t != node->targets.end(); ++t) {
    if (t->element != element) continue;
    Element* owner = OwnerOf(node);
    if (t->weightChannel != 0) {
      if (UndoServices* undo = recordUndo ? Undo::Get() : nullptr) undo->Undo_RecordWholeChannel(owner, t->weightChannel);
      DeleteChannel(owner, t->weightChannel);
    }
    node->targets.erase(t);
    node->targetsChanged = true;
    return true;
  }
  return false;
}

void ConstraintNodeCreateFolder(ConstraintNode* node) {
  Element* owner = OwnerOf(node);
  if (!owner) return;
  // Must come before the block is opened, because the node's label channel is placed under this
  // folder.
  EnsureConstraintFolder(owner);
  CustomBlock block(owner);
  node->channelId = Channel_AddCustom(CustomLabel, nullptr, node->engine->GetName(), 0, true, false, nullptr, 0,
                                      kConstraintFolderChannel);
  CustomChannels_EndFolder();
  RecordCreated(owner, node->channelId);
}

// Saves the lock state the driven channels have at this moment, which ConstraintTargetsOfElement
// later writes back. Calling it again replaces the saved states with the current ones, so the
// earlier locks would be forgotten.
void ConstraintNodeBuildDrivenList(ConstraintNode* node) {
  node->channelTargets.clear();
  Element* owner = OwnerOf(node);
  if (!owner) return;
  std::vector<std::int32_t> ids;
  const std::uint32_t modes = Element_GetOptionBits(owner);
  for (const ConstraintChannel* c = node->engine->GetChannelList(); c && c->channelId != 0; ++c)
    AppendDriven(c->channelId, modes, &ids);
  Channel* head = Element_GetChannels(owner);
  for (std::int32_t id : ids)
    node->channelTargets.push_back({id, std::uint8_t(ConstraintChannelIsFree(Channel_FindById(head, id)) ? 1 : 0)});
}

// Turns file references into pointers: readKind 5 with value 3 becomes the third element of kind
// 5. Clearing value makes a second call harmless to targets already resolved. The answer counts
// all targets, including those that found no element.
std::int32_t ConstraintTargetsResolve(ConstraintNode* node) {
  if (!node) return 0;
  for (ConstraintTarget& t : node->targets) {
    if (t.value == 0) continue;
    t.element = Element_NthOfKind(t.readKind, t.value);
    t.value = 0;
  }
  return std::int32_t(node->targets.size());
}

void ConstraintCollectTargets(ConstraintNode* node) {
  if (!node || !node->engine || node->targets.empty()) return;
  Element* owner = OwnerOf(node);
  Channel* head = Element_GetChannels(owner);
  Channel* folder = node->channelId ? Channel_FindById(head, node->channelId) : nullptr;
  // Weight channels are looked up starting at the node's own folder when it exists, otherwise from
  // the start of the owner's list.
  Channel* from = folder ? folder : head;
  const double time = ConstraintCurrentTime();
  ChannelTiming now;
  ChannelTiming_Init(&now, 2, 0, ConstraintTimeToFrame(time), time, ConstraintFrameDuration());
  // A target whose element is gone takes no part: it would pull towards the
  // origin with its weight.
  if (node->targetsChanged) {
    node->targetsChanged = false;
    node->evaluation.clear();
    for (const ConstraintTarget& t : node->targets) {
      if (!t.element) continue;
      ConstraintEvaluationEntry e;
      ConstraintWeightedTargetSet(e, t.element, WeightOf(from, t.weightChannel, now));
      node->evaluation.push_back(e);
    }
  } else {
    // The elements are unchanged here, so only the weights are refreshed. The index moves on for
    // live targets alone, matching how the entries were built: targets A, none, C have entries A
    // and C, so C refreshes entry 1.
    std::size_t i = 0;
    for (const ConstraintTarget& t : node->targets) {
      if (!t.element || i >= node->evaluation.size()) continue;
      ConstraintWeightedTargetSet(node->evaluation[i], t.element, WeightOf(from, t.weightChannel, now));
      ++i;
    }
  }
  if (node->evaluation.empty()) return;
  node->engine->Evaluate(node->evaluation);
}

// ---------------------------------------------------------------------------
// The commands' road

std::int32_t ConstraintAddTargetOfKind(Element* element, std::int32_t kindIndex, Element* target) {
  // A kind the element already has gains a target on its existing node; otherwise a new node is
  // built and linked. Each refusal returns before any channel is made.
  ConstraintEngineInventory* kind = ConstraintKindAt(kindIndex);
  if (!element || !kind) return kTargetRefused;
  ConstraintNode* head = static_cast<ConstraintNode*>(Element_GetLinkedObject(element));
  if (ConstraintNode* node = ConstraintListFindKind(head, kind->GetTypeCode(), kind->GetSubCode())) {
    const std::int32_t code = ConstraintNodeTryTarget(node, target);
    if (code != kTargetAccepted) return code;
    // Recorded after the trial has succeeded and before the list grows, so undo holds the node
    // without the new target.
    if (UndoServices* undo = Undo::Get()) undo->Undo_RecordObject(node, 10, 1, nullptr);
    ConstraintNodeAddTarget(node, target);
    return kTargetAccepted;
  }
  // The custom deleter is needed because the node's own destructor does not delete the engine;
  // each early return below relies on it.
  std::unique_ptr<ConstraintNode, void (*)(ConstraintNode*)> made(
      ConstraintNodeNewOfKind(element, kind->GetTypeCode(), kind->GetSubCode()), ConstraintNodeFree);
  if (!made->engine) return kTargetRefused;
  // Tried before the node joins the list: a refused target leaves the
  // element's list and channels as they were.
  const std::int32_t check = ConstraintNodeCheckTarget(made.get(), target);
  if (check != kTargetAccepted) return check;
  ConstraintNode* node = made.get();
  // The list owns the node from here on, so a later refusal has to unlink and free it by hand. The
  // trial comes after linking because it orders the relations of the scene as they stand.
  Element_SetLinkedObject(element, ConstraintListMerge(head, made.release()));
  const std::int32_t code = ConstraintNodeTryTarget(node, target);
  if (code != kTargetAccepted) {
    Element_SetLinkedObject(element, Atlas::ListUnlinkIfAny(Element_GetLinkedObject(element), node));
    ConstraintNodeFree(node);
    return code;
  }
  // The folder sets channelId, without which ConstraintNodeAddTarget would make no weight channel.
  ConstraintNodeCreateFolder(node);
  ConstraintNodeAddTarget(node, target);
  if (UndoServices* undo = Undo::Get()) undo->Undo_RecordCreation(node);
  // Runs before the kind is attached, so the saved lock states are those from before that step.
  ConstraintNodeBuildDrivenList(node);
  if (!kind->IsAttached(element)) kind->Attach(element);
  return kTargetAccepted;
}

void ConstraintNodeDeleteChannels(ConstraintNode* node, bool recordUndo) {
  if (!node) return;
  ConstraintItemApply(node, recordUndo);
  // The records need the lock bits as they are now, so this precedes the call that rewrites them.
  if (recordUndo) RecordLocks(node);
  ConstraintTargetsOfElement(node);
}

namespace {

// An element's linked list can hold objects of other kinds; the kind test makes the cast valid and
// turns the others into null, which the callers treat as nothing to do.
ConstraintNode* NodeOf(Atlas::ObjectNode* node) {
  return node && Atlas::ObjectNodeKind(node) == kObjectConstraint ? static_cast<ConstraintNode*>(node) : nullptr;
}

}  // namespace

void ConstraintsElementDeleted(const Element* element) {
  for (Element* e = Element_ListHead(); e; e = Element_Next(e)) {
    // The element's own constraints are not visited, only those of other elements that may name
    // it.
    if (e == element) continue;
    for (Atlas::ObjectNode* n = Element_GetLinkedObject(e); n; n = n->next) {
      ConstraintNode* node = NodeOf(n);
      if (!node) continue;
      for (ConstraintTarget& t : node->targets)
        if (t.element == element) {
          // The entry is kept with a null element, so the indexes of the targets after it do not
          // shift.
          t.element = nullptr;
          node->targetsChanged = true;
        }
      // The cached entries hold the pointer too, and are cleared at once instead of waiting for
      // the next rebuild.
      std::erase_if(node->evaluation, [element](const ConstraintEvaluationEntry& entry) { return entry.element == element; });
    }
  }
}

bool ConstraintSceneOwners::Constraint_HasTarget(Atlas::ObjectNode* node, Element* target) {
  return ConstraintFindTarget(NodeOf(node), target);
}

void ConstraintSceneOwners::Constraint_RemoveTarget(Atlas::ObjectNode* node, Element*, Element* target,
                                                    bool recordUndo) {
  // The owner argument is not needed, because the node's engine already names the constrained
  // element.
  if (ConstraintNode* n = NodeOf(node)) ConstraintNodeRemoveTarget(n, target, recordUndo);
}

int32_t ConstraintSceneOwners::Constraint_TargetCount(Atlas::ObjectNode* node) {
  ConstraintNode* n = NodeOf(node);
  return n ? int32_t(n->targets.size()) : 0;
}

void ConstraintSceneOwners::ConstraintNode_DeleteChannels(Atlas::ObjectNode* node, Element*, bool recordUndo) {
  ConstraintNodeDeleteChannels(NodeOf(node), recordUndo);
}

void ConstraintSceneOwners::ConstraintNode_Free(Atlas::ObjectNode* node) { ConstraintNodeFree(NodeOf(node)); }

bool ConstraintRemoveTarget(Element* element, ConstraintNode* node, Element* target) {
  // Tested first so that a target the node lacks leaves no undo record behind.
  if (!ConstraintFindTarget(node, target)) return false;
  UndoServices* undo = Undo::Get();
  if (undo) undo->Undo_RecordObject(node, 10, 1, nullptr);
  ConstraintNodeRemoveTarget(node, target, true);
  // Targets whose element is gone still count: with a null target and B, removing B leaves the
  // node in place.
  if (!node->targets.empty()) return true;
  if (undo) undo->Undo_RecordDeletion(node);
  // From here the node is taken apart. Its channels go first, then its place in the list, then the
  // locks are recorded and restored. Freeing comes last because the lock steps read channelTargets
  // and the engine's owner. After a last target is removed, the caller's node pointer is no longer
  // valid, although the answer is true as before.
  ConstraintItemApply(node, true);
  Element_SetLinkedObject(element, Atlas::ListUnlinkIfAny(Element_GetLinkedObject(element), node));
  RecordLocks(node);
  ConstraintTargetsOfElement(node);
  ConstraintNodeFree(node);
  return true;
}
