#include "base/object_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace Atlas {
namespace {

// A record the way owners build them: the header first, then their data.
struct Item : ObjectNode {
  int value = 0;
};

struct Element : ObjectNodeFull {
  const char* name = "";
};

// Links the items into one list in the given order and returns the head.
template <typename T>
ObjectNode* Chain(std::vector<T>& items) {
  ObjectNode* previous = nullptr;
  for (T& item : items) {
    ObjectNodeInitPlain(&item);
    ObjectNodeInsertAfter(previous, &item);
    previous = &item;
  }
  return items.empty() ? nullptr : &items.front();
}

std::vector<int> Values(const ObjectNode* head) {
  std::vector<int> values;
  for (const ObjectNode* n = head; n; n = n->next) values.push_back(static_cast<const Item*>(n)->value);
  return values;
}

// Every next link is matched by the following node's previous link.
void ExpectConsistent(const ObjectNode* head) {
  ASSERT_TRUE(head == nullptr || head->previous == nullptr);
  for (const ObjectNode* n = head; n && n->next; n = n->next) EXPECT_EQ(n->next->previous, n);
}

// Exits 0 when the first three nodes of the process get the top three ids.
void CheckFirstIdsAndExit() {
  ObjectNode a;
  ObjectNode b;
  ObjectNodeFull c;
  ObjectNodeInit(&a, 3, 0);
  ObjectNodeInitPlain(&b);
  ObjectNodeInitFull(&c, 7);
  std::exit(a.id == 2147483647 && b.id == 2147483646 && c.id == 2147483645 ? 0 : 1);
}

TEST(ObjectNodeIdsDeathTest, AFreshProgramCountsDownFromTheTop) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a new process: the counter starts afresh
  EXPECT_EXIT(CheckFirstIdsAndExit(), ::testing::ExitedWithCode(0), "");
}

TEST(ObjectNodeIds, CounterSkipsZero) {
  TemporaryIds ids(2);
  EXPECT_EQ(ids.Next(), 2);
  EXPECT_EQ(ids.Next(), 1);
  EXPECT_EQ(ids.Next(), -1);
  EXPECT_EQ(ids.Next(), -2);

  ObjectNode a, b;
  ObjectNodeInit(&a, 1, 0);
  ObjectNodeInit(&b, 1, 0);
  EXPECT_EQ(b.id, a.id - 1);  // one program-wide counter
  ObjectNodeSetID(&a, 500);
  ObjectNodeNewID(&b);
  EXPECT_EQ(ObjectNodeID(&a), 500);
  EXPECT_EQ(ObjectNodeID(nullptr), 0);
}

TEST(ObjectNode, InitialisersSetHeaderAndHierarchy) {
  Element e;
  e.data = 9;
  e.attachments.push_back({1, &e});
  e.linkMode = 7;
  e.depth = 3;
  ObjectNodeInitFull(&e, 12);
  EXPECT_EQ(ObjectNodeKind(&e), 12);
  EXPECT_EQ(ObjectNodeClass(&e), kObjectNodeFullClass);
  EXPECT_EQ(e.data, 0u);
  EXPECT_EQ(e.linkMode, 1);
  EXPECT_EQ(e.depth, 0);
  EXPECT_EQ(e.attachments.size(), 1u);  // kept by InitFull
  ObjectNodeResetFull(&e, 12);
  EXPECT_TRUE(e.attachments.empty());

  ObjectNodeSetKind(&e, 5, 2);
  EXPECT_EQ(ObjectNodeKind(&e), 5);
  EXPECT_EQ(ObjectNodeClass(&e), 2);
  EXPECT_EQ(ObjectNodeAsFull(&e), nullptr);
  ObjectNodeSetFlags(&e, 1);  // not class 4 any more: ignored
  EXPECT_EQ(e.flags, 0u);
  ObjectNodeSetKind(&e, 5, kObjectNodeFullClass);
  ObjectNodeSetFlags(&e, 1);
  EXPECT_EQ(e.flags, 1u);
  EXPECT_EQ(ObjectNodeKind(nullptr), 0);
}

