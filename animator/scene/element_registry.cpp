#include "animator/scene/element_registry.h"

#include <cstdio>
#include <unordered_map>

#include "animator/scene/change_queue.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_stack.h"

using namespace Atlas;

namespace {

Element* NextOf(const Element* element) { return static_cast<Element*>(element->next); }
Element* PrevOf(const Element* element) { return static_cast<Element*>(element->previous); }
Element* NextOfKindOf(const Element* element) { return element->nextOfKind; }

void LinkAfter(Element* place, Element* element) { ObjectNodeInsertAfter(place, element); }

// The lookups and the cached drawing order both follow the list: a view
// drawing from a stale order misses an element just made.
void ListChanged(ElementListManager& registry) {
  registry.Reset();
  HierarchyOrder_Invalidate();
}

// The element (with its links cleared) becomes the head, the old list
// following it.
void MakeHead(ElementListManager& registry, Element* element) {
  ObjectNodeClearLinks(element);
  if (registry.head_) ObjectNodeInsertChainAfter(element, registry.head_);
  registry.head_ = element;
  if (!registry.tail_) registry.tail_ = element;
}

bool HasChannels(const Element* element) { return Element_HasChannelList(element); }

std::vector<ElementListManager>& SceneStack() {
  static std::vector<ElementListManager> stack;
  return stack;
}

// Present only while an undo step is replayed.
std::unordered_map<int32_t, Element*>*& ReplayIdMap() {
  static std::unordered_map<int32_t, Element*>* map = nullptr;
  return map;
}

}  // namespace

// ---------------------------------------------------------------------------
// ElementLookup

void ElementLookup::Reset() {
  vector_.clear();
  map_.clear();
  vectorRequests_ = 0;
  mapRequests_ = 0;
}

bool ElementLookup::FillVector(Element* first, Element* (*next)(const Element*)) {
  vector_.clear();
  for (Element* e = first; e; e = next(e)) vector_.push_back(e);
  return !vector_.empty();
}

bool ElementLookup::FillMap(Element* first, Element* (*next)(const Element*)) {
  map_.clear();
  const bool fillVector = vector_.empty();
  int32_t position = 0;
  for (Element* e = first; e; e = next(e)) {
    map_.emplace(e, position++);
    if (fillVector) vector_.push_back(e);
  }
  return !map_.empty();
}

bool ElementLookup::Ensure(bool present, bool (ElementLookup::*build)(), int32_t* builds,
                           void (ElementLookup::*print)() const, bool* builtNow) {
  *builtNow = false;
  if (present) return true;
  if (!(this->*build)()) return false;
  ++*builds;
  *builtNow = true;
  (this->*print)();
  return true;
}

bool ElementLookup::EnsureVector(bool* builtNow) {
  return Ensure(!vector_.empty(), &ElementLookup::BuildVector, &vectorBuilds_, &ElementLookup::PrintVectorBuild,
                builtNow);
}

bool ElementLookup::EnsureMap(bool* builtNow) {
  return Ensure(!map_.empty(), &ElementLookup::BuildMap, &mapBuilds_, &ElementLookup::PrintMapBuild, builtNow);
}

bool ElementLookup::LookupPosition(int32_t position, Element** out) {
  if (++vectorRequests_ < 3) return false;
  bool builtNow = false;
  if (!EnsureVector(&builtNow)) return false;
  const auto size = static_cast<int32_t>(vector_.size());
  if (position >= 1 && position <= size) {
    ++vectorHits_;
    *out = vector_[position - 1];
    return true;
  }
  if (!builtNow) {
    Reset();
    BuildVector();
  }
  std::printf("index %ld Lookup Vector Error %ld, %ld\n", static_cast<long>(position - 1), static_cast<long>(size),
              static_cast<long>(vector_.size()));
  return false;
}

bool ElementLookup::LookupCount(int32_t* out) {
  if (++vectorRequests_ < 3) return false;
  bool builtNow = false;
  if (!EnsureVector(&builtNow)) return false;
  ++vectorHits_;
  *out = static_cast<int32_t>(vector_.size());
  return true;
}

