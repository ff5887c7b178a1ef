/*
 * Links, searches and sorts nodes through pointers held in the nodes themselves, so a caller owns
 * just a head pointer and must store the one an operation hands back. List order lives in previous
 * and next; the tree is separate, in parent, firstChild and nextSibling, and is reached through
 * ObjectNodeAsFull, which turns nodes of other classes into null. Changing a parent link updates
 * nothing else: ObjectNodeRebuildHierarchy has to run before depths, counts and child chains agree
 * with it again. New ids come from one counter shared by the program.
 */
#include "base/object_list.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace Atlas {

namespace {

// Built on first use, so a node initialised during static construction elsewhere still finds a
// working counter.
TemporaryIds& ProgramIds() {
  static TemporaryIds ids;
  return ids;
}

}  // namespace

// Returns the current value and then steps. After 1 the counter goes to 0 and at once to -1, so 0
// stays free for ObjectNodeID's answer on null.
std::int32_t TemporaryIds::Next() {
  const std::int32_t id = next_;
  // Tested before the decrement, because decrementing the smallest int is signed overflow.
  if (next_ == std::numeric_limits<std::int32_t>::min())
    next_ = std::numeric_limits<std::int32_t>::max();  // 2^32 ids later; never underflow
  else if (--next_ == 0)
    next_ = -1;
  return id;
}

// Header and ids.

void ObjectNodeInit(ObjectNode* node, std::uint16_t kind, std::uint16_t nodeClass) {
  if (!node) return;
  // Old neighbours are not told, so a node still in a list has to be unlinked before it is
  // initialised again.
  node->previous = node->next = nullptr;
  // Each call draws a new id; a loaded record needs ObjectNodeSetID afterwards.
  node->id = ProgramIds().Next();
  node->kind = kind;
  node->nodeClass = nodeClass;
  node->data = 0;
}

void ObjectNodeInitPlain(ObjectNode* node) { ObjectNodeInit(node, 0, 0); }

void ObjectNodeInitFull(ObjectNodeFull* node, std::uint16_t kind) {
  if (!node) return;
  ObjectNodeInit(node, kind, kObjectNodeFullClass);
  node->flags = 0;
  node->parent = node->firstChild = node->nextSibling = nullptr;
  node->optionWord = 0;
  node->linkMode = 1;
  node->depth = node->childCount = node->descendantCount = 0;
}

void ObjectNodeResetFull(ObjectNodeFull* node, std::uint16_t kind) {
  if (!node) return;
  ObjectNodeInitFull(node, kind);
  node->attachments.clear();
}

void ObjectNodeNewID(ObjectNode* node) {
  if (node) node->id = ProgramIds().Next();
}

void ObjectNodeSetID(ObjectNode* node, std::int32_t id) {
  if (node) node->id = id;
}

std::int32_t ObjectNodeID(const ObjectNode* node) { return node ? node->id : 0; }

// Class 4 may only be given to a record that really is an ObjectNodeFull, since ObjectNodeAsFull
// casts on the strength of this number alone.
void ObjectNodeSetKind(ObjectNode* node, std::uint16_t kind, std::uint16_t nodeClass) {
  if (!node) return;
  node->kind = kind;
  node->nodeClass = nodeClass;
}

std::uint16_t ObjectNodeKind(const ObjectNode* node) { return node ? node->kind : 0; }
std::uint16_t ObjectNodeClass(const ObjectNode* node) { return node ? node->nodeClass : 0; }

void ObjectNodeSetFlags(ObjectNode* node, std::uint32_t flags) {
  if (ObjectNodeFull* full = ObjectNodeAsFull(node)) full->flags = flags;
}

ObjectNodeFull* ObjectNodeAsFull(ObjectNode* node) {
  return node && node->nodeClass == kObjectNodeFullClass ? static_cast<ObjectNodeFull*>(node) : nullptr;
}

