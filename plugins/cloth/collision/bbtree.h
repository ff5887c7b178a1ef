#pragma once
// Binary trees of axis-aligned boxes over the detector's items, built
// top-down by midpoint splits of the longest axis and refitted bottom-up,
// and the two pair queries that walk them.
//
// Build, Refit and the queries run on explicit stacks: a tree over n
// coincident items is n levels deep, and a cloth crumpled onto one point
// must not overflow the host's stack.  Node order, partition and visiting
// order are exactly those of the depth-first recursive definitions.

#include <cstdint>
#include <type_traits>
#include <vector>

#include "plugins/cloth/collision/key6.h"
#include "plugins/cloth/collision/sequence.h"

struct CollisionMeshRecord;

inline constexpr float kBoxEmpty = 1e20f;

inline Vec3 Vec3Min(const Vec3 &a, const Vec3 &b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
}
inline Vec3 Vec3Max(const Vec3 &a, const Vec3 &b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
}

struct BBox {
    Vec3 min, max;

    void SetEmpty() {
        min = {kBoxEmpty, kBoxEmpty, kBoxEmpty};
        max = {-kBoxEmpty, -kBoxEmpty, -kBoxEmpty};
    }
    static BBox Empty() {
        BBox b;
        b.SetEmpty();
        return b;
    }
    void Expand(const BBox &b) {
        min = Vec3Min(min, b.min);
        max = Vec3Max(max, b.max);
    }
    void Expand(const Vec3 &p) {
        min = Vec3Min(min, p);
        max = Vec3Max(max, p);
    }
    Vec3 Size() const { return max - min; }
    int32_t LongestAxis() const { return LargestAxis(Size()); }
    // The face bits of a node's split word: which sides differ from the
    // parent's box (a NaN counts as different).
    uint32_t ChangedFaces(const BBox &parent) const;
    // Inclusive on both sides: boxes exactly margin apart overlap.
    bool Overlaps(const BBox &other, float margin) const {
        return max.x + margin >= other.min.x && min.x - margin <= other.max.x && max.y + margin >= other.min.y &&
               min.y - margin <= other.max.y && max.z + margin >= other.min.z && min.z - margin <= other.max.z;
    }
    float Volume() const { return (max.x - min.x) * (max.y - min.y) * (max.z - min.z); }
    bool operator==(const BBox &) const = default;
};

// The header every item type begins with (as its member `header`); the
// tree reads only this.
struct ItemHeader {
    BBox box;
    uint32_t mask;
    CollisionMeshRecord *owner;
};

inline constexpr uint32_t kLeafSplitWord = 0x770000;

struct BBTreeNode {
    BBox box;
    uint32_t splitWord;
    float splitValue;
    uint32_t mask;
    ItemHeader *item;
    BBTreeNode *left, *right;

    void Init() {
        item = nullptr;
        left = right = nullptr;
        box.SetEmpty();
    }
    bool IsLeaf() const { return item != nullptr; }
};

namespace VUtils {
// Receives pairs of leaf items; itemA always comes from the first subtree of
// CollideNodes.  Callbacks live on the caller's stack and are never deleted
// through this base.
class BBCallback {
public:
    virtual bool Visit(void *itemA, void *itemB) = 0;

protected:
    ~BBCallback() = default;
};
}  // namespace VUtils

// Visits every (leaf of a, leaf of b) whose boxes overlap within margin.
void CollideNodes(BBTreeNode *a, BBTreeNode *b, VUtils::BBCallback *cb, float margin);
// Visits each leaf of node with itself and every unordered pair of distinct
// leaves whose boxes overlap within margin.
void CollideSelfNodes(BBTreeNode *node, VUtils::BBCallback *cb, float margin);

// Builds the subtree over items[0 .. count-1] (reordered in place) into
// nodes; returns its root and raises maxDepth.  Shared by every item type.
BBTreeNode *BuildBBTree(Sequence<BBTreeNode> &nodes, ItemHeader **items, int32_t count, int32_t level,
                        const BBox &parentBox, int32_t &maxDepth);
// Recomputes boxes and masks below node from the current item boxes.
void RefitBBTree(BBTreeNode *node);

template <typename Item>
class BBTree {
    static_assert(std::is_trivially_destructible_v<Item>);

public:
    BBTree() : items(100), nodes(100) {}

    void Rebuild() {
        nodes.FreeAll();
        root = nullptr;
        maxDepth = 0;
        const int32_t n = items.count;
        if (n == 0) return;
        std::vector<ItemHeader *> array;
        array.reserve(static_cast<size_t>(n));
        items.StartIteration();
        while (Item *item = items.Next()) array.push_back(Header(item));
        root = BuildBBTree(nodes, array.data(), n, 1, BBox::Empty(), maxDepth);
    }

    void Refit(BBTreeNode *node) { RefitBBTree(node); }

    void CollideSelf(BBTreeNode *node, VUtils::BBCallback *cb, float margin) { CollideSelfNodes(node, cb, margin); }

    // Empties both stores, as the detector's Clear does.
    void FreeAll() {
        items.FreeAll();
        nodes.FreeAll();
        root = nullptr;
        maxDepth = 0;
    }

    Sequence<Item> items;
    BBTreeNode *root = nullptr;
    Sequence<BBTreeNode> nodes;
    int32_t maxDepth = 0;

private:
    static ItemHeader *Header(Item *item) { return &item->header; }
};

