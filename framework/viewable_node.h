#pragma once
// The row interface: what an outline asks of the nodes it shows as rows
// (views, list items, channel nodes).  The outline never owns its nodes.
// The outline views complete the interface; these are the operations the
// view tree answers.

#include <cstdint>

#include "base/fw_string.h"
#include "framework/draw/fw_color.h"

class FWDrawContext;
class ImageBuffer;
struct FWPoint;

class FWViewableNode {
 public:
  FWViewableNode() = default;
  FWViewableNode(const FWViewableNode&) = delete;
  FWViewableNode& operator=(const FWViewableNode&) = delete;
  virtual ~FWViewableNode() = default;

  virtual const FWString& GetText() = 0;
  // The row text may be edited in place.
  virtual bool CanRename() { return false; }
  virtual void SetText(const FWString& text) { (void)text; }
  virtual void SetTextC(const char* text) { (void)text; }
  virtual FWViewableNode* GetNextSibling() const { return nullptr; }
  virtual FWViewableNode* GetPrevSibling() const { return nullptr; }
  // A node with a first child gets an expander.
  virtual FWViewableNode* GetFirstChild() const { return nullptr; }
  virtual FWViewableNode* GetParent() const { return nullptr; }
  virtual ImageBuffer* GetIcon() { return nullptr; }
  virtual void SetIcon(ImageBuffer* icon) { (void)icon; }
  // The first mark column.
  virtual bool HasMark() { return false; }
  virtual bool IsMarked() { return false; }
  virtual bool IsMarkEnabled() { return true; }
  virtual void SetMarked(bool on) { (void)on; }
  // The check-mark column.
  virtual bool HasCheckMark() { return false; }
  virtual bool IsChecked() { return false; }
  virtual bool IsCheckEnabled() { return true; }
  virtual void SetChecked(bool on) { (void)on; }
  virtual bool IsExpanded() const { return true; }
  virtual void SetExpanded(bool on) { (void)on; }
  virtual bool IsSelected() { return false; }
  // This node only.
  virtual void SetSelected(bool on) { (void)on; }
  // Makes this node the selected one; keyboard navigation relies on it to
  // deselect the others.
  virtual void SelectOnly() {}
  // The row was double-clicked.
  virtual void Activate() {}
  virtual bool IsDimmed() { return false; }
  virtual bool IsBold() { return false; }
  virtual bool IsItalic() { return false; }
  virtual FWColor GetTextColor() const { return FWColor::RGB(0, 0, 0, 255); }
  // The radio-mark column: at most one node of the tree holds the mark.
  virtual bool HasRadioMark() { return false; }
  virtual bool IsRadioMarked() { return false; }
  virtual void SetRadioMarked(bool on) { (void)on; }
  // A selected row may be dragged to a new place.
  virtual bool CanDrag() { return false; }
  // The dragged node may be dropped onto this one as its child.
  virtual bool AcceptsChild(FWViewableNode* node) { (void)node; return false; }
  // Unlinks the node from its parent and siblings; its children stay.
  virtual void Detach() {}
  // Link a detached node at a new place.
  virtual void MoveToFirstChildOf(FWViewableNode* parent) { (void)parent; }
  virtual void MoveAfter(FWViewableNode* node) { (void)node; }
  virtual void MoveBefore(FWViewableNode* node) { (void)node; }
  // The node counts for the Clear command.
  virtual bool CanDelete() { return false; }
  // A click on the row icon runs the icon action instead of selecting.
  virtual bool HasIconAction() { return false; }
  virtual void DoIconAction() {}
  // The row text on its baseline, 2 units right of the point, in the
  // context's font and colours.
  virtual void Draw(FWDrawContext* context, const FWPoint& point);
  // The row text's width in the context's font, plus 2.
  virtual std::int16_t GetWidth(FWDrawContext* context);
};

// Walks the rows of a tree of nodes in display order: a node, then (when it
// is expanded, or every row is asked for) its children.
class FWOutlineIterator {
 public:
  explicit FWOutlineIterator(FWViewableNode* root = nullptr, bool moreRoots = false, bool allRows = false)
      : root_(root), current_(root), moreRoots_(moreRoots), allRows_(allRows) {}

  // Starts again at a root (null keeps the old one), which is the current row.
  void Reset(FWViewableNode* root = nullptr);
  // The next row, or null at the end.
  FWViewableNode* Next();
  FWViewableNode* Current() const { return current_; }
  std::int32_t Depth() const { return depth_; }
  // A node whose children are not visited.
  void SetStopNode(FWViewableNode* node) { stop_ = node; }
  // Continue with the root's next siblings after the root's rows.
  void SetMoreRoots(bool on) { moreRoots_ = on; }
  void SetAllRows(bool on) { allRows_ = on; }

 private:
  FWViewableNode* root_;
  FWViewableNode* current_;
  bool moreRoots_;
  bool allRows_;
  FWViewableNode* stop_ = nullptr;
  std::int32_t depth_ = 0;
};
