#pragma once
// Hierarchy bookkeeping: the parent word of each full element is the only
// stored link; child lists, depths and counts are rebuilt from it by
// renumbering the scene after every change of parents.  Walks below an
// element keep their state in a stack the caller owns and frees.
#include <cstdint>
#include <vector>

#include "animator/scene/element_stack.h"

struct Element;

// Alerts of string list 25102.
constexpr int16_t kHierarchyAlertList = 25102;
constexpr int16_t kAlertWalkAllFailed = 8;
constexpr int16_t kAlertWalkFailed = 9;
constexpr int16_t kAlertLinkFromFileFailed = 10;

// Rebuilds first child, next sibling, depth and the counts of every full
// element; true when the parent words form a cycle (the elements on it and
// under it are then left unlinked).  A child list runs in the reverse of
// global order.
bool Element_RenumberHierarchy();
// Up from the element while each parent has exactly one child.
Element* Element_ChainTop(Element* element);
// Links an element read in pre-order with its child count: the top of
// parentStack becomes its parent.  A stack error alerts and answers false.
bool Hierarchy_LinkFromPreorder(Element* element, int32_t childCount, ElementStack& parentStack,
                                ElementStack& countStack);
// The top ancestor: the last full element reached by following parents.
Element* Element_TopAncestor(Element* element);

// The direct children: Begin empties the stack, pushes them in child-list
// order and answers the top one; Next the following; null at the end.
// Children come out in global order.
Element* HierarchyWalk_Begin(Element* element, ElementStack& stack);
Element* HierarchyWalk_Next(ElementStack& stack);
// Every element below, depth first.
Element* HierarchyWalkAll_Begin(Element* element, ElementStack& stack);
Element* HierarchyWalkAll_Next(ElementStack& stack);
// Pops the next entry of any walk; null when empty.
Element* TreeWalk_Next(ElementStack& stack);
// Fills the stack in pre-order: the element and its subtree, or for null
// every root's tree, children in global order, the last root first.  False,
// stack emptied, on a stack error.
bool Hierarchy_Contains(ElementStack& stack, Element* element);
// Every full element of the scene, each after its parent: the roots in
// list order, each followed by its subtree (children in list order).
std::vector<Element*> Hierarchy_CollectDepthFirst();

// Groups of a model file (elements whose first deformation link names it) by
// their index in the file, a repeated index left out: the first, the rest
// through TreeWalk_Next (model_file_element.cpp).  A stack error frees the
// stack, alerts and answers null.
Element* ModelFile_FirstGroup(Element* modelFile, ElementStack& stack);
// The same walk gathered: the groups in that order.
std::vector<Element*> ModelFile_Groups(Element* modelFile);
// Every group that follows the model file, by index in the file, a repeated
// index included (a duplicated group follows the same place in the file).
std::vector<Element*> ModelFile_EveryGroup(const Element* modelFile);

// The link flags that legacy link records take (1 from start-up).
void SetDefaultLinkFlags();
uint32_t DefaultLinkFlags();
