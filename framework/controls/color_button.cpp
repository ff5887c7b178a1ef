/*
 * A button that shows a colour, opens the colour picker on a click, and lets the colour be dragged
 * to and from it. A press becomes a click or a drag in DoMouseDown; a drag carries the colour as a
 * four-byte scrap, which FWColorOfBundle reads back on the receiving side. The button is
 * registered as a drop area only while it can take drops, so changes of frame and visibility have
 * to update that registration. The file-wide dragSource tells which button began the drag in
 * progress.
 */
#include "framework/controls/color_button.h"

#include <algorithm>

#include "framework/controls/color_picker.h"
#include "framework/controls/control_access.h"
#include "framework/controls/control_support.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/event_dispatcher.h"
#include "framework/window.h"

namespace {
const Atlas::FourCC kColorType = Atlas::MakeFourCC("ARGB");
// Set only while FWDoDragDrop runs for a button, and null otherwise.
ColorButton* dragSource = nullptr;

// Forgets the drag source however the drag ends.
struct DragSourceScope {
  explicit DragSourceScope(ColorButton* button) { dragSource = button; }
  ~DragSourceScope() { dragSource = nullptr; }
};

// The stored alpha is not shown: the colour is painted fully opaque.
FWColor Rgb(std::uint32_t color) { return FWColor::FromWord(color).WithAlpha(255); }
}  // namespace

// The bytes are laid out by shifting, alpha first, so they do not depend on the machine's byte
// order: 0xFF102030 becomes FF 10 20 30.
ColorScrap::ColorScrap(std::uint32_t color)
    : bytes_{std::uint8_t(color >> 24), std::uint8_t(color >> 16), std::uint8_t(color >> 8), std::uint8_t(color)} {}

Atlas::FourCC ColorScrap::GetType() const { return kColorType; }

// Hands out a pointer into the scrap itself, valid only as long as the scrap lives.
void ColorScrap::GetData(const void** bytes, std::uint32_t* length) const {
  *bytes = bytes_;
  *length = sizeof bytes_;
}

FWDragScrap* FWNewColorScrap(std::uint32_t color) { return new ColorScrap(color); }

