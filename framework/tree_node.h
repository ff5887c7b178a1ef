#pragma once
// Intrusive tree node: T derives from TreeNode<T>.  View trees and the
// dependency trees of Dependable are made of it.

#include <vector>

template <class T>
class TreeNode {
 public:
  TreeNode() = default;
  TreeNode(const TreeNode&) = delete;
  TreeNode& operator=(const TreeNode&) = delete;
  virtual ~TreeNode() = default;

  // The child becomes the first child; it must not be linked elsewhere.
  virtual void AddFirstChild(T* child) {
    TreeNode* c = child;
    c->parent_ = Self();
    c->prev_ = nullptr;
    c->next_ = firstChild_;
    if (firstChild_) static_cast<TreeNode*>(firstChild_)->prev_ = child;
    firstChild_ = child;
  }

  virtual void AddLastChild(T* child) { AddAfterLastChild(child, LastOwnChild()); }

  // AddLastChild for a caller that knows the last child (null for none), so
  // that appending many children stays linear.
  void AddAfterLastChild(T* child, T* last) {
    TreeNode* c = child;
    c->parent_ = Self();
    c->next_ = nullptr;
    c->prev_ = last;
    if (last) static_cast<TreeNode*>(last)->next_ = child;
    else firstChild_ = child;
  }

  // Leaves the parent and the siblings; the node's own children stay.
  virtual void Unlink() {
    if (prev_) static_cast<TreeNode*>(prev_)->next_ = next_;
    if (next_) static_cast<TreeNode*>(next_)->prev_ = prev_;
    if (parent_ && static_cast<TreeNode*>(parent_)->firstChild_ == Self())
      static_cast<TreeNode*>(parent_)->firstChild_ = next_;
    parent_ = prev_ = next_ = nullptr;
  }

  // Links this unlinked node right after or right before the node, under
  // that node's parent; a null node does nothing.
  void LinkAfter(T* node) {
    if (!node) return;
    TreeNode* at = node;
    parent_ = at->parent_;
    prev_ = node;
    next_ = at->next_;
    if (next_) static_cast<TreeNode*>(next_)->prev_ = Self();
    at->next_ = Self();
  }
  void LinkBefore(T* node) {
    if (!node) return;
    TreeNode* at = node;
    parent_ = at->parent_;
    if (parent_ && static_cast<TreeNode*>(parent_)->firstChild_ == node) static_cast<TreeNode*>(parent_)->firstChild_ = Self();
    prev_ = at->prev_;
    if (prev_) static_cast<TreeNode*>(prev_)->next_ = Self();
    next_ = node;
    at->prev_ = Self();
  }

  virtual T* GetParent() const { return parent_; }
  virtual T* FirstChild() const { return firstChild_; }
  // Only called on a node with children.
  virtual T* LastChild() const { return LastOwnChild(); }
  virtual T* NextPeer() const { return next_; }
  virtual T* PrevPeer() const { return prev_; }

  // Lets go of the children of a node that is going away: they no longer
  // name it as parent but stay linked to each other.
  void ReleaseChildren() {
    for (T* c = firstChild_; c; c = static_cast<TreeNode*>(c)->next_) static_cast<TreeNode*>(c)->parent_ = nullptr;
    firstChild_ = nullptr;
  }

  // Deletes the children, last first, each after its own children.
  void DeleteChildren() {
    T* child = LastOwnChild();
    while (child) {
      T* before = static_cast<TreeNode*>(child)->prev_;
      static_cast<TreeNode*>(child)->DeleteChildren();
      static_cast<TreeNode*>(child)->Unlink();
      delete child;
      child = before;
    }
    firstChild_ = nullptr;
  }

 protected:
  // Sets the four links as they stand, for a reader that rebuilds a tree
  // from stored references; nothing else is told.
  void SetTreeLinks(T* parent, T* firstChild, T* prev, T* next) {
    parent_ = parent;
    firstChild_ = firstChild;
    prev_ = prev;
    next_ = next;
  }

 private:
  T* Self() { return static_cast<T*>(this); }
  T* LastOwnChild() const {
    T* c = firstChild_;
    while (c && static_cast<const TreeNode*>(c)->next_) c = static_cast<const TreeNode*>(c)->next_;
    return c;
  }

  T* parent_ = nullptr;
  T* firstChild_ = nullptr;
  T* prev_ = nullptr;
  T* next_ = nullptr;
};

// A preorder walk of a tree from a root (the root first), with an explicit
// stack of the views on the path.  The root's siblings are visited too when
// asked.  DNode trees have their own walk (dependable.h).
template <class T>
class PreorderTraversal {
 public:
  explicit PreorderTraversal(T* root, bool includeRootSiblings = false)
      : includeRootSiblings_(includeRootSiblings), root_(root) {
    stack_.reserve(30);
  }

  T* First() {
    stack_.clear();
    pending_ = nullptr;
    if (!root_) return nullptr;
    stack_.push_back(root_);
    pending_ = root_->FirstChild();
    return root_;
  }

  T* Next() {
    for (;;) {
      if (pending_) {
        T* node = pending_;
        stack_.push_back(node);
        pending_ = node->FirstChild();
        return node;
      }
      if (stack_.empty()) return nullptr;
      T* done = stack_.back();
      stack_.pop_back();
      pending_ = done == root_ && !includeRootSiblings_ ? nullptr : done->NextPeer();
    }
  }

  // Leaves out the sub-nodes of the node returned last.
  void SkipChildren() {
    if (stack_.empty()) return;
    T* node = stack_.back();
    stack_.pop_back();
    pending_ = node == root_ && !includeRootSiblings_ ? nullptr : node->NextPeer();
  }

 private:
  bool includeRootSiblings_;
  T* root_;
  T* pending_ = nullptr;
  std::vector<T*> stack_;
};
