#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/service_slot.h"

struct Element;
namespace Atlas {
struct ObjectNode;
}
class ConstraintEngine;

// One record of an ordered collection: `node` (the object) depends on
// `other` (the partner) through a relation of the given type; a node that
// depends on nothing has a null partner and type 0.
struct DependencyRecord {
  Atlas::ObjectNode* node;
  Atlas::ObjectNode* other;
  int32_t type;
};
// The records in the order the solver walks them; every operation below
// replaces the array as a whole.
using DependencyList = std::vector<DependencyRecord>;

// The program's dependency graph of elements, constraint nodes and IK
// handles. Each node's index is kept in the node's scratch word through the
// two callbacks the graph is made with.
class DependencyGraph {
 public:
  using IndexGetter = int32_t (*)(Atlas::ObjectNode* node);
  using IndexSetter = void (*)(Atlas::ObjectNode* node, int32_t index);

  virtual ~DependencyGraph() = default;
  // Clears every needed mark and restores the counts saved by the last
  // solve, keeping the relations.
  virtual void ResetMarks() = 0;
  // A relation from -> to of a type; to may be null (a node without relations).
  virtual void AddEdge(Atlas::ObjectNode* from, Atlas::ObjectNode* to, int32_t type) = 0;
  // Orders the dependants of the object (everything when null) into
  // `ordered`; false when relations are left in a cycle.
  virtual bool Solve(Atlas::ObjectNode* object) = 0;
  // Marks the node of the 1-based index and every node reachable from it.
  virtual void MarkDownstream(int32_t index) = 0;

  DependencyList ordered;  // the records of the last solve
};

bool DependencyGraphSolve(DependencyGraph* graph, Atlas::ObjectNode* object);
int32_t DependencyGraphOrderCount(const DependencyGraph* graph);
void DependencyGraphOrderEntry(const DependencyGraph* graph, int32_t index, DependencyRecord* out);
// Index 0 (an object without node) marks nothing.
void DependencyGraphMarkDownstream(DependencyGraph* graph, int32_t index);
void DependencyGraphResetMarks(DependencyGraph* graph);

// Solves the graph for the object (all objects when null) and takes its
// records; false, the list as it was, on a cycle or when memory runs out.
bool DependencyListFromGraph(DependencyList* list, Atlas::ObjectNode* object, DependencyGraph* graph);
// Drops the records before the first whose object passes the test; false,
// the list as it was, when none passes, the list is empty or memory runs out.
bool DependencyListDropLeading(DependencyList* list, bool (*test)(Atlas::ObjectNode* object));
// Whether a record has the object as its object (partners do not count).
bool DependencyListContains(const DependencyList* list, const Atlas::ObjectNode* object);
// The record at the 0-based index; null outside 0 .. count - 1.
const DependencyRecord* DependencyListEntryAt(const DependencyList* list, int32_t index);
// Called with the record count before each new array the list operations
// allocate; a hook that throws std::bad_alloc stands for memory running out.
using DependencyListAllocationHook = void (*)(std::size_t records);
void DependencyListSetAllocationHook(DependencyListAllocationHook hook);

// What the scene asks of constraints and rigging: IK handles, forces, the
// constraint lists elements own and the dependency graph.
class RiggingServices {
 public:
  virtual ~RiggingServices() = default;

  virtual std::unique_ptr<DependencyGraph> NewDependencyGraph(DependencyGraph::IndexGetter getIndex,
                                                              DependencyGraph::IndexSetter setIndex) = 0;

  // Constraint lists (nodes of object kind 23).
  virtual Atlas::ObjectNode* ConstraintListFree(Atlas::ObjectNode* first) = 0;  // answers null
  virtual Atlas::ObjectNode* ConstraintListFromTargets(Atlas::ObjectNode* first, Element* newOwner) = 0;
  virtual ConstraintEngine* GetConstraintEngineOf(Atlas::ObjectNode* node) = 0;
  virtual void ConstraintVectorAssign(Atlas::ObjectNode* node, std::vector<Element*>* targets) = 0;
  // The channel ids of a node's target entries (the channels the node keeps
  // on its constrained element).
  virtual std::vector<int32_t> ConstraintChannelIds(Atlas::ObjectNode* node) = 0;
  virtual int32_t ConstraintEngine_DependencyType(ConstraintEngine* engine) = 0;
  virtual void ConstraintCollectTargets(Atlas::ObjectNode* node) = 0;

  // Smoke, lighting stages and forces: position and rotation channels into
  // the transform record.
  virtual void ForceRecordApply(Element* element) = 0;

  // IK handles.
  virtual void IKHandleUpdate(Element* handle) = 0;
  virtual bool IKHandleIsActive(Element* handle) = 0;
  virtual void IKHandleToggleFollow(Element* handle) = 0;
  virtual bool IKHandleSolve(Element* handle) = 0;
  virtual void IKHandleClearSolvedFlag(Element* handle) = 0;
  virtual void IKHandleWriteTargetPosition(Element* handle) = 0;
  // The same position as a key at the current time (with undo).
  virtual void IKHandleKeyTargetPosition(Element* handle) = 0;
  virtual Element* IKHandleGetEndEffector(Element* handle) = 0;
  virtual Element* IKHandleGetChainRoot(Element* handle) = 0;
  // Every handle's solved chain that holds the element is let go (built
  // again from the hierarchy at its next solve): the element is going.
  virtual void IKHandleDropChainsWith(Element* element) = 0;
};

using Rigging = ServiceSlot<RiggingServices>;
