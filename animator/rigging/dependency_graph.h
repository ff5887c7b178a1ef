#pragma once
// The order in which the constraint solver updates elements: a parent
// before its children, a constraint's target before what it constrains, an
// IK handle's chain before what follows it.  Nodes are released by their
// in-degree counts (Kahn's method), each released node at once releasing
// the dependants it freed; every released node of the solve adds one entry
// per dependency it had, the most recently added edge first.
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/scene/dependency_graph_services.h"

class DependencyOrderGraph final : public DependencyGraph {
 public:
  DependencyOrderGraph(IndexGetter getIndex, IndexSetter setIndex);
  ~DependencyOrderGraph() override;
  DependencyOrderGraph(const DependencyOrderGraph&) = delete;
  DependencyOrderGraph& operator=(const DependencyOrderGraph&) = delete;

  // The node of an element, made when it has none (indices count from 1).
  std::int32_t NodeOf(Atlas::ObjectNode* element);
  // Null `target` adds the source's node only.
  void AddEdge(Atlas::ObjectNode* source, Atlas::ObjectNode* target, std::int32_t value) override;
  // Every node unmarked, its pending count back to its in-degree.
  void Reset();
  void ResetNodes() override { Reset(); }
  // With a start element only it and what depends on it, directly or not,
  // are ordered; false when a cycle kept a marked node from release.
  bool Solve(Atlas::ObjectNode* start);
  // Solve on fresh counts (a graph solved before is reset first), the order
  // copied out.
  bool Order(Atlas::ObjectNode* root, DependencyList* out) override;
  const DependencyList& OrderFound() const { return order_; }

 private:
  struct Node {
    Atlas::ObjectNode* element;
    std::int32_t incoming = 0, outgoing = 0;  // first cells, 0 for none
    std::int32_t pending = 0;                 // -1 once released
    std::int32_t indegree = 0;
    bool marked = false;
  };
  struct Edge {
    std::int32_t source, target, value;
  };
  struct Cell {
    std::int32_t edge, next;
  };
  void Mark(std::int32_t node);
  void Release(std::int32_t node);
  std::int32_t Link(std::int32_t edge, std::int32_t head);
  Node& At(std::int32_t index) { return nodes_[std::size_t(index - 1)]; }

  IndexGetter getIndex_;
  IndexSetter setIndex_;
  std::vector<Node> nodes_;
  std::vector<Edge> edges_;
  std::vector<Cell> cells_;
  DependencyList order_;
  bool solvedOnce_ = false;
};

// The answer to the scene's DependencyGraphs slot.
DependencyGraphServices& DependencyOrderGraphs();
