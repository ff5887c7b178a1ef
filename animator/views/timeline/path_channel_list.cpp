#include "animator/views/timeline/path_channel_list.h"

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
  if (outline_ || !parent) return;
  auto* outline = new FWOutlineView;
  outline->Init(window, frame, kListFlags);
  outline->SetCommandTarget(parent);
  parent->AddLastChild(outline);
  outline_ = outline;
  outline_->SetRoot(TopLevel().empty() ? nullptr : TopLevel().front());
}

void PathChannelList::Detach(FWView* parent) {
  // A tree deleted children first has taken the outline view already.
  for (FWView* v = parent ? parent->FirstChild() : nullptr; v && outline_; v = v->NextPeer())
    if (v == outline_) outline_->SetRoot(nullptr);
  outline_ = nullptr;
}

void PathChannelList::SetFrame(const FWRect& frame) {
  if (outline_ && !(outline_->GetFrame() == frame)) outline_->SetFrame(frame);
}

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
    if (outline_->GetRoot() != TopLevel().front()) outline_->SetRoot(TopLevel().front());
    else outline_->Relayout();
  }
  return folder;
}

void PathChannelList::Clear() {
  std::vector<FWChannelNode*> nodes;
  const std::vector<FWChannelNode*> rows = TopLevel();
  if (!rows.empty()) ForEach(rows.front(), [&](FWChannelNode* n) { nodes.push_back(n); });
  if (outline_) outline_->SetRoot(nullptr);
  first_ = nullptr;
  // Children before their parents: a node's destructor leaves its children.
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) delete *it;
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
