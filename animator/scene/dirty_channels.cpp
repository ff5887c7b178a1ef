/*
 * Collects channels whose changes have yet to reach the rest of the scene and works them off in
 * batches. Adding a channel queues it once and posts a change; the flush takes the whole queue,
 * notifies owners and windows, and then, if a queued channel can move other elements, re-evaluates
 * dependants. For that it builds a graph of the scene's links, solves it into an ordered list and
 * updates the listed elements in turn. Queue, running flush and reused graph share one state, so
 * the Forget functions must withdraw whatever is about to be freed.
 */
#include "animator/scene/dirty_channels.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_windows.h"
#include "animator/scene/deformers_services.h"
#include "animator/scene/layout_services.h"
#include "animator/scene/dependency_graph_services.h"
#include "animator/scene/plugin_host_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/channel_change.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_geometry.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/group_element.h"

using namespace Atlas;

namespace {

struct PendingEntry {
  int32_t value;
  Channel* channel;  // null once its element left the scene during a flush
};

struct PendingState {
  std::vector<PendingEntry> entries;
  // Holds the same channels as entries, for a quick duplicate test; whatever removes from one must
  // remove from the other, or a channel could never be queued again.
  std::unordered_set<const Channel*> members;
  // The entries a running flush works off.
  std::vector<PendingEntry>* flushing = nullptr;
  // The dependency collector a flush keeps for all its collections.
  bool keepCollector = false;
  // Filled only while keepCollector is set. Its edges show the links as they were at the first
  // collection of the flush.
  std::unique_ptr<DependencyGraph> keptCollector;
};

PendingState& Pending() {
  static PendingState state;
  return state;
}

Element* OwnerOf(const Channel* channel) {
  return channel ? channel->element : nullptr;
}

int32_t IdOf(const Channel* channel) {
  return channel ? channel->id : 0;
}

// Only records of the element classes are elements; the dependency graph
// also holds constraint nodes.
Element* AsElement(ObjectNode* node) {
  const auto storage = ObjectNodeClass(node);
  return storage >= kStorageMinimal && storage <= kStorageFull ? static_cast<Element*>(node) : nullptr;
}

// The graph keeps its index for a node in the node's own data field, through this pair of
// accessors.
int32_t ScratchIndex(ObjectNode* node) { return static_cast<int32_t>(node->data); }
void SetScratchIndex(ObjectNode* node, int32_t index) { node->data = static_cast<uint32_t>(index); }

void UpdateMatrices(Element* element) { Element_UpdateMatrices(element); }

// The edges of one element with channels.
void AddEdgesOf(DependencyGraph& graph, Element* s) {
  RiggingServices* rigging = Rigging::Get();
  // A handle drives s (type 2) and its end effector (type 3), unless the effector is also the
  // chain root. The test against s keeps an element from depending on itself.
  if (Element* handle = static_cast<Element*>(Element_GetAttachment(s, kAttachIKHandle)); handle && handle != s && rigging) {
    Element* target = rigging->IKHandleGetEndEffector(handle);
    if (target != rigging->IKHandleGetChainRoot(handle)) {
      graph.AddEdge(handle, s, 2);
      if (target) graph.AddEdge(handle, target, 3);
    }
  }
  if (rigging) {
    // Each constraint sits between its targets and s: target T, constraint C and element S give
    // the edges T to C and C to S. A target equal to s is skipped, as it would close the circle S,
    // C, S.
    for (ObjectNode* node = Element_GetLinkedObject(s); node; node = ObjectNodeNext(node)) {
      ConstraintEngine* engine = rigging->GetConstraintEngineOf(node);
      if (!engine) continue;
      graph.AddEdge(node, s, 10000);
      std::vector<Element*> targets;
      rigging->ConstraintVectorAssign(node, &targets);
      const int32_t type = rigging->ConstraintEngine_DependencyType(engine);
      for (Element* t : targets)
        if (t && t != s) graph.AddEdge(t, node, type);
    }
  }
  if (SkinData* skin = Element_GetSkin(s))
    if (DeformersServices* deformers = Deformers::Get())
      for (Element* bone : deformers->Skin_CollectBones(skin)) graph.AddEdge(bone, s, 6);
  if (ObjectNode* attached = Element_GetAttachment(s, kAttachLightOrMaterial)) {
    const auto kind = ObjectNodeKind(attached);
    // A light always drives the element it is attached to; a material does so only on a group
    // whose link mode is 1.
    const bool linkedMaterial =
        kind == kKindMaterial && ObjectNodeKind(s) == kKindGroup && Group_GetMaterialLinkMode(s) == 1;
    if (kind == kKindLight || linkedMaterial) graph.AddEdge(attached, s, 4);
  }
  // An element without a parent may have no other edge, so it gets one to null to be in the graph
  // at all. A full root with children is left out here, since a child with channels names it in
  // its own parent edge.
  if (Element* parent = Element_GetParent(s))
    graph.AddEdge(parent, s, 1);
  else if (!Element_IsFull(s) || ObjectNodeChildCount(s) == 0)
    graph.AddEdge(s, nullptr, 0);
}

}  // namespace

