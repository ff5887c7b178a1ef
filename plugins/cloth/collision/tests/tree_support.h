#pragma once
// Items, recursive references and a small-stack runner for the tree tests.

#include <functional>
#include <utility>
#include <vector>

#include "plugins/cloth/collision/bbtree.h"

struct TestItem {
    ItemHeader header;
    int id;
};

// Adds an item with the given box to the tree's item store.
TestItem *AddItem(BBTree<TestItem> &tree, const BBox &box, int id, uint32_t mask = 0);
BBox PointBox(const Vec3 &p);

// One node as the recursive definition makes it, in creation order;
// children are indices into the same list, -1 when absent.
struct RefNode {
    BBox box;
    uint32_t splitWord;
    float splitValue;
    int item;  // item id, -1 for an inner node
    int left, right;
};
std::vector<RefNode> RecursiveBuild(std::vector<TestItem *> items, int &maxDepth);
// The product tree in node-store order, in the same form.
std::vector<RefNode> TreeNodes(BBTree<TestItem> &tree);

// The queries written as the recursive definitions, recording visits.
using VisitLog = std::vector<std::pair<void *, void *>>;
void RecursiveCollideNodes(BBTreeNode *a, BBTreeNode *b, float margin, VisitLog &log);
void RecursiveCollideSelf(BBTreeNode *n, float margin, VisitLog &log);

class RecordingCallback : public VUtils::BBCallback {
public:
    bool Visit(void *a, void *b) override {
        log.push_back({a, b});
        return true;
    }
    VisitLog log;
};

// Runs body on a thread with a stack of stackBytes inside a child process;
// returns the child's exit code, or -signal when it was killed (a stack
// overflow), or -1000 when it did not finish within timeoutSeconds.
int RunWithSmallStack(size_t stackBytes, unsigned timeoutSeconds, const std::function<int()> &body);
