/*
 * Gives the tree tests plain recursive counterparts of the box tree's build and overlap queries,
 * and a way to run code on a small stack. RecursiveBuild and TreeNodes both produce RefNode lists
 * with children as indices, so two trees can be compared entry by entry. The collide functions
 * append to a VisitLog in visit order. RunWithSmallStack forks first, so a crash or a hang ends
 * only the child.
 */
#include "plugins/cloth/collision/tests/tree_support.h"

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

TestItem *AddItem(BBTree<TestItem> &tree, const BBox &box, int id, uint32_t mask) {
    TestItem *item = tree.items.NewElement();
    item->header.box = box;
    item->header.mask = mask;
    item->id = id;
    return item;
}

BBox PointBox(const Vec3 &p) { return BBox{p, p}; }

namespace {

// Appends the node before its children and returns its index, or -1 for no items. Fields are
// written through out[index] because the recursive calls grow the vector, which would leave a held
// reference dangling.
int Build(std::vector<TestItem *> &items, int begin, int count, int level, const BBox &parent,
          std::vector<RefNode> &out, int &maxDepth) {
    if (count < 1) return -1;
    maxDepth = std::max(maxDepth, level);
    const int index = static_cast<int>(out.size());
    out.push_back({BBox::Empty(), 0, 0.0f, -1, -1, -1});
    if (count == 1) {
        out[index].box = items[begin]->header.box;
        out[index].splitWord = 0x770000;
        out[index].item = items[begin]->id;
        return index;
    }
    BBox box = BBox::Empty();
    for (int k = 0; k < count; ++k) box.Expand(items[begin + k]->header.box);
    const int axis = box.LongestAxis();
    const float split = (box.min.At(axis) + box.max.At(axis)) * 0.5f;
    out[index].box = box;
    out[index].splitValue = split;
    out[index].splitWord = static_cast<uint32_t>(axis) | box.ChangedFaces(parent);
    int i = 0, j = count - 1;
    while (i <= j) {
        if (!(items[begin + i]->header.box.min.At(axis) <= split)) {
            std::swap(items[begin + i], items[begin + j]);
            --j;
        } else {
            ++i;
        }
    }
    // Neither side may take all the items, or the recursion would never end. Two equal point boxes
    // both pass the split test, so i is 2, j is 1 (count - 1) and nLeft drops to 1.
    int nLeft = i == 0 ? 1 : i;
    if (j == count - 1) --nLeft;
    const int l = Build(items, begin, nLeft, level + 1, box, out, maxDepth);
    const int r = Build(items, begin + nLeft, count - nLeft, level + 1, box, out, maxDepth);
    out[index].left = l;
    out[index].right = r;
    return index;
}

}  // namespace

std::vector<RefNode> RecursiveBuild(std::vector<TestItem *> items, int &maxDepth) {
    std::vector<RefNode> out;
    maxDepth = 0;
    Build(items, 0, static_cast<int>(items.size()), 1, BBox::Empty(), out, maxDepth);
    return out;
}

std::vector<RefNode> TreeNodes(BBTree<TestItem> &tree) {
    std::map<BBTreeNode *, int> index;
    std::vector<BBTreeNode *> order;
    tree.nodes.StartIteration();
    // All nodes are numbered before any is written out, since a child may come later in the store
    // than its parent.
    while (BBTreeNode *n = tree.nodes.Next()) {
        index[n] = static_cast<int>(order.size());
        order.push_back(n);
    }
    std::vector<RefNode> out;
    for (BBTreeNode *n : order) {
        out.push_back({n->box, n->splitWord, n->item ? 0.0f : n->splitValue,
                       n->item ? reinterpret_cast<TestItem *>(n->item)->id : -1, n->left ? index[n->left] : -1,
                       n->right ? index[n->right] : -1});
    }
    return out;
}

void RecursiveCollideNodes(BBTreeNode *a, BBTreeNode *b, float margin, VisitLog &log) {
    if (!a->box.Overlaps(b->box, margin)) return;
    if (a->item && b->item && a != b) log.push_back({a->item, b->item});
    // A leaf b makes a the one to open, and a lone leaf a makes it b. Of two inner nodes the
    // larger is opened, b when they are equal. This choice fixes the order of the log.
    bool openA = b->item ? true : (a->item ? false : b->box.Volume() < a->box.Volume());
    if (openA) {
        if (a->left) RecursiveCollideNodes(a->left, b, margin, log);
        if (a->right) RecursiveCollideNodes(a->right, b, margin, log);
    } else {
        if (b->left) RecursiveCollideNodes(a, b->left, margin, log);
        if (b->right) RecursiveCollideNodes(a, b->right, margin, log);
    }
}

void RecursiveCollideSelf(BBTreeNode *n, float margin, VisitLog &log) {
    if (!n) return;
    if (n->item) log.push_back({n->item, n->item});
    RecursiveCollideSelf(n->left, margin, log);
    RecursiveCollideSelf(n->right, margin, log);
    if (n->left && n->right) RecursiveCollideNodes(n->left, n->right, margin, log);
}

namespace {
struct ThreadArgs {
    const std::function<int()> *body;
    int result;
};
void *ThreadMain(void *p) {
    auto *args = static_cast<ThreadArgs *>(p);
    args->result = (*args->body)();
    return nullptr;
}
}  // namespace

int RunWithSmallStack(size_t stackBytes, unsigned timeoutSeconds, const std::function<int()> &body) {
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(timeoutSeconds);
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_attr_setstacksize(&attr, stackBytes);
        ThreadArgs args{&body, 99};
        pthread_t thread;
        if (pthread_create(&thread, &attr, ThreadMain, &args) != 0) _exit(98);
        pthread_join(thread, nullptr);
        // _exit skips the exit handlers and stdio buffers inherited from the parent. Only eight
        // bits of the result reach waitpid, so bodies should return 0 to 255.
        _exit(args.result);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return WTERMSIG(status) == SIGALRM ? -1000 : -WTERMSIG(status);
    return -2000;
}
