#pragma once
// The constraint evaluation driver: collects the dependency records of the
// scene (or of what depends on one element) in dependency order and solves
// them, so that every element is updated after its parent, the IK handle
// that drives it, the constraint that aims it and the deformers it follows.
#include "animator/scene/rigging_services.h"

struct Element;
namespace Atlas {
struct ObjectNode;
}

// Relation codes of the dependency records.
constexpr int32_t kRelationNone = 0;
constexpr int32_t kRelationParent = 1;
constexpr int32_t kRelationIKHandle = 2;
constexpr int32_t kRelationIKTarget = 3;
constexpr int32_t kRelationAttachment = 4;
constexpr int32_t kRelationSkin = 6;
constexpr int32_t kRelationConstraintNode = 10000;
constexpr int32_t kRelationIgnored = 20000;

// Walks the list once, in order, inside the plug-in host's evaluation guard.
void Constraints_SolveList(const DependencyList& list);
void Constraints_EvaluateAll();
// The element and everything that depends on it, after their kind updates.
void Constraints_EvaluateFor(Element* element);
// The same for the element's top ancestor.
void Constraints_EvaluateForRoot(Element* element);
// The element and its dependants without the kind updates (while a value
// changes in a dialog or a drag).
void Element_EvaluateConstraintsFor(Element* element);
// The scene's records from the first whose element follows the object as its
// first deformation link; nothing when none does.
void Constraints_EvaluateForObject(Atlas::ObjectNode* object);
// The object Constraints_EvaluateForObject is working for, or null.
Atlas::ObjectNode* Constraints_CurrentObject();
// Runs each element's kind update once, the first time the list names it.
void Constraints_PrepareUpdate(const DependencyList& list);
