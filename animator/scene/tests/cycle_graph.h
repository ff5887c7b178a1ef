#pragma once
// A dependency graph that orders the edges it is given and refuses a cycle,
// as the program's collector does.  `existing` edges stand for dependencies
// the scene holds that the test does not build (a constraint, an expression).
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "animator/scene/dependency_graph_services.h"

namespace scene_test {

using GraphEdges = std::vector<std::pair<Atlas::ObjectNode*, Atlas::ObjectNode*>>;

class CycleGraph final : public DependencyGraph {
 public:
  explicit CycleGraph(GraphEdges edges = {}) : edges_(std::move(edges)) {}
  void ResetMarks() override {}
  void MarkDownstream(std::int32_t) override {}
  void AddEdge(Atlas::ObjectNode* from, Atlas::ObjectNode* to, std::int32_t) override {
    if (to) edges_.push_back({from, to});
  }
  bool Solve(Atlas::ObjectNode*) override {
    ordered.clear();
    std::set<Atlas::ObjectNode*> done, path;
    for (const auto& e : edges_)
      if (!Visit(e.first, done, path)) return false;
    return true;
  }

 private:
  bool Visit(Atlas::ObjectNode* n, std::set<Atlas::ObjectNode*>& done, std::set<Atlas::ObjectNode*>& path) {
    if (done.count(n)) return true;
    if (!path.insert(n).second) return false;
    for (const auto& e : edges_)
      if (e.first == n && !Visit(e.second, done, path)) return false;
    path.erase(n);
    done.insert(n);
    return true;
  }
  GraphEdges edges_;
};

class CycleGraphs final : public DependencyGraphServices {
 public:
  std::unique_ptr<DependencyGraph> NewDependencyGraph(DependencyGraph::IndexGetter,
                                                      DependencyGraph::IndexSetter) override {
    return std::make_unique<CycleGraph>(existing);
  }
  GraphEdges existing;
};

}  // namespace scene_test