const ObjectNodeFull* ObjectNodeAsFull(const ObjectNode* node) {
  return node && node->nodeClass == kObjectNodeFullClass ? static_cast<const ObjectNodeFull*>(node) : nullptr;
}

// Walking and searching.

ObjectNode* ObjectNodeNext(const ObjectNode* node) { return node ? node->next : nullptr; }

ObjectNode* ObjectNodeFirst(ObjectNode* node) {
  if (!node) return nullptr;
  while (node->previous) node = node->previous;
  return node;
}

ObjectNode* ObjectNodeLast(ObjectNode* node) {
  if (!node) return nullptr;
  while (node->next) node = node->next;
  return node;
}

ObjectNode* ObjectNodeFindID(ObjectNode* start, std::int32_t id) {
  for (ObjectNode* n = start; n; n = n->next)
    if (n->id == id) return n;
  return nullptr;
}

std::int32_t ObjectNodeIndexOf(const ObjectNode* start, const ObjectNode* node) {
  if (!node) return 0;
  std::int32_t index = 1;
  for (const ObjectNode* n = start; n; n = n->next, ++index)
    if (n == node) return index;
  return 0;
}

// Walks back to the first node and then counts forward, so the cost grows with the list's length.
std::int32_t ObjectNodePosition(const ObjectNode* node) {
  if (!node) return 0;
  const ObjectNode* first = node;
  while (first->previous) first = first->previous;
  return ObjectNodeIndexOf(first, node);
}

ObjectNode* ObjectNodeAt(ObjectNode* start, std::int32_t n) {
  ObjectNode* node = start;
  // For n = 3 this takes two steps; an n past the end runs out of nodes and gives null.
  for (std::int32_t i = 1; node && i < n; ++i) node = node->next;
  return node;
}

std::int32_t ObjectNodeCount(const ObjectNode* start) {
  std::int32_t count = 0;
  for (const ObjectNode* n = start; n; n = n->next) ++count;
  return count;
}

// Linking.

void ObjectNodeClearLinks(ObjectNode* node) {
  if (node) node->previous = node->next = nullptr;
}

ObjectNode* ObjectNodeInsertAfter(ObjectNode* after, ObjectNode* node) {
  // Makes node a chain of one; otherwise whatever still followed it would be linked in too.
  node->next = nullptr;
  ObjectNodeInsertChainAfter(after, node);
  return after;
}

void ObjectNodeInsertChainAfter(ObjectNode* after, ObjectNode* chain) {
  ObjectNode* last = ObjectNodeLast(chain);
  // Read before after->next is overwritten. With A-B as the list and X-Y as the chain, inserting
  // after A gives A-X-Y-B.
  ObjectNode* follower = after ? after->next : nullptr;
  chain->previous = after;
  last->next = follower;
  if (after) after->next = chain;
  if (follower) follower->previous = last;
}

ObjectNode* ObjectNodeUnlink(ObjectNode* head, ObjectNode* node) {
  // The head moves on before node's links are cleared below, while node->next still leads to the
  // second node.
  if (node == head) head = node->next;
  if (node->previous) node->previous->next = node->next;
  if (node->next) node->next->previous = node->previous;
  node->previous = node->next = nullptr;
  return head;
}

ObjectNode* ObjectNodeMoveToFront(ObjectNode* list, ObjectNode* node) {
  ObjectNode* first = ObjectNodeFirst(list);
  if (list == node || first == node || !first) return node;
  // The returned head can be dropped, because node is known not to be the first node here.
  ObjectNodeUnlink(first, node);
  node->next = first;
  first->previous = node;
  return node;
}

ObjectNode* ListAppend(ObjectNode* head, ObjectNode* node) {
  // Clears node's links without joining its old neighbours, so node must already be out of any
  // list.
  ObjectNodeClearLinks(node);
  if (!head) return node;
  ObjectNodeInsertAfter(ObjectNodeLast(head), node);
  return head;
}