TEST(ObjectNode, WalkingAndSearching) {
  std::vector<Item> items(4);
  ObjectNode* head = Chain(items);
  for (int i = 0; i < 4; ++i) items[i].value = i + 1;
  ObjectNodeSetID(&items[2], 77);

  EXPECT_EQ(ObjectNodeCount(head), 4);
  EXPECT_EQ(ObjectNodeCount(nullptr), 0);
  EXPECT_EQ(ObjectNodeFirst(&items[3]), head);
  EXPECT_EQ(ObjectNodeLast(head), &items[3]);
  EXPECT_EQ(ObjectNodeNext(&items[3]), nullptr);
  EXPECT_EQ(ObjectNodeFindID(head, 77), &items[2]);
  EXPECT_EQ(ObjectNodeFindID(&items[3], 77), nullptr);
  EXPECT_EQ(ObjectNodeIndexOf(&items[1], &items[3]), 3);
  EXPECT_EQ(ObjectNodeIndexOf(&items[2], &items[1]), 0);
  EXPECT_EQ(ObjectNodeIndexOf(nullptr, &items[1]), 0);
  EXPECT_EQ(ObjectNodePosition(&items[2]), 3);
  EXPECT_EQ(ObjectNodeAt(head, 0), head);
  EXPECT_EQ(ObjectNodeAt(head, -3), head);
  EXPECT_EQ(ObjectNodeAt(head, 4), &items[3]);
  EXPECT_EQ(ObjectNodeAt(head, 5), nullptr);
  EXPECT_EQ(ObjectNodeAt(nullptr, 1), nullptr);
}

TEST(ObjectNode, LinkingKeepsBothDirectionsConsistent) {
  std::vector<Item> items(5);
  for (int i = 0; i < 5; ++i) items[i].value = i + 1;
  std::vector<Item> list(items.begin(), items.begin() + 3);  // 1 2 3
  ObjectNode* head = Chain(list);

  // Unlinking the head gives the old second node, now without a previous link.
  Item& first = list[0];
  head = ObjectNodeUnlink(head, &first);
  EXPECT_EQ(head, &list[1]);
  EXPECT_EQ(first.previous, nullptr);
  EXPECT_EQ(first.next, nullptr);
  ExpectConsistent(head);
  EXPECT_EQ(Values(head), (std::vector<int>{2, 3}));

  // A chain inserted in the middle.
  Item x, y;
  x.value = 8, y.value = 9;
  ObjectNodeInitPlain(&x);
  ObjectNodeInitPlain(&y);
  ObjectNodeInsertAfter(&x, &y);
  ObjectNodeInsertChainAfter(head, &x);
  ExpectConsistent(head);
  EXPECT_EQ(Values(head), (std::vector<int>{2, 8, 9, 3}));

  head = ObjectNodeUnlink(head, &x);  // from the middle
  EXPECT_EQ(Values(head), (std::vector<int>{2, 9, 3}));
  head = ObjectNodeUnlink(head, &list[2]);  // the tail
  EXPECT_EQ(Values(head), (std::vector<int>{2, 9}));
  ExpectConsistent(head);

  head = ObjectNodeMoveToFront(&y, &y);  // list and node the same: unchanged
  EXPECT_EQ(Values(ObjectNodeFirst(head)), (std::vector<int>{2, 9}));
  head = ObjectNodeMoveToFront(&list[1], &y);
  EXPECT_EQ(head, &y);
  ExpectConsistent(head);
  EXPECT_EQ(Values(head), (std::vector<int>{9, 2}));

  ObjectNode* reversed = ObjectNodeReverse(head);
  ExpectConsistent(reversed);
  EXPECT_EQ(Values(reversed), (std::vector<int>{2, 9}));

  Item lone;
  ObjectNodeInitPlain(&lone);
  EXPECT_EQ(ObjectNodeInsertAfter(nullptr, &lone), nullptr);
  EXPECT_EQ(lone.previous, nullptr);
  EXPECT_EQ(lone.next, nullptr);
}

