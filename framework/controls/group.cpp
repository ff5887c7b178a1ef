/*
 * Implements three kinds of view that take their parts from a frame: a titled box that can hold
 * pages, a picture with a border, and an etched line. In each, SetFrame settles the geometry: it
 * corrects the given rectangle, hands it to FWView::SetFrame and works out what Draw later reads.
 * Create therefore stores the title, style or picture first and calls SetFrame last. Groups and
 * picture boxes read from a stream keep their stored places unless these are empty.
 */
#include "framework/controls/group.h"

#include "framework/controls/control_kinds.h"
#include "framework/controls/control_support.h"
#include "framework/draw/disk_image.h"
#include "framework/draw_context.h"
#include "framework/window.h"

// --- Group.

bool Group::DoMouseDown(FWEvent* event) {
  if (hitNotify_) NotifyControlHit(this, event);
  else NotifyControl(0);
  return true;
}

FWView* Group::Duplicate(FWPoint offset) {
  auto* copy = new Group;
  FWRect frame = GetFrame();
  frame.Offset(offset.h, offset.v);
  copy->Create(GetWindow(), frame, &title_, labelPosition_, style_);
  return copy;
}

void Group::SetFrame(const FWRect& rect) {
  FWRect frame = rect;
  // A side under 10 becomes 60, not 10: a frame from 100 to 104 is widened to 100 to 160, while
  // one 10 wide stays as it is.
  if (frame.Width() < 10) frame.right = std::int16_t(frame.left + 60);
  if (frame.Height() < 10) frame.bottom = std::int16_t(frame.top + 60);
  FWView::SetFrame(frame);
  PlaceBox();
  // The flag starts true and is spent by one call, so the SetFrame inside Create places the box
  // without laying out the branches; later calls lay them out.
  if (skipBranchLayout_) skipBranchLayout_ = false;
  else LayoutBranches();
}

void Group::PlaceBox() {
  const FWRect frame = GetFrame();
  box_ = frame;
  if (!title_.IsEmpty() && (style_ == kEtched || style_ == kEmbossed)) {
    const int d = FWControlTextWidth(title_);
    // With the frame from 20 to 120 and a title 40 wide this gives 50 + 20 - 20 = 50, so the text
    // runs from 50 to 90 about the middle, 70.
    const int centred = int(frame.Width() / 2.0 + frame.left - d / 2.0);
    int h = 0, v = 0;
    switch (labelPosition_) {
      case kTopLeft: h = frame.left + 12; v = frame.top + 10; break;
      case kTopCentre: h = centred; v = frame.top + 10; break;
      case kTopRight: h = frame.right - d - 12; v = frame.top + 10; break;
      case kBottomLeft: h = frame.left + 12; v = frame.bottom - 2; break;
      case kBottomCentre: h = centred; v = frame.bottom - 2; break;
      case kBottomRight: h = frame.right - d - 12; v = frame.bottom - 2; break;
      default: break;
    }
    // The border is moved to run through the middle of the title: with the frame's top at 50 the
    // baseline is 60, the title's rectangle spans 50 to 60 and the box starts at 55. A bottom
    // title raises the lower edge in the same way.
    if (labelPosition_ >= kTopLeft && labelPosition_ <= kTopRight) box_.top = std::int16_t(box_.top + 5);
    else if (labelPosition_ >= kBottomLeft && labelPosition_ <= kBottomRight) box_.bottom = std::int16_t(box_.bottom - 5);
    titleOrigin_.Set(h, v);
    titleRect_ = FWRect(h - 3, v - 10, h + d + 3, v);
  }
  // The content keeps off the border, by one pixel for the plain styles and two for the double
  // ones, then loses one more on the right and bottom. An etched box of 0, 0, 100, 60 leaves 2, 2,
  // 97, 57; a window-drawn one gives up just that last pixel.
  content_ = box_;
  if (style_ == kRaised || style_ == kSunken) content_.Inflate(-1);
  else if (style_ >= kEtched && style_ <= kSunkenOutlined) content_.Inflate(-2);
  content_.right = std::int16_t(content_.right - 1);
  content_.bottom = std::int16_t(content_.bottom - 1);
}

