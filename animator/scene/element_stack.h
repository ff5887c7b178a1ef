#pragma once
// Element stacks: ordered lists of elements on the base library's value
// stack, which the layout window, the scene lists and the render hand-off
// fill in a chosen order and sort.  Fills empty the stack first unless
// noted, and answer false, with the stack emptied, on a stack error.
#include <cstdint>

#include "animator/scene/rigging_services.h"
#include "base/value_stack.h"

struct Element;

using ElementStack = Atlas::ValueStack;

// The base stack's operations by the names the scene uses: the top index (-1
// when empty), entry n (throws StackException 4 out of range), emptying and
// freeing.
int32_t IntStack_TopIndex(const ElementStack& stack);
Element* IntStack_At(const ElementStack& stack, int32_t index);
void IntStack_Reset(ElementStack& stack);
void ElementStack_Push(ElementStack& stack, Element* element);
Element* ElementStack_Pop(ElementStack& stack);
void ElementStack_Init2(ElementStack& a, ElementStack& b);
void ElementStack_Free2(ElementStack& a, ElementStack& b);

bool ElementStack_FillAll(ElementStack& stack);
bool ElementStack_FillFull(ElementStack& stack);
// These two append without emptying.
bool ElementStack_PushFull(ElementStack& stack);
bool ElementStack_PushLightweight(ElementStack& stack);  // storage classes 2 and 3
bool ElementStack_PushChildren(ElementStack& stack, Element* element);  // child-list order
// Appends every full element whose flag bit equals value, flipping the bit
// on each one appended.
bool ElementStack_PushFlagged(ElementStack& stack, int bit, bool value);
// The elements of a dependency list, then the full elements it lacks, then
// the scene-wide element of kind 11.
bool ElementStack_FillFromList(ElementStack& stack, const DependencyList& list);
bool ElementStack_FillInEvaluationOrder(ElementStack& stack, Element* element);
// The element's subtree (or the whole hierarchy), then the model files, the
// world and the materials in global order.
bool ElementStack_FillModelFiles(ElementStack& stack, Element* element);
// Light-weight elements first, then the full elements in hierarchy order.
bool ElementStack_FillHierarchy(ElementStack& stack);

// The scene-wide hierarchy order: entry 0 the element of kind 11, every full
// element after all of its descendants (popping yields the pre-order).
// Rebuilt only after it went stale.
ElementStack& ElementStack_HierarchyOrder();
void HierarchyOrder_Invalidate();
ElementStack& ElementStack_RenumberAndOrder();

// Re-orderings of a stack that holds every element: entries 0 to top are
// overwritten in place, entries beyond the stack are not written.
// Each material followed by the groups linked to it; the groups without one;
// everything else.
void ElementStack_FillMaterials(ElementStack& stack);
// Each light no other light owns, followed by the lights it owns and the
// lighting stages attached to it; everything else.
void ElementStack_FillLights(ElementStack& stack);
// Each model file followed by its groups; every element that follows no
// model file.
void ElementStack_FillModelFilesAll(ElementStack& stack);

// Every element in the order of a layout order mode (1-9: list order, the
// hierarchy, by name, by label, materials, model files, by vertex count,
// lights, list order); false for another mode or when it cannot be filled.
bool ElementStack_FillInLayoutOrder(ElementStack& stack, int16_t mode);

// Sorts: direction -1 in the comparison's order, 1 reversed; each comparison
// answers -1, 0 or 1.
int16_t CompareByName(const Element* a, const Element* b);
// Labels ascending, with 0 and 9 after every other label, 9 after 0; ties by name.
int16_t CompareByLabel(const Element* a, const Element* b);
// A group's vertex count (0 for other elements), larger first; ties by name.
int16_t CompareByVertexCount(const Element* a, const Element* b);
// A group's view-sort distance (0 for other elements), larger first; ties by
// address, lower first.
int16_t CompareByDistance(const Element* a, const Element* b);
void ElementStack_SortByName(ElementStack& stack, int32_t direction);
void ElementStack_SortByLabel(ElementStack& stack, int32_t direction);
void ElementStack_SortByVertexCount(ElementStack& stack, int32_t direction);
void ElementStack_SortByDistance(ElementStack& stack, int32_t direction);
