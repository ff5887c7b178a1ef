/*
 * Draws progress meters and works out how much of them is filled. SetValue clamps the value, turns
 * it into a fill width in pixels and invalidates the strip that changed; DrawMeter paints from
 * that stored width. Process puts four text parts around the same meter: its frame is the meter's
 * rectangle, while the whole panel is kept apart as the area. Each text is measured by a layout
 * step before it is drawn. A new range alone does not move the fill, which follows at the next
 * SetValue.
 */
#include "framework/controls/status_bar.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "base/small_settings.h"
#include "framework/controls/control_kinds.h"
#include "framework/controls/control_support.h"
#include "framework/draw/disk_image.h"
#include "framework/draw_context.h"
#include "framework/window.h"

namespace {
constexpr int kMeterHeight = 14;

// The meter's fill picture, held while a meter draws.
struct MeterImage {
  DiskImage* image = DiskImage::Acquire(14, Atlas::MakeFourCC("PICT"));
  ~MeterImage() { DiskImage::Release(image); }
};

FWColor Grey(std::uint8_t g) { return FWColor::RGB(g, g, g); }
}  // namespace

// --- StatusBar.

StatusBar::StatusBar(FWWindow* window, std::int32_t minimum, std::int32_t maximum)
    : minimum_(minimum), maximum_(maximum) {
  SetWindow(window);
}

FWView* StatusBar::Duplicate(FWPoint offset) {
  auto* copy = new StatusBar(GetWindow(), minimum_, maximum_);
  FWRect frame = GetFrame();
  frame.Offset(offset.h, offset.v);
  copy->SetFrame(frame);
  return copy;
}

void StatusBar::SetFrame(const FWRect& rect) {
  FWRect frame = rect;
  frame.bottom = std::int16_t(frame.top + kMeterHeight);
  FWView::SetFrame(frame);
  // The fill is held in pixels, so a new width needs it worked out again.
  SetValue(value_);
}

void StatusBar::SetValue(std::int32_t v) {
  if (v < minimum_) value_ = minimum_;
  else if (v > maximum_) value_ = maximum_;
  else value_ = v;
  const std::int32_t old = fill_;
  // In a frame 165 wide the room is 161, so the value 50 of 200 gives 40.25, cut to 40. The
  // minimum takes no part: in the range 100..200 the value 100 fills half. A maximum of 0 would
  // divide by zero, so the last fill stays.
  if (maximum_ != 0) {
    // A range that puts the value beyond 0..maximum (a negative maximum, a
    // minimum above the maximum) would fill outside the meter.
    const double room = std::max(0, GetFrame().Width() - 4);
    fill_ = std::int32_t(std::clamp(room * double(value_) / double(maximum_), 0.0, room));
  }
  if (fill_ == old || !GetWindow() || !IsVisible() || !FWIsLiveWindow(GetWindow())) return;
  FWRect strip = GetFrame();
  const int l = strip.left;
  strip.Inflate(-2);
  // Going from a fill of 40 to 60 with the left edge at 8 gives a strip from 48 to 72, and going
  // back gives the same one.
  strip.left = std::int16_t(l + std::min(old, fill_));
  strip.right = std::int16_t(l + std::max(old, fill_) + 4);
  const FWPoint origin = GetContentOrigin();
  strip.Offset(origin.h, origin.v);
  GetWindow()->InvalidateRect(&strip);
}

