#include "framework/view_manager.h"

#include <algorithm>
#include <map>
#include <utility>

#include "base/files/resource_file.h"
#include "base/files/serial_stream.h"
#include "base/fourcc.h"
#include "base/fw_exception.h"
#include "framework/draw/disk_image.h"
#include "framework/draw_context.h"
#include "framework/event.h"
#include "framework/key_characters.h"
#include "framework/platform_utilities.h"
#include "framework/view.h"
#include "framework/view_containers.h"
#include "framework/view_factory.h"
#include "framework/window.h"

namespace {

FWWindow* loadingWindow = nullptr;

// Clears the loading window however the load ends.
class LoadingWindowScope {
 public:
  explicit LoadingWindowScope(FWWindow* window) { loadingWindow = window; }
  ~LoadingWindowScope() { loadingWindow = nullptr; }
  LoadingWindowScope(const LoadingWindowScope&) = delete;
  LoadingWindowScope& operator=(const LoadingWindowScope&) = delete;
};

// The frame parts' and standard controls' images, shared by every window
// while at least one view manager lives.  A missing image is null and
// harmless.
int managerCount = 0;
std::vector<DiskImage*>& SharedImages() {
  static auto* images = new std::vector<DiskImage*>;
  return *images;
}

void AcquireSharedImages() {
  const Atlas::FourCC argb = Atlas::MakeFourCC("argb");
  std::vector<std::pair<std::int32_t, Atlas::FourCC>> wanted;
  for (std::int32_t id = 60; id <= 71; ++id) wanted.emplace_back(id, argb);
  for (std::int32_t id : {17, 32, 33, 5003, 5005, 5006, 5007, 5008}) wanted.emplace_back(id, argb);
  wanted.emplace_back(5010, Atlas::MakeFourCC("PICT"));
  for (const auto& [id, kind] : wanted) SharedImages().push_back(DiskImage::Acquire(id, kind));
}

void ReleaseSharedImages() {
  for (DiskImage* image : SharedImages()) DiskImage::Release(image);
  SharedImages().clear();
}

bool OnScreen(const FWView* v) { return v->IsVisible() && v->IsShown(); }
bool MayTakeFocus(const FWView* v) { return OnScreen(v) && !v->IsDisabled(); }

// The smallest structure every record needs: a class name's NUL and a length.
constexpr std::int64_t kLeastRecordSize = 5;
// Layouts nest a few levels; a deeper one is damaged (and would take the
// recursive parts of the tree's handling too deep).
constexpr int kMaxLayoutDepth = 256;

}  // namespace

FWWindow* FWGetLoadingWindow() { return loadingWindow; }

DiskImage* FWGetSharedImage(std::int32_t id, std::uint32_t kind) {
  for (DiskImage* image : SharedImages())
    if (image && image->GetId() == id && image->GetKind() == kind) return image;
  return nullptr;
}

FWViewMngr::FWViewMngr(FWWindow* window) : window_(this, false, window) {
  if (managerCount++ == 0) AcquireSharedImages();
}

FWViewMngr::~FWViewMngr() {
  // The views may no longer reach their window to leave it: what they
  // would leave is let go here first.
  while (ListNode<FWView>* n = tabList_.Head()) tabList_.Remove(n);
  focus_ = default_ = cancel_ = nullptr;
  DeleteRoot();
  if (--managerCount == 0) ReleaseSharedImages();
  window_.Set(nullptr);
}

bool FWViewMngr::Update(Dependable* sender, std::int32_t message) {
  Dependable::Update(sender, message);
  if (message != kClosingMessage) return true;
  if (sender == this) {
    std::vector<FWView*> views;
    PreorderTraversal<FWView> walk(root_);
    for (FWView* v = walk.First(); v; v = walk.Next()) views.push_back(v);
    for (FWView* v : views) Dependable::Changed(v, kClosingMessage);
    window_.Set(nullptr);
  } else if (window_.Get() && sender == static_cast<Dependable*>(window_.Get())) {
    window_.Set(nullptr);
  }
  return true;
}

void FWViewMngr::DeleteRoot() {
  if (!root_) return;
  FWView* root = root_;
  root_ = nullptr;
  delete root;  // its sub-views go first
}

