/*
 * Sets and clears the marks that leave elements, or the children of full elements, out of the
 * layout window. The show and hide commands each hand a test to SetShownWhere, which runs it over
 * all stacked elements and changes those that match through Element_SetLayoutShown. Changes are
 * posted once at the end, and only when at least one mark really changed.
 */
#include "animator/layout/layout_hide.h"

#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_stack.h"
#include "animator/scene/selection.h"

namespace {

void PostHideChanges() {
  Element_PostChange(19, nullptr, 0x4FFFFF0);
  Element_PostChange(25, nullptr, 0x4FFFFF0);
  Element_PostChange(26, ChangeNumber(2), 0x4FFFFF0);
  Element_PostChange(39, nullptr, 0x7FFFFFFF);
}

template <class Match>
void SetShownWhere(bool shown, Match match) {
  ElementStack stack;
  if (!ElementStack_FillAll(stack)) return;
  bool changed = false;
  // The top index is inclusive, and an empty stack must answer less than 0 for the loop to be
  // skipped.
  for (std::int32_t i = 0; i <= IntStack_TopIndex(stack); ++i) {
    Element* element = IntStack_At(stack, i);
    // The setter answers false when the mark already stood as asked, so repeating a command posts
    // nothing.
    if (match(element) && Element_SetLayoutShown(element, shown)) changed = true;
  }
  if (changed) PostHideChanges();
}

}  // namespace

bool Element_SetLayoutShown(Element* element, bool shown) {
  if (!element || element->kind == kKindWorld) return false;
  // Full elements keep the mark among their hierarchy flags, the others as the bit of value 2 in
  // their own flags. Hiding an element with flags 5 gives 7 and true; hiding it again leaves 7 and
  // gives false.
  if (Element_IsFull(element)) {
    const std::uint32_t old = Element_GetHierarchyFlags(element);
    const std::uint32_t bit = 1u << kHierMarkSelf;
    const std::uint32_t now = shown ? (old & ~bit) : (old | bit);
    Element_SetHierarchyFlags(element, now);
    return now != old;
  }
  const std::uint32_t old = element->flags;
  element->flags = shown ? (old & ~2u) : (old | 2u);
  return element->flags != old;
}

void Layout_ShowElements(bool selected) {
  SetShownWhere(true, [&](Element* e) { return Element_IsSelected(e) == selected; });
}

void Layout_HideElements(bool selected) {
  SetShownWhere(false, [&](Element* e) { return Element_IsSelected(e) == selected; });
}

void Layout_HideKind(std::int32_t kind) {
  SetShownWhere(false, [&](Element* e) { return e->kind == kind; });
}

void Layout_ShowKind(std::int32_t kind) {
  SetShownWhere(true, [&](Element* e) { return e->kind == kind; });
}

void Selection_ToggleOptionBit15() {
  bool any = false;
  for (auto* node = Selection_Head(); node; node = static_cast<SelectionNode*>(node->next)) {
    Element* element = node->element;
    if (!Element_IsFull(element)) continue;
    // Each element flips its own bit, so a mixed selection stays mixed with the two groups
    // swapped.
    Element_SetHierarchyFlags(element, Element_GetHierarchyFlags(element) ^ (1u << kHierMarkBranch));
    any = true;
  }
  if (any) PostHideChanges();
}
