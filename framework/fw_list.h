#pragma once
// The framework's intrusive doubly linked lists: an object carries a
// ListNode for each list it can be in (a view its tab link, a window its
// document and application links); the list links the nodes and never owns
// the objects.

#include <cstdint>

template <class T>
struct ListNode {
  T* item = nullptr;  // null while the node is in no list
  ListNode* previous = nullptr;
  ListNode* next = nullptr;
  bool IsLinked() const { return item != nullptr; }
};

template <class T>
class FWList;

// A cursor over a list.  Removal does not move it: a walker that removes the
// node under the cursor restarts with First.
template <class T>
class ListTraversal {
 public:
  explicit ListTraversal(FWList<T>* list) : list_(list) {}

  T* First() {
    cursor_ = list_->head_;
    return Item();
  }
  // At the tail of a wrapping list, on to the head.
  T* Next() {
    if (cursor_) cursor_ = cursor_->next ? cursor_->next : list_->wraps_ ? list_->head_ : nullptr;
    return Item();
  }
  // At the head of a wrapping list, on to the tail.
  T* Previous() {
    if (cursor_) cursor_ = cursor_->previous ? cursor_->previous : list_->wraps_ ? list_->tail_ : nullptr;
    return Item();
  }
  ListNode<T>* Cursor() const { return cursor_; }
  void SetCursor(ListNode<T>* node) { cursor_ = node; }

 private:
  T* Item() const { return cursor_ ? cursor_->item : nullptr; }
  FWList<T>* list_;
  ListNode<T>* cursor_ = nullptr;
};

template <class T>
class FWList {
 public:
  explicit FWList(bool wraps = false) : wraps_(wraps) {}
  FWList(const FWList&) = delete;
  FWList& operator=(const FWList&) = delete;
  // Leaves the nodes still linked unlinked, so none points into a dead list.
  ~FWList() {
    while (head_) Remove(head_);
  }

  // Links a node that is in no list after the tail; a linked node stays where it is.
  void Append(ListNode<T>* node, T* item) {
    if (node->IsLinked()) return;
    node->item = item;
    node->previous = tail_;
    node->next = nullptr;
    if (tail_) tail_->next = node;
    else head_ = node;
    tail_ = node;
    ++count_;
  }

  // Links a node that is in no list right after `reference`; after the tail
  // it is an append.  A linked node stays where it is.
  void InsertAfter(ListNode<T>* reference, ListNode<T>* node, T* item) {
    if (reference == tail_) return Append(node, item);
    if (node->IsLinked()) return;
    node->item = item;
    node->previous = reference;
    node->next = reference->next;
    reference->next->previous = node;
    reference->next = node;
    ++count_;
  }

  // Links a node that is in no list right before `reference`; before the
  // head (or into an empty list) it becomes the head.
  void InsertBefore(ListNode<T>* reference, ListNode<T>* node, T* item) {
    if (reference && reference != head_) return InsertAfter(reference->previous, node, item);
    if (node->IsLinked()) return;
    node->item = item;
    node->previous = nullptr;
    node->next = head_;
    if (head_) head_->previous = node;
    else tail_ = node;
    head_ = node;
    ++count_;
  }

  // Unlinks every node and deletes its item: for lists whose owner holds
  // the items through them.
  void RemoveAll() {
    while (head_) {
      T* item = head_->item;
      Remove(head_);
      delete item;
    }
  }

  // Unlinks the node; nothing for a node in no list.  The cursor is not moved.
  ListNode<T>* Remove(ListNode<T>* node) {
    if (!node->IsLinked()) return node;
    if (node == head_) {
      head_ = node->next;
      if (head_) head_->previous = nullptr;
    }
    if (node == tail_) {
      tail_ = node->previous;
      if (tail_) tail_->next = nullptr;
    }
    if (node->previous && node->previous->next == node) node->previous->next = node->next;
    if (node->next && node->next->previous == node) node->next->previous = node->previous;
    --count_;
    node->item = nullptr;
    node->previous = node->next = nullptr;
    if (count_ == 0) head_ = tail_ = nullptr;
    return node;
  }

  std::int32_t Count() const { return count_; }
  ListNode<T>* Head() const { return head_; }
  ListNode<T>* Tail() const { return tail_; }
  bool Wraps() const { return wraps_; }
  void SetWraps(bool wraps) { wraps_ = wraps; }
  // Whether the node is one of this list's.
  bool Holds(const ListNode<T>* node) const {
    for (const ListNode<T>* n = head_; n; n = n->next)
      if (n == node) return true;
    return false;
  }
  ListTraversal<T>& Traversal() { return traversal_; }

 private:
  friend class ListTraversal<T>;
  std::int32_t count_ = 0;
  ListNode<T>* head_ = nullptr;
  ListNode<T>* tail_ = nullptr;
  bool wraps_;
  ListTraversal<T> traversal_{this};
};
