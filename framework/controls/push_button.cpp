/*
 * Lays out, draws, tracks and stores a push button, and sets up its OK and Cancel forms. Layout
 * turns the frame, title and picture into pictureRect_, titleOrigin_ and titleLimit_, which Draw
 * only reads, so a change of title, picture, boldness, placement or alignment needs a Layout
 * before it shows in the right place. A press goes from DoMouseDown to a tracker that flips
 * pressed_ and redraws at once; the control is notified only when the mouse comes up inside.
 * ReadFrom and WriteTo share one field order and must be changed together.
 */
#include "framework/controls/push_button.h"

#include <algorithm>

#include "base/ticks.h"
#include "framework/controls/control_support.h"
#include "framework/controls/mouse_track.h"
#include "framework/draw/disk_image.h"
#include "framework/draw/fonts.h"
#include "framework/draw_context.h"
#include "framework/window.h"

namespace {
// Follows the mouse: the button shows pressed while the mouse is inside.
class PushButtonTracker : public MouseTrack {
 public:
  // The press shows as soon as the tracker is built, before Start and Track run. Flipping the
  // state, rather than setting it, makes a latched toggle button look released while it is held.
  explicit PushButtonTracker(PushButton* button) : button_(button), wasPressed_(button->IsPressed()) {
    Flip();
  }
  void OnMove() override {
    // inside_ starts true to match the flip in the constructor. A flip comes only when the mouse
    // crosses the button's edge, so leaving brings back the earlier look and coming in again shows
    // the press.
    const bool in = button_->ContainsPoint(button_->WindowToLocal(GetCurrentPoint()));
    if (in != inside_) {
      Flip();
      inside_ = in;
    }
  }
  void OnEnd() override {
    // Released outside, the last flip has already put the old state back. Released inside, a
    // toggle keeps its flipped state, while a plain button comes up again here.
    if (inside_ && !button_->IsToggle()) {
      button_->SetPressed(false);
      FWDrawViewNow(button_);
    }
  }
  bool EndedInside() const { return inside_; }

 private:
  void Flip() {
    button_->SetPressed(!button_->IsPressed());
    FWDrawViewNow(button_);
  }
  PushButton* button_;
  bool wasPressed_;
  bool inside_ = true;
};

// The shift that centres a length b within a length a: 32 and 12 give 10. An odd difference loses
// its half, so 15 and 12 give 1.
std::int32_t CenterOffset(int a, int b) { return (a - b) / 2; }
}  // namespace

PushButton::~PushButton() = default;

bool PushButton::DoMouseDown(FWEvent* event) {
  PushButtonTracker tracker(this);
  tracker.Start(GetWindow(), event->where);
  tracker.Track();
  // By now pressed_ has its final state, so whoever is notified can read IsPressed to learn how a
  // toggle ended.
  if (tracker.EndedInside()) NotifyControl(0);
  return true;
}

FWView* PushButton::Duplicate(FWPoint offset) {
  auto* copy = new PushButton;
  FWRect frame = GetFrame();
  frame.Offset(offset.h, offset.v);
  // Create lays the copy out with the default placement, alignment and boldness, so Layout has to
  // run again once those are copied. The pressed state is not taken over.
  copy->Create(GetWindow(), frame, &title_, pictureId_);
  copy->frameStyle_ = frameStyle_;
  copy->toggle_ = toggle_;
  copy->contentAlignment_ = contentAlignment_;
  copy->picturePlacement_ = picturePlacement_;
  copy->bold_ = bold_;
  copy->Layout();
  return copy;
}

void PushButton::SetFrame(const FWRect& rect) {
  FWRect frame = rect;
  // Each side is tested alone and the top left corner stays: a frame from 100 to 105 across ends
  // at 120.
  if (frame.Width() < 7) frame.right = std::int16_t(frame.left + 20);
  if (frame.Height() < 7) frame.bottom = std::int16_t(frame.top + 20);
  FWView::SetFrame(frame);
  Layout();
}

void PushButton::Flash() {
  pressed_ = true;
  // Both states are drawn at once. With Invalidate alone pressed_ would be false again before an
  // update came. The button ends unpressed, whatever it was before.
  FWDrawViewNow(this);
  FWDelayTicks(6);
  pressed_ = false;
  FWDrawViewNow(this);
}

