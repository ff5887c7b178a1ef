#include "animator/rigging/dependency_graph.h"

#include <utility>

DependencyOrderGraph::DependencyOrderGraph(IndexGetter getIndex, IndexSetter setIndex)
    : getIndex_(getIndex), setIndex_(setIndex) {}

DependencyOrderGraph::~DependencyOrderGraph() {
  for (const Node& n : nodes_) setIndex_(n.element, 0);
}

std::int32_t DependencyOrderGraph::NodeOf(Atlas::ObjectNode* element) {
  const std::int32_t known = getIndex_(element);
  // An index this graph never gave (another graph's, or a stale word) is not
  // trusted.
  if (known > 0 && known <= std::int32_t(nodes_.size()) && At(known).element == element) return known;
  nodes_.push_back(Node{element});
  const auto index = std::int32_t(nodes_.size());
  setIndex_(element, index);
  return index;
}

std::int32_t DependencyOrderGraph::Link(std::int32_t edge, std::int32_t head) {
  cells_.push_back(Cell{edge, head});
  return std::int32_t(cells_.size());
}

void DependencyOrderGraph::AddEdge(Atlas::ObjectNode* source, Atlas::ObjectNode* target, std::int32_t value) {
  const std::int32_t from = NodeOf(source);
  if (!target) return;
  const std::int32_t to = NodeOf(target);
  edges_.push_back(Edge{from, to, value});
  const auto edge = std::int32_t(edges_.size());
  At(from).outgoing = Link(edge, At(from).outgoing);
  At(to).incoming = Link(edge, At(to).incoming);
  ++At(to).pending;
  ++At(to).indegree;
}

void DependencyOrderGraph::Reset() {
  for (Node& n : nodes_) {
    n.marked = false;
    n.pending = n.indegree;
  }
}

void DependencyOrderGraph::Mark(std::int32_t node) {
  std::vector<std::int32_t> work{node};
  while (!work.empty()) {
    const std::int32_t n = work.back();
    work.pop_back();
    if (At(n).marked) continue;
    At(n).marked = true;
    for (std::int32_t c = At(n).outgoing; c; c = cells_[std::size_t(c - 1)].next)
      work.push_back(edges_[std::size_t(cells_[std::size_t(c - 1)].edge - 1)].target);
  }
}

// Depth first without recursion: a freed dependant is released before the
// releasing node goes on to its next outgoing edge.
void DependencyOrderGraph::Release(std::int32_t node) {
  std::vector<std::pair<std::int32_t, std::int32_t>> stack;  // node, next outgoing cell
  auto emit = [&](std::int32_t n) {
    Node& a = At(n);
    if (a.marked) {
      if (!a.incoming) order_.push_back({a.element, nullptr, 0});
      for (std::int32_t c = a.incoming; c; c = cells_[std::size_t(c - 1)].next) {
        const Edge& e = edges_[std::size_t(cells_[std::size_t(c - 1)].edge - 1)];
        order_.push_back({a.element, At(e.source).element, e.value});
      }
    }
    a.pending = -1;
    stack.emplace_back(n, a.outgoing);
  };
  emit(node);
  while (!stack.empty()) {
    auto& [n, cell] = stack.back();
    if (!cell) {
      stack.pop_back();
      continue;
    }
    const Cell c = cells_[std::size_t(cell - 1)];
    cell = c.next;
    Node& target = At(edges_[std::size_t(c.edge - 1)].target);
    if (target.pending > 0 && --target.pending == 0) emit(edges_[std::size_t(c.edge - 1)].target);
  }
}

bool DependencyOrderGraph::Solve(Atlas::ObjectNode* start) {
  for (Node& n : nodes_)
    if (n.pending >= 0) n.indegree = n.pending;
  solvedOnce_ = true;
  if (start) {
    const std::int32_t known = getIndex_(start);
    if (known > 0 && known <= std::int32_t(nodes_.size()) && At(known).element == start) Mark(known);
  } else {
    for (Node& n : nodes_) n.marked = true;
  }
  order_.clear();
  for (;;) {
    std::int32_t released = 0, blocked = 0;
    for (std::int32_t i = 1; i <= std::int32_t(nodes_.size()); ++i) {
      if (At(i).pending == 0) {
        Release(i);
        ++released;
      } else if (At(i).pending > 0) {
        ++blocked;
      }
    }
    if (released == 0) return blocked == 0;
  }
}

bool DependencyOrderGraph::Order(Atlas::ObjectNode* root, DependencyList* out) {
  if (solvedOnce_) Reset();
  const bool solved = Solve(root);
  if (out) *out = order_;
  return solved;
}

namespace {

class OrderGraphs final : public DependencyGraphServices {
 public:
  std::unique_ptr<DependencyGraph> NewDependencyGraph(DependencyGraph::IndexGetter getIndex,
                                                      DependencyGraph::IndexSetter setIndex) override {
    return std::make_unique<DependencyOrderGraph>(getIndex, setIndex);
  }
};

}  // namespace

DependencyGraphServices& DependencyOrderGraphs() {
  static OrderGraphs graphs;
  return graphs;
}