void StatusBar::DrawMeter(FWDrawContext* c) {
  FWColorSaver colours(c);
  const FWRect R = GetFrame();
  const int t = R.top, l = R.left, b = R.bottom, r = R.right;
  const int f = fill_;
  c->DrawSunkenFrame(R, false);
  FWRect inner = R;
  inner.Inflate(-1);
  c->SetForeColor(kFWBlack);
  c->FrameRect(inner);
  const MeterImage meter;
  DiskImage* image = meter.image;
  const int W = image && image->HasPixels() ? image->Width() : 0;
  int x = l + 2;
  // A fill no wider than the picture is not painted: x stays at the left edge and the unfilled
  // part starts there. Above that width 3 columns from each end of the picture are copied, and
  // lines in the colour of its third column stretch the rows between.
  if (W > 0 && f > W) {
    const FWRect ir = image->GetRect();
    // Two pixels of frame above and below leave 10 of the 14 rows. A lower picture gives only the
    // rows it has, which also keeps Row32 inside it.
    const int ih = std::min(10, image->Height());
    c->CopyBits(image, FWRect(ir.left, ir.top, ir.left + 3, ir.top + ih), FWRect(l + 2, t + 2, l + 5, t + 2 + ih));
    c->CopyBits(image, FWRect(ir.right - 3, ir.top, ir.right, ir.top + ih),
                FWRect(l + f - 4, t + 2, l + f - 1, t + 2 + ih));
    for (int i = 0; i < ih; ++i) {
      const std::uint32_t pixel = image->Row32(i)[std::min(2, image->Width() - 1)];
      c->SetForeColor(FWColor::FromWord(pixel | 0xFF000000u));
      c->MoveTo(l + 5, t + 2 + i);
      c->LineTo(l + f - 2, t + 2 + i);
    }
    x = l + f + 2;
  }
  const int m = r - l;
  // Each piece of the unfilled part is drawn only while it fits before the last inner column. With
  // the left edge at 0 and a width of 165 that is column 162: the black line at f + 2 fits up to a
  // fill of 160, the second grey at f + 4 up to 158, the groove at f + 5 up to 157.
  if (f < m - 4) {
    c->SetForeColor(kFWBlack);
    c->MoveTo(x, t + 2);
    c->LineTo(x, t + 12);
  }
  if (f < m - 6) {
    c->SetForeColor(Grey(0x55));
    c->MoveTo(x + 1, t + 2);
    c->LineTo(x + 1, t + 11);
    c->SetForeColor(Grey(0x88));
    c->MoveTo(x + 2, t + 2);
    c->LineTo(x + 2, t + 11);
  }
  if (f < m - 7) {
    const FWRect groove(x + 3, t + 2, r - 3, b - 3);
    c->PaintRectWithColor(&groove, Grey(0xBB));
    c->SetForeColor(Grey(0xDD));
    c->MoveTo(x + 3, b - 3);
    c->LineTo(r - 3, b - 3);
    c->LineTo(r - 3, t + 2);
  }
}

void StatusBar::Draw(FWDrawContext* c) { DrawMeter(c); }

std::int32_t StatusBar::GetControlKind(std::int32_t n) const { return FWWideControlKind(n); }

const FWString& StatusBar::GetText() {
  static const FWDynamicString text("StatusBar");
  return text;
}

ImageBuffer* StatusBar::GetIcon() { return icon_.Get(2000); }

// --- Process.

Process::Process(FWWindow* window, const char* title, std::int32_t minimum, std::int32_t maximum, const char* units)
    : StatusBar(window, minimum, maximum), title_(title ? title : ""), units_(units ? units : "") {}

void Process::SetFrame(const FWRect& rect) {
  area_ = rect;
  const FWRect meter(area_.left + 8, area_.top + 15, area_.left + 173, area_.top + 29);
  // This goes straight to the view, as the rectangle already has the meter's height. The layout
  // must follow, since the value and the maximum are placed by the meter's edges.
  FWView::SetFrame(meter);
  SetValue(GetValue());
  Layout();
}

bool Process::IsBytes() const { return units_ == "Bytes"; }

std::int32_t Process::ByteScale() const {
  std::int64_t s = 1;
  std::int64_t scaled = GetMaximum();
  // A maximum of 5000 gives 1024. 1,048,576 divides to exactly 1024 and so stays at 1024 too,
  // while 2,000,000 goes on to 1,048,576, where the loop ends. The units are not looked at here;
  // the callers test them.
  while (scaled > 1024 && s < 1048576) {
    s *= 1024;
    scaled /= 1024;
  }
  return std::int32_t(s);
}

FWStr<31> Process::UnitsLabel() const {
  const std::int32_t s = ByteScale();
  if (!IsBytes() || s == 1) return units_;
  FWStr<31> label(s == 1024 ? "K" : "M");
  label += units_;
  return label;
}

FWStr<31> Process::FormatValue(std::int32_t n) const {
  FWStr<31> text;
  const std::int32_t s = ByteScale();
  if (IsBytes() && s > 1) {
    char buffer[32];
    // The value is divided by the scale of the maximum, so both numbers share one unit: with a
    // maximum of 2,000,000, the value 524,288 reads 0.50 and the maximum 1.91.
    std::snprintf(buffer, sizeof buffer, "%.2f", double(n) / double(s));
    text = buffer;
  } else {
    text.SetNumber(n);
  }
  return text;
}

FWStr<31> Process::PartText(int part) const {
  switch (part) {
    case 0: return FWStr<31>(title_);
    case 1: return UnitsLabel();
    case 2: return valueText_;
    default: return maximumText_;
  }
}

