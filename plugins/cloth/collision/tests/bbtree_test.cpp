/*
 * Checks the bounding box tree's build, refit and overlap walks, and the six-word key helpers. The
 * larger tests build a tree from seeded random boxes and compare it, or the order of its visits,
 * with a plain recursive reference; the smaller ones use boxes whose result can be worked out by
 * hand. Trees are filled with AddItem and then need Rebuild before root is used. Tests of very
 * deep trees run their body on a small stack, where recursion over the depth would overflow.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "plugins/cloth/collision/tests/tree_support.h"

namespace {

constexpr int kDeep = 100000;

// Compares entries at equal indices, so the order in which the nodes are listed counts as well as
// the shape. Floats are compared without tolerance: the reference has to reach the same values,
// not close ones.
bool SameNodes(const std::vector<RefNode> &a, const std::vector<RefNode> &b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!(a[i].box == b[i].box) || a[i].splitWord != b[i].splitWord || a[i].splitValue != b[i].splitValue ||
            a[i].item != b[i].item || a[i].left != b[i].left || a[i].right != b[i].right)
            return false;
    }
    return true;
}

// An extent of 0 gives a point box. Braced initialisers are evaluated left to right, so the draws
// are taken in the order x, y, z and a seed repeats the same boxes.
BBox RandomBox(std::mt19937 &rng, float extent) {
    std::uniform_real_distribution<float> pos(-50, 50), size(0, extent);
    const Vec3 lo{pos(rng), pos(rng), pos(rng)};
    return BBox{lo, lo + Vec3{size(rng), size(rng), size(rng)}};
}

TEST(BBTree, AnEmptyTreeHasANullRootAndRefitsToNothing) {
    BBTree<TestItem> tree;
    tree.Rebuild();
    EXPECT_EQ(tree.root, nullptr);
    EXPECT_EQ(tree.maxDepth, 0);
    // The root is null here, so Refit has to accept a null node.
    tree.Refit(tree.root);
    EXPECT_EQ(tree.nodes.count, 0);
}

TEST(BBTree, OneItemIsALeafWithTheLeafSplitWord) {
    BBTree<TestItem> tree;
    const BBox box{{1, 2, 3}, {4, 5, 6}};
    TestItem *item = AddItem(tree, box, 7, 0x40);
    tree.Rebuild();
    ASSERT_NE(tree.root, nullptr);
    EXPECT_EQ(tree.root->item, &item->header);
    EXPECT_EQ(tree.root->box, box);
    EXPECT_EQ(tree.root->mask, 0x40u);
    EXPECT_EQ(tree.root->splitWord, 0x770000u);
    EXPECT_EQ(tree.maxDepth, 1);
    EXPECT_EQ(tree.nodes.count, 1);
}

TEST(BBTree, PartitionGoesByTheItemMinimumAndKeepsBothSidesNonEmpty) {
    {
        // Both minima at or below the midpoint 5: first left, second right.
        BBTree<TestItem> tree;
        // Minima 0 and 5 both pass the test against 5, which alone would leave the right side
        // empty. The last item of the range is then expected on the right, so that the split still
        // makes progress.
        AddItem(tree, BBox{{0, 0, 0}, {10, 0, 0}}, 1);
        AddItem(tree, BBox{{5, 0, 0}, {6, 0, 0}}, 2);
        tree.Rebuild();
        ASSERT_NE(tree.root->left, nullptr);
        EXPECT_EQ(reinterpret_cast<TestItem *>(tree.root->left->item)->id, 1);
        EXPECT_EQ(reinterpret_cast<TestItem *>(tree.root->right->item)->id, 2);
        EXPECT_EQ(tree.root->splitValue, 5.0f);
        // The low two bits of the split word hold the axis: 0 for x here, 1 for y in the last case
        // below.
        EXPECT_EQ(tree.root->splitWord & 3u, 0u);
    }
    {
        // Points at x = 0, 2, 4 (midpoint 2): 2 goes left with 0; then 4 right.
        BBTree<TestItem> tree;
        // Added from high to low, so the expected sides can come only from the partition and not
        // from the order of insertion.
        AddItem(tree, PointBox({4, 0, 0}), 4);
        AddItem(tree, PointBox({2, 0, 0}), 2);
        AddItem(tree, PointBox({0, 0, 0}), 0);
        tree.Rebuild();
        BBTreeNode *r = tree.root;
        ASSERT_EQ(r->right->item != nullptr, true);
        EXPECT_EQ(reinterpret_cast<TestItem *>(r->right->item)->id, 4);
        EXPECT_EQ(r->left->box, (BBox{{0, 0, 0}, {2, 0, 0}}));
    }
    {
        // A longest axis of y, with a tie between x and z kept at x otherwise.
        BBTree<TestItem> tree;
        AddItem(tree, PointBox({0, 0, 0}), 0);
        AddItem(tree, PointBox({1, 3, 1}), 1);
        tree.Rebuild();
        EXPECT_EQ(tree.root->splitWord & 3u, 1u);
    }
}

// With no extent the midpoint equals every minimum, so the comparison separates nothing and each
// level can take off just one item. This is the worst case for depth, which the small-stack tests
// below rely on.
TEST(BBTree, CoincidentItemsMakeATreeAsDeepAsTheirCount) {
    BBTree<TestItem> tree;
    const int n = 6;
    for (int i = 0; i < n; ++i) AddItem(tree, PointBox({1, 1, 1}), i);
    tree.Rebuild();
    EXPECT_EQ(tree.maxDepth, n);
    // Each level splits off the last item of its range as the right leaf.
    BBTreeNode *node = tree.root;
    for (int level = 1; level < n; ++level) {
        ASSERT_EQ(node->item, nullptr);
        ASSERT_NE(node->right->item, nullptr);
        // For n = 6 the right leaves carry the ids 5, 4, 3, 2, 1 from the top down, which leaves
        // id 0 at the bottom left.
        EXPECT_EQ(reinterpret_cast<TestItem *>(node->right->item)->id, n - level);
        node = node->left;
    }
    EXPECT_EQ(reinterpret_cast<TestItem *>(node->item)->id, 0);
}

TEST(BBTree, FaceBitsComparedWithTheParentAndTheEmptyBox) {
    BBTree<TestItem> tree;
    // The root has no parent, so its faces are compared with those of the empty box. A bit is set
    // where the two differ, and 1e20 is chosen to make one of them agree.
    AddItem(tree, BBox{{1e20f, 0, 0}, {1e20f, 1, 1}}, 0);
    AddItem(tree, BBox{{1e20f, 2, 0}, {1e20f, 3, 1}}, 1);
    tree.Rebuild();
    // min.x equals the empty box's 1e20: bit 16 clear, the other five set.
    EXPECT_EQ(tree.root->splitWord & 0x770000u, 0x760000u);
    // Left child on y: its min matches the root's on every axis, max.y differs.
    EXPECT_EQ(tree.root->left->splitWord, 0x770000u);  // leaves always carry all six

    BBTree<TestItem> three;
    // The midpoint of 0 to 10 is 5, so 0 and 1 share the left node. Its x range is 0 to 1 against
    // the root's 0 to 10, and y and z are 0 in both, which leaves bit 20 for max.x.
    AddItem(three, PointBox({0, 0, 0}), 0);
    AddItem(three, PointBox({1, 0, 0}), 1);
    AddItem(three, PointBox({10, 0, 0}), 2);
    three.Rebuild();
    // The left inner node (0..1) shares min with the root; only max.x differs.
    EXPECT_EQ(three.root->left->splitWord, 0x100000u);
}

TEST(BBTree, RandomTreesMatchTheRecursiveDefinition) {
    std::mt19937 rng(17);
    // Every third round, starting with the first, uses point boxes. Item counts grow from 1 to
    // 210, coincident points included.
    for (int round = 0; round < 20; ++round) {
        BBTree<TestItem> tree;
        std::vector<TestItem *> items;
        const int n = 1 + round * 10;
        for (int i = 0; i < n; ++i) items.push_back(AddItem(tree, RandomBox(rng, round % 3 ? 5.0f : 0.0f), i));
        // A few coincident points mixed in.
        for (int i = 0; i < round; ++i) items.push_back(AddItem(tree, PointBox({3, 3, 3}), n + i));
        tree.Rebuild();
        int refDepth = 0;
        const std::vector<RefNode> ref = RecursiveBuild(items, refDepth);
        const std::vector<RefNode> got = TreeNodes(tree);
        ASSERT_TRUE(SameNodes(ref, got)) << "round " << round;
        EXPECT_EQ(tree.maxDepth, refDepth);
        size_t leaves = 0;
        for (const RefNode &node : got) leaves += node.item >= 0;
        EXPECT_EQ(leaves, items.size());
        // Inner nodes have two children, so there is one fewer of them than leaves. Round 2 has 21
        // + 2 = 23 items and so expects 23 leaves and 22 inner nodes.
        EXPECT_EQ(got.size() - leaves, items.size() - 1);
    }
}

TEST(BBTree, RefitGivesExactUnionsAndKeepsTheShape) {
    std::mt19937 rng(5);
    BBTree<TestItem> tree;
    std::vector<TestItem *> items;
    // The masks cycle through five single bits, so the root's union must come to 0x1f.
    for (int i = 0; i < 60; ++i) items.push_back(AddItem(tree, RandomBox(rng, 4.0f), i, 1u << (i % 5)));
    tree.Rebuild();
    const std::vector<RefNode> before = TreeNodes(tree);
    for (TestItem *item : items) {
        // The cast comes before the subtraction because the generator's result is unsigned: a draw
        // of 3 gives -7 instead of wrapping. The x shift varies from item to item, so the items
        // change places relative to each other and the old splits no longer describe them.
        const Vec3 by{static_cast<float>(rng() % 20) - 10, 0, 3};
        item->header.box.min += by;
        item->header.box.max += by;
    }
    tree.Refit(tree.root);
    const std::vector<RefNode> after = TreeNodes(tree);
    ASSERT_EQ(before.size(), after.size());
    tree.nodes.StartIteration();
    while (BBTreeNode *n = tree.nodes.Next()) {
        if (n->item) {
            EXPECT_EQ(n->box, n->item->box);
            EXPECT_EQ(n->mask, n->item->mask);
            continue;
        }
        // Leaves are checked against their items and inner nodes against their children, which
        // together ties every box in the tree to the moved items.
        BBox u = n->left->box;
        u.Expand(n->right->box);
        EXPECT_EQ(n->box, u);
        EXPECT_EQ(n->mask, n->left->mask | n->right->mask);
    }
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(before[i].left, after[i].left);
        EXPECT_EQ(before[i].right, after[i].right);
        EXPECT_EQ(before[i].item, after[i].item);
        // Split words keep the values of the build even though the boxes they were derived from
        // have changed.
        EXPECT_EQ(before[i].splitWord, after[i].splitWord);
    }
    EXPECT_EQ(tree.root->mask, 0x1fu);
}

TEST(BBTree, RefitReportsAChildlessInnerNodeOnceAndGoesOn) {
    BBTree<TestItem> tree;
    AddItem(tree, PointBox({0, 0, 0}), 0);
    AddItem(tree, PointBox({1, 0, 0}), 1);
    tree.Rebuild();
    BBTreeNode orphanA, orphanB;
    orphanA.Init();
    orphanB.Init();
    // A mask other than zero shows that Refit really wrote the node: the zero expected below could
    // not be left over from Init.
    orphanA.mask = orphanB.mask = 5;
    BBTreeNode top;
    top.Init();
    top.left = &orphanA;
    top.right = &orphanB;
    testing::internal::CaptureStderr();
    tree.Refit(&top);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error...\n");
    EXPECT_EQ(orphanA.mask, 0u);
    EXPECT_EQ(orphanA.box, BBox::Empty());
}

// A cloth crumpled onto one point makes a tree as deep as its vertex count:
// 100,000 levels, far past what 256 KB allows a recursive build.  The build
// is quadratic in the depth by definition: about a minute in the sanitizer
// build.
TEST(BBTree, DeepTreesOfCoincidentPointsBuildAndRefitOnASmallStack) {
    // The body reports by return code, 1 for a wrong depth and 2 for a wrong root box, and 0 means
    // success.
    const int code = RunWithSmallStack(256 * 1024, 600, [] {
        BBTree<TestItem> tree;
        for (int i = 0; i < kDeep; ++i) AddItem(tree, PointBox({2, 2, 2}), i);
        tree.Rebuild();
        if (tree.maxDepth != kDeep) return 1;
        tree.Refit(tree.root);
        if (!(tree.root->box == PointBox({2, 2, 2}))) return 2;
        return 0;
    });
    EXPECT_EQ(code, 0);
}

TEST(BBTree, SelfQueryOfCoincidentPointsVisitsEveryPairOnceOnASmallStack) {
    const int code = RunWithSmallStack(256 * 1024, 120, [] {
        BBTree<TestItem> tree;
        const int n = 3000;
        for (int i = 0; i < n; ++i) AddItem(tree, PointBox({1, 1, 1}), i);
        tree.Rebuild();
        // One counter per ordered pair, nine million bytes, held by the vector on the heap because
        // the stack is only 256 KB. Just the half with i <= j is used.
        std::vector<unsigned char> seen(static_cast<size_t>(n) * n, 0);
        struct Counter : VUtils::BBCallback {
            std::vector<unsigned char> *seen;
            int n;
            bool Visit(void *a, void *b) override {
                int i = reinterpret_cast<TestItem *>(a)->id, j = reinterpret_cast<TestItem *>(b)->id;
                // A pair may arrive in either order, so it is sorted first; otherwise (2, 1) and
                // (1, 2) would count in different cells and a double visit would go unnoticed.
                if (i > j) std::swap(i, j);
                ++(*seen)[static_cast<size_t>(i) * n + j];
                return true;
            }
        } counter;
        counter.seen = &seen;
        counter.n = n;
        tree.CollideSelf(tree.root, &counter, 0.0f);
        // The diagonal is included: a self walk reports each item paired with itself once.
        for (int i = 0; i < n; ++i)
            for (int j = i; j < n; ++j)
                if (seen[static_cast<size_t>(i) * n + j] != 1) return 3;
        return 0;
    });
    EXPECT_EQ(code, 0);
}

TEST(BBTreeQuery, VisitingOrderMatchesTheRecursiveDefinition) {
    std::mt19937 rng(99);
    for (int round = 0; round < 10; ++round) {
        BBTree<TestItem> a, b;
        for (int i = 0; i < 200; ++i) AddItem(a, RandomBox(rng, 8.0f), i);
        for (int i = 0; i < 120; ++i) AddItem(b, RandomBox(rng, 8.0f), 1000 + i);
        a.Rebuild();
        b.Rebuild();
        // Margins run from 0 to 4.5, so the same kind of data is walked with few and with many
        // overlaps.
        const float margin = 0.5f * round;
        VisitLog refSelf, refPair;
        RecursiveCollideSelf(a.root, margin, refSelf);
        RecursiveCollideNodes(a.root, b.root, margin, refPair);
        RecordingCallback self, pair;
        a.CollideSelf(a.root, &self, margin);
        CollideNodes(a.root, b.root, &pair, margin);
        EXPECT_EQ(self.log, refSelf) << round;
        EXPECT_EQ(pair.log, refPair) << round;
        // The 200 items paired with themselves account for 200 entries; more than that proves that
        // real pairs were compared too.
        EXPECT_GT(self.log.size(), 200u);
    }
}

TEST(BBTreeQuery, OverlapIsInclusiveAtTheMargin) {
    struct Case {
        BBox a, b;
        float margin;
        bool overlap;
    };
    // The touching rows use coordinates and margins that floats hold exactly, such as 1.5 - 0.5 =
    // 1, so rounding cannot decide them.
    const BBox unit{{0, 0, 0}, {1, 1, 1}};
    const Case cases[] = {
        {unit, BBox{{1.5f, 0, 0}, {2, 1, 1}}, 0.5f, true},       // touching at the margin
        {unit, BBox{{1.5001f, 0, 0}, {2, 1, 1}}, 0.5f, false},   // any positive gap
        {unit, BBox{{0, -1.25f, 0}, {1, -0.25f, 1}}, 0.25f, true},
        {unit, BBox{{0, 0, 2}, {1, 1, 3}}, 0.5f, false},
        {PointBox({3, 3, 3}), PointBox({3, 3, 3}), 0.0f, true},  // equal point boxes
        {unit, BBox{{1, 0, 0}, {2, 1, 1}}, 0.0f, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.a.Overlaps(c.b, c.margin), c.overlap) << c.b.min.x << " " << c.b.min.y << " " << c.b.min.z;
        // One-item trees reduce the walk to a single leaf pair, so it must agree with the direct
        // box test.
        BBTree<TestItem> ta, tb;
        AddItem(ta, c.a, 0);
        AddItem(tb, c.b, 1);
        ta.Rebuild();
        tb.Rebuild();
        RecordingCallback cb;
        CollideNodes(ta.root, tb.root, &cb, c.margin);
        EXPECT_EQ(cb.log.size(), c.overlap ? 1u : 0u);
    }
}

TEST(BBTreeQuery, SelfWalksOfOneAndTwoLeaves) {
    BBTree<TestItem> one;
    TestItem *only = AddItem(one, PointBox({0, 0, 0}), 0);
    one.Rebuild();
    RecordingCallback cb;
    one.CollideSelf(one.root, &cb, 10.0f);
    EXPECT_EQ(cb.log, (VisitLog{{&only->header, &only->header}}));

    BBTree<TestItem> two;
    TestItem *l = AddItem(two, PointBox({0, 0, 0}), 0);
    // The gap of 5 exceeds the margin of 1, which leaves only the two self pairs, left leaf first.
    TestItem *r = AddItem(two, PointBox({5, 0, 0}), 1);
    two.Rebuild();
    RecordingCallback cb2;
    two.CollideSelf(two.root, &cb2, 1.0f);
    EXPECT_EQ(cb2.log, (VisitLog{{&l->header, &l->header}, {&r->header, &r->header}}));

    RecordingCallback none;
    two.CollideSelf(nullptr, &none, 1.0f);
    EXPECT_TRUE(none.log.empty());
}

TEST(BBTreeQuery, WhichNodeIsOpened) {
    // Hand-made nodes: a and b inner with equal volumes, two leaves each.
    int items[6] = {};
    auto leaf = [&](BBTreeNode &n, const BBox &box, int k) {
        n.Init();
        n.box = box;
        // The item is just an address that id turns back into an index. There is no real header
        // behind it, so the walk may hand it on but must not read through it.
        n.item = reinterpret_cast<ItemHeader *>(&items[k]);
    };
    BBTreeNode al, ar, bl, br, a, b, small;
    const BBox box{{0, 0, 0}, {2, 2, 2}};
    leaf(al, box, 0);
    leaf(ar, box, 1);
    leaf(bl, box, 2);
    leaf(br, box, 3);
    leaf(small, BBox{{0, 0, 0}, {3, 3, 3}}, 4);
    for (BBTreeNode *n : {&a, &b}) {
        n->Init();
        n->box = box;
    }
    a.left = &al;
    a.right = &ar;
    b.left = &bl;
    b.right = &br;
    auto id = [&](void *p) { return static_cast<int>(static_cast<int *>(p) - items); };
    auto ids = [&](const VisitLog &log) {
        std::vector<std::pair<int, int>> out;
        for (auto [x, y] : log) out.push_back({id(x), id(y)});
        return out;
    };
    using Ids = std::vector<std::pair<int, int>>;
    // Opening b first yields both leaves of a for item 2 and then for item 3. Had a been opened
    // first, the log would read 0-2, 0-3, 1-2, 1-3.
    RecordingCallback equal;
    CollideNodes(&a, &b, &equal, 0.0f);
    EXPECT_EQ(ids(equal.log), (Ids{{0, 2}, {1, 2}, {0, 3}, {1, 3}}));  // b opened first

    RecordingCallback leafA;
    // The leaf has the larger volume, 27 against 8, but has no children to open, so b is opened
    // regardless of size.
    CollideNodes(&small, &b, &leafA, 0.0f);
    EXPECT_EQ(ids(leafA.log), (Ids{{4, 2}, {4, 3}}));

    // An inner a against a larger leaf b: a is opened.
    RecordingCallback leafB;
    CollideNodes(&a, &small, &leafB, 0.0f);
    EXPECT_EQ(ids(leafB.log), (Ids{{0, 4}, {1, 4}}));
}

TEST(Keys, CompareKey6OrdersUnsignedWordsMostSignificantFirst) {
    uint32_t a[6], b[6];
    ZeroBlock24(a);
    ZeroBlock24(b);
    EXPECT_EQ(CompareKey6(a, b), 0);
    // The keys differ in the last word alone, so all six words have to be compared.
    a[5] = 2;
    b[5] = 1;
    EXPECT_EQ(CompareKey6(a, b), 1);
    EXPECT_EQ(CompareKey6(b, a), -1);
    // The first word now outranks the last, where a is still larger.
    b[0] = 1;
    EXPECT_EQ(CompareKey6(a, b), -1);
    // As a signed number this word would be negative and sort below 1.
    a[0] = 0x80000000u;
    EXPECT_EQ(CompareKey6(a, b), 1);
    uint32_t c[6] = {1, 2, 3, 4, 5, 6};
    ZeroBlock24(c);
    EXPECT_EQ(CompareKey6(c, b) , -1);
    for (uint32_t w : c) {
        EXPECT_EQ(w, 0u);
    }
}

}  // namespace