void PushButton::SetPicture(std::int32_t id) {
  // The old picture goes first, so an id of 0 or below leaves the button without one. No Layout
  // follows; the caller has to run it, as Create does through SetFrame.
  picture_.Reset();
  pictureId_ = id;
  if (id > 0) picture_.Acquire(id, {Atlas::MakeFourCC("argb"), Atlas::MakeFourCC("cicn"), Atlas::MakeFourCC("PICT")});
}

void PushButton::Layout() {
  const FWRect frame = GetFrame();
  FWRect titleRect;
  if (!title_.IsEmpty()) {
    std::int32_t ascent = 0, descent = 0, leading = 0;
    FWGetFontMetrics(FWControlFont(bold_), ascent, descent, leading);
    // The title and the picture are both measured from 0, 0, and the placement then moves them
    // apart.
    titleRect = FWRect(0, 0, FWControlTextWidth(title_, bold_), ascent + descent);
  }
  FWRect pictureRect;
  if (DiskImage* picture = picture_.Get()) {
    pictureRect = picture->GetRect();
    // A picture's own rectangle need not start at 0, 0: one from 10 to 42 becomes 0 to 32.
    pictureRect.Offset(-pictureRect.left, -pictureRect.top);
  }
  constexpr int kGap = 4;
  // Only the smaller part is moved, so the pair still starts at 0 on this axis. A title 12 high
  // beside a picture 32 high goes to 10 to 22.
  auto centreVertically = [&] {
    if (pictureRect.Height() < titleRect.Height())
      pictureRect.Offset(0, CenterOffset(titleRect.Height(), pictureRect.Height()));
    else
      titleRect.Offset(0, CenterOffset(pictureRect.Height(), titleRect.Height()));
  };
  auto centreHorizontally = [&] {
    if (pictureRect.Width() < titleRect.Width())
      pictureRect.Offset(CenterOffset(titleRect.Width(), pictureRect.Width()), 0);
    else
      titleRect.Offset(CenterOffset(pictureRect.Width(), titleRect.Width()), 0);
  };
  // Placement 0 puts the picture left of the title, 1 above it, 2 right of it and 3 below it;
  // another value leaves both at 0, 0, one over the other. With 0, a picture of 32 by 32 and a
  // title of 50 by 12 put the title at 36 to 86 across and 10 to 22 down.
  switch (picturePlacement_) {
    case 0:
      titleRect.Offset(pictureRect.right + kGap, 0);
      centreVertically();
      break;
    case 1:
      titleRect.Offset(0, pictureRect.bottom + kGap);
      centreHorizontally();
      break;
    case 2:
      pictureRect.Offset(titleRect.Width() + kGap, 0);
      centreVertically();
      break;
    case 3:
      pictureRect.Offset(0, titleRect.Height() + kGap);
      centreHorizontally();
      break;
    default:
      break;
  }
  // The pair starts at 0, 0, so the larger right and bottom edges are its size, 86 by 32 in the
  // example. Centred in a frame of 120 by 40 at 0, 0 it lands 17 across and 4 down.
  FWRect content(0, 0, std::max(titleRect.right, pictureRect.right), std::max(titleRect.bottom, pictureRect.bottom));
  FWRect placed = content;
  placed.CenterIn(frame);
  // Alignments 1 to 4 move the pair to 4 pixels inside the left, top, right or bottom edge. The
  // other axis keeps its centring.
  switch (contentAlignment_) {
    case 1: placed.Offset(frame.left + 4 - placed.left, 0); break;
    case 2: placed.Offset(0, frame.top + 4 - placed.top); break;
    case 3: placed.Offset(frame.right - 4 - placed.right, 0); break;
    case 4: placed.Offset(0, frame.bottom - 4 - placed.bottom); break;
    default: break;
  }
  // As content starts at 0, 0, the corner of placed is the shift for both parts: the title's left
  // edge goes from 36 to 53.
  titleRect.Offset(placed.left, placed.top);
  pictureRect.Offset(placed.left, placed.top);
  pictureRect_ = picture_.Get() ? pictureRect : FWRect();
  if (!title_.IsEmpty()) {
    // A title wider than the button would start left of the frame once centred. Keeping it 4
    // pixels inside both sides shows its beginning and lets Draw cut the end. In the example the
    // title starts at 53 and the limit is 103.
    titleOrigin_.h = std::int16_t(std::max<int>(frame.left + 4, titleRect.left));
    titleLimit_ = std::min<int>(titleRect.right, frame.right - 4);
    titleOrigin_.v = std::int16_t(frame.Height() < 16 ? titleRect.bottom - 2 : titleRect.bottom - 3);
  }
  Invalidate();
}

