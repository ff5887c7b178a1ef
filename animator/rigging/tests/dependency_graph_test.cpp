// The order the constraint solver updates elements in.
#include "animator/rigging/dependency_graph.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "base/object_list.h"

namespace {

std::int32_t IndexOf(Atlas::ObjectNode* node) { return std::int32_t(node->data); }
void SetIndex(Atlas::ObjectNode* node, std::int32_t index) { node->data = std::uint32_t(index); }

class DependencyGraphTest : public ::testing::Test {
 protected:
  // The order as letters: "B<A:7" is B after A through an edge of value 7,
  // "A" a node without dependencies.
  std::vector<std::string> Text(const DependencyList& order) const {
    std::vector<std::string> out;
    for (const DependencyEntry& e : order) {
      std::string s(1, Name(e.node));
      if (e.other) s += std::string("<") + Name(e.other) + ":" + std::to_string(e.type);
      out.push_back(s);
    }
    return out;
  }
  char Name(const Atlas::ObjectNode* node) const { return char('A' + (node - nodes_.data())); }
  Atlas::ObjectNode* N(char name) { return &nodes_[std::size_t(name - 'A')]; }

  std::array<Atlas::ObjectNode, 6> nodes_{};
  DependencyOrderGraph graph_{IndexOf, SetIndex};
};

using Lines = std::vector<std::string>;

TEST_F(DependencyGraphTest, AChainComesOutSourceFirstAndAnElementWithTwoDependenciesTwiceLaterEdgeFirst) {
  graph_.AddEdge(N('A'), N('B'), 1);
  graph_.AddEdge(N('B'), N('C'), 1);
  DependencyList order;
  ASSERT_TRUE(graph_.Order(nullptr, &order));
  EXPECT_EQ(Text(order), (Lines{"A", "B<A:1", "C<B:1"}));

  graph_.AddEdge(N('D'), N('C'), 4);
  ASSERT_TRUE(graph_.Order(nullptr, &order));
  // C waits for both A's chain and D; its later edge (from D) comes first.
  EXPECT_EQ(Text(order), (Lines{"A", "B<A:1", "D", "C<D:4", "C<B:1"}));
}

TEST_F(DependencyGraphTest, AStartElementOrdersOnlyItAndWhatDependsOnIt) {
  graph_.AddEdge(N('A'), N('B'), 1);
  graph_.AddEdge(N('B'), N('C'), 2);
  graph_.AddEdge(N('C'), N('D'), 3);
  graph_.AddEdge(N('E'), nullptr, 0);
  DependencyList order;
  ASSERT_TRUE(graph_.Order(N('B'), &order));
  EXPECT_EQ(Text(order), (Lines{"B<A:1", "C<B:2", "D<C:3"}));
  // Solving again without a start gives every element, the lone one too.
  ASSERT_TRUE(graph_.Order(nullptr, &order));
  EXPECT_EQ(Text(order), (Lines{"A", "B<A:1", "C<B:2", "D<C:3", "E"}));
}

TEST_F(DependencyGraphTest, ACycleFailsAndLeavesItsElementsOut) {
  graph_.AddEdge(N('A'), N('B'), 1);
  graph_.AddEdge(N('B'), N('A'), 1);
  graph_.AddEdge(N('C'), N('D'), 1);
  DependencyList order;
  EXPECT_FALSE(graph_.Order(nullptr, &order));
  EXPECT_EQ(Text(order), (Lines{"C", "D<C:1"}));
}

TEST_F(DependencyGraphTest, AResetSolveGivesTheFirstOrderAgain) {
  graph_.AddEdge(N('A'), N('C'), 1);
  graph_.AddEdge(N('B'), N('C'), 2);
  ASSERT_TRUE(graph_.Solve(nullptr));
  const Lines first = Text(graph_.OrderFound());
  EXPECT_EQ(first, (Lines{"A", "B", "C<B:2", "C<A:1"}));
  graph_.Reset();
  ASSERT_TRUE(graph_.Solve(nullptr));
  EXPECT_EQ(Text(graph_.OrderFound()), first);
  graph_.ResetNodes();
  DependencyList again;
  ASSERT_TRUE(graph_.Order(nullptr, &again));
  EXPECT_EQ(Text(again), first);
}

// An element's scratch word may hold what another owner left there: the
// graph trusts only the indices it gave, and gives the words back on going.
TEST_F(DependencyGraphTest, AStaleIndexWordIsNotTrustedAndTheWordsAreClearedAtTheEnd) {
  N('B')->data = 1;  // names A's node-to-be
  {
    DependencyOrderGraph graph(IndexOf, SetIndex);
    graph.AddEdge(N('A'), N('B'), 5);
    EXPECT_NE(graph.NodeOf(N('A')), graph.NodeOf(N('B')));
    DependencyList order;
    ASSERT_TRUE(graph.Order(nullptr, &order));
    EXPECT_EQ(Text(order), (Lines{"A", "B<A:5"}));
  }
  EXPECT_EQ(N('A')->data, 0u);
  EXPECT_EQ(N('B')->data, 0u);
}

// A long chain is released without recursion running out of stack.
TEST_F(DependencyGraphTest, ALongChainIsOrderedWhole) {
  std::vector<Atlas::ObjectNode> chain(200000);
  DependencyOrderGraph graph(IndexOf, SetIndex);
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) graph.AddEdge(&chain[i], &chain[i + 1], 1);
  DependencyList order;
  ASSERT_TRUE(graph.Order(nullptr, &order));
  ASSERT_EQ(order.size(), chain.size());
  EXPECT_EQ(order.back().node, &chain.back());
  EXPECT_EQ(order.back().other, &chain[chain.size() - 2]);
}

}  // namespace
