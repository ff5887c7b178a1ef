#pragma once
// Intrusive doubly linked object lists.  Plain records (scene elements,
// channels, selection entries, cached icons) begin with an ObjectNode header
// and are walked, searched, linked and sorted by the free functions below.
// Records of node class 4 are ObjectNodeFull: they also carry a hierarchy
// block derived from their parent links and a table of attachments.
//
// The reading, walking, searching and hierarchy operations accept null and
// then answer null, 0 or false; the linking operations need the node they
// link, unlink or sort.  Everything runs on the user-interface thread.
#include <cstdint>
#include <vector>

namespace Atlas {

inline constexpr std::uint16_t kObjectNodeFullClass = 4;

struct ObjectNode {
  ObjectNode* previous = nullptr;
  ObjectNode* next = nullptr;
  std::int32_t id = 0;
  std::uint16_t kind = 0;       // what the record is; the owner's code
  std::uint16_t nodeClass = 0;  // 4: the record is an ObjectNodeFull
  std::uint32_t data = 0;       // one word for the owner
};

struct ObjectAttachment {
  std::int32_t key;
  void* value;  // null counts as absent
};

struct ObjectNodeFull : ObjectNode {
  std::uint32_t flags = 0;  // the owner's flag word (the scene's selection bit is bit 0)
  // Hierarchy: the parent link is the truth; the rest is rebuilt from the
  // parent links by ObjectNodeRebuildHierarchy.
  ObjectNode* parent = nullptr;
  ObjectNode* firstChild = nullptr;
  ObjectNode* nextSibling = nullptr;
  std::uint32_t optionWord = 0;  // the owner's option bits (bit_fields.h)
  std::int32_t linkMode = 1;     // how the node follows its parent; the owner's values
  std::int32_t depth = 0;
  std::int32_t childCount = 0;
  std::int32_t descendantCount = 0;
  std::vector<ObjectAttachment> attachments;
};

// Temporary ids: counts down, skipping 0.  The program-wide counter starts at
// 2147483647 and is never reset; ids of loaded records are set with
// ObjectNodeSetID and do not move it.
class TemporaryIds {
 public:
  explicit TemporaryIds(std::int32_t first = 2147483647) : next_(first) {}
  std::int32_t Next();

