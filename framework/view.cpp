/*
 * Implements the base view: it passes events to a delegate, sends notices to a command target,
 * converts coordinates, draws within its ancestors' clip and stores itself in a layout record.
 * Views form a tree, and a view's position in the window depends on the content offsets of its
 * ancestors. The window's manager is reached only while the window is live. Reading takes two
 * steps: the record leaves references as numbers, and ResolveReferences turns them into pointers
 * once the objects they name are registered.
 */
#include "framework/view.h"

#include "base/fw_exception.h"
#include "framework/draw_context.h"
#include "framework/event_dispatcher.h"
#include "framework/platform_utilities.h"
#include "framework/popup_info.h"
#include "framework/view_factory.h"
#include "framework/view_manager.h"
#include "framework/window.h"

namespace {
// The window's manager, when the window still lives.
FWViewMngr* ManagerOf(FWWindow* window) {
  // A view can hold the pointer of a window that is gone, so liveness is checked before the window
  // is touched. Callers take null as no manager to tell.
  return window && FWIsLiveWindow(window) ? &window->ViewMngr() : nullptr;
}
}  // namespace

// No object number yet; ReadDependents puts the stored one here.
FWView::FWView() { serialIndex = -1; }

FWView::~FWView() {
  // A view deleted on its own takes its sub-views along and leaves its tree,
  // so no walk meets freed memory.
  DeleteChildren();
  Unlink();
  LeaveWindow();
  if (attachment_) attachment_->Release();
  // Asked first, so that a view deleted when there is no dispatcher does not reach for one.
  if (FWHasEventDispatcher()) FWGetEventDispatcher()->ForgetView(this);
}

// Has both the manager and the window forget this view; with the window gone there is nothing to
// undo.
void FWView::LeaveWindow() {
  FWViewMngr* manager = ManagerOf(window_);
  if (!manager) return;
  manager->ForgetView(this);
  window_->ForgetControl(this);
}

// --- Events.

bool FWView::DoMouseDown(FWEvent* e) { return delegate_ && delegate_->DoMouseDown(e); }
// As with the other events here, a view without a delegate answers false, meaning not handled.
bool FWView::DoMouseUp(FWEvent* e) { return delegate_ && delegate_->DoMouseUp(e); }
bool FWView::DoKeyDown(FWEvent* e) { return delegate_ && delegate_->DoKeyDown(e); }
bool FWView::DoAutoKey(FWEvent* e) { return delegate_ && delegate_->DoAutoKey(e); }
bool FWView::DoKeyUp(FWEvent* e) { return delegate_ && delegate_->DoKeyUp(e); }

bool FWView::DoContextClick(FWEvent*) {
  // The click counts as handled even when there is no target.
  if (FWEventHandler* target = GetCommandTarget()) target->DoControlContextClick(this);
  return true;
}

// Events go on from a view to its window. The local point is worked out afresh from globalWhere,
// so repeated calls do not add up shifts. A null event only asks for the window.
FWEventHandler* FWView::GetNextHandler(FWEvent* event) {
  if (!window_) return nullptr;
  if (event) {
    FWPoint p = event->globalWhere;
    window_->GlobalToLocal(p);
    event->where = p;
  }
  return window_;
}

// --- Own operations.

void FWView::SetWindow(FWWindow* window) {
  window_ = window;
  // Views of a window being loaded get their item id and tab index from the record, so the
  // manager's counter is left alone for them.
  if (window && window != FWGetLoadingWindow()) {
    FWViewMngr& manager = window->ViewMngr();
    tabIndex_ = manager.GetIdCounter();
    itemId_ = manager.NextItemId();
  }
  SetCommandTarget(window);
}

FWView* FWView::Duplicate(FWPoint) { return nullptr; }

void FWView::SetVisible(bool visible) {
  // Setting the same state again tells the children nothing.
  if (visible == shown_) return;
  shown_ = visible;
  for (FWView* c = FirstChild(); c; c = c->NextPeer()) c->ParentVisibilityChanged();
}

