/*
 * Rebuilds the scene's tree links from the parents, climbs to ancestors, and walks or lists what
 * lies below an element. The stack walks read the child lists, so they show the tree as of the
 * last renumbering, while the vector listing groups elements by parent itself. Pending elements
 * wait on explicit stacks instead of the call stack, and stack or memory errors are caught here
 * and turned into a null or false answer.
 */
#include "animator/scene/hierarchy.h"

#include <new>
#include <unordered_map>
#include <vector>

#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/shell_services.h"
#include "base/container_exceptions.h"

using namespace Atlas;

namespace {

uint32_t gDefaultLinkFlags = 0;

void Alert(int16_t item) {
  if (ShellServices* shell = Shell::Get()) shell->ShowAlert(kHierarchyAlertList, item);
}

Element* FirstChild(const Element* e) { return static_cast<Element*>(ObjectNodeFirstChild(e)); }
Element* NextSibling(const Element* e) { return static_cast<Element*>(ObjectNodeNextSibling(e)); }

void PushChildrenOf(ElementStack& stack, const Element* e) {
  for (Element* c = FirstChild(e); c; c = NextSibling(c)) ElementStack_Push(stack, c);
}

// Runs a walk step; a stack error frees the stack, alerts and answers null.
template <class Step>
Element* Guarded(ElementStack& stack, int16_t alert, Step step) {
  try {
    return step();
  } catch (const StackException&) {
  } catch (const std::bad_alloc&) {
  }
  IntStack_Reset(stack);
  Alert(alert);
  return nullptr;
}

}  // namespace

bool Element_RenumberHierarchy() {
  HierarchyOrder_Invalidate();
  std::vector<ObjectNode*> elements;
  for (Element* e = Element_FirstFull(); e; e = Element_NextFull(e)) elements.push_back(e);
  return ObjectNodeRebuildHierarchy(elements);
}

// The child counts tested here are those of the last renumbering. The step limit, one more than
// the number of elements, ends the climb even if the parents form a loop.
Element* Element_ChainTop(Element* element) {
  if (!element) return nullptr;
  Element* top = element;
  const int32_t limit = Element_CountAll() + 1;
  for (int32_t steps = 0; steps < limit; ++steps) {
    Element* parent = Element_GetParent(top);
    if (!parent || ObjectNodeChildCount(parent) != 1) break;
    top = parent;
  }
  return top;
}

Element* Element_TopAncestor(Element* element) {
  if (!Element_IsFull(element)) return element;
  Element* top = element;
  const int32_t limit = Element_CountAll() + 1;
  for (int32_t steps = 0; steps < limit; ++steps) {
    Element* parent = Element_GetParent(top);
    if (!Element_IsFull(parent)) break;
    top = parent;
  }
  return top;
}

// Both stacks move together: each entry pairs a parent with the children it still awaits. For
// A(2), B(1), C(0), D(0): B goes under A, leaving 1, and is pushed; C goes under B, which drops to
// 0 and is popped; D goes under A, which is popped too. The stacks are then empty, so the next
// element becomes a root. Calls must follow the pre-order exactly.
bool Hierarchy_LinkFromPreorder(Element* element, int32_t childCount, ElementStack& parentStack,
                                ElementStack& countStack) {
  try {
    if (countStack.IsEmpty()) {
      ObjectNodeSetParent(element, nullptr);
    } else {
      ObjectNodeSetParent(element, reinterpret_cast<Element*>(parentStack.Top()));
      const ElementStack::Value left = countStack.Top() - 1;
      countStack.SetTop(left);
      if (left <= 0) {
        // A finished parent is popped before the element pushes its own entry, so the pop cannot
        // remove the new entry.
        countStack.Pop();
        parentStack.Pop();
      }
    }
    if (childCount > 0) {
      parentStack.Push(reinterpret_cast<ElementStack::Value>(element));
      countStack.Push(childCount);
    }
    return true;
  } catch (const StackException&) {
  } catch (const std::bad_alloc&) {
  }
  Alert(kAlertLinkFromFileFailed);
  return false;
}

Element* HierarchyWalk_Begin(Element* element, ElementStack& stack) {
  return Guarded(stack, kAlertWalkFailed, [&]() -> Element* {
    stack.Clear();
    PushChildrenOf(stack, element);
    return TreeWalk_Next(stack);
  });
}

Element* HierarchyWalk_Next(ElementStack& stack) { return TreeWalk_Next(stack); }

Element* HierarchyWalkAll_Begin(Element* element, ElementStack& stack) {
  return Guarded(stack, kAlertWalkAllFailed, [&]() -> Element* {
    stack.Clear();
    PushChildrenOf(stack, element);
    return HierarchyWalkAll_Next(stack);
  });
}

// The children are stacked before the element is handed out, so a whole subtree comes out before
// the next sibling, and later changes to the element's child list do not alter what is already
// queued. Elements still on the stack must stay alive until the walk ends.
Element* HierarchyWalkAll_Next(ElementStack& stack) {
  return Guarded(stack, kAlertWalkAllFailed, [&]() -> Element* {
    Element* next = TreeWalk_Next(stack);
    PushChildrenOf(stack, next);
    return next;
  });
}

Element* TreeWalk_Next(ElementStack& stack) { return stack.IsEmpty() ? nullptr : ElementStack_Pop(stack); }

// The answer says whether the stack was filled, not whether an element was found. Because the fill
// is in pre-order, popping the result yields descendants before their ancestors. Unlike the walks,
// a failure shows no alert.
bool Hierarchy_Contains(ElementStack& stack, Element* element) {
  ElementStack work;
  try {
    stack.Clear();
    if (element) {
      ElementStack_Push(work, element);
    } else {
      for (Element* e = Element_FirstFull(); e; e = Element_NextFull(e))
        if (!Element_GetParent(e)) ElementStack_Push(work, e);
    }
    // A cycle in the parent words cannot reach here from a root; the bound
    // keeps a damaged child chain from growing the stack without end.
    const int32_t limit = Element_CountAll();
    while (!work.IsEmpty()) {
      Element* e = ElementStack_Pop(work);
      if (stack.TopIndex() >= limit) throw StackException(1);
      ElementStack_Push(stack, e);
      PushChildrenOf(work, e);
    }
    return true;
  } catch (const StackException&) {
  } catch (const std::bad_alloc&) {
  }
  IntStack_Reset(stack);
  return false;
}

void SetDefaultLinkFlags() { gDefaultLinkFlags = 1; }

uint32_t DefaultLinkFlags() { return gDefaultLinkFlags; }

// Needs no renumbering beforehand, since it groups by parent instead of reading child lists.
// Elements on a parent loop are not reached from a root and are left out.
std::vector<Element*> Hierarchy_CollectDepthFirst() {
  std::vector<Element*> roots;
  std::unordered_map<const Element*, std::vector<Element*>> children;
  for (Element* e = Element_FirstFull(); e; e = Element_NextFull(e)) {
    if (Element* parent = Element_GetParent(e))
      children[parent].push_back(e);
    else
      roots.push_back(e);
  }
  std::vector<Element*> order;
  // Depth first without recursion: deep chains are no limit.
  std::vector<Element*> pending(roots.rbegin(), roots.rend());
  while (!pending.empty()) {
    Element* e = pending.back();
    pending.pop_back();
    order.push_back(e);
    // Pushing in reverse makes the first child pop first: with roots A, B and children C, D of A,
    // pending goes B A, then B D C, giving A, C, D, B.
    if (auto below = children.find(e); below != children.end())
      pending.insert(pending.end(), below->second.rbegin(), below->second.rend());
  }
  return order;
}