 private:
  std::int32_t next_;
};

// Header and ids.
void ObjectNodeInit(ObjectNode* node, std::uint16_t kind, std::uint16_t nodeClass);
void ObjectNodeInitPlain(ObjectNode* node);
// Class 4 with a cleared hierarchy block (link mode 1); attachments kept.
void ObjectNodeInitFull(ObjectNodeFull* node, std::uint16_t kind);
// As ObjectNodeInitFull, then the attachments emptied.
void ObjectNodeResetFull(ObjectNodeFull* node, std::uint16_t kind);
void ObjectNodeNewID(ObjectNode* node);
void ObjectNodeSetID(ObjectNode* node, std::int32_t id);
std::int32_t ObjectNodeID(const ObjectNode* node);
void ObjectNodeSetKind(ObjectNode* node, std::uint16_t kind, std::uint16_t nodeClass);
std::uint16_t ObjectNodeKind(const ObjectNode* node);
std::uint16_t ObjectNodeClass(const ObjectNode* node);
void ObjectNodeSetFlags(ObjectNode* node, std::uint32_t flags);
// The node as a full record; null for null and for other classes.
ObjectNodeFull* ObjectNodeAsFull(ObjectNode* node);
const ObjectNodeFull* ObjectNodeAsFull(const ObjectNode* node);

// Walking and searching; walks follow next links.
ObjectNode* ObjectNodeNext(const ObjectNode* node);
ObjectNode* ObjectNodeFirst(ObjectNode* node);
ObjectNode* ObjectNodeLast(ObjectNode* node);
ObjectNode* ObjectNodeFindID(ObjectNode* start, std::int32_t id);
// 1-based position of node counted from start; 0 when it does not follow start.
std::int32_t ObjectNodeIndexOf(const ObjectNode* start, const ObjectNode* node);
// 1-based position of node in its whole list.
std::int32_t ObjectNodePosition(const ObjectNode* node);
// The n-th node from start (start is the first); start itself for n <= 0.
ObjectNode* ObjectNodeAt(ObjectNode* start, std::int32_t n);
std::int32_t ObjectNodeCount(const ObjectNode* start);

// Linking.  The caller keeps its own head pointer; nothing allocates or frees.
void ObjectNodeClearLinks(ObjectNode* node);
// Links node between after and after's old next (after may be null); returns after.
ObjectNode* ObjectNodeInsertAfter(ObjectNode* after, ObjectNode* node);
// Links the chain starting at `chain` (its last node reached by next links)
// between after and after's old next.
void ObjectNodeInsertChainAfter(ObjectNode* after, ObjectNode* chain);
// Unlinks node and clears its links; returns the list's head afterwards.
ObjectNode* ObjectNodeUnlink(ObjectNode* head, ObjectNode* node);
// Moves node in front of the first node of list's list; returns node.
ObjectNode* ObjectNodeMoveToFront(ObjectNode* list, ObjectNode* node);
// Reverses the list starting at head; returns the new first node.
ObjectNode* ObjectNodeReverse(ObjectNode* head);
// compare(a, b): 1 when a belongs after b, -1 when before, anything else when equal.
using ObjectNodeCompare = std::int16_t (*)(const ObjectNode* a, const ObjectNode* b);

// Lists known by their head: each answers the head afterwards; a null head is
// an empty list.
ObjectNode* ListAppend(ObjectNode* head, ObjectNode* node);
// Links node behind `tail` (behind the last node when tail is null): a
// caller that keeps its list's last node appends without walking the list.
ObjectNode* ListAppendAfterTail(ObjectNode* head, ObjectNode* node, ObjectNode* tail);
// Links the chain starting at `chain` (null: nothing) after the last node.
ObjectNode* ListConcat(ObjectNode* head, ObjectNode* chain);
// Links node before the first node it belongs before, so after its equals.
ObjectNode* ListInsertOrdered(ObjectNode* head, ObjectNode* node, ObjectNodeCompare compare);
// Unlinks node when it is one of the list's nodes; null or a node of another
// list changes nothing.
ObjectNode* ListUnlinkIfAny(ObjectNode* head, ObjectNode* node);
// Stable insertion sort in place; false, touching nothing, when the list was
// already in order, has fewer than two nodes or there is no comparison.
bool SortNodeList(ObjectNode** head, ObjectNodeCompare compare);

// Hierarchy of class-4 nodes; a node of another class ends a chain and reads
// as null or 0.
void ObjectNodeSetParent(ObjectNode* node, ObjectNode* parent);
ObjectNode* ObjectNodeParent(const ObjectNode* node);
ObjectNode* ObjectNodeFirstChild(const ObjectNode* node);
ObjectNode* ObjectNodeNextSibling(const ObjectNode* node);
void ObjectNodeSetOptionWord(ObjectNode* node, std::uint32_t value);
std::uint32_t ObjectNodeOptionWord(const ObjectNode* node);
void ObjectNodeSetLinkMode(ObjectNode* node, std::int32_t value);
std::int32_t ObjectNodeLinkMode(const ObjectNode* node);
void ObjectNodeSetDepth(ObjectNode* node, std::int32_t value);
std::int32_t ObjectNodeDepth(const ObjectNode* node);
void ObjectNodeSetChildCount(ObjectNode* node, std::int32_t value);
std::int32_t ObjectNodeChildCount(const ObjectNode* node);
void ObjectNodeSetDescendantCount(ObjectNode* node, std::int32_t value);
std::int32_t ObjectNodeDescendantCount(const ObjectNode* node);
// The top-level ancestor (node itself without a parent); stops at the first
// ancestor that is not of class 4 and returns it.
ObjectNode* ObjectNodeRoot(ObjectNode* node);
// The ancestor (or node) at that depth; null for a negative depth or one
// below node's own.
ObjectNode* ObjectNodeAncestorAtDepth(ObjectNode* node, std::int32_t depth);
// The nearest node that is a or one of its ancestors and also b or one of its.
ObjectNode* ObjectNodeCommonAncestor(ObjectNode* a, ObjectNode* b);
// True when a is b or one of b's ancestors.
bool ObjectNodeIsAncestorOrSelf(const ObjectNode* a, const ObjectNode* b);
// 1-based position of child in parent's child chain; 0 when absent.
std::int32_t ObjectNodeChildIndex(const ObjectNode* parent, const ObjectNode* child);
ObjectNode* ObjectNodeLastChild(const ObjectNode* node);
// The first node after node with depth 0; a node of another class met on the
// way is returned; null at the end of the list.
ObjectNode* ObjectNodeNextRoot(const ObjectNode* node);
// The first node before node with depth 0; null at the start of the list or
// when a node of another class is met.
ObjectNode* ObjectNodePrevRoot(const ObjectNode* node);
// Clears first child, next sibling, depth and the counts; keeps parent,
// option word and link mode.
void ObjectNodeClearHierarchy(ObjectNode* node);
// Clears the nodes' derived hierarchy and rebuilds it from their parent
// links, in time linear in the nodes and their ancestors: depth (full
// ancestors), child count, descendant count, and child chains that run
// against the nodes' order (each is linked at the front of its parent's).
// Returns true when the parent links form a loop; the nodes on it and under
// it are left cleared and unlinked.
bool ObjectNodeRebuildHierarchy(const std::vector<ObjectNode*>& nodes);

// Attachments of class-4 nodes, under small integer keys.
void* ObjectNodeFindAttachment(const ObjectNode* node, std::int32_t key);
// Present key: removes its first entry, appends (key, value) unless value is
// null, returns the old value.  Absent key: appends (key, value), null too,
// and returns null.
void* ObjectNodeSetAttachment(ObjectNode* node, void* value, std::int32_t key);

}  // namespace Atlas