void PushButton::DrawDefaultRing(FWDrawContext* c) {
  const FWRect r = GetFrame();
  FWRect inner = r;
  inner.Inflate(-1);
  c->PaintRectWithColor(&inner, FWGetStandardColor(5));
  // Right and bottom lie one past the last pixel: a frame from 0 to 20 has its last column at 19.
  const int b = r.bottom - 1, rt = r.right - 1;
  // Each LineTo goes on from where the pen was left, so the order matters. The first run goes up
  // the left side and along the top, the second down the right side and along the bottom, both
  // cutting the corners by 3 pixels.
  FWStandardLine(c, 1, r.left, b - 3, r.left, r.top + 3);
  c->LineTo(r.left + 3, r.top);
  c->LineTo(rt - 3, r.top);
  FWStandardLine(c, 2, rt, r.top + 3, rt, b - 3);
  c->LineTo(rt - 3, b);
  c->LineTo(r.left + 3, b);
}

void PushButton::DrawFrame(FWDrawContext* c) {
  FWColorSaver saver(c);
  FWRect R = GetFrame();
  if (IsDefault()) {
    DrawDefaultRing(c);
    // The ring takes the outer 3 pixels on each side, and the button is drawn in the rest: a frame
    // 74 wide leaves 68.
    R.Inflate(-3);
  }
  const bool p = pressed_;
  const int outline = IsDisabled() ? 10 : -1;
  // Called after the fill and bevel, just before the outline's lines, so the outline does not
  // depend on a colour those calls leave behind.
  auto outlineColour = [&] { c->SetForeColor(outline < 0 ? kFWBlack : FWGetStandardColor(outline)); };
  if (frameStyle_ == 1) {
    FWRect inner = R;
    inner.Inflate(-1);
    c->PaintRectWithColor(&inner, FWGetStandardColor(0));
    if (p) c->DrawSunkenFrame(inner, false);
    else c->DrawRaisedFrame(inner);
    const int b = R.bottom - 1, r = R.right - 1;
    outlineColour();
    // Each side stops one pixel short of its corners, so the four corner pixels stay undrawn.
    c->MoveTo(R.left + 1, R.top);
    c->LineTo(r - 1, R.top);
    c->MoveTo(r, R.top + 1);
    c->LineTo(r, b - 1);
    c->MoveTo(r - 1, b);
    c->LineTo(R.left + 1, b);
    c->MoveTo(R.left, b - 1);
    c->LineTo(R.left, R.top + 1);
    return;
  }
  const int t = R.top, l = R.left, b = R.bottom - 1, r = R.right - 1;
  FWRect interior = R;
  interior.Inflate(-2);
  c->PaintRectWithColor(&interior, FWGetStandardColor(p ? 5 : 0));
  outlineColour();
  auto line = [c](int h0, int v0, int h1, int v1) {
    c->MoveTo(h0, v0);
    c->LineTo(h1, v1);
  };
  line(l + 2, t, r - 2, t);
  line(l + 2, b, r - 2, b);
  line(l, t + 2, l, b - 2);
  line(r, t + 2, r, b - 2);
  // The sides stop two pixels short of the corners, and one point set diagonally inside each
  // corner joins them.
  c->DrawPoint(l + 1, t + 1);
  c->DrawPoint(r - 1, t + 1);
  c->DrawPoint(l + 1, b - 1);
  c->DrawPoint(r - 1, b - 1);
  // FWStandardLine and FWStandardPixel choose the colour that the plain line and DrawPoint calls
  // after them go on using, so a call moved between groups changes colour. Pressing turns the
  // bevel round: the top and left go from colour 1 to 2, the bottom and right from 2 to 0.
  FWStandardLine(c, p ? 2 : 1, l + 2, t + 1, r - 3, t + 1);
  line(l + 1, t + 2, r - 4, t + 2);
  line(l + 1, t + 3, l + 1, b - 3);
  line(l + 2, t + 3, l + 2, b - 4);
  FWStandardLine(c, p ? 0 : 2, l + 4, b - 2, r - 1, b - 2);
  line(l + 3, b - 1, r - 2, b - 1);
  line(r - 2, b - 3, r - 2, t + 4);
  line(r - 1, b - 3, r - 1, t + 3);
  FWStandardPixel(c, p ? 1 : 3, r - 1, t + 2);
  c->DrawPoint(r - 2, t + 3);
  c->DrawPoint(l + 2, b - 1);
  c->DrawPoint(l + 3, b - 2);
  FWStandardPixel(c, p ? 8 : 4, r - 3, b - 3);
  FWStandardPixel(c, p ? 8 : 5, r - 2, t + 2);
  c->DrawPoint(l + 2, b - 2);
  FWStandardPixel(c, p ? 7 : 6, r - 3, t + 3);
  c->DrawPoint(l + 3, b - 3);
  FWStandardPixel(c, p ? 6 : 7, r - 2, t + 1);
  c->DrawPoint(r - 3, t + 2);
  c->DrawPoint(l + 1, b - 2);
  c->DrawPoint(l + 2, b - 3);
  FWStandardPixel(c, p ? 6 : 8, l + 3, t + 3);
  // Unlike b and r, these are the first row and column past R, so this edge lies just outside the
  // outline.
  const int bb = R.bottom, rr = R.right;
  FWStandardLine(c, 0, l + 3, bb, rr - 3, bb);
  c->DrawPoint(rr - 2, bb - 1);
  c->DrawPoint(rr - 1, bb - 2);
  line(rr, bb - 3, rr, t + 3);
}

