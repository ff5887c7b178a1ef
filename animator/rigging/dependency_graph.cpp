/*
 * Builds a graph of elements and writes their update order into `ordered`. Nodes, edges and cells
 * sit in vectors and refer to one another by 1-based index, with 0 for none, so growth of a vector
 * breaks no link. AddEdge fills the graph, Solve marks the wanted nodes and releases those with no
 * pending dependency. ResetMarks has to come between two solves, since released nodes stay at -1
 * and would give no records again.
 */
#include "animator/rigging/dependency_graph.h"

#include <utility>

DependencyGraphSolver::DependencyGraphSolver(IndexGetter getIndex, IndexSetter setIndex)
    : getIndex_(getIndex), setIndex_(setIndex) {}

// Puts every element's index back to 0, which NodeOf takes as no node. The setter is given the
// element pointers, so the elements must outlive the graph.
DependencyGraphSolver::~DependencyGraphSolver() {
  for (const Node& n : nodes_) setIndex_(n.element, 0);
}

std::int32_t DependencyGraphSolver::NodeOf(Atlas::ObjectNode* element) {
  const std::int32_t known = getIndex_(element);
  // An index this graph never gave (another graph's, or a stale word) is not
  // trusted.
  if (known > 0 && known <= std::int32_t(nodes_.size()) && At(known).element == element) return known;
  nodes_.push_back(Node{element});
  const auto index = std::int32_t(nodes_.size());
  setIndex_(element, index);
  return index;
}

// Puts a new cell in front of the list that starts at `head` and returns the new first cell.
std::int32_t DependencyGraphSolver::Link(std::int32_t edge, std::int32_t head) {
  cells_.push_back(Cell{edge, head});
  return std::int32_t(cells_.size());
}

void DependencyGraphSolver::AddEdge(Atlas::ObjectNode* source, Atlas::ObjectNode* target, std::int32_t value) {
  const std::int32_t from = NodeOf(source);
  if (!target) return;
  const std::int32_t to = NodeOf(target);
  edges_.push_back(Edge{from, to, value});
  const auto edge = std::int32_t(edges_.size());
  // Every edge takes two cells, one per list. If edges 1 and 2 lead to the same node, its incoming
  // cells are 2 and 4; the list starts at 4 and goes on to 2.
  At(from).outgoing = Link(edge, At(from).outgoing);
  At(to).incoming = Link(edge, At(to).incoming);
  ++At(to).pending;
  ++At(to).indegree;
}

void DependencyGraphSolver::ResetMarks() {
  for (Node& n : nodes_) {
    n.marked = false;
    n.pending = n.indegree;
  }
}

// Uses a work list instead of recursion. The marked test also ends the walk on a cycle.
void DependencyGraphSolver::MarkDownstream(std::int32_t node) {
  if (node <= 0 || node > std::int32_t(nodes_.size())) return;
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
void DependencyGraphSolver::Release(std::int32_t node) {
  std::vector<std::pair<std::int32_t, std::int32_t>> stack;  // node, next outgoing cell
  auto emit = [&](std::int32_t n) {
    Node& a = At(n);
    if (a.marked) {
      // A node without dependencies still needs a record, so it gets one with a null source.
      // Unmarked nodes are released too, because marked ones may wait for them, but they add
      // nothing.
      if (!a.incoming) ordered.push_back({a.element, nullptr, 0});
      for (std::int32_t c = a.incoming; c; c = cells_[std::size_t(c - 1)].next) {
        const Edge& e = edges_[std::size_t(cells_[std::size_t(c - 1)].edge - 1)];
        ordered.push_back({a.element, At(e.source).element, e.value});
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
    // The position moves on before emit runs: emit may grow the stack, which leaves `cell`
    // dangling.
    cell = c.next;
    Node& target = At(edges_[std::size_t(c.edge - 1)].target);
    if (target.pending > 0 && --target.pending == 0) emit(edges_[std::size_t(c.edge - 1)].target);
  }
}

bool DependencyGraphSolver::Solve(Atlas::ObjectNode* start) {
  // Saves the counts for ResetMarks. Nodes at -1 are already released and keep the count saved
  // before.
  for (Node& n : nodes_)
    if (n.pending >= 0) n.indegree = n.pending;
  if (start) {
    const std::int32_t known = getIndex_(start);
    if (known > 0 && known <= std::int32_t(nodes_.size()) && At(known).element == start) DependencyGraphMarkDownstream(this, known);
  } else {
    for (Node& n : nodes_) n.marked = true;
  }
  ordered.clear();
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
    // Only a pass that releases nothing can judge. If node 1 waits for node 2, the first pass
    // counts 1 as blocked and then frees it through 2; the next pass finds none blocked.
    if (released == 0) return blocked == 0;
  }
}

namespace {

class OrderGraphs final : public DependencyGraphServices {
 public:
  std::unique_ptr<DependencyGraph> NewDependencyGraph(DependencyGraph::IndexGetter getIndex,
                                                      DependencyGraph::IndexSetter setIndex) override {
    return std::make_unique<DependencyGraphSolver>(getIndex, setIndex);
  }
};

}  // namespace

DependencyGraphServices& DependencyGraphSolvers() {
  static OrderGraphs graphs;
  return graphs;
}
