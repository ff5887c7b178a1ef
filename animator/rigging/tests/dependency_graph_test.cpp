// The order the constraint solver updates elements in.
#include "animator/rigging/dependency_graph.h"

#include <gtest/gtest.h>

#include <array>
#include <new>
#include <string>
#include <vector>

#include "base/object_list.h"

namespace {

// Builds small dependency graphs, solves them into lists and checks how those lists are read,
// searched and trimmed. The graph finds its node for an object through IndexOf and SetIndex, which
// keep an index in the object's data word, so that word is state shared by every graph over the
// same objects. AddEdge enters relations, DependencyListFromGraph orders them into records, and
// the tests call DependencyGraphResetMarks before solving a kept graph again.
std::int32_t IndexOf(Atlas::ObjectNode* node) { return std::int32_t(node->data); }
void SetIndex(Atlas::ObjectNode* node, std::int32_t index) { node->data = std::uint32_t(index); }

class DependencyGraphTest : public ::testing::Test {
 protected:
  // The order as letters: "B<A:7" is B after A through an edge of value 7,
  // "A" a node without dependencies.
  std::vector<std::string> Text(const DependencyList& order) const {
    std::vector<std::string> out;
    for (const DependencyRecord& e : order) {
      std::string s(1, Name(e.node));
      if (e.other) s += std::string("<") + Name(e.other) + ":" + std::to_string(e.type);
      out.push_back(s);
    }
    return out;
  }
  // The letter is the node's offset in nodes_, so this works only for pointers into that array:
  // offset 2 gives 'C'. N is the inverse.
  char Name(const Atlas::ObjectNode* node) const { return char('A' + (node - nodes_.data())); }
  Atlas::ObjectNode* N(char name) { return &nodes_[std::size_t(name - 'A')]; }

