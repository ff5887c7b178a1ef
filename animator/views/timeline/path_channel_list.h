#pragma once
// The path window's channel list: an outline view over a channel tree of
// folders and channel items, whose row actions come back here.  The nodes
// are this list's; the outline view belongs to the window's view tree.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/fw_rect.h"
#include "framework/channel_tree.h"

class FWOutlineView;
class FWView;
class FWWindow;

class PathChannelList : public FWChannelNodeManager {
 public:
  // Called after a row was selected, ticked or recoloured: the owner's
  // curves are to be drawn again.
  explicit PathChannelList(std::function<void()> changed) : changed_(std::move(changed)) {}
  ~PathChannelList() override;
  PathChannelList(const PathChannelList&) = delete;
  PathChannelList& operator=(const PathChannelList&) = delete;

  // The outline view as the last sub-view of the parent, in the frame.
  void Attach(FWView* parent, FWWindow* window, const FWRect& frame);
  // When the parent goes: the outline view, while still its sub-view, lets
  // go of the tree.
  void Detach(FWView* parent);
  void SetFrame(const FWRect& frame);
  FWOutlineView* Outline() const { return outline_; }

  // A new folder after the list's last top-level row.
  FWChannelFolder* AddFolder(const std::string& name);
  // Every node deleted, the list empty.
  void Clear();
  // The top-level rows, first to last.
  std::vector<FWChannelNode*> TopLevel() const;
  // The folders' names in preorder.
  std::vector<std::string> FolderNames() const;

  void ItemSelected(FWChannelItem*) override { changed_(); }
  void ItemActivated(FWChannelItem*) override {}
  void ItemCheckChanged(FWChannelItem*, std::uint8_t) override { changed_(); }
  void ItemColorChanged(FWChannelItem*, const FWColor*) override { changed_(); }
  void FolderSelected(FWChannelFolder*) override { changed_(); }

 private:
  std::function<void()> changed_;
  FWOutlineView* outline_ = nullptr;
  FWChannelNode* first_ = nullptr;  // the first top-level row
};