void FWView::ParentVisibilityChanged() {
  // A hidden view ends the walk: its sub-views could not be seen before the change and cannot be
  // seen after it.
  if (!shown_) return;
  for (FWView* c = FirstChild(); c; c = c->NextPeer()) c->ParentVisibilityChanged();
}

bool FWView::DoMouseLeave() {
  FWSetCursor(0);
  return true;
}

bool FWView::ShowHelp() {
  // Shows nothing without a help text or with hover help off, but the answer is true either way.
  if (help_ && !help_->IsEmpty() && FWIsHoverHelpEnabled()) FWGetPopupInfo().Show(*help_);
  return true;
}

const FWString& FWView::GetText() {
  // Static because the caller gets a reference that must outlive the call.
  static const FWDynamicString text("FWView");
  return text;
}

void FWView::SetHelpText(const FWString& text) {
  // An empty text drops the string, so a null help_ means no help.
  if (text.IsEmpty()) help_.reset();
  else help_ = std::make_unique<FWDynamicString>(text);
}

// --- Notices.

bool FWView::NotifyControl(std::int32_t) {
  FWEventHandler* target = GetCommandTarget();
  return target && target->DoControl(this);
}

bool FWView::NotifyControlTracking(FWView* view, FWEvent* event) {
  FWEventHandler* target = GetCommandTarget();
  return target && target->DoControlTracking(view, event);
}

bool FWView::NotifyControlHit(FWView* view, FWEvent* event) {
  FWEventHandler* target = GetCommandTarget();
  return target && target->HandleControlHit(view, event);
}

// --- Coordinates and drawing.

FWPoint FWView::GetContentOrigin() const {
  // Adds up the offsets of the ancestors only; a view's own offset moves its children, not itself.
  // Offsets (0, -40) and (10, 20) above a view give (10, -20).
  FWPoint origin;
  for (const FWView* v = GetParent(); v; v = v->GetParent()) origin.Offset(v->contentOffset_.h, v->contentOffset_.v);
  return origin;
}

FWRect FWView::GetClipRect() const {
  // Without a window the clip starts as a very wide rectangle, so only the ancestors limit it.
  FWRect clip = window_ ? window_->GetContentRect() : FWRect(-30000, -30000, 30000, 30000);
  // Stops before the root, whose frame does not clip. Each ancestor's frame is in its own parent's
  // coordinates and is shifted to the window's before the cut. A clip from 0 to 200 and an
  // ancestor from 50 to 300 leave 50 to 200; no overlap gives an empty rectangle.
  for (const FWView* v = GetParent(); v && v->GetParent(); v = v->GetParent()) {
    FWRect frame = v->GetDrawFrame();
    const FWPoint origin = v->GetContentOrigin();
    frame.Offset(origin.h, origin.v);
    if (!clip.Intersect(frame, &clip)) return FWRect();
  }
  return clip;
}

// With a content origin of (10, -20), the window point (15, 5) becomes (5, 25). LocalToWindow is
// the inverse.
FWPoint FWView::WindowToLocal(FWPoint point) const {
  const FWPoint origin = GetContentOrigin();
  point.Offset(-origin.h, -origin.v);
  return point;
}

FWPoint FWView::LocalToWindow(FWPoint point) const {
  const FWPoint origin = GetContentOrigin();
  point.Offset(origin.h, origin.v);
  return point;
}

// Pair each call with UnfocusDrawing. Both work out the origin anew, so the offsets and parents
// above the view must not change in between, or the shift is not fully undone.
void FWView::FocusDrawing() {
  if (!window_) return;
  const FWPoint origin = GetContentOrigin();
  window_->ShiftOrigin(origin.h, origin.v);
}

void FWView::UnfocusDrawing() {
  if (!window_) return;
  const FWPoint origin = GetContentOrigin();
  window_->ShiftOrigin(-origin.h, -origin.v);
}

// The base view paints nothing itself; only one with the user flag has its window draw it.
void FWView::Draw(FWDrawContext* context) {
  if (userFlag_ && window_) window_->DrawUserView(context, this);
}