void PushButton::Draw(FWDrawContext* c) {
  DrawFrame(c);
  const int shift = pressed_ ? 1 : 0;
  if (DiskImage* picture = picture_.Get()) {
    // The stored rectangle is copied before the shift, so repeated pressed draws do not creep.
    FWRect r = pictureRect_;
    r.Offset(shift, shift);
    c->DrawImage(picture, r);
    if (IsDisabled()) c->TintRect(r, 0.6, FWGetStandardColor(0));
  }
  if (!title_.IsEmpty()) {
    FWFontSaver font(c);
    c->SetTextStyle(bold_);
    // The room is measured from the title's place in the normal look, so a
    // pressed title is not cut for the pixel it moves.
    const int h = titleOrigin_.h + shift, v = titleOrigin_.v + shift;
    // A start at or past the limit gives a width of 1, never zero or less. A start of 53 and a
    // limit of 103 give 50.
    const int width = titleOrigin_.h < titleLimit_ ? titleLimit_ - titleOrigin_.h : 1;
    c->DrawEmbossedString(h, v, std::string_view(title_.Data(), title_.Length()), IsDisabled(), width);
  }
}

void PushButton::PrintConstructionCode(std::string& out) {
  const FWRect f = GetFrame();
  out += FWFormatLine("\t\trect.Set(%d, %d, %d, %d);\n", f.left, f.top, f.right, f.bottom);
  out += FWFormatLine("\t\tstring.Set(\"%s\");\n", title_.CString());
  out += FWFormatLine("\t\tviewArray[%d] = new PushButton(window, rect, &string, %d);\n", GetObjectNumber(),
                      frameStyle_);
}

void PushButton::Create(FWWindow* window, const FWRect& rect, const FWString* title, std::int32_t pictureId) {
  SetWindow(window);
  FWView::SetFrame(rect);
  // The title and the picture must be in place before the last SetFrame, whose Layout measures
  // both. A null title keeps the one the button has.
  if (title) title_ = *title;
  SetPicture(pictureId);
  SetFrame(rect);
}