bool FWViewMngr::NewViewTree() {
  DeleteRoot();
  idCounter_ = 1000;
  layoutId_ = 1000;
  auto* root = new ParentWindow;
  root_ = root;
  FWWindow* window = window_.Get();
  root->SetWindow(window);
  if (window) root->SetFrame(window->GetContentRect());
  return true;
}

// --- Layouts.
//
// A 'WINT' resource, read through a global serial stream: the stream header
// (version byte, size of the object table), the layout format, the id
// counter, the number of view records and the records, the root first.

bool FWViewMngr::LoadFromResource(std::int32_t layoutId) {
  layoutId_ = layoutId;
  Handle handle = GetResource(Atlas::MakeFourCC("WINT"), layoutId);
  if (!handle) return false;
  struct Release {
    Handle handle;
    ~Release() { ReleaseResource(handle); }
  } release{handle};

  const bool treeExisted = root_ != nullptr;
  DeleteRoot();
  std::vector<FWView*> read;
  try {
    LoadingWindowScope loading(window_.Get());
    GlobalSerialStream stream(handle->data, handle->size, SerialStream::kReading);
    stream.SetLayoutFormat(stream.ReadInt32());
    idCounter_ = stream.ReadInt32();
    const std::int32_t count = stream.ReadInt32();
    const std::int64_t left = stream.Stream().GetSize() - stream.Stream().GetPosition();
    if (count < 0 || count > left / kLeastRecordSize) throw FWReadFailedException();
    read.reserve(std::size_t(count));
    for (std::int32_t i = 0; i < count; ++i) read.push_back(ReadViewFromStream(stream));
    for (auto it = read.rbegin(); it != read.rend(); ++it)
      if (*it) (*it)->ResolveReferences(stream);
    SettleTree(read);
  } catch (...) {
    // Whatever was read goes; the window keeps an empty tree.
    for (FWView* v : read)
      if (v) v->DropTreeLinks();
    for (FWView* v : read) delete v;
    NewViewTree();
    layoutId_ = layoutId;
    throw;
  }
  if (!root_) {
    // No root view: the window still gets a usable, empty tree.
    NewViewTree();
    layoutId_ = layoutId;
    return true;
  }
  if (layoutOffset_.h > 0 || layoutOffset_.v > 0) OffsetViews();
  SortTabOrder();
  ListNode<FWView>* first = tabList_.Head();
  focus_ = first ? first->item : nullptr;
  FitWindowToTree(treeExisted);
  HideTree();
  return true;
}

void FWViewMngr::SettleTree(std::vector<FWView*>& read) {
  auto discard = [](const std::vector<FWView*>& views) {
    // Their links cannot be trusted: each goes on its own.
    for (FWView* v : views)
      if (v) v->DropTreeLinks();
    for (FWView* v : views) delete v;
  };
  root_ = read.empty() ? nullptr : read.front();
  if (!root_) {
    discard(read);
    read.clear();
    return;
  }
  // What the stored links make of the tree under the root must be a tree:
  // every child names its parent, siblings name each other, nothing comes
  // twice, and it is no deeper than a layout can sensibly be.  Anything
  // else is a damaged layout.
  root_->DropTreeLinks(true);
  std::map<FWView*, int> depth{{root_, 0}};
  std::vector<FWView*> stack{root_};
  while (!stack.empty()) {
    FWView* parent = stack.back();
    stack.pop_back();
    const int level = depth[parent] + 1;
    FWView* previous = nullptr;
    for (FWView* c = parent->FirstChild(); c; c = c->NextPeer()) {
      if (c->GetParent() != parent || c->PrevPeer() != previous || level > kMaxLayoutDepth ||
          !depth.emplace(c, level).second)
        throw FWReadFailedException();
      stack.push_back(c);
      previous = c;
    }
  }
  // Views whose parent is in the tree but whose sibling chain was cut (a
  // record of an unknown class stood between them) join their parent's
  // children in reading order; the others have no place and go.
  std::map<FWView*, std::vector<FWView*>> waiting;
  for (FWView* v : read)
    if (v && !depth.count(v) && v->GetParent()) waiting[v->GetParent()].push_back(v);
  std::vector<FWView*> ready;
  for (const auto& entry : waiting)
    if (depth.count(entry.first)) ready.push_back(entry.first);
  while (!ready.empty()) {
    FWView* parent = ready.back();
    ready.pop_back();
    auto it = waiting.find(parent);
    if (it == waiting.end()) continue;
    const std::vector<FWView*> children = std::move(it->second);
    waiting.erase(it);
    const int level = depth[parent] + 1;
    if (level > kMaxLayoutDepth) throw FWReadFailedException();
    FWView* last = parent->FirstChild() ? parent->LastChild() : nullptr;
    for (FWView* c : children) {
      c->DropTreeLinks();
      parent->AddAfterLastChild(c, last);
      last = c;
      depth.emplace(c, level);
      if (waiting.count(c)) ready.push_back(c);
    }
  }
  std::vector<FWView*> strays;
  for (FWView* v : read)
    if (v && !depth.count(v)) strays.push_back(v);
  // A branching control that lost pages must not keep one as its current
  // page: the strays go without telling their former parent.
  if (!strays.empty())
    for (FWView* v : read)
      if (v && depth.count(v) && v->IsBranching())
        if (auto* control = dynamic_cast<FWBranchingControl*>(v)) control->SettlePages();
  discard(strays);
}

