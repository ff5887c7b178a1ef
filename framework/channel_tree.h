#pragma once
// The channel tree: folders and channel items an outline view shows as rows.
// The tree does no channel work; every user action on a row goes to one
// owner through FWChannelNodeManager.  Nodes are the builder's heap objects:
// the tree owns none of them, and a deleted node leaves its children to
// whoever deleted it.
#include <cstdint>
#include <memory>

#include "base/fw_string.h"
#include "framework/draw/fw_color.h"
#include "framework/tree_node.h"
#include "framework/viewable_node.h"

class DiskImage;
class FWChannelItem;
class FWChannelFolder;

class FWChannelNodeManager {
 public:
  virtual ~FWChannelNodeManager() = default;
  virtual void ItemSelected(FWChannelItem* item) = 0;
  virtual void ItemActivated(FWChannelItem* item) = 0;
  virtual void ItemCheckChanged(FWChannelItem* item, std::uint8_t on) = 0;
  virtual void ItemColorChanged(FWChannelItem* item, const FWColor* color) = 0;
  virtual void FolderSelected(FWChannelFolder* folder) = 0;
};

class FWChannelNode : public FWViewableNode, public TreeNode<FWChannelNode> {
 public:
  FWChannelNode() = default;
  // Unlinks the node; its children stay linked to each other.  A node that
  // was the last selected one stops being it.
  ~FWChannelNode() override;

  // A null owner silences every notice.
  void SetOwner(FWChannelNodeManager* owner) { owner_ = owner; }
  FWChannelNodeManager* GetOwner() const { return owner_; }
  // Moves the whole sibling chain holding the node ahead of this node's
  // children, in its order; null does nothing.
  void AdoptSiblings(FWChannelNode* node);

  const FWString& GetText() override { return text_; }
  void SetText(const FWString& text) override { text_ = text; }
  void SetTextC(const char* text) override { text_ = text; }
  FWChannelNode* GetParent() const override { return TreeNode::GetParent(); }
  FWViewableNode* GetNextSibling() const override { return NextPeer(); }
  FWViewableNode* GetPrevSibling() const override { return PrevPeer(); }
  FWViewableNode* GetFirstChild() const override { return FirstChild(); }
  bool IsSelected() override { return selected_; }
  void SetSelected(bool on) override;
  void SelectOnly() override;
  bool CanDrag() override { return true; }
  bool HasIconAction() override { return true; }
  void Detach() override { Unlink(); }
  // The reference must be a channel node; otherwise this node stays unlinked.
  void MoveToFirstChildOf(FWViewableNode* node) override;
  void MoveAfter(FWViewableNode* node) override;
  void MoveBefore(FWViewableNode* node) override;

 private:
  FWStr<255> text_;
  FWChannelNodeManager* owner_ = nullptr;
  bool selected_ = false;
};

// The node selected last in any channel tree of the program; null when none
// is or it was deselected or deleted.
FWChannelNode* CurrentChannelNode();

class FWChannelItem : public FWChannelNode {
 public:
  static constexpr std::uint32_t kChecked = 1;
  static constexpr std::uint32_t kOwnColor = 2;

  // Checked, opaque red, id 0, its swatch drawn; nobody is told.
  FWChannelItem();
  ~FWChannelItem() override;

  void SetId(std::int32_t id) { id_ = id; }
  std::int32_t GetId() const { return id_; }
  std::uint32_t GetFlags() const { return flags_; }
  // A colour of the builder's: marks the colour as the item's own and
  // redraws the swatch, without a notice.
  void SetColor(const FWColor& color);
  const FWColor* GetColor() const { return &color_; }
  // A black frame around the colour (alpha not used); nothing without a swatch.
  void DrawSwatch();

  ImageBuffer* GetIcon() override { return swatch_.get(); }
  bool HasCheckMark() override { return true; }
  bool IsChecked() override { return flags_ & kChecked; }
  // The owner is told even when the mark does not change.
  void SetChecked(bool on) override;
  void SetSelected(bool on) override;
  void Activate() override;
  // Always marked, so a click on the mark changes nothing.
  bool HasRadioMark() override { return true; }
  bool IsRadioMarked() override { return true; }
  // Runs the colour picker; a cancelled pick changes nothing.
  void DoIconAction() override;

 private:
  std::uint32_t flags_ = kChecked;
  std::int32_t id_ = 0;
  FWColor color_ = FWColor::RGB(255, 0, 0);
  std::unique_ptr<ImageBuffer> swatch_;
};

class FWChannelFolder : public FWChannelNode {
 public:
  FWChannelFolder();
  ~FWChannelFolder() override;

  bool CanRename() override { return true; }
  // A folder without children reads as closed, and stays closed when
  // children come back until it is opened.
  bool IsExpanded() const override;
  void SetExpanded(bool on) override { expanded_ = on; }
  ImageBuffer* GetIcon() override;
  void SetSelected(bool on) override;
  bool AcceptsChild(FWViewableNode* node) override;

 private:
  mutable bool expanded_ = false;
  DiskImage* image_ = nullptr;
};