ObjectNode* ListAppendAfterTail(ObjectNode* head, ObjectNode* node, ObjectNode* tail) {
  ObjectNodeClearLinks(node);
  if (!head) return node;
  // Nodes that follow the given tail are kept: node goes between them and the tail, so a stale
  // tail puts it mid-list.
  ObjectNodeInsertAfter(tail ? tail : ObjectNodeLast(head), node);
  return head;
}

ObjectNode* ListConcat(ObjectNode* head, ObjectNode* chain) {
  chain = ObjectNodeFirst(chain);
  // Comparing first nodes catches a chain that is already this list; appending it to itself would
  // close a ring.
  if (!chain || chain == ObjectNodeFirst(head)) return head;
  if (!head) return chain;
  ObjectNodeInsertChainAfter(ObjectNodeLast(head), chain);
  return head;
}

ObjectNode* ListInsertOrdered(ObjectNode* head, ObjectNode* node, ObjectNodeCompare compare) {
  ObjectNodeClearLinks(node);
  if (!head) return node;
  ObjectNode* before = nullptr;
  for (ObjectNode* n = head; n; n = n->next) {
    // Equal nodes do not stop the walk. Inserting 5 into 3, 5, 5, 8 stops at 8 and lands behind
    // both fives.
    if (compare(node, n) == -1) break;
    before = n;
  }
  // Node belongs before the head itself, so the caller gets a new head.
  if (!before) {
    node->next = head;
    head->previous = node;
    return node;
  }
  ObjectNodeInsertAfter(before, node);
  return head;
}

ObjectNode* ListUnlinkIfAny(ObjectNode* head, ObjectNode* node) {
  // The search from head costs a walk, but keeps ObjectNodeUnlink from closing links in some other
  // list.
  if (!node || ObjectNodeIndexOf(head, node) == 0) return head;
  return ObjectNodeUnlink(head, node);
}

ObjectNode* ObjectNodeReverse(ObjectNode* head) {
  ObjectNode* newHead = head;
  for (ObjectNode* n = head; n; n = n->previous) {  // previous is the old next once swapped
    std::swap(n->previous, n->next);
    // The last node visited is the old tail, which is the new head.
    newHead = n;
  }
  return newHead;
}

bool SortNodeList(ObjectNode** head, ObjectNodeCompare compare) {
  if (!compare || !head || !*head || !(*head)->next) return false;
  bool ordered = true;
  // Looks for one neighbouring pair out of order, so a sorted list costs a single pass and keeps
  // its links untouched.
  for (ObjectNode* n = *head; n->next; n = n->next)
    if (compare(n, n->next) == 1) {
      ordered = false;
      break;
    }
  if (ordered) return false;

  // The first node becomes a sorted list of one, and the others are taken from rest in turn. For
  // 2, 3, 1 the sorted list grows as 2, then 2-3, then 1-2-3.
  ObjectNode* rest = (*head)->next;
  ObjectNode* sorted = *head;
  ObjectNodeClearLinks(sorted);
  while (rest) {
    ObjectNode* node = rest;
    // Advanced before node's links are cleared, or the remaining nodes would be lost.
    rest = rest->next;
    ObjectNodeClearLinks(node);
    ObjectNode* before = nullptr;  // insert in front of the first node it belongs before
    ObjectNode* last = nullptr;
    for (ObjectNode* y = sorted; y; y = y->next) {
      // Only -1 stops the walk, so a node passes its equals and keeps its original order among
      // them.
      if (compare(node, y) == -1) {
        before = y;
        break;
      }
      last = y;
    }
    if (!before) {
      // last is not null here: the sorted list has at least one node and the walk reached its end.
      ObjectNodeInsertAfter(last, node);
    } else if (before == sorted) {
      // There is no predecessor to insert after, so the front is linked by hand and sorted moves
      // to node.
      node->next = sorted;
      sorted->previous = node;
      sorted = node;
    } else {
      ObjectNodeInsertAfter(before->previous, node);
    }
  }
  *head = sorted;
  return true;
}

