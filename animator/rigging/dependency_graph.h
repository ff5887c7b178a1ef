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

class DependencyGraphSolver final : public DependencyGraph {
 public:
  DependencyGraphSolver(IndexGetter getIndex, IndexSetter setIndex);
  ~DependencyGraphSolver() override;
  DependencyGraphSolver(const DependencyGraphSolver&) = delete;
  DependencyGraphSolver& operator=(const DependencyGraphSolver&) = delete;

  // The node of an element, made when it has none (indices count from 1).
  std::int32_t NodeOf(Atlas::ObjectNode* element);
  // Null `target` adds the source's node only.
  void AddEdge(Atlas::ObjectNode* source, Atlas::ObjectNode* target, std::int32_t value) override;
  // Every node unmarked, its pending count back to the one saved by the
  // last solve.
  void ResetMarks() override;
  // With a start element only it and what depends on it, directly or not,
  // give records; false when a cycle kept a node from release.
  bool Solve(Atlas::ObjectNode* start) override;
  void MarkDownstream(std::int32_t node) override;
  bool Marked(std::int32_t node) const { return node > 0 && node <= std::int32_t(nodes_.size()) && nodes_[std::size_t(node - 1)].marked; }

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
  void Release(std::int32_t node);
  std::int32_t Link(std::int32_t edge, std::int32_t head);
  Node& At(std::int32_t index) { return nodes_[std::size_t(index - 1)]; }

  IndexGetter getIndex_;
  IndexSetter setIndex_;
  std::vector<Node> nodes_;
  std::vector<Edge> edges_;
  std::vector<Cell> cells_;
};

// The answer to the scene's DependencyGraphs slot.
DependencyGraphServices& DependencyGraphSolvers();