void FWView::DrawNow(FWDrawContext* context) {
  const FWRect clip = GetClipRect();
  // The clip is in window coordinates, so it is set before the origin shifts, and the previous one
  // returns after the shift is undone.
  const FWRect previous = context->SetClipRect(&clip);
  FocusDrawing();
  Draw(context);
  UnfocusDrawing();
  context->SetClipRect(&previous);
}

void FWView::Invalidate() {
  if (!window_) return;
  // The frame is relative to the parent's content and must be moved to window coordinates first.
  FWRect frame = GetFrame();
  const FWPoint origin = GetContentOrigin();
  frame.Offset(origin.h, origin.v);
  window_->InvalidateRect(&frame);
}

// Looks at the window and the ancestors but not at the view's own flag, which IsLive adds.
bool FWView::IsShown() const {
  if (!window_ || !window_->IsVisible()) return false;
  for (const FWView* v = GetParent(); v; v = v->GetParent())
    if (!v->IsVisible()) return false;
  return true;
}

bool FWView::HasDisabledAncestor() const {
  for (const FWView* v = GetParent(); v; v = v->GetParent())
    if (v->IsDisabled()) return true;
  return false;
}

bool FWView::IsLive() const { return IsVisible() && IsShown() && !IsDisabled() && !HasDisabledAncestor(); }

void FWView::TakeFocusSlot() {
  // Set even without a live window, so the flag is written with the record and the view joins the
  // tab list when read back.
  focusable_ = true;
  if (FWViewMngr* manager = ManagerOf(window_)) manager->AddToTabList(this);
}

void FWView::MakeDefaultView() {
  // With a live window the manager sets the mark; otherwise the view sets its own flag and no
  // other view's is touched.
  if (FWViewMngr* manager = ManagerOf(window_)) manager->MarkOnly(this, true);
  else isDefault_ = true;
}

void FWView::MakeCancelView() {
  if (FWViewMngr* manager = ManagerOf(window_)) manager->MarkOnly(this, false);
  else isCancel_ = true;
}

// --- The layout record.
//
// version 1 byte, tree-node version 1 byte, the dependents block (the first
// time the view is handled in a stream pass), the parent, first child,
// previous and next sibling as references, then for version 1: disabled,
// content offset, frame, is default, is cancel, shown, label text with its
// NUL, item id, tab index, focusable.
//
// Dependents block: version 1 byte, the view's own object number, a count
// and one reference per dependent (0 for a dependent that is no view).

void FWView::ReadFrom(SerialStream& stream) { ReadViewRecord(stream); }

void FWView::ReadViewRecord(SerialStream& stream) {
  const std::uint8_t version = stream.ReadUInt8();
  window_ = FWGetLoadingWindow();
  SetCommandTarget(window_);
  stream.ReadUInt8();  // the tree node's version
  ReadDependents(stream);
  // Kept as numbers, since a referenced view may come later in the stream.
  for (std::uintptr_t& link : storedLinks_) link = stream.ReadObjectRef();
  // For another version the fields below are not read and keep their values.
  if (version == kViewRecordVersion) {
    disabled_ = stream.ReadUInt8() != 0;
    stream.ReadPoint(contentOffset_);
    stream.ReadRect(frame_);
    isDefault_ = stream.ReadUInt8() != 0;
    isCancel_ = stream.ReadUInt8() != 0;
    stream.ReadUInt8();  // the stored shown flag: a view read is shown
    stream.ReadString(label_);
    itemId_ = stream.ReadInt32();
    tabIndex_ = stream.ReadInt32();
    focusable_ = stream.ReadUInt8() != 0;
  }
  shown_ = true;
  delegate_ = nullptr;
  help_.reset();
  attachment_ = nullptr;
  editorSelected_ = false;
  // Comes after the fields are read, so the tab index is in place when the manager gets the view.
  if (focusable_) {
    if (FWViewMngr* manager = ManagerOf(window_)) manager->AddToTabList(this);
  }
}