// Hierarchy.

namespace {

template <typename Field, typename Value>
void SetFull(ObjectNode* node, Field ObjectNodeFull::*field, Value value) {
  if (ObjectNodeFull* full = ObjectNodeAsFull(node)) full->*field = value;
}

// Field{} is null for links and 0 for numbers, which is how nodes of other classes read.
template <typename Field>
Field GetFull(const ObjectNode* node, Field ObjectNodeFull::*field) {
  const ObjectNodeFull* full = ObjectNodeAsFull(node);
  return full ? full->*field : Field{};
}

}  // namespace

// Stores the link alone; the parent's child chain and counts stay as they were until the rebuild.
void ObjectNodeSetParent(ObjectNode* node, ObjectNode* parent) { SetFull(node, &ObjectNodeFull::parent, parent); }
ObjectNode* ObjectNodeParent(const ObjectNode* node) { return GetFull(node, &ObjectNodeFull::parent); }
ObjectNode* ObjectNodeFirstChild(const ObjectNode* node) { return GetFull(node, &ObjectNodeFull::firstChild); }
ObjectNode* ObjectNodeNextSibling(const ObjectNode* node) { return GetFull(node, &ObjectNodeFull::nextSibling); }
void ObjectNodeSetOptionWord(ObjectNode* node, std::uint32_t value) { SetFull(node, &ObjectNodeFull::optionWord, value); }
std::uint32_t ObjectNodeOptionWord(const ObjectNode* node) { return GetFull(node, &ObjectNodeFull::optionWord); }
void ObjectNodeSetLinkMode(ObjectNode* node, std::int32_t value) { SetFull(node, &ObjectNodeFull::linkMode, value); }
std::int32_t ObjectNodeLinkMode(const ObjectNode* node) { return GetFull(node, &ObjectNodeFull::linkMode); }
void ObjectNodeSetDepth(ObjectNode* node, std::int32_t value) { SetFull(node, &ObjectNodeFull::depth, value); }
std::int32_t ObjectNodeDepth(const ObjectNode* node) { return GetFull(node, &ObjectNodeFull::depth); }
void ObjectNodeSetChildCount(ObjectNode* node, std::int32_t value) { SetFull(node, &ObjectNodeFull::childCount, value); }
std::int32_t ObjectNodeChildCount(const ObjectNode* node) { return GetFull(node, &ObjectNodeFull::childCount); }
void ObjectNodeSetDescendantCount(ObjectNode* node, std::int32_t value) {
  SetFull(node, &ObjectNodeFull::descendantCount, value);
}
std::int32_t ObjectNodeDescendantCount(const ObjectNode* node) {
  return GetFull(node, &ObjectNodeFull::descendantCount);
}

ObjectNode* ObjectNodeRoot(ObjectNode* node) {
  // The climb ends only when the parent links hold no loop; ObjectNodeRebuildHierarchy reports
  // one.
  if (!node) return nullptr;
  while (ObjectNode* parent = ObjectNodeParent(node)) node = parent;
  return node;
}

ObjectNode* ObjectNodeAncestorAtDepth(ObjectNode* node, std::int32_t depth) {
  if (depth < 0) return nullptr;
  // Relies on current depths, which fall by one per step up. From depth 3, asking for 1 visits 3,
  // 2 and 1; asking for 5 stops at once because 3 is already smaller.
  for (ObjectNode* n = ObjectNodeAsFull(node); n; n = ObjectNodeAsFull(ObjectNodeParent(n))) {
    const std::int32_t d = ObjectNodeDepth(n);
    if (d == depth) return n;
    if (d < depth) return nullptr;
  }
  return nullptr;
}

