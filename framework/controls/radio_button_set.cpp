/*
 * Shows a column of radio buttons with at most one selected, and tracks presses on them. SetFrame
 * works out the mark, hit and label places from the top left corner, labelWidth_ and spacing_, so
 * it must run after one of these changes. A press goes from DoMouseDown to a tracker that draws
 * marks straight into its own context and sets the value when released inside; the tracker is gone
 * before the action and the notification run. ReadFrom and WriteTo share one record order and must
 * be changed together.
 */
#include "framework/controls/radio_button_set.h"

#include <algorithm>

#include "base/files/serial_stream.h"
#include "base/fw_exception.h"
#include "framework/controls/control_access.h"
#include "framework/controls/control_support.h"
#include "framework/controls/mouse_track.h"
#include "framework/draw/disk_image.h"
#include "framework/draw_context.h"
#include "framework/view_manager.h"
#include "framework/window.h"

namespace {
constexpr std::int32_t kSelected = 5005, kOff = 5006, kPressed = 5007, kDisabled = 5003;

DiskImage* Mark(std::int32_t id) { return FWGetSharedImage(id, Atlas::MakeFourCC("argb")); }

class RadioTracker : public MouseTrack {
 public:
  explicit RadioTracker(RadioButtonSet* set) : set_(set) {}
  ~RadioTracker() override {
    // context_ is made just before FocusDrawing, so a tracker that never started has no focus to
    // give back.
    if (context_) set_->UnfocusDrawing();
  }
  // Starts only on a button other than the selected one.
  bool Start(FWWindow* window, FWPoint press) override {
    const FWPoint local = set_->WindowToLocal(press);
    // The first match wins. With spacing 0 neighbouring hit rectangles share a row, 0 to 15 and 14
    // to 29, and row 14 goes to the upper button.
    for (std::int32_t i = 0; i < set_->GetCount(); ++i)
      if (set_->GetButton(i).hit.Contains(local)) {
        pressed_ = i;
        break;
      }
    // Leaving before the context is made means that a press between buttons or on the selected one
    // draws nothing.
    if (pressed_ < 0 || pressed_ == set_->GetValue()) return false;
    // A negative value means that nothing was selected. Taking the pressed button as the previous
    // one then leaves OnEnd no old mark to clear.
    previous_ = set_->GetValue() < 0 ? pressed_ : set_->GetValue();
    started_ = true;
    context_ = std::make_unique<FWDrawContext>(window);
    set_->FocusDrawing();
    set_->DrawMark(context_.get(), pressed_, kPressed);
    return MouseTrack::Start(window, press);
  }
  void OnMove() override {
    const bool in = set_->GetButton(pressed_).hit.Contains(set_->WindowToLocal(GetCurrentPoint()));
    // Redraws only when the mouse crosses the edge of the pressed button. The selected button
    // keeps its mark until the release.
    if (in == inside_) return;
    inside_ = in;
    set_->DrawMark(context_.get(), pressed_, in ? kPressed : kOff);
  }
  void OnEnd() override {
    if (inside_) {
      set_->SetValue(pressed_);
      set_->DrawMark(context_.get(), pressed_, kSelected);
      // The old mark is cleared only after a release inside, so letting go outside keeps the
      // earlier selection on screen and in the set. The range test is needed because SetValue lets
      // the count itself through, which is no button.
      if (previous_ != pressed_ && previous_ >= 0 && previous_ < set_->GetCount())
        set_->DrawMark(context_.get(), previous_, kOff);
    } else {
      set_->DrawMark(context_.get(), pressed_, kOff);
    }
  }
  bool Started() const { return started_; }
  bool Inside() const { return inside_; }

 private:
  RadioButtonSet* set_;
  std::unique_ptr<FWDrawContext> context_;
  std::int32_t pressed_ = -1;
  std::int32_t previous_ = -1;
  bool started_ = false;
  bool inside_ = true;
};
}  // namespace

void RadioButtonSet::Create(FWWindow* window, FWPoint topLeft, std::int32_t count, const FWString* const* labels) {
  SetWindow(window);
  // A negative count would become a huge size in the casts below.
  count = std::max(count, 0);
  buttons_.assign(std::size_t(count), Button{});
  labels_.clear();
  labelWidth_ = 0;
  if (labels) {
    labels_.resize(std::size_t(count));
    for (std::int32_t i = 0; i < count; ++i) {
      // A null label leaves an empty text but keeps its place, so labels_ and buttons_ can share
      // an index.
      if (labels[i]) labels_[std::size_t(i)].text = *labels[i];
      labelWidth_ = std::max(labelWidth_, FWControlTextWidth(labels_[std::size_t(i)].text));
    }
  }
  // SetFrame uses only the corner, so the rectangle needs no size. labelWidth_ has to be final by
  // now.
  SetFrame(FWRect(topLeft.h, topLeft.v, topLeft.h, topLeft.v));
}