std::int16_t CompareValues(const ObjectNode* a, const ObjectNode* b) {
  const int x = static_cast<const Item*>(a)->value / 10, y = static_cast<const Item*>(b)->value / 10;
  return std::int16_t(x > y ? 1 : x < y ? -1 : 0);
}

// Ordered insertion by the tens digit: each case starts from `list`,
// inserts `value` and expects `after`.
TEST(ObjectNodeLists, InsertOrderedGoesAfterItsEquals) {
  struct Case {
    std::vector<int> list;
    int value;
    std::vector<int> after;
  };
  const Case cases[] = {
      {{}, 25, {25}},                          // empty list: the node alone
      {{30, 40}, 15, {15, 30, 40}},            // before the head: the new head
      {{10, 30}, 20, {10, 20, 30}},            // in the middle
      {{10, 20}, 35, {10, 20, 35}},            // after the last
      {{21, 22, 30}, 23, {21, 22, 23, 30}},    // after every equal
      {{21, 22}, 23, {21, 22, 23}},            // equal to the last
      {{20}, 21, {20, 21}},                    // equal to a lone head: after it
  };
  for (const Case& c : cases) {
    std::vector<Item> items(c.list.size());
    ObjectNode* head = Chain(items);
    for (std::size_t i = 0; i < items.size(); ++i) items[i].value = c.list[i];
    Item node;
    ObjectNodeInitPlain(&node);
    node.value = c.value;
    node.next = &node;  // stale links from an earlier list are cleared
    head = ListInsertOrdered(head, &node, CompareValues);
    ExpectConsistent(head);
    EXPECT_EQ(Values(head), c.after) << "inserting " << c.value;
    EXPECT_EQ(head->previous, nullptr);
  }
}

TEST(ObjectNodeLists, AppendConcatAndUnlinkIfAny) {
  std::vector<Item> a(2), b(2);
  Item lone, stranger;
  ObjectNodeInitPlain(&lone);
  ObjectNodeInitPlain(&stranger);
  lone.value = 5, stranger.value = 9;

  // Appending to an empty list makes the node the head.
  ObjectNode* head = ListAppend(nullptr, &lone);
  EXPECT_EQ(head, &lone);
  EXPECT_EQ(lone.next, nullptr);

  ObjectNode* first = Chain(a);
  ObjectNode* second = Chain(b);
  a[0].value = 1, a[1].value = 2, b[0].value = 3, b[1].value = 4;
  EXPECT_EQ(ListConcat(nullptr, nullptr), nullptr);
  EXPECT_EQ(ListConcat(first, nullptr), first);
  EXPECT_EQ(ListConcat(nullptr, second), second);
  // A chain handed by a later node is still joined from its first node.
  head = ListConcat(first, &b[1]);
  EXPECT_EQ(head, first);
  ExpectConsistent(head);
  EXPECT_EQ(Values(head), (std::vector<int>{1, 2, 3, 4}));
  // A list joined to itself stays as it is.
  EXPECT_EQ(ListConcat(head, &a[1]), head);
  EXPECT_EQ(Values(head), (std::vector<int>{1, 2, 3, 4}));

  head = ListAppend(head, &lone);
  ExpectConsistent(head);
  EXPECT_EQ(Values(head), (std::vector<int>{1, 2, 3, 4, 5}));

  // Null and a node of no list or another list: nothing changes.
  EXPECT_EQ(ListUnlinkIfAny(head, nullptr), head);
  EXPECT_EQ(ListUnlinkIfAny(nullptr, &stranger), nullptr);
  Item other;
  ObjectNodeInitPlain(&other);
  ObjectNodeInsertAfter(&stranger, &other);
  EXPECT_EQ(ListUnlinkIfAny(head, &other), head);
  EXPECT_EQ(stranger.next, &other);
  EXPECT_EQ(Values(head), (std::vector<int>{1, 2, 3, 4, 5}));

  head = ListUnlinkIfAny(head, &a[0]);  // the head: its successor follows
  EXPECT_EQ(head, &a[1]);
  head = ListUnlinkIfAny(head, &b[0]);
  head = ListUnlinkIfAny(head, &lone);  // the tail
  ExpectConsistent(head);
  EXPECT_EQ(Values(head), (std::vector<int>{2, 4}));
  EXPECT_EQ(lone.previous, nullptr);
  EXPECT_EQ(lone.next, nullptr);
  head = ListUnlinkIfAny(head, &a[1]);
  head = ListUnlinkIfAny(head, &b[1]);
  EXPECT_EQ(head, nullptr);
}