void FWViewMngr::FitWindowToTree(bool treeExisted) {
  FWWindow* window = window_.Get();
  if (!window || !FWGetWindowFitting()) return;
  FWRect frame = root_->GetFrame();
  if (!treeExisted) {
    FWRect desktop;
    FWGetDesktopRect(desktop);
    frame.CenterIn(desktop);
    window->MoveTo(frame.left, frame.top);
  }
  const int h = window->GetOriginH(), v = window->GetOriginV();
  window->SetSizeAndRemember(frame.Width() + 2 * h + layoutOffset_.h, frame.Height() + v + h + layoutOffset_.v);
}

// --- Focus and events.

void FWViewMngr::AddToTree(FWView* view) {
  if (!root_) NewViewTree();
  root_->AddLastChild(view);
}

void FWViewMngr::AddToTabList(FWView* view) { tabList_.Append(&view->TabLink(), view); }

void FWViewMngr::ForgetView(FWView* view) {
  tabList_.Remove(&view->TabLink());
  if (tabList_.Traversal().Cursor() == &view->TabLink()) tabList_.Traversal().SetCursor(nullptr);
  if (focus_ == view) focus_ = nullptr;
  if (default_ == view) default_ = nullptr;
  if (cancel_ == view) cancel_ = nullptr;
  if (root_ == view) root_ = nullptr;
}

void FWViewMngr::SetFocusView(FWView* view) {
  if (focus_ && focus_ != view) focus_->SetFocused(false);
  focus_ = view;
  if (view) {
    view->SetFocused(true);
    ListTraversal<FWView>& cursor = tabList_.Traversal();
    ListNode<FWView>* node = tabList_.Head();
    for (std::int32_t steps = 0; node && node->item && node->item != view && steps < tabList_.Count(); ++steps)
      node = node->next ? node->next : tabList_.Head();
    cursor.SetCursor(node && node->item == view ? node : tabList_.Head());
  }
  if (FWWindow* window = window_.Get()) window->FocusChanged(view);
}

void FWViewMngr::CheckFocus() {
  if (focus_ && !OnScreen(focus_)) focus_ = nullptr;
}

FWView* FWViewMngr::NextEligible(ListNode<FWView>* from, bool backwards, bool testFirst) const {
  if (!from) return nullptr;
  if (testFirst && MayTakeFocus(from->item)) return from->item;
  auto step = [&](ListNode<FWView>* n) {
    if (backwards) return n->previous ? n->previous : tabList_.Tail();
    return n->next ? n->next : tabList_.Head();
  };
  for (ListNode<FWView>* n = step(from); n && n != from; n = step(n))
    if (MayTakeFocus(n->item)) return n->item;
  return nullptr;
}