void Group::Draw(FWDrawContext* c) {
  FWColorSaver colours(c);
  const FWRect B = box_;
  // A group with several pages clears its whole frame, so nothing of a page shown earlier remains
  // under the current one.
  if (GetBranchCount() > 1) {
    const FWRect frame = GetFrame();
    c->EraseRectWithColor(&frame, FWGetStandardColor(0));
  }
  switch (style_) {
    case kRaised: c->DrawRaisedFrame(B); break;
    case kSunken: c->DrawSunkenFrame(B, false); break;
    case kEtched:
    case kEmbossed: {
      // Etched and embossed are the same two outlines, one pixel apart, with their colours
      // exchanged.
      const int outer = style_ == kEtched ? 2 : 1, inner = style_ == kEtched ? 1 : 2;
      const int r = B.right - 1, b = B.bottom - 1;
      c->SetForeColor(FWGetStandardColor(outer));
      c->FrameRect(FWRect(B.left, B.top, r, b));
      // Drawn from right to left so that the pen ends in the corner where the next LineTo goes on
      // down the left side; the lines after it keep this colour.
      FWStandardLine(c, inner, r - 2, B.top + 1, B.left + 1, B.top + 1);
      c->LineTo(B.left + 1, b - 2);
      c->MoveTo(B.left, b);
      c->LineTo(r, b);
      c->LineTo(r, B.top);
      // The title comes last because clearing its rectangle is what opens the border behind it.
      if (!title_.IsEmpty()) {
        c->EraseRectWithColor(&titleRect_, FWGetStandardColor(0));
        c->DrawEmbossedString(titleOrigin_.h, titleOrigin_.v, std::string_view(title_.Data(), title_.Length()),
                              IsDisabled());
      }
      break;
    }
    case kSunkenOutlined: c->DrawSunkenFrame(B, true); break;
    case kUserDrawn:
      if (GetWindow()) GetWindow()->DrawUserView(c, this);
      break;
    default: break;
  }
}

void Group::PrintConstructionCode(std::string& out) {
  const FWRect f = GetFrame();
  out += FWFormatLine("\t\trect.Set(%d, %d, %d, %d);\n", f.left, f.top, f.right, f.bottom);
  out += FWFormatLine("\t\tstring.Set(\"%s\");\n", title_.CString());
  out += FWFormatLine("\t\tviewArray[%ld] = new Group(window, rect, &string, (Group::LabelPosition) %d, (Group::Style) %d);\n",
                      long(GetObjectNumber()), labelPosition_, style_);
}

void Group::Create(FWWindow* window, const FWRect& rect, const FWString* title, std::int32_t labelPosition,
                   std::int32_t style) {
  SetWindow(window);
  style_ = style;
  labelPosition_ = labelPosition;
  if (title) title_ = *title;
  SetFrame(rect);
}

void Group::SetTitle(const FWString& title) {
  title_ = title;
  SetFrame(GetFrame());
}

void Group::ReadFrom(SerialStream& stream) {
  const std::uint8_t version = stream.ReadUInt8();
  FWBranchingControl::ReadFrom(stream);
  if (version != kGroupRecordVersion) return;
  // Both values travel as one signed byte: -1 is written as 255 and read back as -1.
  labelPosition_ = std::int8_t(stream.ReadUInt8());
  style_ = std::int8_t(stream.ReadUInt8());
  stream.ReadRect(content_);
  stream.ReadRect(titleRect_);
  stream.ReadRect(box_);
  stream.ReadPoint(titleOrigin_);
  stream.ReadString(title_);
  // Nothing is kept of these two words, but WriteTo writes them as zeros, and the flag byte after
  // them is found only if both are read.
  stream.ReadInt32();
  stream.ReadInt32();
  skipBranchLayout_ = FWFlagByte(stream.ReadUInt8());
  // A layout that names the frame alone leaves the box's parts to the group.
  if (box_.IsEmpty()) PlaceBox();
}

void Group::WriteTo(SerialStream& stream) {
  stream.WriteUInt8(kGroupRecordVersion);
  FWBranchingControl::WriteTo(stream);
  stream.WriteUInt8(std::uint8_t(labelPosition_));
  stream.WriteUInt8(std::uint8_t(style_));
  stream.WriteRect(content_);
  stream.WriteRect(titleRect_);
  stream.WriteRect(box_);
  stream.WritePoint(titleOrigin_);
  stream.WriteString(title_);
  stream.WriteInt32(0);
  stream.WriteInt32(0);
  stream.WriteUInt8(skipBranchLayout_ ? 1 : 0);
}

