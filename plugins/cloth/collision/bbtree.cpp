#include "plugins/cloth/collision/bbtree.h"

#include <cstdio>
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

// One pending step of a query: a pair walk (a, b) whose boxes are already
// known to overlap, or a self walk of a.  Pairs are tested before they are
// pushed: one that fails would visit nothing, so the order is unchanged.
struct QueryTask {
    BBTreeNode *a;
    BBTreeNode *b;
    bool self;
};

class Query {
public:
    Query(VUtils::BBCallback *cb, float margin) : cb_(cb), margin_(margin) { stack_.reserve(128); }

    void PushPair(BBTreeNode *a, BBTreeNode *b) {
        if (a->box.Overlaps(b->box, margin_)) stack_.push_back({a, b, false});
    }
    void PushSelf(BBTreeNode *n) { stack_.push_back({n, nullptr, true}); }

    void Run() {
        while (!stack_.empty()) {
            const QueryTask t = stack_.back();
            stack_.pop_back();
            if (t.self)
                Self(t.a);
            else
                Pair(t.a, t.b);
        }
    }

private:
    // Left pairs, right pairs, then the pairs across: the last two wait on
    // the stack while the left subtree is walked.
    void Self(BBTreeNode *n) {
        for (;;) {
            if (n->IsLeaf()) cb_->Visit(n->item, n->item);
            if (n->left && n->right) PushPair(n->left, n->right);
            if (n->right) PushSelf(n->right);
            if (!n->left) return;
            n = n->left;
        }
    }

    // The left child pair is walked at once instead of being pushed and
    // popped straight away; the right one waits on the stack as before.
    void Pair(BBTreeNode *a, BBTreeNode *b) {
        for (;;) {
            if (a->IsLeaf() && b->IsLeaf() && a != b) cb_->Visit(a->item, b->item);
            bool openA;
            if (b->IsLeaf()) {
                openA = true;
            } else if (a->IsLeaf()) {
                openA = false;
            } else {
                openA = b->box.Volume() < a->box.Volume();
            }
            BBTreeNode *first = openA ? a->left : b->left;
            BBTreeNode *second = openA ? a->right : b->right;
            if (second) {
                if (openA)
                    PushPair(second, b);
                else
                    PushPair(a, second);
            }
            if (!first) return;
            BBTreeNode *na = openA ? first : a;
            BBTreeNode *nb = openA ? b : first;
            if (!na->box.Overlaps(nb->box, margin_)) return;
            a = na;
            b = nb;
        }
    }

    VUtils::BBCallback *cb_;
    float margin_;
    std::vector<QueryTask> stack_;
};

}  // namespace

void CollideNodes(BBTreeNode *a, BBTreeNode *b, VUtils::BBCallback *cb, float margin) {
    if (!a || !b) return;
    Query query(cb, margin);
    query.PushPair(a, b);
    query.Run();
}

void CollideSelfNodes(BBTreeNode *node, VUtils::BBCallback *cb, float margin) {
    if (!node) return;
    Query query(cb, margin);
    query.PushSelf(node);
    query.Run();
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
