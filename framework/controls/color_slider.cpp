/*
 * Shows a colour ramp with a triangular thumb below it. The type selects a painter and base
 * colour, the painter fills an off-screen image sized by Layout, and Draw puts that image inside a
 * sunken frame before adding the thumb. Colour changes render the same image again, while a new
 * frame replaces it. The image holds a plain pointer to the painter the slider owns, so replacing
 * the painter means repointing or rebuilding the image before it renders.
 */
#include "framework/controls/color_slider.h"

#include <algorithm>

#include <cmath>

#include "framework/controls/control_support.h"
#include "framework/draw_context.h"
#include "framework/window.h"

namespace {
// Base colours of the types (red, green, blue); white for the others.
std::uint32_t BaseOfType(std::int32_t type) {
  switch (type) {
    case 1: case 5: case 6: case 10: case 11: return 0xFFFF0000;
    case 2: return 0xFF00FF00;
    case 3: return 0xFF0000FF;
    case 7: return 0xFF00FFFF;
    case 8: return 0xFFFF00FF;
    case 9: return 0xFFFFFF00;
    default: return 0xFFFFFFFF;
  }
}
}  // namespace

ColorSlider::~ColorSlider() = default;

void ColorSlider::Create(FWWindow* window, const FWRect& rect, std::int32_t type) {
  SetWindow(window);
  SetType(type);
  horizontal_ = true;
  SetFrame(rect);
}

void ColorSlider::SetType(std::int32_t type) {
  type_ = type;
  painter_ = MakeRowPainter(type);
  base_ = BaseOfType(type) | 0xFF000000u;
  if (painter_) painter_->SetBaseColor(base_);
  // The assignment above has destroyed the painter the image pointed to, so the image gets the new
  // pointer before it renders.
  if (ramp_) {
    ramp_->SetPainter(painter_.get());
    ramp_->Render();
    Invalidate();
  }
}

void ColorSlider::SetColor(std::uint32_t argb) {
  base_ = argb;
  if (!painter_) return;
  painter_->SetBaseColor(argb);
  RepaintRamp();
}

void ColorSlider::SetModelColor(std::uint32_t packed) {
  if (!painter_) return;
  painter_->SetModelColor(packed);
  // A painter that follows the model bytes has changed its base colour; copying it back keeps
  // GetColor and the stored record in step.
  base_ = painter_->BaseColor();
  RepaintRamp();
}

void ColorSlider::RepaintRamp() {
  if (!ramp_) return;
  ramp_->Render();
  if (GetWindow() && IsVisible() && IsShown()) {
    FWDrawContext c(GetWindow());
    DrawRamp(&c);
  }
}

void ColorSlider::SetFrame(const FWRect& rect) {
  FWView::SetFrame(rect);
  horizontal_ = rect.Height() < rect.Width();
  // A frame of (0, 0, 100, 20) gives the track (5, 1, 95, 13), then in Layout the ramp rectangle
  // (6, 2, 94, 12) and an image of 86 by 8 pixels.
  trackRect_ = FWRect(rect.left + 5, rect.top + 1, rect.right - 5, rect.bottom - 7);
  Layout();
}

void ColorSlider::Layout() {
  rampRect_ = trackRect_;
  rampRect_.Inflate(-1);
  const int w = rampRect_.Width() - 2, h = rampRect_.Height() - 2;
  rampImageRect_ = FWRect(0, 0, std::max(w, 0), std::max(h, 0));
  // Dropped first, so that a frame too small for pixels leaves no image, which drawing and
  // repainting take as nothing to do.
  ramp_.reset();
  if (w <= 0 || h <= 0) return;
  ramp_ = std::make_unique<HorizontalColorSlice>(rampImageRect_, painter_.get());
  ramp_->Render();
}

void ColorSlider::DrawRamp(FWDrawContext* c) {
  if (!ramp_ || !ramp_->GetPixels()) return;
  FWRect at = rampRect_;
  at.Inflate(-1);
  c->DrawImage(ramp_.get(), at);
}

std::int32_t ColorSlider::ThumbOffset() const {
  if (std::fabs(maximum_ - minimum_) <= 1e-7f) return 0;
  // A stored record may hold any value and range: the thumb stays on the
  // track, and one without a number to stand on stands at its left.
  const float t = (value_ - minimum_) / (maximum_ - minimum_);
  // Only NaN differs from itself; clamp would let it through, and converting it to an integer is
  // undefined.
  if (!(t == t)) return 0;
  // On a track 90 wide, a value halfway along the range gives 0.5 * 87 = 43.5, cut to 43.
  return std::int32_t(std::clamp(t, 0.0f, 1.0f) * float(std::max(trackRect_.Width() - 3, 0)));
}