bool ElementLookup::LookupIndex(const Element* element, int32_t* out) {
  if (++mapRequests_ < 3) return false;
  bool builtNow = false;
  if (!EnsureMap(&builtNow)) return false;
  auto found = map_.find(element);
  if (found == map_.end()) {
    const auto sizeBefore = static_cast<long>(map_.size());
    if (!builtNow) {
      Reset();
      BuildMap();
      found = map_.find(element);
    }
    std::printf("Lookup (built = %d) Map Error, map size %ld, %ld, found = %ld\n", builtNow ? 1 : 0, sizeBefore,
                static_cast<long>(map_.size()), found != map_.end() ? 1L : 0L);
    if (found == map_.end()) return false;
  }
  ++mapHits_;
  *out = found->second + 1;
  return true;
}

// ---------------------------------------------------------------------------
// ElementType

bool ElementType::BuildVector() { return FillVector(first_, NextOfKindOf); }
bool ElementType::BuildMap() { return FillMap(first_, NextOfKindOf); }

void ElementType::PrintVectorBuild() const {
  std::printf("vecBuild %ld (type %d), size = %ld, vecOk = %ld\n", static_cast<long>(vectorBuilds_),
              first_ ? static_cast<int>(ObjectNodeKind(first_)) : 0, static_cast<long>(vector_.size()),
              static_cast<long>(vectorHits_));
}

void ElementType::PrintMapBuild() const {
  std::printf("mapBuild %ld (type %d), size = %ld, mapOk = %ld\n", static_cast<long>(mapBuilds_),
              first_ ? static_cast<int>(ObjectNodeKind(first_)) : 0, static_cast<long>(map_.size()),
              static_cast<long>(mapHits_));
}

// ---------------------------------------------------------------------------
// ElementListManager

bool ElementListManager::BuildVector() { return FillVector(head_, NextOf); }
bool ElementListManager::BuildMap() { return FillMap(head_, NextOf); }

void ElementListManager::PrintVectorBuild() const {
  std::printf("global vecBuild %ld (size %ld), vecOk = %ld\n", static_cast<long>(vectorBuilds_),
              static_cast<long>(vector_.size()), static_cast<long>(vectorHits_));
}

void ElementListManager::PrintMapBuild() const {
  std::printf("global mapBuild %ld (size %ld), mapOk = %ld\n", static_cast<long>(mapBuilds_),
              static_cast<long>(map_.size()), static_cast<long>(mapHits_));
}

ElementType* ElementListManager::FindType(int32_t kind) {
  for (ElementType& type : types_)
    if (type.kind_ == kind) return &type;
  return nullptr;
}

int32_t ElementListManager::OrderOf(int32_t kind) {
  if (kind == cachedKind_) return cachedOrder_;
  int32_t order = INT32_MAX;
  for (const KindOrder& entry : kindOrders_) {
    if (entry.kind == kind) {
      order = entry.order;
      break;
    }
  }
  cachedKind_ = kind;
  cachedOrder_ = order;
  return order;
}

ElementListManager& Element_Registry() {
  static ElementListManager registry;
  return registry;
}

// ---------------------------------------------------------------------------
// Registration

int32_t Element_RegisterKind(int32_t kind) {
  ElementListManager& registry = Element_Registry();
  if (!registry.FindType(kind)) registry.types_.emplace_back(kind);
  for (const auto& entry : registry.kindOrders_)
    if (entry.kind == kind) return entry.order;
  const int32_t order = registry.nextOrder_++;
  registry.kindOrders_.push_back({kind, order});
  if (registry.cachedKind_ == kind) registry.cachedOrder_ = order;
  return order;
}

int32_t Element_KindOrder(int32_t kind) { return Element_Registry().OrderOf(kind); }

// ---------------------------------------------------------------------------
// Adding, moving, removing

