#include "framework/controls/popup.h"

#include <algorithm>

#include "base/fourcc.h"
#include "framework/controls/control_access.h"
#include "framework/controls/control_kinds.h"
#include "framework/controls/control_support.h"
#include "framework/draw/disk_image.h"
#include "framework/draw_context.h"
#include "framework/op_menu.h"
#include "framework/platform_utilities.h"
#include "framework/popup_menu.h"
#include "framework/window.h"

namespace {
// A choice of entries with one of these flags selects nothing.
constexpr std::uint32_t kUnchoosable = kOpSeparator | kOpDisabled;
// The smallest stored entry: its terminating NUL.
constexpr std::int64_t kEntryMinimum = 1;
}  // namespace

Popup::Popup() = default;

Popup::~Popup() {
  DropMenu();
  DiskImage::Release(arrow_);
}

void Popup::DropMenu() {
  popup_.reset();
  menu_ = nullptr;
}

void Popup::Wrap(FWOpMenu* menu, bool owned) {
  DropMenu();
  owned_ = owned;
  if (!menu) return;
  menu_ = menu;
  popup_ = std::make_unique<FWPopupMenu>(menu, owned);
}

const FWString& Popup::GetText() {
  static const FWDynamicString text("Popup");
  return text;
}

ImageBuffer* Popup::GetIcon() { return icon_.Get(2002); }

std::int32_t Popup::GetControlKind(std::int32_t n) const { return FWWideControlKind(n); }

std::int32_t Popup::ArrowWidth() const { return arrow_ ? arrow_->Width() : 0; }

void Popup::Create(FWWindow* window, const FWRect& rect, const FWString* label, std::int32_t selected,
                   bool titleMode) {
  SetWindow(window);
  titleMode_ = titleMode;
  // Layout records carry the index: keep it within the entries.
  const std::int32_t count = GetItemCount();
  selected_ = selected < 0 ? -1 : (count > 0 && selected >= count ? count - 1 : selected);
  FWRect frame = rect;
  if (titleMode) {
    if (frame.Height() < 16) frame.bottom = std::int16_t(frame.top + 16);
    if (selected_ >= 0 && menu_)
      if (FWUserOp* item = menu_->GetItem(selected_)) title_ = item->text;
  }
  if (label) label_ = *label;
  else label_ = "";
  DiskImage::Release(arrow_);
  arrow_ = DiskImage::Acquire(700, Atlas::MakeFourCC("argb"));
  SetFrame(frame);
}

void Popup::AttachMenu(FWWindow* window, FWOpMenu* menu, bool owned) {
  SetWindow(window);
  Wrap(menu, owned);
}

void Popup::SetMenu(FWOpMenu* menu, bool owned) {
  Wrap(menu, owned);
  selected_ = -1;
  SelectItem(0);
  if (menu_)
    if (FWUserOp* item = menu_->GetItem(0)) title_ = item->text;
  if (titleMode_) Invalidate();
}

void Popup::SetLabel(const FWString& label) {
  label_ = label;
  LayoutLabel();
}

void Popup::LayoutLabel() {
  const FWRect f = GetFrame();
  labelOrigin_ = FWPoint(std::int16_t(f.top + 11), f.left);
  if (label_.Length() == 0) {
    labelWidth_ = 0;
    return;
  }
  std::int32_t room = f.Width() - (arrow_ ? ArrowWidth() : 0) - 6;
  if (titleMode_ && title_.Length() > 0) room -= 15;
  labelWidth_ = std::int16_t(std::min(FWControlTextWidth(label_), room) + 2);
}

void Popup::SetFrame(const FWRect& frame) {
  FWView::SetFrame(frame);
  LayoutLabel();
}

void Popup::SelectItem(std::int32_t index) {
  const std::int32_t count = GetItemCount();
  if (index < 0) index = -1;
  else if (index >= count) index = count - 1;
  if (index == selected_) return;
  selected_ = index;
  if (!titleMode_ || index == -1 || !menu_) return;
  FWUserOp* item = menu_->GetItem(index);
  if (item && !(item->flags & kKeepSelection)) SetTitle(item->text);
}

void Popup::SetTitle(const FWString& title) {
  title_ = title;
  if (titleMode_) Invalidate();
}

void Popup::CheckItem(std::int32_t index) {
  for (std::int32_t i = 0, n = GetItemCount(); i < n; ++i) menu_->SetItemChecked(i, i == index);
  Invalidate();
}

std::int32_t Popup::GetItemCount() const { return menu_ ? menu_->CountItems() : 0; }

FWPoint Popup::MenuPoint() const {
  const FWRect f = GetFrame();
  const int h = titleMode_ ? f.left + labelWidth_ + 1 : f.right + labelWidth_;
  return LocalToWindow(FWPoint(std::int16_t(f.top + 1), std::int16_t(h)));
}

bool Popup::DoMouseDown(FWEvent* event) {
  if (!popup_ || !GetWindow()) return false;
  FWPoint at = MenuPoint();
  GetWindow()->LocalToGlobal(at);
  FWNotifyTrackingPhase(this, 0);
  FWUserOp* chosen = nullptr;
  const std::int32_t index = popup_->PopUp(at, titleMode_ ? selected_ : -1, &chosen);
  (void)event;
  if (index < 0 || !chosen) return true;
  FWNotifyTrackingPhase(this, 2);
  if (index != selected_ && !(chosen->flags & kUnchoosable)) {
    const std::int32_t old = selected_;
    SelectItem(index);
    if (!notifyEvery_) {
      PerformAction();
      NotifyControl(0);
    }
    if (chosen->flags & kKeepSelection) selected_ = old;
  }
  if (notifyEvery_) NotifyControl(0);
  return true;
}

