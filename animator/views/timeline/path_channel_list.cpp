/*
 * Keeps a tree of folders and channel items and shows it through an outline view that can come and
 * go while the rows stay. The list holds one pointer into the top level, and its walks first find
 * the real front row from there. Changes to the tree are followed by a new root or a relayout of
 * the outline, if one is attached. Row events go first to the action for the row's key, then to
 * the general change callback.
 */
#include "animator/views/timeline/path_channel_list.h"

#include "animator/channels/fcurve_set.h"
#include "framework/controls/outline_view.h"
#include "framework/view.h"

namespace {

using Links = TreeNode<FWChannelNode>;

// The outline shows check and radio marks and the folders' names edited in
// place; no row numbers, no first mark, no horizontal scroller.
constexpr std::uint32_t kListFlags =
    FWOutlineView::kNoRowNumbers | FWOutlineView::kNoMarkColumn | FWOutlineView::kNoHScroller;

// Preorder over the tree from its first top-level row.
template <class F>
void ForEach(FWChannelNode* first, F f) {
  // The links of n are read after f returns, so f must not delete or relink it. With A holding a1
  // and a2, followed by B, the visits run A, a1, a2, B. Starting at a top-level row matters,
  // because the climb ends only where no parent is left.
  for (FWChannelNode* n = first; n;) {
    f(n);
    if (n->Links::FirstChild()) {
      n = n->Links::FirstChild();
      continue;
    }
    while (n && !n->Links::NextPeer()) n = n->Links::GetParent();
    if (n) n = n->Links::NextPeer();
  }
}

}  // namespace

PathChannelList::~PathChannelList() {
  outline_ = nullptr;  // let go in Detach
  Clear();
}

void PathChannelList::Attach(FWView* parent, FWWindow* window, const FWRect& frame) {
  // A second call while an outline is attached does nothing, so the parent never gets two.
  if (outline_ || !parent) return;
  auto* outline = new FWOutlineView;
  outline->Init(window, frame, kListFlags);
  outline->SetCommandTarget(parent);
  parent->AddLastChild(outline);
  outline_ = outline;
  outline_->SetRoot(TopLevel().empty() ? nullptr : TopLevel().front());
}

// Compares pointers only, so an outline view already destroyed is never dereferenced. The rows
// survive, and a later Attach shows them again.
void PathChannelList::Detach(FWView* parent) {
  // A tree deleted children first has taken the outline view already.
  for (FWView* v = parent ? parent->FirstChild() : nullptr; v && outline_; v = v->NextPeer())
    if (v == outline_) outline_->SetRoot(nullptr);
  outline_ = nullptr;
}

void PathChannelList::SetFrame(const FWRect& frame) {
  if (outline_ && !(outline_->GetFrame() == frame)) outline_->SetFrame(frame);
}

// Works from first_ without updating it, and gives an empty vector when there are no rows.
std::vector<FWChannelNode*> PathChannelList::TopLevel() const {
  // Rows dragged about may have moved the first one: from it, up to its
  // top-level ancestor and back to the first of that row's siblings.
  FWChannelNode* n = first_;
  while (n && n->Links::GetParent()) n = n->Links::GetParent();
  while (n && n->Links::PrevPeer()) n = n->Links::PrevPeer();
  std::vector<FWChannelNode*> rows;
  for (; n; n = n->Links::NextPeer()) rows.push_back(n);
  return rows;
}

FWChannelFolder* PathChannelList::AddFolder(const std::string& name) {
  auto* folder = new FWChannelFolder;
  folder->SetOwner(this);
  folder->SetTextC(name.c_str());
  const std::vector<FWChannelNode*> rows = TopLevel();
  if (rows.empty()) first_ = folder;
  else folder->LinkAfter(rows.back());
  if (outline_) {
    // A differing root means the list was empty or its front row has moved; otherwise the outline
    // only has to lay out the longer list.
    if (outline_->GetRoot() != TopLevel().front()) outline_->SetRoot(TopLevel().front());
    else outline_->Relayout();
  }
  return folder;
}