namespace {

void AppendToKindList(ElementType* type, Element* element) {
  type->Reset();
  element->prevOfKind = type->last_;
  element->nextOfKind = nullptr;
  if (type->last_)
    type->last_->nextOfKind = element;
  else
    type->first_ = element;
  type->last_ = element;
  type->Reset();
}

void ClearAllKindLists(ElementListManager& registry) {
  for (ElementType& type : registry.types_) {
    type.first_ = nullptr;
    type.last_ = nullptr;
    type.Reset();
  }
}

// After the last element, walking back from the tail, whose kind order is
// below the given one; null when none.
Element* PlaceByKindOrder(ElementListManager& registry, int32_t order) {
  for (Element* e = registry.tail_; e; e = PrevOf(e))
    if (registry.OrderOf(ObjectNodeKind(e)) < order) return e;
  return nullptr;
}

}  // namespace

void ElementList_Insert(Element* element, int32_t position) {
  if (!element) return;
  ElementListManager& registry = Element_Registry();
  ListChanged(registry);
  const int32_t kind = ObjectNodeKind(element);

  if (!registry.head_) {
    ObjectNodeClearLinks(element);
    registry.head_ = registry.tail_ = element;
  } else if (position == kInsertFront) {
    MakeHead(registry, element);
  } else if (position == kInsertEnd) {
    ObjectNodeClearLinks(element);
    LinkAfter(registry.tail_, element);
    registry.tail_ = element;
  } else {
    Element* place = nullptr;
    bool placed = false;
    if (position > 0) {
      place = static_cast<Element*>(ObjectNodeAt(registry.head_, position));
      if (position < 1) place = nullptr;
      placed = place != nullptr;
    } else {
      for (Element* e = registry.tail_; e; e = PrevOf(e)) {
        if (ObjectNodeKind(e) == kind) {
          place = e;
          placed = true;
          break;
        }
      }
    }
    if (!placed) place = PlaceByKindOrder(registry, registry.OrderOf(kind));
    if (!place) {
      MakeHead(registry, element);
    } else {
      ObjectNodeClearLinks(element);
      LinkAfter(place, element);
      if (place == registry.tail_) registry.tail_ = element;
    }
  }

  if (ElementType* type = registry.FindType(kind)) AppendToKindList(type, element);
}

void Element_AddToScene(Element* element) { ElementList_Insert(element, kInsertDefault); }

void ElementList_InsertAfter(Element* element, Element* after) {
  if (!element) return;
  ElementListManager& registry = Element_Registry();
  ListChanged(registry);
  if (!after) {
    MakeHead(registry, element);
  } else {
    ObjectNodeClearLinks(element);
    LinkAfter(after, element);
    if (after == registry.tail_) registry.tail_ = element;
  }

  ElementType* type = registry.FindType(ObjectNodeKind(element));
  if (!type) return;
  type->Reset();
  // After the nearest element of the kind before the new place; first when
  // there is none.
  Element* sameKind = nullptr;
  for (Element* e = after; e; e = PrevOf(e)) {
    if (e != element && ObjectNodeKind(e) == ObjectNodeKind(element)) {
      sameKind = e;
      break;
    }
  }
  if (!type->first_) {
    element->prevOfKind = element->nextOfKind = nullptr;
    type->first_ = type->last_ = element;
  } else if (!sameKind) {
    element->prevOfKind = nullptr;
    element->nextOfKind = type->first_;
    type->first_->prevOfKind = element;
    type->first_ = element;
  } else {
    element->prevOfKind = sameKind;
    element->nextOfKind = sameKind->nextOfKind;
    if (sameKind->nextOfKind) sameKind->nextOfKind->prevOfKind = element;
    sameKind->nextOfKind = element;
    if (type->last_ == sameKind) type->last_ = element;
  }
  type->Reset();
}

void ElementList_InsertAfterId(Element* element, int32_t id) {
  ElementList_InsertAfter(element, Element_FindById(id));
}

