#pragma once
// The constraint list of an element, ordered by engine, and what removing or
// retargeting a constraint does to the owner's channels; the spare element
// record the program keeps from start-up to exit.
#include <cstdint>

#include "animator/rigging/constraint_node.h"

class FWString;

// The folder of the constraint channels of an element; it goes once nothing
// refers to it any more.
constexpr std::int32_t kConstraintFolderChannel = 1960;

// The node's own channel id (0 = none); 0 for null.
std::int32_t GetLinkedElement(const ConstraintNode* node);
// The element of the node's engine; null without an engine.
Element* ConstraintNodeElement(const ConstraintNode* node);
// The n-th node from head (1-based); head itself for n <= 0, null past the end.
ConstraintNode* ConstraintListLinkNode(ConstraintNode* head, std::int32_t n);
// Links node in by its engine's GetPriority, highest first and after the
// nodes of equal value; answers the new head.  A node without engine counts 0.
ConstraintNode* ConstraintListMerge(ConstraintNode* head, ConstraintNode* node);
// Deletes the node's own channel with its run from the owner's list, and the
// folder 1960 once nothing refers to it; with recordUndo both are recorded.
void ConstraintItemApply(ConstraintNode* node, bool recordUndo);
// Locks or unlocks the owner's channels named by the node's channel targets.
void ConstraintTargetsOfElement(ConstraintNode* node);

// A new element record of kind 11 with a fresh temporary id, named `name`, or
// when null by 'STR#' 30009/19 with the kind's next number.
Element* TranslatorHelpersInit(const FWString* name);
// Frees the record; answers null.
Element* TranslatorScratchElementFree(Element* element);