void ColorSlider::Draw(FWDrawContext* c) {
  DrawRamp(c);
  FWRect bevel = rampRect_;
  bevel.Inflate(1);
  c->DrawSunkenFrame(bevel, true);
  // A whole drawing paints the thumb's strip afresh: no old thumb to wipe.
  const FWRect f = GetFrame();
  FWRect strip(f.left, rampRect_.bottom + 1, f.right, f.bottom);
  c->PaintRectWithColor(&strip, FWGetStandardColor(0));
  lastThumb_ = ThumbOffset();
  DrawThumb(c);
}

void ColorSlider::DrawThumb(FWDrawContext* c) {
  FWForeColorSaver saver(c);
  const std::int32_t offset = ThumbOffset();
  const int v = rampRect_.bottom;
  // The old thumb spanned old - 6 to old + 6 with its tip on the frame's bottom row v, so the
  // strip below is wiped and the tip's spot in the frame is redrawn separately.
  if (offset != lastThumb_) {
    const int old = rampRect_.left + lastThumb_;
    FWRect erase(old - 6, v + 1, old + 7, v + 7);
    c->PaintRectWithColor(&erase, FWGetStandardColor(0));
    FWStandardLine(c, 1, old, v, old + 1, v);
    lastThumb_ = offset;
  }
  const int h = rampRect_.left + offset;
  auto line = [c](int h0, int v0, int h1, int v1) {
    c->MoveTo(h0, v0);
    c->LineTo(h1, v1);
  };
  const bool active = tracking_;
  c->SetForeColor(active ? FWGetStandardColor(2) : kFWBlack);
  line(h, v, h + 6, v + 6);
  c->LineTo(h - 6, v + 6);
  c->LineTo(h, v);
  c->SetForeColor(FWGetStandardColor(active ? 2 : 1));
  line(h - 3, v + 4, h, v + 1);
  line(h - 2, v + 4, h, v + 2);
  c->SetForeColor(FWGetStandardColor(active ? 2 : 0));
  line(h - 1, v + 4, h + 2, v + 4);
  line(h, v + 3, h + 1, v + 3);
  line(h + 1, v + 2, h + 3, v + 4);
  c->SetForeColor(FWGetStandardColor(2));
  line(h - 4, v + 5, h + 4, v + 5);
}

bool ColorSlider::HitsThumb(FWPoint p) {
  const int left = trackRect_.left + ThumbOffset();
  return p.h > left - 7 && p.h < left + 7 && p.v > trackRect_.bottom + 1 && p.v < trackRect_.bottom + 8;
}

float ColorSlider::ValueAtPoint(FWPoint p) {
  const int width = trackRect_.right - trackRect_.left;
  if (width <= 0) return minimum_;
  // The result is not held to the range: with the track from 5 to 95 and a range of 0 to 1, h = 50
  // gives 0.5 and h = 0 a value below 0.
  return minimum_ + float(p.h - trackRect_.left) / float(width) * (maximum_ - minimum_);
}

FWView* ColorSlider::Duplicate(FWPoint offset) {
  auto* copy = new ColorSlider;
  FWRect frame = GetFrame();
  frame.Offset(offset.h, offset.v);
  copy->Create(GetWindow(), frame, type_);
  return copy;
}

void ColorSlider::PrintConstructionCode(std::string& out) {
  const FWRect f = GetFrame();
  out += FWFormatLine("\t\trect.Set(%d, %d, %d, %d);\n", f.left, f.top, f.right, f.bottom);
  out += FWFormatLine("\t\tviewArray[%d] = new ColorSlider(window, rect, (ColorSlider::Type) %d);\n",
                      int(GetObjectNumber()), int(type_));
}

void ColorSlider::WriteTo(SerialStream& stream) {
  stream.WriteUInt8(kColorSliderRecordVersion);
  Slider::WriteTo(stream);
  stream.WriteUInt8(std::uint8_t(type_));
  for (int shift = 24; shift >= 0; shift -= 8) stream.WriteUInt8(std::uint8_t(base_ >> shift));
  stream.WriteRect(rampRect_);
  stream.WriteRect(rampImageRect_);
}

void ColorSlider::ReadFrom(SerialStream& stream) {
  const std::uint8_t version = stream.ReadUInt8();
  Slider::ReadFrom(stream);
  // The slider's part is read before this test, so a record of another version still restores that
  // and leaves type and colour alone.
  if (version != kColorSliderRecordVersion) return;
  const std::int32_t type = stream.ReadUInt8();
  std::uint32_t colour = 0;
  for (int i = 0; i < 4; ++i) colour = colour << 8 | stream.ReadUInt8();
  stream.ReadRect(rampRect_);
  stream.ReadRect(rampImageRect_);
  lastThumb_ = 0;
  // Type and colour first, so that laying out the frame renders the ramp once.
  type_ = type;
  // The current image still points to the painter destroyed here; SetFrame below must replace it
  // before anything renders.
  painter_ = MakeRowPainter(type);
  base_ = colour;
  if (painter_) painter_->SetBaseColor(colour);
  SetFrame(GetFrame());
  Invalidate();
}