const FWString& Group::GetText() {
  static const FWDynamicString text("Group");
  return text;
}

ImageBuffer* Group::GetIcon() { return icon_.Get(2007); }

// --- PictureBox.

PictureBox::~PictureBox() = default;

bool PictureBox::DoMouseDown(FWEvent*) { return NotifyControl(0); }

FWView* PictureBox::Duplicate(FWPoint offset) {
  auto* copy = new PictureBox;
  FWRect frame = GetFrame();
  frame.Offset(offset.h, offset.v);
  copy->Create(GetWindow(), frame, pictureId_, kind_);
  return copy;
}

void PictureBox::Lookup(bool withPict) {
  if (withPict) picture_.Acquire(pictureId_, {kind_, Atlas::MakeFourCC("cicn"), Atlas::MakeFourCC("PICT")});
  else picture_.Acquire(pictureId_, {kind_, Atlas::MakeFourCC("cicn")});
}

void PictureBox::Create(FWWindow* window, const FWRect& rect, std::int32_t pictureId, Atlas::FourCC kind) {
  SetWindow(window);
  pictureId_ = pictureId;
  kind_ = kind;
  if (pictureId <= 0 || pictureId == kFWFallbackPictureId) picture_.TakeFallback();
  else Lookup(true);
  SetFrame(rect);
}

// No frame is set here, so a new box has no place for its picture until SetFrame is called; 'PICT'
// is not among the kinds looked for unless the record names it.
void PictureBox::CreateFromRecord(FWWindow* window, const PictureBoxRecord& record) {
  SetWindow(window);
  pictureId_ = record.pictureId;
  kind_ = record.kind;
  if (pictureId_ <= 0 || pictureId_ == kFWFallbackPictureId) picture_.TakeFallback();
  else Lookup(false);
}

void PictureBox::SetPicture(std::int32_t id) {
  // Letting go of the old picture first means an id of 0 or less ends with none; Draw then paints
  // nothing and the frame keeps its size.
  picture_.Reset();
  pictureId_ = id;
  if (id <= 0) return;
  kind_ = Atlas::MakeFourCC("argb");
  Lookup(true);
  SetFrame(GetFrame());
}

void PictureBox::SetFrame(const FWRect& rect) {
  FWRect frame = rect;
  if (DiskImage* picture = picture_.Get()) {
    const FWRect p = picture->GetRect();
    // The picture's right and bottom serve as its width and height, which supposes that its
    // rectangle starts at 0, 0. A picture 64 wide in a frame starting at 10 makes the frame 10 to
    // 76, and the picture lies at 11 to 75.
    frame.right = std::int16_t(frame.left + p.right + 2);
    frame.bottom = std::int16_t(frame.top + p.bottom + 2);
    pictureRect_ = frame;
    pictureRect_.Inflate(-1);
  }
  FWView::SetFrame(frame);
}

void PictureBox::Draw(FWDrawContext* c) {
  if (DiskImage* picture = picture_.Get()) c->DrawImage(picture, pictureRect_);
}

void PictureBox::PrintConstructionCode(std::string& out) {
  const FWRect f = GetFrame();
  out += FWFormatLine("\t\trect.Set(%d, %d, %d, %d);\n", f.left, f.top, f.right, f.bottom);
  out += FWFormatLine("\t\tviewArray[%d] = new PictureBox(window, rect, %d);\n", GetObjectNumber(), pictureId_);
}

void PictureBox::ReadFrom(SerialStream& stream) {
  const std::uint8_t version = stream.ReadUInt8();
  ReadViewRecord(stream);
  if (version != kPictureBoxRecordVersion) return;
  pictureId_ = stream.ReadInt32();
  stream.ReadRect(pictureRect_);
  // WriteTo stores no kind, so the lookup starts from 'argb' whatever kind the box was created
  // with.
  kind_ = Atlas::MakeFourCC("argb");
  if (pictureId_ == kFWFallbackPictureId) picture_.TakeFallback();
  else Lookup(true);
  // A layout that names the frame alone leaves the picture's place to the box.
  if (pictureRect_.IsEmpty() && picture_.Get()) SetFrame(GetFrame());
}