TEST(ObjectNode, SortIsStableAndLeavesOrderedListsAlone) {
  std::vector<Item> items(6);
  const int values[] = {31, 12, 33, 11, 20, 32};  // tens digit is the key
  ObjectNode* head = Chain(items);
  for (int i = 0; i < 6; ++i) items[i].value = values[i];
  EXPECT_TRUE(SortNodeList(&head, CompareValues));
  ExpectConsistent(head);
  EXPECT_EQ(Values(head), (std::vector<int>{12, 11, 20, 31, 33, 32}));
  EXPECT_EQ(ObjectNodeLast(head)->next, nullptr);

  // Already in order: false and no link touched.
  std::vector<ObjectNode*> before;
  for (ObjectNode* n = head; n; n = n->next) before.push_back(n->previous);
  EXPECT_FALSE(SortNodeList(&head, CompareValues));
  int i = 0;
  for (ObjectNode* n = head; n; n = n->next) EXPECT_EQ(n->previous, before[i++]);

  EXPECT_FALSE(SortNodeList(&head, nullptr));
  ObjectNode* empty = nullptr;
  EXPECT_FALSE(SortNodeList(&empty, CompareValues));
}

// Builds a small scene the way the scene rebuilds its hierarchy.
struct Scene {
  std::vector<Element> elements = std::vector<Element>(6);
  // parents[i]: the index of element i's parent, -1 for top level.
  void Link(const int (&parents)[6]) {
    ObjectNode* previous = nullptr;
    for (Element& e : elements) {
      ObjectNodeInitFull(&e, 1);
      ObjectNodeInsertAfter(previous, &e);
      previous = &e;
    }
    for (int i = 0; i < 6; ++i) ObjectNodeSetParent(&elements[i], parents[i] < 0 ? nullptr : &elements[parents[i]]);
  }
  bool Rebuild() {
    std::vector<ObjectNode*> nodes;
    for (Element& e : elements) nodes.push_back(&e);
    return ObjectNodeRebuildHierarchy(nodes);
  }
  ObjectNode* operator[](int i) { return &elements[i]; }
};

