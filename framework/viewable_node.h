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
  virtual FWViewableNode* GetNextSibling() const { return nullptr; }
  virtual FWViewableNode* GetPrevSibling() const { return nullptr; }
  virtual FWViewableNode* GetFirstChild() const { return nullptr; }
  virtual FWViewableNode* GetParent() const { return nullptr; }
  virtual ImageBuffer* GetIcon() { return nullptr; }
  virtual bool IsExpanded() const { return true; }
  virtual FWColor GetTextColor() const { return FWColor::RGB(0, 0, 0, 255); }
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
