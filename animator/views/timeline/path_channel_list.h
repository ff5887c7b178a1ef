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
  // What a row's selection, tick and colour do to the entry it carries.
  struct RowActions {
    std::function<void(std::int32_t key)> selected;
    std::function<void(std::int32_t key, bool on)> ticked;
    std::function<void(std::int32_t key, const FWColor& colour)> coloured;
  };
  void SetRowActions(RowActions actions) { actions_ = std::move(actions); }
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
  // A channel row carrying an entry key, after the last top-level row or
  // last in the folder.
  FWChannelItem* AppendRow(const std::string& label, const FWColor& colour, std::int32_t key, bool ticked,
                           FWChannelFolder* folder);
  // Every row carrying the key deleted.
  void RemoveRows(std::int32_t key);
  // The channel rows, in preorder.
  std::vector<FWChannelItem*> Items() const;
  // Every node deleted, the list empty.
  void Clear();
  // The list empties, then takes the rows from the node and its following
  // siblings (nodes this list owns).
  void Adopt(FWChannelNode* first);
  // The top-level rows, first to last.
  std::vector<FWChannelNode*> TopLevel() const;
  // The folders' names in preorder.
  std::vector<std::string> FolderNames() const;

  void ItemSelected(FWChannelItem* item) override;
  void ItemActivated(FWChannelItem*) override {}
  void ItemCheckChanged(FWChannelItem* item, std::uint8_t on) override;
  void ItemColorChanged(FWChannelItem* item, const FWColor* colour) override;
  void FolderSelected(FWChannelFolder*) override { changed_(); }

 private:
  // Keeps first_ on the outline's root after rows went through it.
  void FollowRoot();

  std::function<void()> changed_;
  RowActions actions_;
  FWOutlineView* outline_ = nullptr;
  FWChannelNode* first_ = nullptr;  // the first top-level row
};