TEST(ObjectNodeHierarchy, RebuildDerivesChildrenDepthsAndCounts) {
  Scene s;
  s.Link({-1, 0, 1, 0, -1, 4});
  EXPECT_FALSE(s.Rebuild());
  EXPECT_EQ(ObjectNodeDepth(s[2]), 2);
  EXPECT_EQ(ObjectNodeChildCount(s[0]), 2);
  EXPECT_EQ(ObjectNodeDescendantCount(s[0]), 3);
  EXPECT_EQ(ObjectNodeDescendantCount(s[1]), 1);
  // Linked at the front: child chains run against list order.
  EXPECT_EQ(ObjectNodeFirstChild(s[0]), s[3]);
  EXPECT_EQ(ObjectNodeNextSibling(s[3]), s[1]);
  EXPECT_EQ(ObjectNodeLastChild(s[0]), s[1]);
  EXPECT_EQ(ObjectNodeLastChild(s[2]), nullptr);
  EXPECT_EQ(ObjectNodeChildIndex(s[0], s[1]), 2);
  EXPECT_EQ(ObjectNodeChildIndex(s[0], s[2]), 0);
  EXPECT_EQ(ObjectNodeChildIndex(s[2], s[1]), 0);

  EXPECT_EQ(ObjectNodeRoot(s[2]), s[0]);
  EXPECT_EQ(ObjectNodeRoot(s[4]), s[4]);
  EXPECT_EQ(ObjectNodeAncestorAtDepth(s[2], 1), s[1]);
  EXPECT_EQ(ObjectNodeAncestorAtDepth(s[2], 2), s[2]);
  EXPECT_EQ(ObjectNodeAncestorAtDepth(s[2], 3), nullptr);
  EXPECT_EQ(ObjectNodeAncestorAtDepth(s[2], -1), nullptr);
  EXPECT_EQ(ObjectNodeCommonAncestor(s[2], s[3]), s[0]);
  EXPECT_EQ(ObjectNodeCommonAncestor(s[2], s[2]), s[2]);
  EXPECT_EQ(ObjectNodeCommonAncestor(s[2], s[5]), nullptr);
  EXPECT_TRUE(ObjectNodeIsAncestorOrSelf(s[2], s[2]));
  EXPECT_TRUE(ObjectNodeIsAncestorOrSelf(s[0], s[2]));
  EXPECT_FALSE(ObjectNodeIsAncestorOrSelf(s[2], s[0]));

  EXPECT_EQ(ObjectNodeNextRoot(s[0]), s[4]);
  EXPECT_EQ(ObjectNodeNextRoot(s[4]), nullptr);
  EXPECT_EQ(ObjectNodePrevRoot(s[3]), s[0]);
  EXPECT_EQ(ObjectNodePrevRoot(s[0]), nullptr);

  // Clearing keeps parent, option word and link mode.
  ObjectNodeSetOptionWord(s[1], 0x40);
  ObjectNodeSetLinkMode(s[1], 3);
  ObjectNodeClearHierarchy(s[1]);
  EXPECT_EQ(ObjectNodeParent(s[1]), s[0]);
  EXPECT_EQ(ObjectNodeOptionWord(s[1]), 0x40u);
  EXPECT_EQ(ObjectNodeLinkMode(s[1]), 3);
  EXPECT_EQ(ObjectNodeDepth(s[1]), 0);
  EXPECT_EQ(ObjectNodeFirstChild(s[1]), nullptr);
}

TEST(ObjectNodeHierarchy, ALoopingParentChainIsReportedAndTheRestIsNumbered) {
  Scene s;
  s.Link({2, 0, 1, -1, 3, 2});  // 0 -> 2 -> 1 -> 0, 5 hangs under the loop
  EXPECT_TRUE(s.Rebuild());
  EXPECT_EQ(ObjectNodeChildCount(s[3]), 1);
  EXPECT_EQ(ObjectNodeDescendantCount(s[3]), 1);
  EXPECT_EQ(ObjectNodeDepth(s[4]), 1);
  for (int i : {0, 1, 2, 5}) {
    EXPECT_EQ(ObjectNodeFirstChild(s[i]), nullptr) << i;
    EXPECT_EQ(ObjectNodeDescendantCount(s[i]), 0) << i;
  }
}

// What the hierarchy looked like when every node climbed all its ancestors:
// the numbers the rebuild must keep giving.
struct Numbers {
  std::vector<std::int32_t> depth, children, descendants;
  std::vector<std::vector<ObjectNode*>> chains;
  bool operator==(const Numbers&) const = default;
};

Numbers ByClimbingEveryAncestor(std::vector<Element>& nodes) {
  Numbers n;
  for (Element& e : nodes) {
    std::int32_t depth = 0, children = 0, descendants = 0;
    for (ObjectNode* a = ObjectNodeParent(&e); ObjectNodeAsFull(a); a = ObjectNodeParent(a)) ++depth;
    for (Element& other : nodes) {
      if (ObjectNodeParent(&other) == &e) ++children;
      for (ObjectNode* a = ObjectNodeParent(&other); ObjectNodeAsFull(a); a = ObjectNodeParent(a))
        if (a == &e) ++descendants;
    }
    std::vector<ObjectNode*> chain;
    for (auto other = nodes.rbegin(); other != nodes.rend(); ++other)
      if (ObjectNodeParent(&*other) == &e) chain.push_back(&*other);
    n.depth.push_back(depth);
    n.children.push_back(children);
    n.descendants.push_back(descendants);
    n.chains.push_back(chain);
  }
  return n;
}