void FWView::ReadDependents(SerialStream& stream) {
  const auto pass = static_cast<std::uint16_t>(SerialStream::CurrentPass());
  // The block is stored once per pass, so a repeated call must read nothing or the stream position
  // would slip. The pass number is cut to 16 bits to match the stamp.
  if (dependentsStamp_ == pass) return;
  dependentsStamp_ = pass;
  stream.ReadUInt8();  // the block's version
  const std::int32_t number = stream.ReadInt32();
  const std::int32_t count = stream.ReadInt32();
  const std::int64_t left = stream.Stream().GetSize() - stream.Stream().GetPosition();
  // A reference takes 4 bytes, so 399 bytes left allow at most 99 of them; a count of 100 is
  // refused before the loop starts.
  if (count < 0 || count > left / 4) throw FWReadFailedException();
  storedDependents_.clear();
  for (std::int32_t i = 0; i < count; ++i)
    if (std::uintptr_t ref = stream.ReadObjectRef()) storedDependents_.push_back(ref);
  // Set before registering, because RegisterObject is handed only the view.
  serialIndex = number;
  stream.RegisterObject(this);
}

// Run once per read, after the referenced objects are registered. The stored numbers are cleared
// on the way, so a second run would reset all four tree links to null.
void FWView::ResolveReferences(SerialStream& stream) {
  for (std::uintptr_t ref : storedDependents_)
    if (auto* object = dynamic_cast<Dependable*>(stream.ResolveObjectRef(ref))) AddDependent(object);
  storedDependents_.clear();
  std::array<FWView*, 4> links{};
  // The order is parent, first child, previous, next, the same in WriteTo and SetTreeLinks. A
  // reference to something other than a view becomes a null link.
  for (std::size_t i = 0; i < links.size(); ++i) {
    if (storedLinks_[i]) links[i] = dynamic_cast<FWView*>(stream.ResolveObjectRef(storedLinks_[i]));
    storedLinks_[i] = 0;
  }
  SetTreeLinks(links[0], links[1], links[2], links[3]);
  SetCommandTarget(window_);
}

// The order and width of these writes must match ReadViewRecord, field by field.
void FWView::WriteTo(SerialStream& stream) {
  stream.WriteUInt8(kViewRecordVersion);
  stream.WriteUInt8(1);
  WriteDependents(stream);
  stream.WriteObjectRef(GetParent());
  stream.WriteObjectRef(FirstChild());
  stream.WriteObjectRef(PrevPeer());
  stream.WriteObjectRef(NextPeer());
  stream.WriteUInt8(disabled_ ? 1 : 0);
  stream.WritePoint(contentOffset_);
  stream.WriteRect(frame_);
  stream.WriteUInt8(isDefault_ ? 1 : 0);
  stream.WriteUInt8(isCancel_ ? 1 : 0);
  stream.WriteUInt8(shown_ ? 1 : 0);
  stream.WriteString(label_);
  stream.WriteInt32(itemId_);
  stream.WriteInt32(tabIndex_);
  stream.WriteUInt8(focusable_ ? 1 : 0);
}

void FWView::WriteDependents(SerialStream& stream) {
  const auto pass = static_cast<std::uint16_t>(SerialStream::CurrentPass());
  if (dependentsStamp_ == pass) return;
  dependentsStamp_ = pass;
  stream.WriteUInt8(1);
  // Registered before serialIndex is written, so that the number is in place.
  stream.RegisterObject(this);
  stream.WriteInt32(serialIndex);
  // The count is known only after the walk, so its place is held and filled in at the end.
  const std::int64_t countAt = stream.WriteSizePlaceholder();
  std::int32_t count = 0;
  // The qualified call takes the stored first child, past any override in DNode.
  for (DNode* node = Dependents().TreeNode<DNode>::FirstChild(); node; node = node->NextPeer()) {
    // Nodes without an owner are neither written nor counted. One of these, one view and one other
    // object give a count of 2, with a reference and a 0.
    if (!node->Owner()) continue;
    // A dependent that is no view has no record: written as none.
    if (auto* view = dynamic_cast<FWView*>(node->Owner())) stream.WriteObjectRef(view);
    else stream.WriteInt32(0);
    ++count;
  }
  stream.PatchInt32At(countAt, count);
}