void PushButton::ReadFrom(SerialStream& stream) {
  const std::uint8_t version = stream.ReadUInt8();
  ReadViewRecord(stream);
  // The view's part is read before this test, so a record of another version still fills it; the
  // button's own fields then stay as they were.
  if (version != kPushButtonRecordVersion) return;
  // These four are stored in one byte each, and the signed cast brings negative values back: 0xFF
  // is read as -1.
  frameStyle_ = std::int8_t(stream.ReadUInt8());
  toggle_ = std::int8_t(stream.ReadUInt8());
  picturePlacement_ = std::int8_t(stream.ReadUInt8());
  contentAlignment_ = std::int8_t(stream.ReadUInt8());
  pictureId_ = stream.ReadInt32();
  stream.ReadRect(pictureRect_);
  pressed_ = FWFlagByte(stream.ReadUInt8());
  stream.ReadString(title_);
  bold_ = FWFlagByte(stream.ReadUInt8());
  stream.ReadPoint(titleOrigin_);
  titleLimit_ = stream.ReadInt32();
  picture_.Reset();
  if (pictureId_ == kFWFallbackPictureId) picture_.TakeFallback();
  else if (pictureId_ > 0)
    picture_.Acquire(pictureId_, {Atlas::MakeFourCC("argb"), Atlas::MakeFourCC("cicn"), Atlas::MakeFourCC("PICT")});
  // A layout that names the frame and the title alone leaves their places
  // (and the picture's) to the button.
  if ((!title_.IsEmpty() && titleLimit_ == 0) || (picture_.Get() && pictureRect_.IsEmpty())) Layout();
}

void PushButton::WriteTo(SerialStream& stream) {
  stream.WriteUInt8(kPushButtonRecordVersion);
  FWView::WriteTo(stream);
  stream.WriteUInt8(std::uint8_t(frameStyle_));
  stream.WriteUInt8(std::uint8_t(toggle_));
  stream.WriteUInt8(std::uint8_t(picturePlacement_));
  stream.WriteUInt8(std::uint8_t(contentAlignment_));
  stream.WriteInt32(pictureId_);
  stream.WriteRect(pictureRect_);
  stream.WriteUInt8(pressed_ ? 1 : 0);
  stream.WriteString(title_);
  stream.WriteUInt8(bold_ ? 1 : 0);
  stream.WritePoint(titleOrigin_);
  stream.WriteInt32(titleLimit_);
}

const FWString& PushButton::GetText() {
  // Built on the first call and then kept, so the returned reference stays valid.
  static const FWDynamicString text("PushButton");
  return text;
}

ImageBuffer* PushButton::GetIcon() { return icon_.Get(2009); }

// --- OK and Cancel.

namespace {
void MakeStandardButton(PushButton* button, FWWindow* window, const FWRect& rect, const FWString* title,
                        std::int32_t picture, int width, int height, const char* defaultTitle) {
  // The qualified name bypasses virtual dispatch, so an override in a derived class is not run.
  button->PushButton::Create(window, rect, title, picture);
  FWRect frame = button->GetFrame();
  // The test is on the rectangle asked for, as PushButton::Create may already have grown a side to
  // 20. An OK button asked for at 5 by 40 becomes 20 wide, then 74, and stays 40 high.
  if (rect.Width() < 10) frame.right = std::int16_t(frame.left + width);
  if (rect.Height() < 10) frame.bottom = std::int16_t(frame.top + height);
  // The base SetFrame leaves out the layout, which waits until the title and boldness are set,
  // since both change the measured width.
  button->FWView::SetFrame(frame);
  if (!title || title->IsEmpty()) button->SetTitle(FWStr<31>(defaultTitle));
  button->SetBold(true);
  button->Layout();
}
}  // namespace

void OKButton::Create(FWWindow* window, const FWRect& rect, const FWString* title) {
  MakeStandardButton(this, window, rect, title, 131, 74, 29, "OK");
}

const FWString& OKButton::GetText() {
  static const FWDynamicString text("OKButton");
  return text;
}

ImageBuffer* OKButton::GetIcon() { return icon_.Get(2016); }

void CancelButton::Create(FWWindow* window, const FWRect& rect, const FWString* title) {
  MakeStandardButton(this, window, rect, title, 130, 66, 24, "Cancel");
}

const FWString& CancelButton::GetText() {
  static const FWDynamicString text("CancelButton");
  return text;
}

ImageBuffer* CancelButton::GetIcon() { return icon_.Get(2017); }