Numbers AsRebuilt(std::vector<Element>& nodes) {
  Numbers n;
  for (Element& e : nodes) {
    n.depth.push_back(ObjectNodeDepth(&e));
    n.children.push_back(ObjectNodeChildCount(&e));
    n.descendants.push_back(ObjectNodeDescendantCount(&e));
    std::vector<ObjectNode*> chain;
    for (ObjectNode* c = ObjectNodeFirstChild(&e); c; c = ObjectNodeNextSibling(c)) chain.push_back(c);
    n.chains.push_back(chain);
  }
  return n;
}

// parents[i]: the index of node i's parent, -1 for top level.
std::vector<Element> Hierarchy(const std::vector<int>& parents) {
  std::vector<Element> nodes(parents.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    ObjectNodeInitFull(&nodes[i], 1);
    // Stale numbers from an earlier shape must not survive.
    ObjectNodeSetDepth(&nodes[i], 7);
    ObjectNodeSetDescendantCount(&nodes[i], 9);
  }
  for (std::size_t i = 0; i < nodes.size(); ++i)
    ObjectNodeSetParent(&nodes[i], parents[i] < 0 ? nullptr : &nodes[std::size_t(parents[i])]);
  return nodes;
}

std::vector<ObjectNode*> All(std::vector<Element>& nodes) {
  std::vector<ObjectNode*> all;
  for (Element& e : nodes) all.push_back(&e);
  return all;
}

TEST(ObjectNodeHierarchy, RebuildGivesTheNumbersOfClimbingEveryAncestor) {
  const auto binaryTree = [] {
    std::vector<int> p{-1};
    for (int i = 1; i < 31; ++i) p.push_back((i - 1) / 2);
    return p;
  };
  const auto chainBottomFirst = [] {
    std::vector<int> p;
    for (int i = 0; i < 12; ++i) p.push_back(i == 11 ? -1 : i + 1);
    return p;
  };
  const auto scrambled = [] {
    // Parents anywhere in the list, before or after their children.
    std::vector<int> p(40, -1);
    for (int i = 1; i < 40; ++i) p[std::size_t((i * 17) % 40)] = (((i - 1) / 3) * 17) % 40;
    return p;
  };
  const struct {
    const char* shape;
    std::vector<int> parents;
  } cases[] = {
      {"chain, top first", {-1, 0, 1, 2, 3, 4, 5}},
      {"chain, bottom first", chainBottomFirst()},
      {"star", {-1, 0, 0, 0, 0, 0}},
      {"binary tree", binaryTree()},
      {"forest, interleaved", {-1, -1, 0, 1, 2, 3, 0, 1, 6, -1, 9, 4}},
      {"scrambled", scrambled()},
  };
  for (const auto& c : cases) {
    std::vector<Element> nodes = Hierarchy(c.parents);
    const Numbers expected = ByClimbingEveryAncestor(nodes);
    EXPECT_FALSE(ObjectNodeRebuildHierarchy(All(nodes))) << c.shape;
    EXPECT_TRUE(AsRebuilt(nodes) == expected) << c.shape;
  }
}

TEST(ObjectNodeHierarchy, AnAncestorOutsideTheNodesIsCountedThrough) {
  // 0 -> 1 -> 2 -> 3, with 1 not among the rebuilt nodes.
  std::vector<Element> nodes = Hierarchy({-1, 0, 1, 2});
  ObjectNodeSetDescendantCount(&nodes[1], 0);
  EXPECT_FALSE(ObjectNodeRebuildHierarchy({&nodes[0], &nodes[2], &nodes[3]}));
  EXPECT_EQ(ObjectNodeDepth(&nodes[3]), 3);
  EXPECT_EQ(ObjectNodeDescendantCount(&nodes[0]), 2) << "2 and 3, not 1";
  EXPECT_EQ(ObjectNodeDescendantCount(&nodes[1]), 2);
  EXPECT_EQ(ObjectNodeChildCount(&nodes[1]), 1);
  EXPECT_EQ(ObjectNodeFirstChild(&nodes[1]), &nodes[2]);
  EXPECT_EQ(ObjectNodeFirstChild(&nodes[0]), nullptr) << "1 was not linked";
}

