#include "plugins/cloth/collision/bbtree.h"

#include <utility>

uint32_t BBox::ChangedFaces(const BBox &parent) const {
    uint32_t bits = 0;
    for (int k = 0; k < 3; ++k) {
        if (!(min.At(k) == parent.min.At(k))) bits |= 1u << (16 + k);
        if (!(max.At(k) == parent.max.At(k))) bits |= 1u << (20 + k);
    }
    return bits;
}

namespace {

struct BuildFrame {
    ItemHeader **items;
    int32_t count;
    int32_t level;
    const BBox *parentBox;
    BBTreeNode **slot;
};

}  // namespace

BBTreeNode *BuildBBTree(Sequence<BBTreeNode> &nodes, ItemHeader **items, int32_t count, int32_t level,
                        const BBox &parentBox, int32_t &maxDepth) {
    BBTreeNode *root = nullptr;
    // Popping a frame makes its node, so nodes come from the Sequence in
    // pre-order: a node before its children, the left subtree before the right.
    std::vector<BuildFrame> stack;
    stack.push_back({items, count, level, &parentBox, &root});
    while (!stack.empty()) {
        const BuildFrame f = stack.back();
        stack.pop_back();
        if (f.count < 1) continue;
        if (f.level > maxDepth) maxDepth = f.level;
        BBTreeNode *node = nodes.NewElement();
        node->Init();
        *f.slot = node;
        if (f.count == 1) {
            ItemHeader *item = f.items[0];
            node->item = item;
            node->box.Expand(item->box);
            node->mask = item->mask;
            node->splitWord = kLeafSplitWord;
            node->splitValue = 0.0f;
            continue;
        }
        // The OR of the items' masks equals the OR of the children's.
        uint32_t mask = 0;
        for (int32_t k = 0; k < f.count; ++k) {
            node->box.Expand(f.items[k]->box);
            mask |= f.items[k]->mask;
        }
        const int32_t axis = node->box.LongestAxis();
        const float split = (node->box.min.At(axis) + node->box.max.At(axis)) * 0.5f;
        node->splitValue = split;
        node->splitWord = static_cast<uint32_t>(axis) | node->box.ChangedFaces(*f.parentBox);
        node->mask = mask;

        int32_t i = 0;
        int32_t j = f.count - 1;
        while (i <= j) {
            // Right only when the minimum lies beyond the midpoint; a NaN goes right.
            if (!(f.items[i]->box.min.At(axis) <= split)) {
                std::swap(f.items[i], f.items[j]);
                --j;
            } else {
                ++i;
            }
        }
        int32_t nLeft = i;
        if (nLeft == 0) nLeft = 1;
        if (j == f.count - 1) nLeft -= 1;

        stack.push_back({f.items + nLeft, f.count - nLeft, f.level + 1, &node->box, &node->right});
        stack.push_back({f.items, nLeft, f.level + 1, &node->box, &node->left});
    }
    return root;
}

void RefitBBTree(BBTreeNode *node) {
    if (!node) return;
    bool reported = false;
    // Post-order: a node is finished after its left, then its right subtree.
    std::vector<std::pair<BBTreeNode *, bool>> stack;
    stack.push_back({node, false});
    while (!stack.empty()) {
        auto [n, childrenDone] = stack.back();
        stack.pop_back();
        if (!childrenDone) {
            n->box.SetEmpty();
            if (n->item) {
                n->box = n->item->box;
                n->mask = n->item->mask;
                continue;
            }
            stack.push_back({n, true});
            if (n->right) stack.push_back({n->right, false});
            if (n->left) stack.push_back({n->left, false});
            continue;
        }
        n->mask = 0;
        for (BBTreeNode *c : {n->left, n->right}) {
            if (!c) continue;
            n->box.Expand(c->box);
            n->mask |= c->mask;
        }
        if (!n->left && !n->right && !reported) {
            std::fputs("Error...\n", stderr);
            reported = true;
        }
    }
}

namespace {

// One pending step of a query: a pair walk (a, b) or a self walk of a.
struct QueryTask {
    BBTreeNode *a;
    BBTreeNode *b;
    bool self;
};

// Pushes what CollideNodes(a, b) recurses into, last call first.
void PushPairChildren(std::vector<QueryTask> &stack, BBTreeNode *a, BBTreeNode *b) {
    bool openA;
    if (b->IsLeaf()) {
        openA = true;
    } else if (a->IsLeaf()) {
        openA = false;
    } else {
        openA = b->box.Volume() < a->box.Volume();
    }
    if (openA) {
        if (a->right) stack.push_back({a->right, b, false});
        if (a->left) stack.push_back({a->left, b, false});
    } else {
        if (b->right) stack.push_back({a, b->right, false});
        if (b->left) stack.push_back({a, b->left, false});
    }
}

void RunQuery(std::vector<QueryTask> &stack, VUtils::BBCallback *cb, float margin) {
    while (!stack.empty()) {
        const QueryTask t = stack.back();
        stack.pop_back();
        if (t.self) {
            BBTreeNode *n = t.a;
            if (n->IsLeaf()) cb->Visit(n->item, n->item);
            // Left pairs, right pairs, then the pairs across.
            if (n->left && n->right) stack.push_back({n->left, n->right, false});
            if (n->right) stack.push_back({n->right, nullptr, true});
            if (n->left) stack.push_back({n->left, nullptr, true});
            continue;
        }
        if (!t.a->box.Overlaps(t.b->box, margin)) continue;
        if (t.a->IsLeaf() && t.b->IsLeaf() && t.a != t.b) cb->Visit(t.a->item, t.b->item);
        PushPairChildren(stack, t.a, t.b);
    }
}

}  // namespace

void CollideNodes(BBTreeNode *a, BBTreeNode *b, VUtils::BBCallback *cb, float margin) {
    if (!a || !b) return;
    std::vector<QueryTask> stack;
    stack.reserve(128);
    stack.push_back({a, b, false});
    RunQuery(stack, cb, margin);
}

void CollideSelfNodes(BBTreeNode *node, VUtils::BBCallback *cb, float margin) {
    if (!node) return;
    std::vector<QueryTask> stack;
    stack.reserve(128);
    stack.push_back({node, nullptr, true});
    RunQuery(stack, cb, margin);
}

void ZeroBlock24(uint32_t key[6]) {
    for (int k = 0; k < 6; ++k) key[k] = 0;
}

int CompareKey6(const uint32_t a[6], const uint32_t b[6]) {
    for (int k = 0; k < 6; ++k) {
        if (a[k] < b[k]) return -1;
        if (a[k] > b[k]) return 1;
    }
    return 0;
}