// ---------------------------------------------------------------------------
// The pending set

void DirtyChannels_Add(Channel* channel, int32_t value) {
  if (!channel) return;
  PendingState& state = Pending();
  // A channel already pending keeps its first value and posts nothing. Members and entries are
  // both emptied when a flush starts, so a channel changed during the flush can be queued again.
  if (!state.members.insert(channel).second) return;
  state.entries.push_back({value, channel});
  Element_PostChange(kChangePendingChannels, nullptr, 0);
}

void DirtyChannels_AddObject(Channel* channel) { DirtyChannels_Add(channel, 0); }

int32_t DirtyChannels_Count() { return static_cast<int32_t>(Pending().entries.size()); }

Channel* DirtyChannels_At(int32_t index) {
  const auto& entries = Pending().entries;
  return index >= 0 && index < static_cast<int32_t>(entries.size()) ? entries[index].channel : nullptr;
}

// Empties only what waits for the next flush; the entries a running flush works on stay.
void DirtyChannels_Clear() {
  PendingState& state = Pending();
  state.entries.clear();
  state.members.clear();
}

void DirtyChannels_ForgetElement(Element* element) {
  if (!element) return;
  PendingState& state = Pending();
  // Finds the entries through each channel's element pointer, so the element's channels must still
  // exist when this is called.
  std::erase_if(state.entries, [&](const PendingEntry& entry) {
    if (OwnerOf(entry.channel) != element) return false;
    state.members.erase(entry.channel);
    return true;
  });
  // These entries are nulled, not erased: the flush passes are iterating over this vector, and
  // erasing would invalidate their iterators. The passes skip null channels.
  if (state.flushing)
    for (PendingEntry& entry : *state.flushing)
      if (OwnerOf(entry.channel) == element) entry.channel = nullptr;
  // The kept graph's edges may name the element: collect afresh.
  state.keptCollector.reset();
}

void DirtyChannels_ForgetChannel(const Channel* channel) {
  PendingState& state = Pending();
  // Compares pointers only. The kept graph can stay, since its edges name nodes and not channels.
  if (state.members.erase(channel))
    std::erase_if(state.entries, [&](const PendingEntry& entry) { return entry.channel == channel; });
  if (state.flushing)
    for (PendingEntry& entry : *state.flushing)
      if (entry.channel == channel) entry.channel = nullptr;
}

// ---------------------------------------------------------------------------
// Channel tests

bool Channel_IsTransform(const Channel* channel) {
  // A null channel has id 0 here and so ends in the default case.
  switch (IdOf(channel)) {
    case 1010: case 1020: case 1030: case 1040: case 1050: case 1060: case 1070: case 1080:
    case 1100: case 1110: case 1120: case 1130: case 1140:
    case 1200: case 1210: case 1220: case 1240: case 1250: case 1260:
      return true;
    default:
      return false;
  }
}