void PathChannelList::Clear() {
  std::vector<FWChannelNode*> nodes;
  const std::vector<FWChannelNode*> rows = TopLevel();
  // Gathers the nodes before deleting, as the walk still needs their links.
  if (!rows.empty()) ForEach(rows.front(), [&](FWChannelNode* n) { nodes.push_back(n); });
  // The outline drops the tree before its nodes die.
  if (outline_) outline_->SetRoot(nullptr);
  first_ = nullptr;
  // Children before their parents: a node's destructor leaves its children.
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) delete *it;
}

// The new rows must not be in the list already, since Clear would delete them first. Null leaves
// the list empty.
void PathChannelList::Adopt(FWChannelNode* first) {
  Clear();
  first_ = first;
  if (outline_) outline_->SetRoot(first_);
}

std::vector<std::string> PathChannelList::FolderNames() const {
  std::vector<std::string> names;
  const std::vector<FWChannelNode*> rows = TopLevel();
  if (rows.empty()) return names;
  ForEach(rows.front(), [&](FWChannelNode* n) {
    if (dynamic_cast<FWChannelFolder*>(n)) names.emplace_back(n->GetText().CString());
  });
  return names;
}

FWChannelItem* PathChannelList::AppendRow(const std::string& label, const FWColor& colour, std::int32_t key,
                                          bool ticked, FWChannelFolder* folder) {
  auto* item = new FWChannelItem;
  item->SetOwner(nullptr);  // building it tells nobody
  item->SetTextC(label.c_str());
  item->SetColor(colour);
  item->SetId(key);
  // Done while the item has no owner, so unticking does not reach ItemCheckChanged.
  if (!ticked) item->SetChecked(false);
  item->SetOwner(this);
  // The folder must already be in this list: first_ is not set here, and the front row is read
  // below.
  if (folder) {
    folder->AddLastChild(item);
  } else {
    const std::vector<FWChannelNode*> rows = TopLevel();
    if (rows.empty()) first_ = item;
    else item->LinkAfter(rows.back());
  }
  if (outline_) {
    if (outline_->GetRoot() != TopLevel().front()) outline_->SetRoot(TopLevel().front());
    else outline_->Relayout();
  }
  return item;
}

// Needed after a removal through the outline, which may have deleted the row first_ pointed to; an
// empty outline gives null.
void PathChannelList::FollowRoot() {
  if (outline_) first_ = dynamic_cast<FWChannelNode*>(outline_->GetRoot());
}

void PathChannelList::RemoveRows(std::int32_t key) {
  if (outline_) {
    ChannelOutline_RemoveRows(outline_, key);
    FollowRoot();
    return;
  }
  // Without the outline view: the same rows, from the first one.
  std::vector<FWChannelNode*> doomed;
  const std::vector<FWChannelNode*> rows = TopLevel();
  if (!rows.empty())
    ForEach(rows.front(), [&](FWChannelNode* n) {
      auto* item = dynamic_cast<FWChannelItem*>(n);
      if (item && item->GetId() == key) doomed.push_back(n);
    });
  for (FWChannelNode* n : doomed) {
    // Steps on before the delete. If the first two rows both match, first_ moves to the second,
    // then to the third.
    if (n == first_) first_ = n->Links::NextPeer();
    delete n;
  }
}

std::vector<FWChannelItem*> PathChannelList::Items() const {
  std::vector<FWChannelItem*> items;
  const std::vector<FWChannelNode*> rows = TopLevel();
  if (!rows.empty())
    ForEach(rows.front(), [&](FWChannelNode* n) {
      if (auto* item = dynamic_cast<FWChannelItem*>(n)) items.push_back(item);
    });
  return items;
}

// The action runs before changed_, so a redraw there sees its effect. changed_ runs even for a
// null item or an unset action, and must itself be callable.
void PathChannelList::ItemSelected(FWChannelItem* item) {
  if (item && actions_.selected) actions_.selected(item->GetId());
  changed_();
}

void PathChannelList::ItemCheckChanged(FWChannelItem* item, std::uint8_t on) {
  if (item && actions_.ticked) actions_.ticked(item->GetId(), on != 0);
  changed_();
}

void PathChannelList::ItemColorChanged(FWChannelItem* item, const FWColor* colour) {
  if (item && colour && actions_.coloured) actions_.coloured(item->GetId(), *colour);
  changed_();
}