void Process::LayoutPart(int part) {
  // These texts are renewed first because PartText answers the stored ones for measuring.
  if (part == 2) valueText_ = FormatValue(GetValue());
  if (part == 3) maximumText_ = FormatValue(GetMaximum());
  const int w = part == 0 ? FWControlTextWidth(title_) : FWControlTextWidth(PartText(part));
  const int h = FWControlFont().size;
  const FWRect meter = GetFrame();
  const FWRect& a = area_;
  FWRect& r = parts_[part];
  switch (part) {
    case 0:
      r.left = std::int16_t(a.left + (a.right - a.left) / 2 - w / 2);
      r.bottom = std::int16_t(a.top + 13);
      r.right = std::int16_t(std::min(r.left + w, a.right - 5));
      break;
    case 1:
      r.left = std::int16_t(a.left + (a.right - a.left) / 2 - w / 2);
      r.bottom = std::int16_t(a.top + 39);
      r.right = std::int16_t(r.left + w);
      break;
    case 2:
      r.left = meter.left;
      r.bottom = std::int16_t(a.top + 39);
      r.right = std::int16_t(r.left + w);
      break;
    default:
      r.left = std::int16_t(meter.right - w);
      r.bottom = std::int16_t(a.top + 39);
      r.right = meter.right;
      break;
  }
  r.top = std::int16_t(r.bottom - h);
}

void Process::Layout() {
  for (int part = 0; part < 4; ++part) LayoutPart(part);
}

void Process::DrawPart(FWDrawContext* c, int part) {
  // The title can hold 255 characters and PartText answers at most 31, so the title is taken
  // directly.
  const FWStr<255> text = part == 0 ? FWStr<255>(title_) : FWStr<255>(PartText(part));
  c->DrawEmbossedString(parts_[part].left, parts_[part].bottom - 1, std::string_view(text.Data(), text.Length()), false);
}

void Process::RedrawPart(int part) {
  FWWindow* window = GetWindow();
  const bool drawable = window && FWIsLiveWindow(window);
  std::unique_ptr<FWDrawContext> context;
  if (drawable) {
    context = std::make_unique<FWDrawContext>(window);
    FocusDrawing();
    // The erase needs the old rectangle, which LayoutPart overwrites. The layout runs even without
    // a live window, so the part is ready for a later Draw.
    if (!parts_[part].IsEmpty()) context->EraseRectWithColor(&parts_[part], FWGetStandardColor(0));
  }
  LayoutPart(part);
  if (drawable) {
    DrawPart(context.get(), part);
    UnfocusDrawing();
  }
}

void Process::Start(const char* title, const char* units, std::int32_t minimum, std::int32_t maximum,
                    std::int32_t value) {
  title_ = title ? title : "";
  units_ = units ? units : "";
  // The range comes first: SetProgress clamps the value to it and formats the value by the new
  // maximum.
  SetRange(minimum, maximum);
  SetProgress(value);
  Layout();
}

void Process::SetProgress(std::int32_t value) {
  FWWindow* window = GetWindow();
  const bool drawable = window && FWIsLiveWindow(window);
  std::unique_ptr<FWDrawContext> context;
  if (drawable) {
    context = std::make_unique<FWDrawContext>(window);
    FWClipSaver clip(context.get());
    window->DrawFrame(context.get());
  }
  SetValue(value);
  RedrawPart(2);
  if (drawable) {
    FWRect meter = GetFrame();
    const FWPoint origin = GetContentOrigin();
    meter.Offset(origin.h, origin.v);
    FWRect clip;
    if (!GetClipRect().Intersect(meter, &clip)) return;
    // Draw paints the whole panel, so the clip holds it to the visible part of the meter.
    FWClipSaver saver(context.get(), clip);
    FocusDrawing();
    Draw(context.get());
    UnfocusDrawing();
  }
}

void Process::SetText(const FWString& title) {
  title_ = title;
  RedrawPart(0);
}

void Process::SetUnits(const FWString& units) {
  units_ = units;
  RedrawPart(1);
}

void Process::SetMaximum(std::int32_t maximum) {
  SetRange(GetMinimum(), maximum);
  RedrawPart(3);
}

void Process::Draw(FWDrawContext* c) {
  FWFontSaver font(c);
  if (IsJapaneseRegion()) c->SetFont(FWFontSpec{-1, 12, 0});
  c->DrawRaisedFrame(area_);
  // The units label depends on the scale of the maximum, and SetMaximum lays out only the
  // maximum's own text. Raising it from 1000 to 5000 turns "Bytes" into "KBytes", which has to be
  // measured again before it is drawn.
  LayoutPart(1);
  for (int part = 0; part < 4; ++part) DrawPart(c, part);
  DrawMeter(c);
}