bool ObjectNodeIsAncestorOrSelf(const ObjectNode* a, const ObjectNode* b) {
  if (!a) return false;
  for (const ObjectNode* n = b; n; n = ObjectNodeParent(n))
    if (n == a) return true;
  return false;
}

ObjectNode* ObjectNodeCommonAncestor(ObjectNode* a, ObjectNode* b) {
  // Climbs from a, so the first node that also lies above b, or is b, is the nearest; null means
  // separate trees.
  for (ObjectNode* n = a; n; n = ObjectNodeParent(n))
    if (ObjectNodeIsAncestorOrSelf(n, b)) return n;
  return nullptr;
}

std::int32_t ObjectNodeChildIndex(const ObjectNode* parent, const ObjectNode* child) {
  if (!child) return 0;
  std::int32_t index = 1;
  // After a rebuild the chain runs against list order, so the child listed last has index 1.
  for (const ObjectNode* c = ObjectNodeFirstChild(parent); c; c = ObjectNodeNextSibling(c), ++index)
    if (c == child) return index;
  return 0;
}

ObjectNode* ObjectNodeLastChild(const ObjectNode* node) {
  ObjectNode* last = ObjectNodeFirstChild(node);
  while (ObjectNode* sibling = ObjectNodeNextSibling(last)) last = sibling;
  return last;
}

ObjectNode* ObjectNodeNextRoot(const ObjectNode* node) {
  for (ObjectNode* n = ObjectNodeNext(node); n; n = n->next)
    if (!ObjectNodeAsFull(n) || ObjectNodeDepth(n) == 0) return n;
  return nullptr;
}

ObjectNode* ObjectNodePrevRoot(const ObjectNode* node) {
  for (ObjectNode* n = node ? node->previous : nullptr; n; n = n->previous) {
    // Needed before the depth test, because ObjectNodeDepth reads 0 for other classes and would
    // pass such a node off as a root.
    if (!ObjectNodeAsFull(n)) return nullptr;
    if (ObjectNodeDepth(n) == 0) return n;
  }
  return nullptr;
}

void ObjectNodeClearHierarchy(ObjectNode* node) {
  ObjectNodeFull* full = ObjectNodeAsFull(node);
  if (!full) return;
  full->firstChild = full->nextSibling = nullptr;
  full->depth = full->childCount = full->descendantCount = 0;
}