FWView* FWViewMngr::GetEventTarget(FWEvent* event) {
  FWWindow* window = window_.Get();
  switch (event->kind) {
    case kMouseDownEvent:
    case kMouseUpEvent: {
      if (window) window->PostControl(nullptr);
      FWView* view = FindViewAt(event->where, false);
      if (!view) {
        SetFocusView(nullptr);
        return nullptr;
      }
      if (event->kind == kMouseDownEvent && view->IsFocusable() && view != focus_) SetFocusView(view);
      return view;
    }
    case kKeyDownEvent:
    case kAutoKeyEvent: {
      if (window && window->DoWindowKey(event)) return nullptr;
      const std::uint8_t c = event->GetKeyChar();
      if (FWIsReturnCharacter(c)) {
        if (window) window->PostControl(nullptr);
        return focus_;
      }
      if (c != 9 || event->IsControlDown()) return focus_;
      const bool backwards = event->IsShiftDown();
      FWView* next = nullptr;
      if (focus_ && focus_->TabLink().IsLinked())
        next = NextEligible(&focus_->TabLink(), backwards, false);
      else if (!focus_)
        next = NextEligible(tabList_.Head(), backwards, true);
      if (next) SetFocusView(next);
      return focus_ && MayTakeFocus(focus_) ? focus_ : nullptr;
    }
    case kKeyUpEvent:
      return focus_;
    default:
      return nullptr;
  }
}

FWView* FWViewMngr::FindViewAt(FWPoint point, bool includeDisabled) const {
  FWView* candidate = nullptr;
  FWView* current = root_ ? root_->FirstChild() : nullptr;
  while (current) {
    const bool hit = current->IsVisible() && current->IsShown() && current->ContainsPoint(current->WindowToLocal(point)) &&
                     (includeDisabled || !current->IsDisabled());
    if (!hit) {
      current = current->NextPeer();
      continue;
    }
    if (current->AcceptsClicks()) {
      if (!current->FirstChild() || current->TakesChildClicks()) return current;
      candidate = current;
    }
    current = current->FirstChild();
  }
  return candidate;
}

FWView* FWViewMngr::FindViewById(std::int32_t id) const {
  PreorderTraversal<FWView> walk(root_);
  for (FWView* v = walk.First(); v; v = walk.Next())
    if (v->GetItemId() == id) return v;
  return nullptr;
}

void FWViewMngr::SetViewDisabled(std::int32_t id, bool disabled, FWView* view) {
  if (!view) view = FindViewById(id);
  if (!view || view->IsDisabled() == disabled) return;
  view->SetDisabled(disabled);
  view->Invalidate();
}

FWView* FWViewMngr::GetDefaultView() {
  if (default_) return default_;
  PreorderTraversal<FWView> walk(root_);
  for (FWView* v = walk.First(); v; v = walk.Next())
    if (v->IsDefault()) return default_ = v;
  return nullptr;
}

FWView* FWViewMngr::GetCancelView() {
  if (cancel_) return cancel_;
  PreorderTraversal<FWView> walk(root_);
  for (FWView* v = walk.First(); v; v = walk.Next())
    if (v->IsCancel()) return cancel_ = v;
  return nullptr;
}

void FWViewMngr::MarkOnly(FWView* view, bool isDefault) {
  PreorderTraversal<FWView> walk(root_);
  for (FWView* v = walk.First(); v; v = walk.Next()) isDefault ? v->SetDefaultMark(false) : v->SetCancelMark(false);
  isDefault ? view->SetDefaultMark(true) : view->SetCancelMark(true);
}

// --- Drawing.

void FWViewMngr::Draw(FWDrawContext* context) {
  DrawTree(context, root_);
  if (focusOnFirstDraw_) {
    focusOnFirstDraw_ = false;
    if (focus_) focus_->SetFocused(true);
  }
}

void FWViewMngr::DrawTree(FWDrawContext* context, FWView* from) {
  FWBackColorSaver keep(context);
  PreorderTraversal<FWView> walk(from);
  for (FWView* v = walk.First(); v; v = walk.Next()) {
    if (!OnScreen(v)) {
      walk.SkipChildren();
      continue;
    }
    if (v->IsDisabled()) {
      DrawDimmedTree(context, v);
      walk.SkipChildren();
      continue;
    }
    v->DrawNow(context);
    if (v->IsEditorSelected()) DrawSelectionMarks(context, v, true);
  }
}

void FWViewMngr::DrawDimmedTree(FWDrawContext* context, FWView* from) {
  FWBackColorSaver keep(context);
  PreorderTraversal<FWView> walk(from);
  for (FWView* v = walk.First(); v; v = walk.Next()) {
    if (!v->IsVisible()) {
      walk.SkipChildren();
      continue;
    }
    const bool disabled = v->IsDisabled();
    v->SetDisabled(true);
    v->DrawNow(context);
    v->SetDisabled(disabled);
    if (v->IsEditorSelected()) DrawSelectionMarks(context, v, true);
  }
}