// Climbing every ancestor of every node took seconds here; one climb each
// does not.
TEST(ObjectNodeHierarchy, ATwentyThousandDeepChainIsRebuilt) {
  constexpr int kDepth = 20000;
  std::vector<int> parents(kDepth);
  for (int i = 0; i < kDepth; ++i) parents[std::size_t(i)] = i - 1;
  std::vector<Element> nodes = Hierarchy(parents);
  EXPECT_FALSE(ObjectNodeRebuildHierarchy(All(nodes)));
  EXPECT_EQ(ObjectNodeDepth(&nodes.back()), kDepth - 1);
  EXPECT_EQ(ObjectNodeDescendantCount(&nodes.front()), kDepth - 1);
  EXPECT_EQ(ObjectNodeDescendantCount(&nodes[kDepth / 2]), kDepth / 2 - 1);
  EXPECT_EQ(ObjectNodeFirstChild(&nodes[kDepth - 2]), &nodes.back());
}

TEST(ObjectNodeHierarchy, OtherClassesEndChains) {
  Scene s;
  s.Link({-1, 0, 1, -1, -1, -1});
  s.Rebuild();
  ObjectNode plain;
  ObjectNodeInit(&plain, 2, 1);
  ObjectNodeSetParent(s[0], &plain);  // parent of another class
  EXPECT_EQ(ObjectNodeRoot(s[2]), &plain);
  EXPECT_EQ(ObjectNodeParent(&plain), nullptr);
  EXPECT_EQ(ObjectNodeDepth(&plain), 0);
  ObjectNodeSetDepth(&plain, 5);  // ignored
  EXPECT_EQ(ObjectNodeDepth(&plain), 0);
  EXPECT_EQ(ObjectNodeParent(nullptr), nullptr);

  // Walking roots stops at a node of another class.
  ObjectNodeInsertAfter(s[1], &plain);
  EXPECT_EQ(ObjectNodeNextRoot(s[0]), &plain);
  EXPECT_EQ(ObjectNodePrevRoot(s[2]), nullptr);
}

TEST(ObjectNodeAttachments, SetFindAndRemove) {
  Element e;
  ObjectNodeInitFull(&e, 1);
  int a = 1, b = 2, c = 3;
  EXPECT_EQ(ObjectNodeSetAttachment(&e, &a, 1), nullptr);
  EXPECT_EQ(ObjectNodeSetAttachment(&e, &b, 2), nullptr);
  EXPECT_EQ(ObjectNodeFindAttachment(&e, 1), &a);

  // Re-setting a key moves its entry to the end.
  EXPECT_EQ(ObjectNodeSetAttachment(&e, &c, 1), &a);
  ASSERT_EQ(e.attachments.size(), 2u);
  EXPECT_EQ(e.attachments.back().key, 1);
  EXPECT_EQ(ObjectNodeFindAttachment(&e, 1), &c);

  // Null on a present key removes it.
  EXPECT_EQ(ObjectNodeSetAttachment(&e, nullptr, 2), &b);
  EXPECT_EQ(ObjectNodeFindAttachment(&e, 2), nullptr);
  EXPECT_EQ(e.attachments.size(), 1u);

  // Null on an absent key adds an entry that still reads as absent.
  EXPECT_EQ(ObjectNodeSetAttachment(&e, nullptr, 5), nullptr);
  EXPECT_EQ(e.attachments.size(), 2u);
  EXPECT_EQ(ObjectNodeFindAttachment(&e, 5), nullptr);
  EXPECT_EQ(ObjectNodeSetAttachment(&e, &a, 5), nullptr);  // replaces that entry
  EXPECT_EQ(ObjectNodeFindAttachment(&e, 5), &a);
  EXPECT_EQ(e.attachments.size(), 2u);

  ObjectNode plain;
  ObjectNodeInitPlain(&plain);
  EXPECT_EQ(ObjectNodeSetAttachment(&plain, &a, 1), nullptr);
  EXPECT_EQ(ObjectNodeFindAttachment(&plain, 1), nullptr);
  EXPECT_EQ(ObjectNodeFindAttachment(nullptr, 1), nullptr);
}

}  // namespace
}  // namespace Atlas
