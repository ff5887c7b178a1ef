/*
 * Implements a check box that toggles on a release inside it and enables or disables the views
 * linked to it. A press runs through CheckBoxTracker, which gives feedback with DrawPressed and
 * stores the result with SetValue; DoMouseDown then runs the action and the notice, and redraws.
 * SetValue is also the path for changes made in code, so the linked views follow both.
 */
#include "framework/controls/check_box.h"

#include "framework/controls/control_access.h"
#include "framework/controls/control_support.h"
#include "framework/controls/mouse_track.h"
#include "framework/draw/disk_image.h"
#include "framework/draw_context.h"
#include "framework/window.h"

namespace {
// Follows one press from mouse down to release. The box starts out drawn as pressed, matching
// inside_ being true, and is redrawn only when the mouse crosses its edge.
class CheckBoxTracker : public MouseTrack {
 public:
  explicit CheckBoxTracker(CheckBox* box) : box_(box), value_(box->GetValue()) { box_->DrawPressed(true); }
  void OnMove() override {
    const bool in = box_->ContainsPoint(box_->WindowToLocal(GetCurrentPoint()));
    if (in == inside_) return;
    inside_ = in;
    box_->DrawPressed(in);
  }
  void OnEnd() override {
    // Toggles from the value held when the press began, not from whatever the box holds at the
    // release.
    if (inside_) box_->SetValue(!value_);
  }
  bool EndedInside() const { return inside_; }

 private:
  CheckBox* box_;
  bool value_;
  bool inside_ = true;
};
}  // namespace

bool CheckBox::DoMouseDown(FWEvent* event) {
  CheckBoxTracker tracker(this);
  tracker.Start(GetWindow(), event->where);
  tracker.Track();
  if (tracker.EndedInside()) {
    // The action or the notice may close the window, and the check box
    // with it: nothing of it is touched once its window is gone.
    FWWindow* window = GetWindow();
    PerformAction();
    if (window && !FWIsLiveWindow(window)) return true;
    NotifyControl(0);
    if (window && !FWIsLiveWindow(window)) return true;
  }
  FWDrawViewNow(this);
  return true;
}

FWView* CheckBox::Duplicate(FWPoint offset) {
  auto* copy = new CheckBox;
  const FWRect frame = GetFrame();
  // FWPoint takes the vertical part first. Only the place and the title go to the copy; its value,
  // links and flags are the defaults of a new check box.
  copy->Create(GetWindow(), FWPoint(std::int16_t(frame.top + offset.v), std::int16_t(frame.left + offset.h)), &title_);
  return copy;
}

// Only the rectangle's top left corner counts. With a title 40 wide the frame becomes 56 by 16,
// whatever right and bottom were passed.
void CheckBox::SetFrame(const FWRect& rect) {
  FWRect frame = rect;
  frame.bottom = std::int16_t(frame.top + 16);
  frame.right = std::int16_t(frame.left + 16 + FWControlTextWidth(title_));
  FWView::SetFrame(frame);
}

void CheckBox::Create(FWWindow* window, FWPoint topLeft, const FWString* title) {
  SetWindow(window);
  linked_.fill(0);
  // The title must be set before SetFrame, which measures it for the width.
  if (title) title_ = *title;
  SetFrame(FWRect(topLeft.h, topLeft.v, topLeft.h + 16, topLeft.v + 16));
}

void CheckBox::SetValue(bool value) {
  value_ = value;
  FWWindow* window = GetWindow();
  // The value is stored even without a live window; only the linked views need one.
  if (!window || !FWIsLiveWindow(window)) return;
  for (std::int32_t id : linked_) {
    if (id == 0) continue;
    FWView* view = window->ViewMngr().FindViewById(id);
    if (!view) continue;
    // The flag passed means disabled. A checked box that is not inverted gives true == false, so
    // the view is enabled; a checked, inverted one gives true == true and disables it.
    window->ViewMngr().SetViewDisabled(id, value == invert_, view);
  }
}

void CheckBox::SetTitle(const FWString& title) {
  title_ = title;
  // Passing its own frame back keeps the corner and works out the width for the new title.
  SetFrame(GetFrame());
}

