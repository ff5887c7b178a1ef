#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/service_slot.h"

struct Element;
namespace Atlas {
struct ObjectNode;
}
class ConstraintEngine;

// One dependency of an ordered collection: node depends on other through an
// edge of the given type (other is null for a root without edges).
struct DependencyEntry {
  Atlas::ObjectNode* node;
  Atlas::ObjectNode* other;
  int32_t type;
};
using DependencyList = std::vector<DependencyEntry>;

// The program's dependency graph of elements, constraint nodes and IK
// handles. Each node's index is kept in the node's scratch word through the
// two callbacks the graph is made with.
class DependencyGraph {
 public:
  using IndexGetter = int32_t (*)(Atlas::ObjectNode* node);
  using IndexSetter = void (*)(Atlas::ObjectNode* node, int32_t index);

  virtual ~DependencyGraph() = default;
  // Clears the per-node state, keeping the edges.
  virtual void ResetNodes() = 0;
  // An edge from -> to of a type; to may be null (a root without edges).
  virtual void AddEdge(Atlas::ObjectNode* from, Atlas::ObjectNode* to, int32_t type) = 0;
  // The dependants of root (everything when root is null) in evaluation
  // order; false on failure (a cycle, no memory).
  virtual bool Order(Atlas::ObjectNode* root, DependencyList* out) = 0;
};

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
  virtual Element* IKHandleGetTarget(Element* handle) = 0;
  virtual Element* IKHandleGetChainEnd(Element* handle) = 0;
};

using Rigging = ServiceSlot<RiggingServices>;