void ElementList_MoveAfter(Element* element, Element* after) {
  ElementListManager& registry = Element_Registry();
  if (!element || (registry.head_ == element && registry.tail_ == element)) return;
  ListChanged(registry);
  registry.head_ = static_cast<Element*>(ObjectNodeUnlink(registry.head_, element));
  if (after) {
    LinkAfter(after, element);
  } else {
    MakeHead(registry, element);
  }
  Element* tail = registry.head_;
  while (tail && NextOf(tail)) tail = NextOf(tail);
  registry.tail_ = tail;
}

void ElementList_Reorder(const std::vector<Element*>& elements) {
  ElementListManager& registry = Element_Registry();
  ListChanged(registry);
  std::vector<Element*> listed;
  for (Element* e : elements) {
    if (!e) continue;
    bool inList = false;
    for (Element* walk = registry.head_; walk; walk = NextOf(walk)) {
      if (walk == e) {
        inList = true;
        break;
      }
    }
    bool duplicate = false;
    for (Element* seen : listed) duplicate = duplicate || seen == e;
    if (inList && !duplicate) listed.push_back(e);
  }
  std::vector<Element*> order;
  for (Element* walk = registry.head_; walk; walk = NextOf(walk)) {
    bool isListed = false;
    for (Element* l : listed) isListed = isListed || l == walk;
    if (!isListed) order.push_back(walk);
  }
  order.insert(order.end(), listed.begin(), listed.end());
  Element* previous = nullptr;
  for (Element* e : order) {
    ObjectNodeClearLinks(e);
    if (previous) LinkAfter(previous, e);
    previous = e;
  }
  registry.head_ = order.empty() ? nullptr : order.front();
  registry.tail_ = previous;
}

void ElementList_Remove(Element* element) {
  if (!element) return;
  ElementListManager& registry = Element_Registry();
  ListChanged(registry);
  if (registry.head_ == element) {
    if (registry.tail_ == element) {
      registry.head_ = registry.tail_ = nullptr;
      ClearAllKindLists(registry);
    } else {
      registry.head_ = NextOf(element);
    }
  } else if (registry.tail_ == element) {
    registry.tail_ = PrevOf(element);
  }
  ObjectNodeUnlink(nullptr, element);

  if (ElementType* type = registry.FindType(ObjectNodeKind(element))) {
    type->Reset();
    if (type->first_ == element && type->last_ == element) {
      type->first_ = type->last_ = nullptr;
    } else if (type->first_ == element) {
      type->first_ = element->nextOfKind;
      if (type->first_) type->first_->prevOfKind = nullptr;
    } else if (type->last_ == element) {
      type->last_ = element->prevOfKind;
      if (type->last_) type->last_->nextOfKind = nullptr;
    } else {
      if (element->prevOfKind) element->prevOfKind->nextOfKind = element->nextOfKind;
      if (element->nextOfKind) element->nextOfKind->prevOfKind = element->prevOfKind;
    }
  }
  element->prevOfKind = element->nextOfKind = nullptr;

  // Nothing queued may outlive the element's place in the scene.
  if (auto* map = ReplayIdMap()) {
    for (auto it = map->begin(); it != map->end();)
      it = it->second == element ? map->erase(it) : std::next(it);
  }
  Element_ForgetPending(element);
}

void ElementList_DeleteAll() {
  ElementListManager& registry = Element_Registry();
  registry.Reset();
  Element* e = registry.head_;
  registry.head_ = registry.tail_ = nullptr;
  ClearAllKindLists(registry);
  while (e) {
    Element* next = NextOf(e);
    ObjectNodeClearLinks(e);
    e->prevOfKind = e->nextOfKind = nullptr;
    Element_Delete(e);
    e = next;
  }
  if (auto* map = ReplayIdMap()) map->clear();
  // The cached drawing order held the freed elements.
  HierarchyOrder_Invalidate();
}

// ---------------------------------------------------------------------------
// The global list