void Popup::DrawBox(FWDrawContext* context) {
  FWRect box = GetFrame();
  box.left = std::int16_t(box.left + labelWidth_);
  FWRect inner = box;
  inner.Inflate(-1);
  context->PaintRectWithColor(&inner, FWGetStandardColor(0));
  FWForeColorSaver fore(context);
  context->SetForeColor(kFWBlack);
  // The outline with its corners cut by one pixel.
  context->MoveTo(box.left + 1, box.top);
  context->LineTo(box.right - 2, box.top);
  context->MoveTo(box.right - 1, box.top + 1);
  context->LineTo(box.right - 1, box.bottom - 2);
  context->MoveTo(box.right - 2, box.bottom - 1);
  context->LineTo(box.left + 1, box.bottom - 1);
  context->MoveTo(box.left, box.bottom - 2);
  context->LineTo(box.left, box.top + 1);
  context->DrawRaisedFrame(inner);
}

void Popup::Draw(FWDrawContext* context) {
  FWFontSaver font(context);
  const bool dimmed = IsDisabled();
  if (label_.Length() > 0)
    context->DrawEmbossedString(labelOrigin_.h, labelOrigin_.v, {label_.Data(), label_.Length()}, dimmed,
                                labelWidth_);
  if (IsNonUSLocale()) {
    context->SetTextFont(0);
    context->SetTextSize(10);
  }
  DrawBox(context);
  const FWRect f = GetFrame();
  std::int32_t arrowLeft = f.right - 4;
  if (arrow_ && arrow_->HasPixels()) {
    FWRect r = arrow_->GetRect();
    r.Offset(f.right - 4 - r.right, f.top + 2 - r.top);
    arrowLeft = r.left;
    context->DrawImage(arrow_, r);
    if (dimmed) context->TintRect(r, 0.6, FWGetStandardColor(0));
  }
  if (title_.Length() > 0) {
    const int h = labelOrigin_.h + labelWidth_ + 4;
    context->DrawEmbossedString(h, labelOrigin_.v, {title_.Data(), title_.Length()}, dimmed,
                                std::max(1, arrowLeft - 4 - h));
  }
}

FWView* Popup::Duplicate(FWPoint offset) {
  auto* copy = new Popup;
  FWRect frame = GetFrame();
  frame.Offset(offset.h, offset.v);
  copy->Create(GetWindow(), frame, &label_, 0, true);
  return copy;
}

void Popup::PrintConstructionCode(std::string& out) {
  const FWRect f = GetFrame();
  out += FWFormatLine("\t\trect.Set(%d, %d, %d, %d);\n", f.left, f.top, f.right, f.bottom);
  out += FWFormatLine("\t\tstring.Set(\"%s\");\n", label_.CString());
  out += FWFormatLine("\t\tviewArray[%ld] = new Popup(window, rect, &string);\n", long(GetObjectNumber()));
}

void Popup::WriteTo(SerialStream& stream) {
  stream.WriteUInt8(kPopupRecordVersion);
  FWView::WriteTo(stream);
  stream.WriteString(label_);
  stream.WriteUInt8(titleMode_ ? 1 : 0);
  stream.WriteInt32(selected_);
  stream.WriteUInt8(notifyEvery_ ? 1 : 0);
  stream.WriteInt16(labelWidth_);
  const std::int32_t count = GetItemCount();
  stream.WriteInt32(count);
  for (std::int32_t i = 0; i < count; ++i) stream.WriteString(menu_->GetItem(i)->text);
}

void Popup::ReadFrom(SerialStream& stream) {
  const std::uint8_t version = stream.ReadUInt8();
  ReadViewRecord(stream);
  owned_ = true;
  if (version != 1 && version != 2) return;
  FWDynamicString label;
  stream.ReadString(label);
  const bool titleMode = FWFlagByte(stream.ReadUInt8());
  const std::int32_t selected = stream.ReadInt32();
  notifyEvery_ = FWFlagByte(stream.ReadUInt8());
  const std::int16_t storedLabelWidth = version == 2 ? stream.ReadInt16() : 0;
  // The count comes from outside: every entry takes a byte at least.
  const std::int32_t count = stream.ReadInt32();
  FWMemoryStream& bytes = stream.Stream();
  if (count > (bytes.GetSize() - bytes.GetPosition()) / kEntryMinimum) throw FWReadFailedException();
  if (count >= 1) {
    auto menu = std::make_unique<FWOpMenu>("", 0, 0);
    for (std::int32_t i = 0; i < count; ++i) {
      FWDynamicString text;
      stream.ReadString(text);
      menu->AppendItem(new FWOpItem(text, 0, 0));
    }
    Wrap(menu.release(), true);
  }
  Create(GetWindow(), GetFrame(), &label, selected, titleMode);
  if (version == 2) {
    // The box keeps the place it had when the layout was made.
    const std::int32_t shift = storedLabelWidth - labelWidth_;
    FWRect frame = GetFrame();
    frame.left = std::int16_t(frame.left + shift);
    FWView::SetFrame(frame);
    labelOrigin_.h = std::int16_t(labelOrigin_.h + shift);
  }
}

bool FWSetPopupValue(FWWindow* window, std::int32_t itemId, std::int32_t index, FWDrawContext* context) {
  auto* popup = FWFindControl<Popup>(window, itemId);
  if (!popup) return false;
  popup->SelectItem(index);
  return FWDrawControlIfShown(popup, context);
}

std::int32_t FWGetPopupValue(FWWindow* window, std::int32_t itemId, FWView* view) {
  auto* popup = FWFindControl<Popup>(window, itemId, view);
  return popup ? popup->GetSelectedItem() : -1;
}