void PictureBox::WriteTo(SerialStream& stream) {
  stream.WriteUInt8(kPictureBoxRecordVersion);
  FWView::WriteTo(stream);
  stream.WriteInt32(pictureId_);
  stream.WriteRect(pictureRect_);
}

const FWString& PictureBox::GetText() {
  static const FWDynamicString text("PictureBox");
  return text;
}

ImageBuffer* PictureBox::GetIcon() { return icon_.Get(2008); }

// --- Divider.

FWView* Divider::Duplicate(FWPoint offset) {
  auto* copy = new Divider;
  FWRect frame = GetFrame();
  frame.Offset(offset.h, offset.v);
  copy->Create(GetWindow(), frame);
  return copy;
}

void Divider::SetFrame(const FWRect& rect) {
  FWRect frame = rect;
  // The longer side decides the direction, and a square counts as vertical. The thickness is then
  // forced to 2 and the length to at least 10, so giving the divider its own frame again does not
  // turn it: 5 by 3 becomes 10 by 2, still horizontal.
  horizontal_ = frame.Height() < frame.Width();
  if (horizontal_) {
    if (frame.Width() < 10) frame.right = std::int16_t(frame.left + 10);
    frame.bottom = std::int16_t(frame.top + 2);
  } else {
    if (frame.Height() < 10) frame.bottom = std::int16_t(frame.top + 10);
    frame.right = std::int16_t(frame.left + 2);
  }
  FWView::SetFrame(frame);
}

void Divider::Draw(FWDrawContext* c) {
  FWForeColorSaver fore(c);
  const FWRect f = GetFrame();
  if (horizontal_) {
    FWStandardLine(c, 2, f.left, f.top, f.right - 1, f.top);
    FWStandardLine(c, 1, f.left, f.top + 1, f.right - 1, f.top + 1);
  } else {
    FWStandardLine(c, 2, f.left, f.top, f.left, f.bottom - 1);
    FWStandardLine(c, 1, f.left + 1, f.top, f.left + 1, f.bottom - 1);
  }
}

bool Divider::HitTest(FWPoint point) {
  // The area is four pixels across the line instead of two; its length is not extended.
  FWRect area = GetFrame();
  if (horizontal_) {
    area.top = std::int16_t(area.top - 1);
    area.bottom = std::int16_t(area.bottom + 1);
  } else {
    area.left = std::int16_t(area.left - 1);
    area.right = std::int16_t(area.right + 1);
  }
  return area.Contains(point);
}

std::int32_t Divider::GetControlKind(std::int32_t n) const {
  const FWRect f = GetFrame();
  return f.Width() > f.Height() ? FWWideControlKind(n) : FWTallControlKind(n);
}

void Divider::Create(FWWindow* window, const FWRect& rect) {
  SetWindow(window);
  SetFrame(rect);
}

void Divider::PrintConstructionCode(std::string& out) {
  const FWRect f = GetFrame();
  out += FWFormatLine("\t\trect.Set(%d, %d, %d, %d);\n", f.left, f.top, f.right, f.bottom);
  out += FWFormatLine("\t\tviewArray[%d] = new Divider(window, rect);\n", GetObjectNumber());
}

void Divider::ReadFrom(SerialStream& stream) {
  const std::uint8_t version = stream.ReadUInt8();
  ReadViewRecord(stream);
  if (version != kDividerRecordVersion) return;
  horizontal_ = FWFlagByte(stream.ReadUInt8());
}

void Divider::WriteTo(SerialStream& stream) {
  stream.WriteUInt8(kDividerRecordVersion);
  FWView::WriteTo(stream);
  stream.WriteUInt8(horizontal_ ? 1 : 0);
}

const FWString& Divider::GetText() {
  static const FWDynamicString text("Divider");
  return text;
}

ImageBuffer* Divider::GetIcon() { return icon_.Get(2005); }

// The group must still be linked when the control is placed after it, so it is unlinked and
// deleted last. Without a parent the control is not linked here. The caller's group pointer is
// dead afterwards.
void ReplaceGroupWith(Group* group, FWView* control) {
  control->SetItemId(group->GetItemId());
  if (group->GetParent()) control->LinkAfter(group);
  group->Unlink();
  delete group;
}