Element* Element_ListHead() {
  ElementListManager& registry = Element_Registry();
  registry.Reset();
  return registry.head_;
}

Element* Element_Next(const Element* element) { return element ? NextOf(element) : nullptr; }
Element* Element_Prev(const Element* element) { return element ? PrevOf(element) : nullptr; }

const Element* Element_IfInScene(const Element* element) {
  for (const Element* e = Element_ListHead(); e && element; e = Element_Next(e))
    if (e == element) return element;
  return nullptr;
}

namespace {

using ElementTest = bool (*)(const Element*);

Element* FirstFrom(Element* start, ElementTest test) {
  for (Element* e = start; e; e = NextOf(e))
    if (test(e)) return e;
  return nullptr;
}

Element* LastFrom(Element* start, ElementTest test) {
  for (Element* e = start; e; e = PrevOf(e))
    if (test(e)) return e;
  return nullptr;
}

int32_t CountAmong(ElementTest test) {
  int32_t count = 0;
  for (Element* e = FirstFrom(Element_Registry().head_, test); e; e = FirstFrom(NextOf(e), test)) ++count;
  return count;
}

// 1-based position among the elements that pass the test; 0 when the
// element does not pass or is not in the list.
int32_t IndexAmong(const Element* element, ElementTest test) {
  if (!element || !test(element)) return 0;
  int32_t index = 0;
  for (Element* e = FirstFrom(Element_Registry().head_, test); e; e = FirstFrom(NextOf(e), test)) {
    ++index;
    if (e == element) return index;
  }
  return 0;
}

Element* NthAmong(int32_t n, ElementTest test) {
  if (n < 1) return nullptr;
  for (Element* e = FirstFrom(Element_Registry().head_, test); e; e = FirstFrom(NextOf(e), test))
    if (--n == 0) return e;
  return nullptr;
}

}  // namespace

Element* Element_FirstFull() { return FirstFrom(Element_ListHead(), Element_IsFull); }
Element* Element_NextFull(const Element* element) { return element ? FirstFrom(NextOf(element), Element_IsFull) : nullptr; }
Element* Element_LastFull() { return LastFrom(Element_Registry().tail_, Element_IsFull); }
Element* Element_PrevFull(const Element* element) { return element ? LastFrom(PrevOf(element), Element_IsFull) : nullptr; }
Element* Element_FirstAnimated() { return FirstFrom(Element_ListHead(), HasChannels); }
Element* Element_NextAnimated(const Element* element) {
  return element ? FirstFrom(NextOf(element), HasChannels) : nullptr;
}

int32_t Element_CountAll() { return CountAmong(Element_IsFull); }
int32_t Element_CountWithChannels() { return CountAmong(HasChannels); }

int32_t Element_CountInScene() {
  ElementListManager& registry = Element_Registry();
  int32_t count = 0;
  if (registry.LookupCount(&count)) return count;
  return ObjectNodeCount(registry.head_);
}

int32_t Element_IndexAmongFull(const Element* element) { return IndexAmong(element, Element_IsFull); }
int32_t Element_IndexAmongAnimated(const Element* element) { return IndexAmong(element, HasChannels); }
Element* Element_NthFull(int32_t n) { return NthAmong(n, Element_IsFull); }
Element* Element_NthAnimated(int32_t n) { return NthAmong(n, HasChannels); }

Element* Element_NthInScene(int32_t n) {
  ElementListManager& registry = Element_Registry();
  Element* found = nullptr;
  if (registry.LookupPosition(n, &found)) return found;
  if (n < 1) return nullptr;
  return static_cast<Element*>(ObjectNodeAt(registry.head_, n));
}

int32_t Element_IndexInGlobalList(const Element* element) {
  if (!element) return 0;
  ElementListManager& registry = Element_Registry();
  int32_t index = 0;
  if (registry.LookupIndex(element, &index)) return index;
  // Walk back to the head; an element that is not in the list ends at a
  // node that is not the head.
  index = 1;
  const Element* e = element;
  while (PrevOf(e)) {
    e = PrevOf(e);
    ++index;
  }
  return e == registry.head_ ? index : 0;
}