void FWViewMngr::DrawSelectionMarks(FWDrawContext* context, FWView* view, bool useBlack) {
  const FWColor fore = context->SetForeColor(useBlack ? kFWBlack : FWGetStandardColor(0));
  FWRect f = view->GetFrame();
  const FWPoint origin = view->GetContentOrigin();
  f.Offset(origin.h, origin.v);
  const int w = f.Width() <= 4 ? f.Width() : 5;
  const int h = f.Height() <= 4 ? f.Height() : 5;
  const FWRect marks[] = {FWRect(f.left, f.top, f.left + w, f.top + h), FWRect(f.right - w, f.top, f.right, f.top + h),
                          FWRect(f.left, f.bottom - h, f.left + w, f.bottom),
                          FWRect(f.right - w, f.bottom - h, f.right, f.bottom)};
  for (const FWRect& m : marks) context->PaintRect(&m);
  context->SetForeColor(fore);
}

// --- The tree.

void FWViewMngr::ShowTree() {
  if (root_) root_->SetVisible(true);
}

void FWViewMngr::HideTree() {
  if (root_) root_->SetVisible(false);
}

void FWViewMngr::DeleteTree() {
  if (root_) root_->DeleteChildren();
}

void FWViewMngr::OffsetViews() {
  // Every frame is taken before any moves: a view that places others as it
  // moves (a branching control its pages) must not have them moved twice.
  std::vector<std::pair<FWView*, FWRect>> moves;
  PreorderTraversal<FWView> walk(root_);
  for (FWView* v = walk.First(); v; v = walk.Next()) {
    FWRect f = v->GetFrame();
    f.Offset(layoutOffset_.h, layoutOffset_.v);
    moves.emplace_back(v, f);
  }
  for (const auto& [v, f] : moves) v->SetFrame(f);
}

void FWViewMngr::SortTabOrder() {
  // Stable: views with equal indices keep their order.
  std::vector<FWView*> sorted;
  while (ListNode<FWView>* head = tabList_.Head()) {
    sorted.push_back(head->item);
    tabList_.Remove(head);
  }
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const FWView* a, const FWView* b) { return a->GetTabIndex() < b->GetTabIndex(); });
  for (FWView* v : sorted) tabList_.Append(&v->TabLink(), v);
}

// --- Edit commands.

namespace {
template <class Op>
std::int32_t AskFocus(FWView* focus, Op op) {
  return focus && op(focus) ? 1 : 0;
}
}  // namespace

std::int32_t FWViewMngr::DoCut() { return AskFocus(focus_, [](FWView* v) { return v->DoCut(); }); }
std::int32_t FWViewMngr::DoCopy() { return AskFocus(focus_, [](FWView* v) { return v->DoCopy(); }); }
std::int32_t FWViewMngr::DoPaste() { return AskFocus(focus_, [](FWView* v) { return v->DoPaste(); }); }
std::int32_t FWViewMngr::DoClear() { return AskFocus(focus_, [](FWView* v) { return v->DoClear(); }); }
std::int32_t FWViewMngr::DoSelectAll() { return AskFocus(focus_, [](FWView* v) { return v->DoSelectAll(); }); }
std::int32_t FWViewMngr::DoSelectNone() { return AskFocus(focus_, [](FWView* v) { return v->DoSelectNone(); }); }
std::int32_t FWViewMngr::CanCut() { return AskFocus(focus_, [](FWView* v) { return v->CanCut(); }); }
std::int32_t FWViewMngr::CanCopy() { return AskFocus(focus_, [](FWView* v) { return v->CanCopy(); }); }
std::int32_t FWViewMngr::CanPaste() { return AskFocus(focus_, [](FWView* v) { return v->CanPaste(); }); }
std::int32_t FWViewMngr::CanClear() { return AskFocus(focus_, [](FWView* v) { return v->CanClear(); }); }
std::int32_t FWViewMngr::CanSelectAll() { return AskFocus(focus_, [](FWView* v) { return v->CanSelectAll(); }); }
std::int32_t FWViewMngr::CanSelectNone() { return AskFocus(focus_, [](FWView* v) { return v->CanSelectNone(); }); }