// Works in three passes: depths, child chains, descendant counts. For A, B and C under A, and D
// under B, the depths are 0, 1, 1, 2, A's chain is C then B, and A has 3 descendants. A node may
// appear only once in the vector, since linking it twice would make its sibling chain circular.
bool ObjectNodeRebuildHierarchy(const std::vector<ObjectNode*>& nodes) {
  for (ObjectNode* n : nodes) ObjectNodeClearHierarchy(n);
  // Negative markers never collide with a real depth, so a test for below 0 covers them.
  constexpr std::int32_t kUnknown = -1, kInLoop = -2, kClimbing = -3;
  struct Reached {
    std::int32_t depth = kUnknown;
    std::int32_t below = 0;  // members of `nodes` under the node
    bool member = false;
  };
  // Every node a climb meets, members or not: an ancestor outside `nodes` is
  // counted through as it always was.
  std::unordered_map<ObjectNodeFull*, Reached> reached;
  reached.reserve(nodes.size());
  for (ObjectNode* n : nodes)
    if (ObjectNodeFull* full = ObjectNodeAsFull(n)) reached[full].member = true;

  // Depths: each climb stops at the first node already numbered, so every
  // parent link is followed once however deep the chains run.
  bool loop = false;
  std::int32_t deepest = 0;
  // Pointers into the map stay valid while climbs add ancestors, because unordered_map keeps its
  // elements in place when it rehashes.
  std::vector<Reached*> path;
  for (ObjectNode* n : nodes) {
    path.clear();
    // One less than a root's depth, so a climb that runs out of parents numbers its topmost node
    // 0.
    std::int32_t above = -1;
    for (ObjectNodeFull* a = ObjectNodeAsFull(n); a; a = ObjectNodeAsFull(a->parent)) {
      Reached& r = reached[a];
      // Finished climbs leave no node marked as climbing, so meeting the mark means this climb has
      // returned to its own path.
      if (r.depth == kClimbing) above = kInLoop;
      if (r.depth != kUnknown) {
        if (above != kInLoop) above = r.depth;
        break;
      }
      r.depth = kClimbing;
      path.push_back(&r);
    }
    loop |= above == kInLoop;
    // Unwinds from the topmost node down. If the climb stopped at a node of depth 2, the nodes
    // below it get 3, 4 and so on; with a loop the whole path is marked instead.
    for (auto r = path.rbegin(); r != path.rend(); ++r) (*r)->depth = above == kInLoop ? kInLoop : ++above;
    deepest = std::max(deepest, above);
  }

  // Child chains: members linked in list order, each at the front of its
  // parent's chain.  A node on or under a loop stays unlinked.
  for (ObjectNode* n : nodes) {
    ObjectNodeFull* full = ObjectNodeAsFull(n);
    if (!full || reached[full].depth < 0) continue;
    full->depth = reached[full].depth;
    if (ObjectNodeFull* parent = ObjectNodeAsFull(full->parent)) {
      ++parent->childCount;
      full->nextSibling = parent->firstChild;
      parent->firstChild = full;
    }
  }

  // Descendant counts, deepest nodes first (a counting sort on depth).
  std::vector<std::size_t> start(std::size_t(deepest) + 2, 0);
  for (const auto& [node, r] : reached)
    if (r.depth >= 0) ++start[std::size_t(r.depth) + 1];
  // Counts were stored one slot up, so the running sums give each depth's first place and, at the
  // end, the total. Depths 0, 1, 1, 2 give 0, 1, 2, 1 and then 0, 1, 3, 4.
  for (std::size_t d = 1; d < start.size(); ++d) start[d] += start[d - 1];
  std::vector<std::pair<ObjectNodeFull*, Reached*>> byDepth(start.back());
  for (auto& [node, r] : reached)
    if (r.depth >= 0) byDepth[start[std::size_t(r.depth)]++] = {node, &r};
  // Going backwards finishes a node's total before it is added to its parent's.
  for (auto e = byDepth.rbegin(); e != byDepth.rend(); ++e) {
    auto [node, r] = *e;
    // The parent already has an entry from the climbs. A node outside the vector passes on what
    // lies below it without counting itself.
    if (ObjectNodeFull* parent = ObjectNodeAsFull(node->parent)) reached[parent].below += r->below + (r->member ? 1 : 0);
    if (r->member)
      node->descendantCount = r->below;
    else
      node->descendantCount += r->below;
  }
  return loop;
}

// Attachments.

void* ObjectNodeFindAttachment(const ObjectNode* node, std::int32_t key) {
  const ObjectNodeFull* full = ObjectNodeAsFull(node);
  if (!full) return nullptr;
  // A key stored with a null value answers the same as a missing key.
  for (const ObjectAttachment& a : full->attachments)
    if (a.key == key) return a.value;
  return nullptr;
}

void* ObjectNodeSetAttachment(ObjectNode* node, void* value, std::int32_t key) {
  ObjectNodeFull* full = ObjectNodeAsFull(node);
  if (!full) return nullptr;
  auto& table = full->attachments;
  const auto found = std::find_if(table.begin(), table.end(), [key](const ObjectAttachment& a) { return a.key == key; });
  if (found == table.end()) {
    table.push_back({key, value});
    return nullptr;
  }
  // Taken before the erase, which invalidates found. The table does not free values; the old
  // pointer goes back to the caller.
  void* old = found->value;
  table.erase(found);  // re-setting a key moves its entry to the end
  if (value) table.push_back({key, value});
  return old;
}

}  // namespace Atlas