Element* Element_FindById(int32_t id) {
  for (Element* e = Element_Registry().head_; e; e = NextOf(e))
    if (ObjectNodeID(e) == id) return e;
  return nullptr;
}

void Element_SetFlagBitAll(int bit, bool on) {
  for (Element* e = Element_ListHead(); e; e = NextOf(e)) {
    if (bit < 0 || bit > 31) continue;
    const uint32_t mask = 1u << bit;
    e->flagWord = on ? (e->flagWord | mask) : (e->flagWord & ~mask);
  }
}

// ---------------------------------------------------------------------------
// Kind lists

Element* Element_FirstOfKind(int32_t kind) {
  ElementType* type = Element_Registry().FindType(kind);
  if (!type) return nullptr;
  type->Reset();
  return type->first_;
}

Element* Element_NextOfKind(const Element* element) { return element ? element->nextOfKind : nullptr; }

int32_t Element_CountOfKind(int32_t kind) {
  ElementType* type = Element_Registry().FindType(kind);
  if (!type) return 0;
  int32_t count = 0;
  if (type->LookupCount(&count)) return count;
  count = 0;
  for (Element* e = type->first_; e; e = e->nextOfKind) ++count;
  return count;
}

Element* Element_NthOfKind(int32_t kind, int32_t n) {
  ElementType* type = Element_Registry().FindType(kind);
  if (!type) return nullptr;
  Element* found = nullptr;
  if (type->LookupPosition(n, &found)) return found;
  if (n < 1) return nullptr;
  for (Element* e = type->first_; e; e = e->nextOfKind)
    if (--n == 0) return e;
  return nullptr;
}

int32_t Element_IndexInKind(const Element* element) {
  if (!element) return 0;
  ElementType* type = Element_Registry().FindType(ObjectNodeKind(element));
  if (!type) return 0;
  int32_t index = 0;
  if (type->LookupIndex(element, &index)) return index;
  index = 1;
  const Element* e = element;
  while (e->prevOfKind) {
    e = e->prevOfKind;
    ++index;
  }
  return e == type->first_ ? index : 0;
}

bool Element_KindHasAny(int32_t kind) {
  ElementType* type = Element_Registry().FindType(kind);
  return type && type->first_;
}

// ---------------------------------------------------------------------------
// Scene stack

void ElementList_PushScene() {
  ElementListManager& registry = Element_Registry();
  SceneStack().push_back(registry);
  registry.head_ = registry.tail_ = nullptr;
  ListChanged(registry);
  ClearAllKindLists(registry);
}

void ElementList_PopScene() {
  auto& stack = SceneStack();
  if (stack.empty()) return;
  ElementListManager& registry = Element_Registry();
  registry = std::move(stack.back());
  stack.pop_back();
  ListChanged(registry);
}

// ---------------------------------------------------------------------------
// Replay id map

void ElementIdMap_Begin() {
  delete ReplayIdMap();
  ReplayIdMap() = new std::unordered_map<int32_t, Element*>();
}

void ElementIdMap_End() {
  delete ReplayIdMap();
  ReplayIdMap() = nullptr;
}

Element* Element_FindByIdFast(int32_t id) {
  auto* map = ReplayIdMap();
  if (!map) return Element_FindById(id);
  if (map->empty())
    for (Element* e = Element_Registry().head_; e; e = NextOf(e)) map->emplace(ObjectNodeID(e), e);
  auto found = map->find(id);
  return found != map->end() ? found->second : Element_FindById(id);
}

void Element_SetIdAndRegister(Element* element, int32_t id) {
  if (!element) return;
  ObjectNodeSetID(element, id);
  if (auto* map = ReplayIdMap()) (*map)[id] = element;
}

void Element_ResetRegistry() {
  SceneStack().clear();
  ElementIdMap_End();
  Element_Registry() = ElementListManager();
}