bool Channel_AffectsDependants(const Channel* channel) {
  if (!channel) return false;
  if (Channel_IsTransform(channel)) return true;
  const int16_t group = channel->group;
  // Group 99 counts whatever the owner's kind, so it is tested before the kind rules below.
  if (group == 99) return true;
  const Element* owner = OwnerOf(channel);
  const auto kind = ObjectNodeKind(owner);
  if (kind <= 4) return false;
  // On a group or effector a channel of group 10 or 12 counts, while one of group 11 does not,
  // unless its id is a transform id.
  if (kind == kKindGroup || kind == kKindEffector) return group == 10 || group == 12;
  if (kind == kKindIKHandle) {
    const int32_t id = IdOf(channel);
    return id == 2000 || id == 2010 || id == 2020 || id == 2030;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Dependency collection

bool Constraints_Collect(Element* element, DependencyList* out) {
  // A null element passes this test on purpose: it asks for the dependants of everything.
  if (element && !Element_HasChannelList(element)) return false;
  DependencyGraphServices* graphs = DependencyGraphs::Get();
  RiggingServices* rigging = Rigging::Get();
  if ((!graphs && !rigging) || !out) return false;
  PendingState& state = Pending();
  try {
    std::unique_ptr<DependencyGraph> made;
    DependencyGraph* graph = nullptr;
    // Within a flush the graph is built once and then only has its marks reset, which saves
    // walking the whole registry for each channel. Outside a flush every call builds its own.
    if (state.keepCollector && state.keptCollector) {
      graph = state.keptCollector.get();
      DependencyGraphResetMarks(graph);
    } else {
      made = graphs ? graphs->NewDependencyGraph(ScratchIndex, SetScratchIndex)
                    : rigging->NewDependencyGraph(ScratchIndex, SetScratchIndex);
      if (!made) return false;
      graph = made.get();
      // The whole registry is walked, not just the element's surroundings, because any element may
      // be linked to it by a constraint, skin or handle.
      for (Element* s = Element_Registry().head_; s; s = Element_Next(s))
        if (Element_HasChannelList(s)) AddEdgesOf(*graph, s);
    }
    // A graph that failed to solve is not reused; the next collection starts from a new one. The
    // caller's list is unchanged on this path.
    if (!DependencyListFromGraph(out, element, graph)) {
      state.keptCollector.reset();
      return false;
    }
    // made is set only when the graph was built in this call, so a reused graph is left where it
    // is.
    if (made && state.keepCollector) state.keptCollector = std::move(made);
    return true;
  } catch (...) {
    state.keptCollector.reset();
    return false;
  }
}

bool ElementListForEach(DependencyList& list, bool (*test)(const Element* element)) {
  // Constraint nodes are not elements and never match, so leading ones are dropped too:
  // constraint, A (fails), B (passes), C leaves B and C.
  const auto first = std::find_if(list.begin(), list.end(), [test](const DependencyRecord& entry) {
    const Element* e = AsElement(entry.node);
    return e && test(e);
  });
  // Must be read before the erase, which invalidates first and may change end.
  const bool found = first != list.end();
  list.erase(list.begin(), first);
  return found;
}

void Element_ReevaluateDependants(Channel* channel) {
  DependencyList list;
  if (!Constraints_Collect(OwnerOf(channel), &list)) return;
  // Plug-ins get the solved list before any element in it has been updated.
  if (PluginHostServices* host = PluginHost::Get()) host->PlugInCollectSolved(list);
  RiggingServices* rigging = Rigging::Get();
  // The list is in evaluation order, so what an entry depends on has been brought up to date
  // before it. In each record, node is the dependant and other is what drives it.
  for (const DependencyRecord& entry : list) {
    Element* e = AsElement(entry.node);
    Element* o = AsElement(entry.other);
    if (e) {
      switch (ObjectNodeKind(e)) {
        case kKindCamera:
        case kKindLight:
        case kKindLightingStage:
        case kKindEffector:
        case kKindWorld:
        case kKindModelFile:
          ChannelChange_Notify(e, nullptr);
          break;
        case kKindGroup:
          Element_PostChange(kChangeSceneBounds);
          Element_PostChange(kChangeRedrawViews);
          break;
        case kKindSmoke:
        case kKindForce:
          ChannelChange_Notify(e, nullptr);
          break;
        case kKindIKHandle:
          if (rigging) rigging->IKHandleToggleFollow(e);
          Element_PostChange(kChangeSceneBounds);
          Element_PostChange(kChangeRedrawViews);
          break;
        default:
          break;
      }
      // Done for every element whatever its kind; the cases below add only what the edge type
      // needs beyond this.
      Element_Update(e);
      UpdateMatrices(e);
    }
    switch (entry.type) {
      // Here e is the element the handle drives and o the handle. The solve needs current
      // matrices, and a successful one changes the element, hence the second update.
      case 2:
        if (e && o && rigging) {
          UpdateMatrices(e);
          rigging->IKHandleToggleFollow(o);
          if (rigging->IKHandleSolve(o)) {
            Element_Update(e);
            UpdateMatrices(e);
          }
        }
        break;
      case 3:
        // For type 3 the handle itself is refreshed, not the end effector, and only while it is
        // active.
        if (o && rigging && rigging->IKHandleIsActive(o)) {
          Element_Update(o);
          UpdateMatrices(o);
        }
        break;
      case 6:
        if (e) Element_RefreshGeometry(e);
        break;
      // The driving node is a constraint and no element, so the raw record field is passed on
      // instead of o, which is null here.
      case 10000:
        if (entry.other && rigging) rigging->ConstraintCollectTargets(entry.other);
        break;
      // Parent edges (1) and light or material edges (4) are served by the update above.
      default:
        break;
    }
  }
}

// ---------------------------------------------------------------------------
// Flush

namespace {

bool IsIKHandleTargetChannel(int32_t id) {
  return id == 1010 || id == 1030 || id == 1040 || id == 1050 || id == 2000 || id == 2010 || id == 2020 || id == 2030;
}

// One transform channel per owner does for a pass: false for a transform
// channel whose owner an earlier one reached.
bool FirstForOwner(Channel* channel, const Element* owner, std::unordered_set<const Element*>& reached) {
  // The insert runs only for transform channels. With 1010, 1020 and a non-transform channel of
  // one owner queued, the first and third pass and 1020 is skipped.
  return !Channel_IsTransform(channel) || reached.insert(owner).second;
}

// Notifies each entry's kind and shows the channel in the windows that
// follow channels.
void NotifyPass(const std::vector<PendingEntry>& entries) {
  std::unordered_set<const Element*> moved;
  ChannelWindowServices* windows = ChannelWindows::Get();
  for (const PendingEntry& entry : entries) {
    Channel* c = entry.channel;
    // An earlier notification may have removed the element or channel and nulled this entry.
    if (!c) continue;
    Element* d = OwnerOf(c);
    if (FirstForOwner(c, d, moved)) ChannelChange_Notify(d, c);
    // Layout and windows follow single channels, so they are told of each one, even where the
    // owner's notification was skipped.
    if (LayoutServices* layout = Layout::Get()) layout->Layout_UpdateElement(c, false);
    if (windows) {
      windows->PathWindow_Select(c);
      windows->KeyChannelDialog_ShowsOther(c);
    }
  }
}

// Re-evaluates the dependants of every entry's owner, once per owner for
// transform channels.
void ReevaluatePass(const std::vector<PendingEntry>& entries) {
  std::unordered_set<const Element*> handled;
  RiggingServices* rigging = Rigging::Get();
  for (const PendingEntry& entry : entries) {
    Channel* c = entry.channel;
    if (!c) continue;
    Element* owner = OwnerOf(c);
    if (!FirstForOwner(c, owner, handled)) continue;
    // Read before the dependants are re-evaluated. When true, it also guarantees that rigging is
    // not null for the calls below.
    const bool activeHandle = ObjectNodeKind(owner) == kKindIKHandle && IsIKHandleTargetChannel(IdOf(c)) && rigging &&
                              rigging->IKHandleIsActive(owner);
    // Cleared first, so the flag is not left over from before the change when the dependants are
    // worked out.
    if (activeHandle) rigging->IKHandleClearSolvedFlag(owner);
    Element_ReevaluateDependants(c);
    // Asked again because the re-evaluation in between may have changed the handle's state.
    if (activeHandle && rigging->IKHandleIsActive(owner)) {
      rigging->IKHandleWriteTargetPosition(owner);
      Element_Update(owner);
      UpdateMatrices(owner);
    }
  }
}

}  // namespace

void DirtyChannels_Flush() {
  PendingState& state = Pending();
  if (state.entries.empty()) return;
  // Work off what is pending now; channels changed meanwhile wait for the
  // next flush (adding them posts code 49 again).
  std::vector<PendingEntry> entries;
  entries.swap(state.entries);
  state.members.clear();
  state.flushing = &entries;
  state.keepCollector = true;
  // A destructor does the clean-up so that it also happens when a pass throws; otherwise flushing
  // would go on pointing at the local vector. Being declared after entries, it runs while they
  // still exist.
  struct FlushEnd {
    PendingState& state;
    ~FlushEnd() {
      state.flushing = nullptr;
      state.keepCollector = false;
      state.keptCollector.reset();
    }
  } end{state};

  NotifyPass(entries);
  // One channel that affects dependants is enough to run the pass, which then covers all entries.
  // Checked after NotifyPass, so entries dropped by it no longer count.
  for (const PendingEntry& entry : entries) {
    if (entry.channel && Channel_AffectsDependants(entry.channel)) {
      ReevaluatePass(entries);
      break;
    }
  }
  ChannelWindowServices* windows = ChannelWindows::Get();
  if (windows && windows->PathWindow_HasSelection())
    Element_PostChange(kChangePathWindowFirst, nullptr, 0x7ffff000);
  // Posted once per flush that had entries, after all passes, whether or not anything was
  // re-evaluated.
  Element_PostChange(kChangeLayoutRow, ChangeNumber(3), 0x7ffff000);
}