  // Declared before graph_ and so destroyed after it. The graph writes to the data words of its
  // objects when it goes, and they must still exist then.
  std::array<Atlas::ObjectNode, 6> nodes_{};
  DependencyGraphSolver graph_{IndexOf, SetIndex};
};

using Lines = std::vector<std::string>;

struct Relation {
  char from, to;  // to 0: a node without relations
  std::int32_t code;
};

TEST_F(DependencyGraphTest, TheListTakesTheGraphsOrderOneRecordPerIncomingRelationTheLastEnteredFirst) {
  struct Case {
    const char* name;
    std::vector<Relation> relations;
    char object;  // 0: the whole scene
    Lines expected;
  };
  // A node gives one record per incoming relation, or a single one without partner if it has none.
  // In the chain, C waits for both B and D, so D comes before it, and C's two records follow with
  // the later edge, 4, ahead of 1. For a single object the list starts at that object: A is not
  // listed itself and appears only as B's partner.
  const Case cases[] = {
      {"no nodes", {}, 0, {}},
      {"no relations, in entry order", {{'C', 0, 0}, {'A', 0, 0}, {'B', 0, 0}}, 0, {"C", "A", "B"}},
      {"relations from a, b, c", {{'A', 'D', 1}, {'B', 'D', 2}, {'C', 'D', 3}}, 0, {"A", "B", "C", "D<C:3", "D<B:2", "D<A:1"}},
      {"a chain", {{'A', 'B', 1}, {'B', 'C', 1}, {'D', 'C', 4}}, 0, {"A", "B<A:1", "D", "C<D:4", "C<B:1"}},
      {"the same relation twice", {{'A', 'B', 7}, {'A', 'B', 7}}, 0, {"A", "B<A:7", "B<A:7"}},
      {"one object and its dependants", {{'A', 'B', 1}, {'B', 'C', 2}, {'C', 'D', 3}, {'E', 0, 0}}, 'B',
       {"B<A:1", "C<B:2", "D<C:3"}},
      {"one object nothing depends on", {{'A', 'B', 1}, {'A', 'C', 2}}, 'C', {"C<A:2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The nodes are shared by all cases, so each starts with cleared index words.
    for (Atlas::ObjectNode& n : nodes_) n.data = 0;
    DependencyGraphSolver graph(IndexOf, SetIndex);
    for (const Relation& r : c.relations) graph.AddEdge(N(r.from), r.to ? N(r.to) : nullptr, r.code);
    DependencyList list{{N('F'), nullptr, 0}};  // what a list held before is replaced
    ASSERT_TRUE(DependencyListFromGraph(&list, c.object ? N(c.object) : nullptr, &graph));
    EXPECT_EQ(Text(list), c.expected);
    EXPECT_EQ(DependencyGraphOrderCount(&graph), std::int32_t(c.expected.size()));
    // Reads the order from the graph record by record and compares it with the list, so the two
    // views must agree in count, sequence and content.
    for (std::int32_t i = 0; i < DependencyGraphOrderCount(&graph); ++i) {
      DependencyRecord r{};
      DependencyGraphOrderEntry(&graph, i, &r);
      const DependencyRecord* at = DependencyListEntryAt(&list, i);
      ASSERT_NE(at, nullptr);
      EXPECT_TRUE(r.node == at->node && r.other == at->other && r.type == at->type) << i;
    }
    // The size itself is the first index past the end; it and -1 answer null.
    EXPECT_EQ(DependencyListEntryAt(&list, std::int32_t(list.size())), nullptr);
    EXPECT_EQ(DependencyListEntryAt(&list, -1), nullptr);
  }
}

TEST_F(DependencyGraphTest, ACycleFailsAndTheListKeepsWhatItHeld) {
  graph_.AddEdge(N('A'), N('B'), 1);
  graph_.AddEdge(N('B'), N('A'), 1);
  // C and D could be ordered by themselves, but one cycle anywhere fails the whole call, and no
  // partial order reaches the list.
  graph_.AddEdge(N('C'), N('D'), 1);
  DependencyList list{{N('E'), nullptr, 0}, {N('F'), N('E'), 3}};
  EXPECT_FALSE(DependencyListFromGraph(&list, nullptr, &graph_));
  EXPECT_EQ(Text(list), (Lines{"E", "F<E:3"}));
}

// Memory running out while the new array is made: the list stays as it was.
TEST_F(DependencyGraphTest, AFailingAllocationLeavesTheListAsItWas) {
  graph_.AddEdge(N('A'), N('B'), 1);
  DependencyList list{{N('E'), nullptr, 0}};
  // The hook stays set until it is replaced, so both failing calls run under it and their results
  // are kept in variables. It is taken out before the checks and before the calls that have to
  // succeed.
  DependencyListSetAllocationHook([](std::size_t) { throw std::bad_alloc(); });
  const bool filled = DependencyListFromGraph(&list, nullptr, &graph_);
  // The solve may have left marks before it failed; they are cleared so that the same graph can be
  // solved again below.
  DependencyGraphResetMarks(&graph_);
  DependencyList two{{N('E'), nullptr, 0}, {N('F'), nullptr, 0}};
  // The predicate accepts record 0, so with memory this call would return true and drop nothing.
  // The false can therefore only come from the allocation.
  const bool dropped = DependencyListDropLeading(&two, [](Atlas::ObjectNode*) { return true; });
  DependencyListSetAllocationHook(nullptr);
  EXPECT_FALSE(filled);
  EXPECT_EQ(Text(list), (Lines{"E"}));
  EXPECT_FALSE(dropped);
  EXPECT_EQ(Text(two), (Lines{"E", "F"}));
  // With memory the same calls succeed.
  EXPECT_TRUE(DependencyListFromGraph(&list, nullptr, &graph_));
  EXPECT_EQ(Text(list), (Lines{"A", "B<A:1"}));
}

// The predicate receives just the object, so the one to accept is handed over in this global,
// which must be set before each call.
Atlas::ObjectNode* gPassing = nullptr;
bool IsPassing(Atlas::ObjectNode* object) { return object == gPassing; }

TEST_F(DependencyGraphTest, DroppingLeadingRecordsStopsAtTheFirstThatPasses) {
  const DependencyList full{{N('A'), nullptr, 0}, {N('B'), N('A'), 1}, {N('C'), N('B'), 2}};
  struct Case {
    const char* name;
    DependencyList list;
    Atlas::ObjectNode* passing;
    bool result;
    Lines expected;
  };
  // With C passing, A and B are dropped and the remaining record still names B as its partner. If
  // nothing passes, the list is kept whole and the result is false; it is not emptied.
  const Case cases[] = {
      {"record 0 passes", full, N('A'), true, {"A", "B<A:1", "C<B:2"}},
      {"only the last passes", full, N('C'), true, {"C<B:2"}},
      {"none passes", full, N('E'), false, {"A", "B<A:1", "C<B:2"}},
      {"an empty list", {}, N('A'), false, {}},
      {"a partner does not pass", {{N('B'), N('A'), 1}}, N('A'), false, {"B<A:1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DependencyList list = c.list;
    gPassing = c.passing;
    EXPECT_EQ(DependencyListDropLeading(&list, IsPassing), c.result);
    EXPECT_EQ(Text(list), c.expected);
  }
}

TEST_F(DependencyGraphTest, ContainsLooksAtObjectsOnly) {
  const DependencyList list{{N('B'), N('A'), 1}, {N('C'), N('B'), 2}};
  EXPECT_TRUE(DependencyListContains(&list, N('C')));
  EXPECT_TRUE(DependencyListContains(&list, N('B')));
  EXPECT_FALSE(DependencyListContains(&list, N('A')));  // a partner only
  const DependencyList empty;
  EXPECT_FALSE(DependencyListContains(&empty, N('A')));
}

TEST_F(DependencyGraphTest, AKeptGraphSolvedAgainAfterAResetGivesTheSameOrder) {
  graph_.AddEdge(N('A'), N('C'), 1);
  graph_.AddEdge(N('B'), N('C'), 2);
  graph_.AddEdge(N('C'), N('D'), 3);
  for (char object : {char(0), 'C'}) {
    SCOPED_TRACE(object ? "one object" : "the whole scene");
    Atlas::ObjectNode* o = object ? N(object) : nullptr;
    // Also needed on the second round, where the marks of the whole scene solve would otherwise
    // still be set.
    DependencyGraphResetMarks(&graph_);
    DependencyList first, again;
    ASSERT_TRUE(DependencyListFromGraph(&first, o, &graph_));
    DependencyGraphResetMarks(&graph_);
    ASSERT_TRUE(DependencyListFromGraph(&again, o, &graph_));
    EXPECT_EQ(Text(again), Text(first));
    EXPECT_FALSE(first.empty());
  }
}

TEST_F(DependencyGraphTest, MarkingDownstreamEndsOnACycleWithEveryNodeOfItMarked) {
  // A -> B -> C -> B, and D apart.
  graph_.AddEdge(N('A'), N('B'), 1);
  graph_.AddEdge(N('B'), N('C'), 1);
  graph_.AddEdge(N('C'), N('B'), 1);
  graph_.AddEdge(N('D'), nullptr, 0);
  DependencyGraphMarkDownstream(&graph_, 0);  // an object without node: nothing
  // Marking follows edges forwards only: from B it reaches C, returns to the marked B and stops. A
  // leads into the cycle but is not downstream of it.
  DependencyGraphMarkDownstream(&graph_, graph_.NodeOf(N('B')));
  for (char c : {'B', 'C'}) EXPECT_TRUE(graph_.Marked(graph_.NodeOf(N(c)))) << c;
  EXPECT_FALSE(graph_.Marked(graph_.NodeOf(N('A'))));
  EXPECT_FALSE(graph_.Marked(graph_.NodeOf(N('D'))));
  DependencyGraphResetMarks(&graph_);
  for (char c : {'A', 'B', 'C', 'D'}) EXPECT_FALSE(graph_.Marked(graph_.NodeOf(N(c)))) << c;
}

// An element's scratch word may hold what another owner left there: the
// graph trusts only the indices it gave, and gives the words back on going.
TEST_F(DependencyGraphTest, AStaleIndexWordIsNotTrustedAndTheWordsAreClearedAtTheEnd) {
  N('B')->data = 1;  // names A's node-to-be
  {
    // A is entered first and gets index 1, the value already in B's word. If that word were
    // believed, both objects would share a node and the edge would become a loop.
    DependencyGraphSolver graph(IndexOf, SetIndex);
    graph.AddEdge(N('A'), N('B'), 5);
    EXPECT_NE(graph.NodeOf(N('A')), graph.NodeOf(N('B')));
    DependencyList order;
    ASSERT_TRUE(DependencyListFromGraph(&order, nullptr, &graph));
    EXPECT_EQ(Text(order), (Lines{"A", "B<A:5"}));
  }
  // The inner block has ended, so the graph is destroyed and has cleared the words it set.
  EXPECT_EQ(N('A')->data, 0u);
  EXPECT_EQ(N('B')->data, 0u);
}

// A long chain is released without recursion running out of stack.
TEST_F(DependencyGraphTest, ALongChainIsOrderedWhole) {
  // Must outlive the graph, which clears the nodes' words at its end. Every node but the first has
  // one incoming edge, so there is exactly one record per node.
  std::vector<Atlas::ObjectNode> chain(200000);
  DependencyGraphSolver graph(IndexOf, SetIndex);
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) graph.AddEdge(&chain[i], &chain[i + 1], 1);
  DependencyList order;
  ASSERT_TRUE(DependencyListFromGraph(&order, nullptr, &graph));
  ASSERT_EQ(order.size(), chain.size());
  EXPECT_EQ(order.back().node, &chain.back());
  EXPECT_EQ(order.back().other, &chain[chain.size() - 2]);
}

}  // namespace
