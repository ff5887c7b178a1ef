#include "animator/shell/tw_dialog.h"

#include "base/ticks.h"
#include "framework/application.h"
#include "framework/event_dispatcher.h"
#include "framework/platform_utilities.h"
#include "framework/view.h"

namespace {

template <class Op>
void ForEachDialog(Op op) {
  if (!FWHasApp()) return;
  // A copy: an operation may open or close windows.
  const std::vector<FWWindow*> windows = FWGetApp()->Windows();
  for (FWWindow* w : windows)
    if (auto* dialog = dynamic_cast<TWDialog*>(w)) op(dialog);
}

}  // namespace

TWDialog::TWDialog(std::int32_t dialogId, std::int32_t windowKind) : dialogId_(dialogId), windowKind_(windowKind) {}

bool TWDialog::CreateFromLayout() { return Create(nullptr, dialogId_); }

bool TWDialog::CanClose() {
  Hide();
  return false;
}

void TWDialog::SetSize(std::int32_t width, std::int32_t height) {
  if (savedWidth_ != 0 && savedWidth_ > width) width = savedWidth_;
  if (savedHeight_ != 0 && savedHeight_ > height) height = savedHeight_;
  FWWindow::SetSize(width, height);
}

void TWDialog::CheckPosition() {
  std::int32_t h = 0, v = 0;
  GetPosition(h, v);
  if (h == savedH_ && v == savedV_) return;
  const FWRect screens = MainScreenBounds();
  if (screens.Contains(FWPoint(std::int16_t(v), std::int16_t(h)))) return;
  MoveTo(savedH_, savedV_);
}

void TWDialog::RestoreBounds() {
  FWWindow::SetSize(savedWidth_, savedHeight_);
  MoveTo(savedH_, savedV_);
  Resized();
}

void TWDialog::SaveBounds() {
  const FWRect& client = UpdateClientRect();
  savedWidth_ = client.right - client.left;
  savedHeight_ = client.bottom - client.top;
  GetPosition(savedH_, savedV_);
}

bool TWDialog::SizeDiffers(std::int32_t width, std::int32_t height) const {
  return width != savedWidth_ || height != savedHeight_;
}

bool TWDialog::PositionDiffers(std::int32_t h, std::int32_t v) const { return h != savedH_ || v != savedV_; }

void TWDialog::BringToFront() {
  Show();
  Select();
  FWGetEventDispatcher()->SetTargetWindow(this);
}

bool TWDialog::IsDoubleClick() {
  const std::int32_t now = std::int32_t(FWTickCount());
  if (now - lastClickTicks_ < std::int32_t(FWDoubleClickTicks())) return true;
  lastClickTicks_ = now;
  return false;
}

void TWDialog::SetPreviewRect(const FWRect& rect) {
  previewRect_ = rect;
  previewRectSet_ = true;
}

bool TWDialog::PreviewRectContains(FWPoint point) const { return previewRectSet_ && previewRect_.Contains(point); }

TWDialog* TWDialog_Find(std::int32_t dialogId) {
  TWDialog* found = nullptr;
  ForEachDialog([&](TWDialog* d) {
    if (!found && d->DialogId() == dialogId) found = d;
  });
  return found;
}

bool TWDialog_IsOpen(std::int32_t dialogId) {
  const TWDialog* dialog = TWDialog_Find(dialogId);
  return dialog && dialog->IsVisible();
}

void TWDialog_RestoreAllBounds() {
  ForEachDialog([](TWDialog* d) { d->RestoreBounds(); });
}
void TWDialog_CheckAllPositions() {
  ForEachDialog([](TWDialog* d) { d->CheckPosition(); });
}
void TWDialog_SetAllPreviewFlag(std::int32_t flag) {
  ForEachDialog([flag](TWDialog* d) { d->SetPreviewFlag(flag); });
}
void TWDialog_SetAllPreviewMode(std::int32_t mode) {
  ForEachDialog([mode](TWDialog* d) { d->SetPreviewMode(mode); });
}
void TWDialog_SetAllPreviewAction(std::int32_t value) {
  ForEachDialog([value](TWDialog* d) { d->SetPreviewAction(value); });
}

DialogResizeTable::DialogResizeTable(TWDialog* owner) : reference_(owner->GetContentRect()), owner_(owner) {}

void DialogResizeTable::AddControl(std::int32_t controlId, std::int32_t mode, std::int32_t axes) {
  if (FWView* view = owner_->ViewMngr().FindViewById(controlId)) AddView(view, mode, axes);
}

void DialogResizeTable::AddView(FWView* view, std::int32_t mode, std::int32_t axes) {
  entries_.emplace_back(*this, view, mode, axes);
}

void DialogResizeTable::Apply(const FWRect& content) {
  for (const DialogResizeEntry& entry : entries_) entry.Apply(content);
}

DialogResizeEntry::DialogResizeEntry(const DialogResizeTable& table, FWView* control, std::int32_t mode,
                                     std::int32_t axes)
    : control_(control), rectangle_(control->GetFrame()), mode_(mode), axes_(axes) {
  const FWRect& reference = table.Reference();
  rightToRight_ = reference.right - rectangle_.right;
  bottomToBottom_ = reference.bottom - rectangle_.bottom;
  rightToLeft_ = reference.right - rectangle_.left;
  bottomToTop_ = reference.bottom - rectangle_.top;
}

void DialogResizeEntry::Apply(const FWRect& content) const {
  FWRect r = rectangle_;
  if (mode_ == kResizeStretch) {
    if (axes_ & kResizeHorizontal) r.right = std::int16_t(content.right - rightToRight_);
    if (axes_ & kResizeVertical) r.bottom = std::int16_t(content.bottom - bottomToBottom_);
  } else if (mode_ == kResizeMove) {
    if (axes_ & kResizeHorizontal) {
      r.left = std::int16_t(content.right - rightToLeft_);
      r.right = std::int16_t(rectangle_.right + (r.left - rectangle_.left));
    }
    if (axes_ & kResizeVertical) {
      r.top = std::int16_t(content.bottom - bottomToTop_);
      r.bottom = std::int16_t(rectangle_.bottom + (r.top - rectangle_.top));
    }
  }
  control_->SetFrame(r);
}