// On false, which includes a null bundle, *color is left untouched.
bool FWColorOfBundle(const FWDragBundle* bundle, std::uint32_t* color) {
  const FWDragScrap* scrap = bundle ? bundle->FindScrap(kColorType) : nullptr;
  if (!scrap) return false;
  const void* data = nullptr;
  std::uint32_t length = 0;
  scrap->GetData(&data, &length);
  // Another program's or a damaged item may be short: only four bytes are a colour.
  if (!data || length != 4) return false;
  const auto* b = static_cast<const std::uint8_t*>(data);
  *color = (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
  return true;
}

// --- The button.

ColorButton::~ColorButton() {
  // The button may be destroyed during its own drag; without this DragSource would return a
  // dangling pointer.
  if (dragSource == this) dragSource = nullptr;
  FWUnregisterDropArea(this);
}

ColorButton* ColorButton::DragSource() { return dragSource; }

// Waits in a loop until the press is decided: leaving the frame starts a drag, while a release
// opens the picker.
bool ColorButton::DoMouseDown(FWEvent* event) {
  FWWindow* window = GetWindow();
  if (!window) return true;
  const FWRect frame = GetFrame();
  std::int16_t h = event->where.h, v = event->where.v;
  FWResetMouseWait();
  for (;;) {
    const bool down = FWWaitMouseMove(window, h, v);
    const FWPoint at = WindowToLocal(FWPoint(v, h));
    // The release is tested before the position, so a mouse let go outside before any move there
    // was reported still counts as a click.
    if (!down) break;
    if (!FWStrictlyInside(frame, at)) {
      DragColor(event);
      return true;
    }
  }
  RunPicker();
  return true;
}

void ColorButton::DragColor(FWEvent* event) {
  FWDragBundle bundle;
  bundle.AddScrap(FWNewColorScrap(color_));
  ImageBuffer preview(FWRect(0, 0, 32, 32), 32);
  // Without pixels for the preview the drag still goes ahead, only with no image of its own.
  if (preview.GetPixels()) {
    FWDrawContext c(&preview);
    FWRect all(0, 0, 32, 32);
    const FWColor outline = c.GetForeColor();
    c.PaintRectWithColor(&all, Rgb(color_));
    c.SetForeColor(outline);
    c.FrameRect(all);
    bundle.SetDragImage(&preview);
  }
  std::int32_t result = 0;
  {
    // The inner block ends the scope before the picker can open, so the button no longer counts as
    // a drag source by then.
    DragSourceScope scope(this);
    result = FWDoDragDrop(event, GetWindow(), &bundle);
  }
  // A drag nobody took is read as a click.
  if (result != 2) RunPicker();
}

void ColorButton::RunPicker() {
  // The picker changes the colour live and puts the old one back on Cancel.
  FWRunColorPickerOnButton(this);
  // Sent after either outcome, accepted or cancelled, as the picker's answer is not looked at
  // here.
  NotifyControl(0);
}

FWView* ColorButton::Duplicate(FWPoint offset) {
  auto* copy = new ColorButton;
  FWRect frame = GetFrame();
  frame.Offset(offset.h, offset.v);
  copy->Create(GetWindow(), frame, color_);
  return copy;
}

void ColorButton::SetFrame(const FWRect& rect) {
  FWRect frame = rect;
  // A side under 10 is set to 15, not to 10: a width of 8 becomes 15, while 12 stays as it is.
  if (frame.Width() < 10) frame.right = std::int16_t(frame.left + 15);
  if (frame.Height() < 10) frame.bottom = std::int16_t(frame.top + 15);
  FWView::SetFrame(frame);
  Layout();
  // The drop area is registered with a rectangle, so it has to be given the new one after each
  // change of frame.
  if (TakesDrops()) FWRegisterDropArea(this, GetWindow(), GetFrame());
}

bool ColorButton::TakesDrops() const { return GetWindow() && IsVisible() && IsShown(); }

// Call this after anything that changes the result of TakesDrops; it registers the present frame
// or withdraws the area.
void ColorButton::UpdateDropArea() {
  if (TakesDrops()) FWRegisterDropArea(this, GetWindow(), GetFrame());
  else FWUnregisterDropArea(this);
}

void ColorButton::SetVisible(bool visible) {
  PushButton::SetVisible(visible);
  UpdateDropArea();
}

void ColorButton::ParentVisibilityChanged() {
  PushButton::ParentVisibilityChanged();
  UpdateDropArea();
}

void ColorButton::ResetValue() { color_ = FWGetStandardColor(0).Word(); }

// The button being dragged from does not light up under its own colour.
bool ColorButton::Highlights(FWDragBundle* bundle) const {
  return TakesDrops() && dragSource != this && bundle && bundle->HasScrap(kColorType);
}

FWColor ColorButton::LightTint(std::uint32_t color) {
  const FWColor c = FWColor::FromWord(color);
  // Moves each component two thirds of the way to 255: 0 gives 170, 90 gives 200, and 255 stays
  // 255, so the byte cannot overflow.
  auto up = [](int v) { return std::uint8_t(v + (510 - 2 * v) / 3); };
  return FWColor::RGB(up(c.red), up(c.green), up(c.blue), 0);
}

FWColor ColorButton::DarkTint(std::uint32_t color) {
  const FWColor c = FWColor::FromWord(color);
  // A third of each component, so 90 gives 30. The alpha of 0 in both tints does no harm, as
  // DrawDropHighlight sets it to 255.
  return FWColor::RGB(std::uint8_t(c.red / 3), std::uint8_t(c.green / 3), std::uint8_t(c.blue / 3), 0);
}

void ColorButton::DragEnter(FWPoint, FWDragBundle* bundle) {
  if (Highlights(bundle)) DrawDropHighlight(LightTint(color_), DarkTint(color_));
}

void ColorButton::DragLeave(FWPoint, FWDragBundle* bundle) {
  // Drawing the same lines in the button's own colour wipes out the highlight, as they lie within
  // the interior Draw fills with it.
  if (Highlights(bundle)) DrawDropHighlight(Rgb(color_), Rgb(color_));
}

void ColorButton::Drop(FWDragBundle* bundle) {
  std::uint32_t color = 0;
  if (!FWColorOfBundle(bundle, &color)) return;
  // All four bytes are taken, so the dropped colour's alpha replaces the old one too.
  color_ = color;
  Invalidate();
  NotifyControl(0);
}

void ColorButton::DrawDropHighlight(const FWColor& first, const FWColor& second) {
  FWWindow* window = GetWindow();
  if (!window) return;
  FWDrawContext c(window);
  FWForeColorSaver saver(&c);
  const FWRect f = GetFrame();
  // The first and last pixels inside the outline. A frame from 0 to 20 gives 3 and 16, right and
  // bottom edges being exclusive.
  const int t = f.top + 3, l = f.left + 3, b = f.bottom - 4, r = f.right - 4;
  auto poly = [&c](int h0, int v0, int h1, int v1, int h2, int v2) {
    c.MoveTo(h0, v0);
    c.LineTo(h1, v1);
    c.LineTo(h2, v2);
  };
  c.SetForeColor(first.WithAlpha(255));
  // The first colour draws the outer left and top and the inner right and bottom; the second draws
  // the opposite sides. With a light first and a dark second colour this looks like a raised
  // ridge.
  poly(l, b - 2, l, t, r - 2, t);
  poly(l + 3, b - 3, r - 3, b - 3, r - 3, t + 3);
  c.SetForeColor(second.WithAlpha(255));
  poly(l + 1, b - 1, r - 1, b - 1, r - 1, t + 1);
  poly(l + 2, b - 4, l + 2, t + 2, r - 4, t + 2);
}

void ColorButton::Draw(FWDrawContext* c) {
  FWForeColorSaver saver(c);
  const FWRect R = GetFrame();
  if (IsPressed()) {
    FWStandardLine(c, 0, R.left, R.bottom - 1, R.left, R.top);
    c->LineTo(R.right - 1, R.top);
    // The bevel lies one pixel further right and down than in the raised state, so the button
    // seems to move when pressed.
    FWRect bevel(R.left + 1, R.top + 1, R.right, R.bottom);
    c->DrawSunkenFrame(bevel, false);
  } else {
    FWStandardLine(c, 0, R.left + 1, R.bottom - 1, R.right - 1, R.bottom - 1);
    c->LineTo(R.right - 1, R.top + 2);
    FWRect bevel(R.left, R.top, R.right - 1, R.bottom - 1);
    c->DrawRaisedFrame(bevel);
  }
  FWRect outline = R;
  outline.Inflate(-2);
  c->SetForeColor(IsDisabled() ? FWGetStandardColor(10) : kFWBlack);
  c->FrameRect(outline);
  FWRect interior = outline;
  interior.Inflate(-1);
  c->PaintRectWithColor(&interior, Rgb(color_));
  const FWString& title = GetTitle();
  if (title.IsEmpty()) return;
  FWFontSaver font(c);
  c->SetTextStyle(IsBold());
  const FWColor rgb = FWColor::FromWord(color_);
  // The title's colours depend on the grey value of the button's colour: below 128 the text uses
  // standard colour 1 over a black shadow, otherwise black over standard colour 1. Disabling
  // changes the text but not the shadow.
  const bool dark = RGBToGray(rgb.red, rgb.green, rgb.blue) < 128;
  const FWColor dimmed = FWGetStandardColor(10);
  FWColor text, shadow;
  if (dark) text = IsDisabled() ? dimmed : FWGetStandardColor(1), shadow = kFWBlack;
  else text = IsDisabled() ? dimmed : kFWBlack, shadow = FWGetStandardColor(1);
  const int shift = IsPressed() ? 1 : 0;
  const FWPoint origin = GetTitleOrigin();
  // The room left up to the title's limit, but at least 1: with a limit of 50, an origin at 10
  // leaves 40 and one at 60 gives 1.
  const int width = origin.h < GetTitleLimit() ? GetTitleLimit() - origin.h : 1;
  c->DrawShadowedString(origin.h + shift, origin.v + shift, std::string_view(title.Data(), title.Length()), text,
                        shadow, width);
}

void ColorButton::Create(FWWindow* window, const FWRect& rect, std::uint32_t color) {
  PushButton::Create(window, rect, nullptr, 0);
  // Goes through this class's SetFrame, so the minimum size and the drop area apply from the
  // start.
  SetFrame(rect);
  color_ = color;
}

void ColorButton::PrintConstructionCode(std::string& out) {
  const FWRect f = GetFrame();
  const FWColor c = FWColor::FromWord(color_);
  out += FWFormatLine("\t\trect.Set(%d, %d, %d, %d);\n", f.left, f.top, f.right, f.bottom);
  out += FWFormatLine("\t\tcolor.Set(%d, %d, %d, %d);\n", c.alpha, c.red, c.green, c.blue);
  out += FWFormatLine("\t\tviewArray[%ld] = new ColorButton(window, rect, color);\n", long(GetObjectNumber()));
}

void ColorButton::ReadFrom(SerialStream& stream) {
  const std::uint8_t version = stream.ReadUInt8();
  PushButton::ReadFrom(stream);
  // The base record has been read by now whatever the version; with another version the colour,
  // alpha flag and prompt stay as they were.
  if (version != kColorButtonRecordVersion) return;
  std::uint32_t color = 0;
  // High byte first, the order WriteTo uses: FF 10 20 30 builds 0xFF102030.
  for (int i = 0; i < 4; ++i) color = (color << 8) | stream.ReadUInt8();
  color_ = color;
  showAlpha_ = FWFlagByte(stream.ReadUInt8());
  stream.ReadString(prompt_);
}

void ColorButton::WriteTo(SerialStream& stream) {
  stream.WriteUInt8(kColorButtonRecordVersion);
  PushButton::WriteTo(stream);
  // Counts down through 24, 16, 8 and 0. The shift must be signed, or the test for >= 0 would
  // never end the loop.
  for (int shift = 24; shift >= 0; shift -= 8) stream.WriteUInt8(std::uint8_t(color_ >> shift));
  stream.WriteUInt8(showAlpha_ ? 1 : 0);
  stream.WriteString(prompt_);
}

const FWString& ColorButton::GetText() {
  static const FWDynamicString text("ColorButton");
  return text;
}

ImageBuffer* ColorButton::GetIcon() { return icon_.Get(2003); }

bool FWSetColorButtonColor(FWWindow* window, std::int32_t itemId, std::uint32_t color, FWDrawContext* context) {
  auto* button = FWFindControl<ColorButton>(window, itemId);
  if (!button) return false;
  button->SetColor(color);
  // False can also come from the drawing step, so it does not by itself mean that the button is
  // missing.
  return FWDrawControlIfShown(button, context);
}

void FWGetColorButtonColor(std::uint32_t* color, FWWindow* window, std::int32_t itemId, FWView* view) {
  // When no colour button is found the result is black, so the caller gets a defined value in
  // either case.
  auto* button = FWFindControl<ColorButton>(window, itemId, view);
  *color = button ? button->GetColor() : kFWBlack.Word();
}