void RadioButtonSet::SetFrame(const FWRect& rect) {
  const std::int32_t count = GetCount();
  // Three buttons with spacing 6 and labelWidth_ 50 at 0, 0 have a pitch of 20, tops at 0, 20 and
  // 40, and a frame 66 wide and 54 high.
  const std::int32_t pitch = 14 + spacing_;
  FWRect frame;
  frame.top = rect.top, frame.left = rect.left;
  // Every button's hit rectangle lies in the frame, so presses reach the set.
  frame.bottom = std::int16_t(rect.top + 14 * count + spacing_ * std::max(count - 1, 0));
  frame.right = std::int16_t(rect.left + labelWidth_ + 16);
  for (std::int32_t i = 0; i < count; ++i) {
    const int top = rect.top + i * pitch;
    Button& b = buttons_[std::size_t(i)];
    b.mark = FWRect(rect.left + 1, top + 1, rect.left + 13, top + 13);
    b.hit = FWRect(rect.left, top, rect.left + labelWidth_ + 17, top + 15);
    // FWPoint takes v before h, while FWRect takes left before top.
    if (HasLabels()) labels_[std::size_t(i)].origin = FWPoint(std::int16_t(top + 11), std::int16_t(rect.left + 16));
  }
  FWView::SetFrame(frame);
}

// A negative index passes unchanged and one above the count becomes the count; both select no
// button. With 3 buttons, 7 becomes 3. Nothing is redrawn here.
void RadioButtonSet::SetValue(std::int32_t index) { value_ = std::min(index, GetCount()); }

void RadioButtonSet::AlignToRows(const FWRect& first, const FWRect& second) {
  const int c1 = (first.top + first.bottom) / 2, c2 = (second.top + second.bottom) / 2;
  // The distance between the row centres becomes the pitch. Rows 10 to 30 and 40 to 60 have
  // centres 20 and 50, so the spacing is 16, the set's top is 13 and the first mark runs from 14
  // to 26, centred on 20.
  spacing_ = (c2 - c1) - 14;
  const FWRect f = GetFrame();
  SetFrame(FWRect(f.left, c1 - 7, f.right, c1 - 7));
}

void RadioButtonSet::DrawMark(FWDrawContext* c, std::int32_t i, std::int32_t imageId) {
  if (i < 0 || i >= GetCount()) return;
  if (DiskImage* image = Mark(imageId)) {
    FWRect at = image->GetRect();
    const FWRect& mark = buttons_[std::size_t(i)].mark;
    // Only the corner of the mark is used: the image moves there and keeps its own size.
    at.Offset(mark.left - at.left, mark.top - at.top);
    c->DrawImage(image, at);
  }
}

void RadioButtonSet::Draw(FWDrawContext* c) {
  FWColorSaver colours(c);
  const bool disabled = IsDisabled();
  for (std::int32_t i = 0; i < GetCount(); ++i) {
    // A disabled set draws the same mark on every button, so its selection does not show.
    DrawMark(c, i, disabled ? kDisabled : (i == value_ ? kSelected : kOff));
    if (HasLabels()) {
      const Label& l = labels_[std::size_t(i)];
      c->DrawEmbossedString(l.origin.h, l.origin.v, std::string_view(l.text.Data(), l.text.Length()), disabled);
    }
  }
}

bool RadioButtonSet::DoMouseDown(FWEvent* event) {
  FWWindow* window = GetWindow();
  bool endedInside = false;
  bool started = false;
  {
    // The inner block ends the tracker, and with it the context and the drawing focus, before an
    // action that may close the window.
    RadioTracker tracker(this);
    started = tracker.Start(window, event->where);
    if (started) {
      tracker.Track();
      endedInside = tracker.Inside();
    }
  }
  if (started && endedInside) {
    PerformAction();
    // The action may have destroyed the window and this set with it. The test uses the pointer
    // copied at the start, and a dead window ends the call before a member is used again.
    if (window && !FWIsLiveWindow(window)) return true;
    NotifyControl(0);
  } else if (!started && alwaysNotify_) {
    // With alwaysNotify_ a press that could not start, such as one on the selected button, is
    // still reported. One released outside its button is not.
    NotifyControl(0);
  }
  return true;
}

