/*
 * Collects scene elements into value stacks in the order a caller needs, and sorts them. The fills
 * walk the element list, a child list, the hierarchy or a dependency list, and push inside Filled,
 * which turns a stack error into an emptied stack. The layout re-orderings work differently: they
 * build a vector from the element list and overwrite a stack that already holds every element, so
 * a full fill must come first. One hierarchy order is cached in a static and rebuilt only after
 * invalidation.
 */
#include "animator/scene/element_stack.h"

#include <new>
#include <vector>

#include "animator/scene/elements_services.h"
#include "animator/scene/groups_services.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/hierarchy.h"
#include "base/container_exceptions.h"
#include "base/platform_text.h"

using namespace Atlas;

namespace {

constexpr int kSceneWideKind = 11;

Element* AsElement(ElementStack::Value v) { return reinterpret_cast<Element*>(v); }
ElementStack::Value AsValue(const Element* e) { return reinterpret_cast<ElementStack::Value>(e); }

// Runs a fill; a stack error empties and frees the stack and answers false.
template <class Fill>
bool Filled(ElementStack& stack, Fill fill) {
  // A failed append also loses the entries the stack held before the call, because the reset
  // empties all of it. Other exception types pass through.
  try {
    fill();
    return true;
  } catch (const StackException&) {
  } catch (const std::bad_alloc&) {
  }
  IntStack_Reset(stack);
  return false;
}

Element* SceneWideElement() {
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    if (ObjectNodeKind(e) == kSceneWideKind && ObjectNodeClass(e) == kStorageMinimal) return e;
  return nullptr;
}

// Overwrites entries 0 .. top with the order; entries past the stack are not written.
void WriteOrder(ElementStack& stack, const std::vector<Element*>& order) {
  for (std::size_t i = 0; i < order.size(); ++i) stack.Set(int32_t(i), AsValue(order[i]));
}

int16_t Sign(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

int32_t VertexCount(const Element* e) {
  const GroupElement* g = Group_Record(e);
  GroupsServices* groups = Groups::Get();
  if (!g || !g->mesh || !groups) return 0;
  const VertexList* vertices = groups->MeshGetVertices(g->mesh);
  return vertices ? groups->VertexList_Count(vertices) : 0;
}

double SortDistance(const Element* e) {
  const GroupElement* g = Group_Record(e);
  return g ? g->sortDistance : 0.0;
}

// Maps a label to its sort rank: 0 becomes 0x7ffffffe and 9 becomes 0x7fffffff, so labels 9, 0, 3
// sort as 3, 0, 9. Other labels rank by their own value.
int64_t LabelKey(const Element* e) {
  const int32_t label = Element_GetLabel(e);
  if (label == 0) return 0x7ffffffe;
  if (label == 9) return 0x7fffffff;
  return label;
}

}  // namespace

int32_t IntStack_TopIndex(const ElementStack& stack) { return stack.TopIndex(); }
Element* IntStack_At(const ElementStack& stack, int32_t index) { return AsElement(stack.At(index)); }
void IntStack_Reset(ElementStack& stack) { stack.ClearAndRelease(); }
void ElementStack_Push(ElementStack& stack, Element* element) { stack.Push(AsValue(element)); }
Element* ElementStack_Pop(ElementStack& stack) { return AsElement(stack.Pop()); }

void ElementStack_Init2(ElementStack& a, ElementStack& b) {
  a.Clear();
  b.Clear();
}

void ElementStack_Free2(ElementStack& a, ElementStack& b) {
  a.ClearAndRelease();
  b.ClearAndRelease();
}

bool ElementStack_FillAll(ElementStack& stack) {
  return Filled(stack, [&] {
    stack.Clear();
    for (Element* e = Element_ListHead(); e; e = Element_Next(e)) ElementStack_Push(stack, e);
  });
}

bool ElementStack_FillFull(ElementStack& stack) {
  stack.Clear();
  return ElementStack_PushFull(stack);
}

bool ElementStack_PushFull(ElementStack& stack) {
  return Filled(stack, [&] {
    for (Element* e = Element_FirstFull(); e; e = Element_NextFull(e)) ElementStack_Push(stack, e);
  });
}

bool ElementStack_PushLightweight(ElementStack& stack) {
  return Filled(stack, [&] {
    for (Element* e = Element_ListHead(); e; e = Element_Next(e)) {
      const auto storage = ObjectNodeClass(e);
      if (storage == kStorageSmall || storage == kStorageLight) ElementStack_Push(stack, e);
    }
  });
}

bool ElementStack_PushChildren(ElementStack& stack, Element* element) {
  return Filled(stack, [&] {
    for (ObjectNode* c = ObjectNodeFirstChild(element); c; c = ObjectNodeNextSibling(c))
      ElementStack_Push(stack, static_cast<Element*>(c));
  });
}

// Calling it again with the same arguments finds nothing, as each match was flipped: with bit 4
// and value true, flags 0x10 become 0x00. The bit must lie in 0 to 31, the width of the flag word.
bool ElementStack_PushFlagged(ElementStack& stack, int bit, bool value) {
  return Filled(stack, [&] {
    for (Element* e = Element_FirstFull(); e; e = Element_NextFull(e)) {
      const uint32_t flags = Element_GetFlags(e);
      if (bool((flags >> bit) & 1u) != value) continue;
      ElementStack_Push(stack, e);
      Element_SetFlags(e, flags ^ (1u << bit));
    }
  });
}

bool ElementStack_FillFromList(ElementStack& stack, const DependencyList& list) {
  // The scratch mark tells which elements the list already supplied. It is cleared everywhere
  // first, or a leftover mark would drop its element from the result; marks a caller had set are
  // lost.
  Element_SetFlagBitAll(kFlagScratchMark, false);
  const bool filled = Filled(stack, [&] {
    stack.Clear();
    for (const DependencyRecord& entry : list) {
      const auto storage = ObjectNodeClass(entry.node);
      // Nodes whose storage class is not above minimal and up to full are skipped before the cast.
      // This also keeps the minimal scene-wide element out here, so it appears once, at the end.
      if (storage <= kStorageMinimal || storage > kStorageFull) continue;
      auto* e = static_cast<Element*>(entry.node);
      // A node listed twice is pushed at its first place only: the list A, B, A gives A, B.
      if (Element_FlagBit16(e)) continue;
      ElementStack_Push(stack, e);
      Element_SetFlagBit16(e, true);
    }
    for (Element* e = Element_FirstFull(); e; e = Element_NextFull(e))
      if (!Element_FlagBit16(e)) ElementStack_Push(stack, e);
    if (Element* sceneWide = SceneWideElement()) ElementStack_Push(stack, sceneWide);
  });
  // Runs after a failed fill as well, so no mark outlives the call.
  Element_SetFlagBitAll(kFlagScratchMark, false);
  return filled;
}

bool ElementStack_FillInEvaluationOrder(ElementStack& stack, Element* element) {
  DependencyList list;
  // When the collection fails the list is emptied, so the result is the full elements in list
  // order, followed by the scene-wide one.
  if (!Constraints_Collect(element, &list)) list.clear();
  return ElementStack_FillFromList(stack, list);
}

bool ElementStack_FillModelFiles(ElementStack& stack, Element* element) {
  if (!Hierarchy_Contains(stack, element)) return false;
  return Filled(stack, [&] {
    for (Element* e = Element_ListHead(); e; e = Element_Next(e))
      if (ObjectNodeClass(e) == kStorageLight) ElementStack_Push(stack, e);
  });
}

bool ElementStack_FillHierarchy(ElementStack& stack) {
  if (!Hierarchy_Contains(stack, nullptr)) return false;
  return Filled(stack, [&] {
    const int32_t full = stack.TopIndex() + 1;
    ElementStack_PushLightweight(stack);
    const int32_t light = stack.TopIndex() + 1 - full;
    // Swaps the two neighbouring blocks: with 3 full and 2 light-weight entries, A B C x y becomes
    // x y A B C. An empty block needs no swap.
    if (full > 0 && light > 0) stack.ExchangeBlocks(0, full, full, light);
  });
}

namespace {

// Starts stale so the first request builds it. Callers get a reference to this one stack: entries
// one of them pops are gone for the next until the order is invalidated.
struct HierarchyOrderState {
  ElementStack stack;
  bool stale = true;
};

HierarchyOrderState& OrderState() {
  static HierarchyOrderState state;
  return state;
}

}  // namespace

void HierarchyOrder_Invalidate() { OrderState().stale = true; }

ElementStack& ElementStack_HierarchyOrder() {
  HierarchyOrderState& state = OrderState();
  if (!state.stale) return state.stack;
  if (Hierarchy_Contains(state.stack, nullptr)) {
    Filled(state.stack, [&] {
      // Reversing puts the last entry pushed at index 0: a pre-order of root, child with the
      // scene-wide W pushed gives W, child, root, and popping returns root, child, W.
      if (Element* sceneWide = SceneWideElement()) ElementStack_Push(state.stack, sceneWide);
      state.stack.Reverse();
    });
  }
  state.stale = false;
  return state.stack;
}

ElementStack& ElementStack_RenumberAndOrder() {
  HierarchyOrder_Invalidate();
  Element_RenumberHierarchy();
  return ElementStack_HierarchyOrder();
}

// The order comes from the element list, not from the stack's contents. List order decides within
// each part: M1, a light, G1 linked to M1, and G2 without a material give M1, G1, G2, light.
void ElementStack_FillMaterials(ElementStack& stack) {
  std::vector<Element*> order;
  for (Element* m = Element_ListHead(); m; m = Element_Next(m)) {
    if (ObjectNodeKind(m) != kKindMaterial) continue;
    order.push_back(m);
    for (Element* g = Element_ListHead(); g; g = Element_Next(g))
      if (ObjectNodeKind(g) == kKindGroup && Group_GetLinkedMaterial(g) == m) order.push_back(g);
  }
  for (Element* g = Element_ListHead(); g; g = Element_Next(g))
    if (ObjectNodeKind(g) == kKindGroup && !Group_GetLinkedMaterial(g)) order.push_back(g);
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    if (ObjectNodeKind(e) != kKindGroup && ObjectNodeKind(e) != kKindMaterial) order.push_back(e);
  WriteOrder(stack, order);
}

void ElementStack_FillLights(ElementStack& stack) {
  ElementsServices* elements = Elements::Get();
  // Null means the light stands on its own: it has no source, is its own source, or there is no
  // elements service.
  auto master = [&](Element* light) -> Element* {
    Element* source = elements ? elements->LightGetAttributeSource(light, 0) : light;
    return source && source != light ? source : nullptr;
  };
  auto stageLight = [&](Element* stage) {
    return elements ? elements->LightingStageGetLinkedLight(stage, 0) : nullptr;
  };
  std::vector<Element*> order;
  for (Element* l = Element_FirstOfKind(kKindLight); l; l = Element_NextOfKind(l)) {
    if (master(l)) continue;
    order.push_back(l);
    for (Element* o = Element_FirstOfKind(kKindLight); o; o = Element_NextOfKind(o))
      if (o != l && master(o) == l) order.push_back(o);
    for (Element* s = Element_FirstOfKind(kKindLightingStage); s; s = Element_NextOfKind(s))
      if (stageLight(s) == l) order.push_back(s);
  }
  for (Element* e = Element_ListHead(); e; e = Element_Next(e)) {
    const auto kind = ObjectNodeKind(e);
    if (kind == kKindLight || (kind == kKindLightingStage && stageLight(e))) continue;
    order.push_back(e);
  }
  WriteOrder(stack, order);
}

bool ElementStack_FillInLayoutOrder(ElementStack& stack, int16_t mode) {
  // The hierarchy mode fills the stack itself. The others start from every element, since the
  // re-orderings only overwrite existing entries; a mode out of range fails before the stack is
  // touched.
  if (mode == 2) return ElementStack_FillHierarchy(stack);
  if (mode < 1 || mode > 9 || !ElementStack_FillAll(stack)) return false;
  switch (mode) {
    case 3: ElementStack_SortByName(stack, -1); break;
    case 4: ElementStack_SortByLabel(stack, -1); break;
    case 5: ElementStack_FillMaterials(stack); break;
    case 6: ElementStack_FillModelFilesAll(stack); break;
    case 7: ElementStack_SortByVertexCount(stack, -1); break;
    case 8: ElementStack_FillLights(stack); break;
    default: break;  // 1 and 9: list order
  }
  return true;
}

void ElementStack_FillModelFilesAll(ElementStack& stack) {
  // Only the first of the four links matters here; null means the element follows no model file,
  // which places it in the last part.
  auto firstLink = [](Element* e) {
    Element* source = nullptr;
    Element_GetDeformLinks(e, &source, nullptr, nullptr, nullptr);
    return source;
  };
  std::vector<Element*> order;
  for (Element* m = Element_FirstOfKind(kKindModelFile); m; m = Element_NextOfKind(m)) {
    order.push_back(m);
    // Holds the state of the tree walk between TreeWalk_Next calls, so each model file gets a new
    // one.
    ElementStack groups;
    for (Element* g = ModelFile_FirstGroup(m, groups); g; g = TreeWalk_Next(groups)) order.push_back(g);
  }
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    if (ObjectNodeKind(e) != kKindModelFile && !firstLink(e)) order.push_back(e);
  WriteOrder(stack, order);
}

// Two less-than tests give the three-way answer. The locals keep the strings alive while their
// character pointers are in use.
int16_t CompareByName(const Element* a, const Element* b) {
  const FWDynamicString na = Element_NameString(a);
  const FWDynamicString nb = Element_NameString(b);
  if (FWStringLess(na.CString(), na.Length(), nb.CString(), nb.Length())) return -1;
  if (FWStringLess(nb.CString(), nb.Length(), na.CString(), na.Length())) return 1;
  return 0;
}

int16_t CompareByLabel(const Element* a, const Element* b) {
  const int64_t la = LabelKey(a), lb = LabelKey(b);
  if (la != lb) return la < lb ? -1 : 1;
  return CompareByName(a, b);
}

// The arguments to Sign are swapped to put larger counts first: for a with 500 and b with 20,
// Sign(20, 500) is -1 and a leads.
int16_t CompareByVertexCount(const Element* a, const Element* b) {
  const int16_t byCount = Sign(VertexCount(b), VertexCount(a));
  return byCount ? byCount : CompareByName(a, b);
}

int16_t CompareByDistance(const Element* a, const Element* b) {
  const int16_t byDistance = Sign(SortDistance(b), SortDistance(a));
  if (byDistance) return byDistance;
  // Two different elements never compare equal, so equal distances still give one definite order
  // while the elements stay at their addresses.
  return a < b ? -1 : (a > b ? 1 : 0);
}

// The count is the top index plus one, which is 0 for an empty stack; the entries are sorted in
// place.
void ElementStack_SortByName(ElementStack& stack, int32_t direction) {
  SortValues(stack.Data(), stack.TopIndex() + 1, direction, [](ElementStack::Value a, ElementStack::Value b) {
    return CompareByName(AsElement(a), AsElement(b));
  });
}

void ElementStack_SortByLabel(ElementStack& stack, int32_t direction) {
  SortValues(stack.Data(), stack.TopIndex() + 1, direction, [](ElementStack::Value a, ElementStack::Value b) {
    return CompareByLabel(AsElement(a), AsElement(b));
  });
}

void ElementStack_SortByVertexCount(ElementStack& stack, int32_t direction) {
  SortValues(stack.Data(), stack.TopIndex() + 1, direction, [](ElementStack::Value a, ElementStack::Value b) {
    return CompareByVertexCount(AsElement(a), AsElement(b));
  });
}

void ElementStack_SortByDistance(ElementStack& stack, int32_t direction) {
  SortValues(stack.Data(), stack.TopIndex() + 1, direction, [](ElementStack::Value a, ElementStack::Value b) {
    return CompareByDistance(AsElement(a), AsElement(b));
  });
}