void CheckBox::DrawPressed(bool pressed) {
  FWWindow* window = GetWindow();
  if (!window || !FWIsLiveWindow(window)) return;
  FWDrawContext context(window);
  const FWRect clip = GetClipRect();
  context.SetClipRect(&clip);
  FocusDrawing();
  const FWRect f = GetFrame();
  context.SetForeColor(pressed ? FWColor::RGB(255, 255, 0) : kFWBlack);
  // The same rectangle as the outline in Draw, so drawing it in black takes the yellow away again.
  context.FrameRect(FWRect(f.left, f.top + 2, f.left + 12, f.top + 14));
  UnfocusDrawing();
}

void CheckBox::Draw(FWDrawContext* c) {
  FWColorSaver colours(c);
  const FWRect f = GetFrame();
  const std::string_view title(title_.Data(), title_.Length());
  if (lightTitle_) c->DrawShadowedString(f.left + 15, f.bottom - 4, title, kFWWhite, kFWBlack);
  else c->DrawEmbossedString(f.left + 15, f.bottom - 4, title, IsDisabled());
  FWRect box(f.left, f.top + 2, f.left + 12, f.top + 14);
  c->SetForeColor(kFWBlack);
  c->FrameRect(box);
  box.Inflate(-1);
  c->DrawRaisedFrame(box);
  box.Inflate(-1);
  c->EraseRectWithColor(&box, FWGetStandardColor(0));
  if (!value_) return;
  if (DiskImage* mark = FWCheckMarkPicture()) {
    // The mark is moved to the inner box's corner, wherever its own rectangle starts.
    FWRect at = mark->GetRect();
    at.Offset(box.left - at.left, box.top - at.top);
    c->DrawImage(mark, at);
  }
  // Tinting comes after the mark, so that the mark fades along with the ground behind it.
  if (IsDisabled()) {
    const FWColor ground = FWGetStandardColor(0);
    c->TintRect(box, 0.71, ground, &ground);
  }
}

void CheckBox::PrintConstructionCode(std::string& out) {
  const FWRect f = GetFrame();
  out += FWFormatLine("\t\tpoint.Set(%d, %d);\n", f.left, f.top);
  out += FWFormatLine("\t\tstring.Set(\"%s\");\n", title_.CString());
  out += FWFormatLine("\t\tviewArray[%ld] = new CheckBox(window, point, &string);\n", long(GetObjectNumber()));
}

void CheckBox::ReadFrom(SerialStream& stream) {
  const std::uint8_t version = stream.ReadUInt8();
  ReadViewRecord(stream);
  // The version is the check box's own and comes before the view's record. With another version
  // the fields below keep their present values.
  if (version != kCheckBoxRecordVersion) return;
  stream.ReadString(title_);
  for (std::int32_t& id : linked_) id = stream.ReadInt32();
  invert_ = FWFlagByte(stream.ReadUInt8());
  // Set directly and not through SetValue, so reading a record does not touch the linked views.
  value_ = FWFlagByte(stream.ReadUInt8());
  lightTitle_ = FWFlagByte(stream.ReadUInt8());
}

// The order and widths here must stay in step with ReadFrom; a change of layout needs a new record
// version.
void CheckBox::WriteTo(SerialStream& stream) {
  stream.WriteUInt8(kCheckBoxRecordVersion);
  FWView::WriteTo(stream);
  stream.WriteString(title_);
  for (std::int32_t id : linked_) stream.WriteInt32(id);
  stream.WriteUInt8(invert_ ? 1 : 0);
  stream.WriteUInt8(value_ ? 1 : 0);
  stream.WriteUInt8(lightTitle_ ? 1 : 0);
}

const FWString& CheckBox::GetText() {
  static const FWDynamicString text("CheckBox");
  return text;
}

ImageBuffer* CheckBox::GetIcon() { return icon_.Get(2000); }

bool FWSetCheckBoxValue(FWWindow* window, std::int32_t itemId, bool value, FWDrawContext* context) {
  auto* box = FWFindControl<CheckBox>(window, itemId);
  if (!box) return false;
  box->SetValue(value);
  return FWDrawControlIfShown(box, context);
}

bool FWGetCheckBoxValue(FWWindow* window, std::int32_t itemId, FWView* view) {
  auto* box = FWFindControl<CheckBox>(window, itemId, view);
  // False can mean unchecked or no such check box; the caller cannot tell which.
  return box && box->GetValue();
}
