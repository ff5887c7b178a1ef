#pragma once
// Intrusive tree node: T derives from TreeNode<T>.  View trees and the
// dependency trees of Dependable are made of it.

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

  virtual void AddLastChild(T* child) {
    TreeNode* c = child;
    c->parent_ = Self();
    c->next_ = nullptr;
    if (!firstChild_) {
      c->prev_ = nullptr;
      firstChild_ = child;
      return;
    }
    T* last = LastOwnChild();
    c->prev_ = last;
    static_cast<TreeNode*>(last)->next_ = child;
  }

  // Leaves the parent and the siblings; the node's own children stay.
  virtual void Unlink() {
    if (prev_) static_cast<TreeNode*>(prev_)->next_ = next_;
    if (next_) static_cast<TreeNode*>(next_)->prev_ = prev_;
    if (parent_ && static_cast<TreeNode*>(parent_)->firstChild_ == Self())
      static_cast<TreeNode*>(parent_)->firstChild_ = next_;
    parent_ = prev_ = next_ = nullptr;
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
    while (firstChild_) {
      T* last = LastOwnChild();
      static_cast<TreeNode*>(last)->DeleteChildren();
      static_cast<TreeNode*>(last)->Unlink();
      delete last;
    }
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