FWView* RadioButtonSet::Duplicate(FWPoint offset) {
  // Every label goes across, however many buttons the set has.
  std::vector<const FWString*> labels;
  // Pointers into labels_ are enough, as Create copies the texts before it returns.
  for (const Label& l : labels_) labels.push_back(&l.text);
  auto* copy = new RadioButtonSet;
  const FWRect f = GetFrame();
  copy->Create(GetWindow(), FWPoint(std::int16_t(f.top + offset.v), std::int16_t(f.left + offset.h)), GetCount(),
               HasLabels() ? labels.data() : nullptr);
  return copy;
}

void RadioButtonSet::PrintConstructionCode(std::string& out) {
  const FWRect f = GetFrame();
  out += FWFormatLine("\t\tpoint.Set(%d, %d);\n", f.left, f.top);
  out += FWFormatLine("\t\tviewArray[%ld] = new RadioButtonSet(window, point, %d, labels);\n",
                      long(GetObjectNumber()), int(GetCount()));
}

void RadioButtonSet::ReadFrom(SerialStream& stream) {
  const std::uint8_t version = stream.ReadUInt8();
  ReadViewRecord(stream);
  // The record holds neither of these, so they go back to their defaults, even when the version
  // does not match.
  spacing_ = 0;
  alwaysNotify_ = false;
  if (version != kRadioButtonSetRecordVersion) return;
  // The count comes from outside: a count the rest of the record cannot
  // hold is a damaged layout, and nothing is allocated for it.
  const std::int32_t count = stream.ReadInt32();
  FWMemoryStream& bytes = stream.Stream();
  const std::int64_t left = bytes.GetSize() - bytes.GetPosition();
  // Dividing the bytes left, rather than multiplying the count, cannot overflow.
  if (count < 0 || count > left / kRadioButtonRecordMinimum) throw FWReadFailedException();
  buttons_.assign(std::size_t(count), Button{});
  labels_.assign(std::size_t(count), Label{});
  for (std::int32_t i = 0; i < count; ++i) {
    stream.ReadRect(buttons_[std::size_t(i)].mark);
    stream.ReadRect(buttons_[std::size_t(i)].hit);
    // WriteTo puts a 0 here. It is dropped, but must be read to keep the fields after it in step.
    stream.ReadInt32();
    stream.ReadPoint(labels_[std::size_t(i)].origin);
    stream.ReadString(labels_[std::size_t(i)].text);
  }
  // Taken as stored, without SetValue's cap; a value out of range matches no button in Draw.
  value_ = stream.ReadInt32();
  storedValue_ = stream.ReadInt32();
  labelWidth_ = stream.ReadInt32();
  // No label is wider than the 16-bit plane; a width beyond it is damage.
  if (labelWidth_ < 0 || labelWidth_ > 0x7FFF) {
    labelWidth_ = 0;
    throw FWReadFailedException();
  }
  // Replaces the places just read with ones worked out from the frame's corner, labelWidth_ and a
  // spacing of 0.
  SetFrame(GetFrame());
}

void RadioButtonSet::WriteTo(SerialStream& stream) {
  stream.WriteUInt8(kRadioButtonSetRecordVersion);
  FWView::WriteTo(stream);
  stream.WriteInt32(GetCount());
  static const FWDynamicString none;
  for (std::int32_t i = 0; i < GetCount(); ++i) {
    const Button& b = buttons_[std::size_t(i)];
    stream.WriteRect(b.mark);
    stream.WriteRect(b.hit);
    stream.WriteInt32(0);
    // A set without labels writes a default point and an empty text, so each button's record has
    // the same fields.
    stream.WritePoint(HasLabels() ? labels_[std::size_t(i)].origin : FWPoint());
    stream.WriteString(HasLabels() ? static_cast<const FWString&>(labels_[std::size_t(i)].text) : none);
  }
  stream.WriteInt32(value_);
  stream.WriteInt32(storedValue_);
  stream.WriteInt32(labelWidth_);
}

const FWString& RadioButtonSet::GetText() {
  static const FWDynamicString text("RadioButtonSet");
  return text;
}

ImageBuffer* RadioButtonSet::GetIcon() { return icon_.Get(2010); }

bool FWSetRadioButtonSetValue(FWWindow* window, std::int32_t itemId, std::int32_t index, FWDrawContext* context) {
  auto* set = FWFindControl<RadioButtonSet>(window, itemId);
  if (!set) return false;
  set->SetValue(index);
  return FWDrawControlIfShown(set, context);
}

std::int32_t FWGetRadioButtonSetValue(FWWindow* window, std::int32_t itemId, FWView* view) {
  auto* set = FWFindControl<RadioButtonSet>(window, itemId, view);
  // A missing control gives 0, which is also the index of the first button, so the caller cannot
  // tell the two apart.
  return set ? set->GetValue() : 0;
}
