/*
 * Implements the node interface of the outline with plain fields, so that a test can set states
 * and links directly and read back what the outline did. The links are raw pointers and own
 * nothing: whoever creates the nodes keeps them alive while they are linked. The Move methods
 * write just the links at the new place, so a node already in a tree has to go through Detach
 * first.
 */
#pragma once
// A tree node for outline tests: every state a plain field, real links, and
// a count of the first-mark changes.
#include <string>

#include "base/fw_string.h"
#include "framework/viewable_node.h"

class TestNode : public FWViewableNode {
 public:
  explicit TestNode(const std::string& text) : text_(text.c_str()) {}

  const FWString& GetText() override { return text_; }
  bool CanRename() override { return renamable; }
  void SetText(const FWString& text) override { text_ = text; }
  FWViewableNode* GetNextSibling() const override { return next; }
  FWViewableNode* GetPrevSibling() const override { return prev; }
  FWViewableNode* GetFirstChild() const override { return first; }
  FWViewableNode* GetParent() const override { return parent; }
  bool HasMark() override { return hasMark; }
  bool IsMarked() override { return marked; }
  // Counts calls, not changes of state: setting a mark that is already on counts too.
  void SetMarked(bool on) override { marked = on, ++markChanges; }
  bool HasCheckMark() override { return hasCheck; }
  bool IsChecked() override { return checked; }
  void SetChecked(bool on) override { checked = on; }
  bool HasRadioMark() override { return hasRadio; }
  bool IsRadioMarked() override { return radio; }
  void SetRadioMarked(bool on) override { radio = on; }
  bool IsExpanded() const override { return expanded; }
  void SetExpanded(bool on) override { expanded = on; }
  bool IsSelected() override { return selected; }
  void SetSelected(bool on) override { selected = on; }
  // Goes back to the first sibling and clears from there. Nodes on other levels keep their
  // selection.
  void SelectOnly() override {
    TestNode* n = this;
    while (n->prev) n = n->prev;
    for (; n; n = n->next) n->selected = false;
    selected = true;
  }
  void Activate() override { ++activations; }
  bool CanDrag() override { return canDrag; }
  bool CanDelete() override { return canDelete; }
  void Detach() override {
    if (prev) prev->next = next;
    if (next) next->prev = prev;
    if (parent && parent->first == this) parent->first = next;
    // The link to the first child stays, so a subtree moves along with its node.
    parent = prev = next = nullptr;
  }
  void MoveAfter(FWViewableNode* node) override {
    auto* at = static_cast<TestNode*>(node);
    parent = at->parent;
    prev = at;
    // Has to be read before the node in front gets its new link, or the rest of the chain is lost.
    next = at->next;
    if (next) next->prev = this;
    at->next = this;
  }
  void MoveBefore(FWViewableNode* node) override {
    auto* at = static_cast<TestNode*>(node);
    parent = at->parent;
    next = at;
    prev = at->prev;
    // Without a node in front, this one becomes the parent's first child; at top level there is no
    // such link to set.
    if (prev) prev->next = this;
    else if (parent) parent->first = this;
    at->prev = this;
  }
  void MoveToFirstChildOf(FWViewableNode* node) override {
    auto* p = static_cast<TestNode*>(node);
    parent = p;
    prev = nullptr;
    next = p->first;
    if (next) next->prev = this;
    p->first = this;
  }
  void AppendChild(TestNode* child) {
    // MoveAfter needs an existing sibling, so a parent without children takes the other way.
    TestNode* last = first;
    while (last && last->next) last = last->next;
    if (last) child->MoveAfter(last);
    else child->MoveToFirstChildOf(this);
  }

  TestNode* parent = nullptr;
  TestNode* first = nullptr;
  TestNode* prev = nullptr;
  TestNode* next = nullptr;
  bool renamable = false, hasMark = true, marked = false, hasCheck = true, checked = false;
  bool hasRadio = true, radio = false, expanded = true, selected = false, canDrag = false, canDelete = false;
  int activations = 0, markChanges = 0;

 private:
  FWDynamicString text_;
};
