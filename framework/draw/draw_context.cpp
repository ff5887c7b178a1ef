// The drawing context: targets, state, coordinates, lines, frames, fills and
// ovals.  Text is in draw_context_text.cpp, images and scrolling in
// draw_context_images.cpp.
#include "framework/draw_context.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "framework/draw/context_device.h"
#include "framework/draw/image_buffer.h"
#include "framework/view.h"
#include "framework/window.h"

namespace {
// Stands for "no clip": SetClipRect stores it when given null, and GetClipRect returns it while no
// clip has been set.
const FWRect kWideClip(-30000, -30000, 30000, 30000);
// The largest device coordinate, either side of zero, that goes to the raster's line code.
// PolyStep and ColumnLineTo compare against the same limit to choose their fast paths, so the
// three have to agree.
constexpr double kDeviceLimit = 30000.0;
}  // namespace

// Reset writes through state_, so the state has to exist before the constructor's body runs.
FWDrawContext::FWDrawContext() : state_(std::make_unique<CWin32DCStuff>()) { Reset(); }

// state_ is built from window_, so window_ must be declared before it in the class: members are
// initialised in that order, whatever the order here. A null view gives a null window, and
// ShiftOrigin then does nothing.
FWDrawContext::FWDrawContext(FWView* view)
    : window_(view ? view->GetWindow() : nullptr), view_(view), state_(std::make_unique<CWin32DCStuff>(window_)) {
  Reset();
  if (view_) viewShift_ = view_->GetContentOrigin();
  ShiftOrigin(1);
}

FWDrawContext::FWDrawContext(FWWindow* window) : window_(window), state_(std::make_unique<CWin32DCStuff>(window)) {
  Reset();
}

FWDrawContext::FWDrawContext(FWWindow* window, const FWPixelRect& paintArea)
    : window_(window), state_(std::make_unique<CWin32DCStuff>(window, paintArea)) {
  Reset();
}

FWDrawContext::FWDrawContext(ImageBuffer* image) : image_(image), state_(std::make_unique<CWin32DCStuff>(image)) {
  Reset();
}

// Takes back what the constructor added to the window's origin, so the window has to outlive a
// context made for a view.
FWDrawContext::~FWDrawContext() { ShiftOrigin(-1); }

// Adds or takes off the view's content origin. It works on the window's current origin and doesn't
// restore a saved one, so contexts that overlap in time on one window can end in any order. With a
// shift of 10 and an origin of 5, the origin goes to 15 and back to 5. viewShift_ must not change
// between the two calls.
void FWDrawContext::ShiftOrigin(int sign) {
  if (!window_ || (viewShift_.h == 0 && viewShift_.v == 0)) return;
  window_->SetOriginV(window_->GetOriginV() + sign * viewShift_.v);
  window_->SetOriginH(window_->GetOriginH() + sign * viewShift_.h);
}

// The shift is undone first, while window_ is still known; ShiftOrigin returns early without one.
// Clearing viewShift_ then leaves the destructor nothing to undo. Pen, colours, font and clip go
// with the old state, and Reset isn't run on the new one.
void FWDrawContext::SetImageBuffer(ImageBuffer* image) {
  ShiftOrigin(-1);
  viewShift_ = {};
  view_ = nullptr;
  window_ = nullptr;
  image_ = image;
  state_ = std::make_unique<CWin32DCStuff>(image);
}

// Null is ignored because the other methods use state_ without a check. Window, view and image
// stay as they were; only the state is exchanged.
void FWDrawContext::SetState(std::unique_ptr<CWin32DCStuff> state) {
  if (state) state_ = std::move(state);
}

// Colours are kept with alpha 0 throughout; ForeWord puts the opaque alpha in when something is
// drawn.
void FWDrawContext::Reset() {
  SetClipRect(&kWideClip);
  state_->penMode = FWPenMode::kCopy;
  state_->foreColor = kFWBlack.WithAlpha(0);
  state_->backColor = FWGetStandardColor(0).WithAlpha(0);
  MoveTo(0, 0);
  state_->font = FWFontSpec{};
}

// --- Coordinates.

float FWDrawContext::Scale() const { return state_->kind == CWin32DCStuff::kMemoryDevice ? 1.0f : GetScreenScale(); }

// The origin comes from the state's window, not from window_, so it follows a state put in by
// SetState. Without a window it is 0.
int FWDrawContext::OriginH() const {
  const FWWindow* w = state_->OriginWindow();
  return w ? w->GetOriginH() : 0;
}

int FWDrawContext::OriginV() const {
  const FWWindow* w = state_->OriginWindow();
  return w ? w->GetOriginV() : 0;
}

// Each edge has the origin added, is scaled, cut towards zero and then moved by the device offset.
// At scale 1.5 and origin 1, left 3 gives 6 and right 4 gives 7 (from 7.5). Rectangles that share
// an edge still share it in device pixels, as both convert the same number.
FWPixelRect FWDrawContext::DeviceRect(const FWRect& r) const {
  const float scale = Scale();
  const bool clamp = state_->kind != CWin32DCStuff::kMemoryDevice;
  auto convert = [&](int c, int origin, int offset) {
    float v = float(c + origin) * scale;
    // Clamped before the offset is added, and not for images. At scale 2 the wide clip's 60000
    // becomes 30000.
    if (clamp) v = std::clamp(v, -30000.0f, 30000.0f);
    return int(v) + offset;
  };
  return {convert(r.left, OriginH(), state_->offsetH), convert(r.top, OriginV(), state_->offsetV),
          convert(r.right, OriginH(), state_->offsetH), convert(r.bottom, OriginV(), state_->offsetV)};
}

// The same conversion as DeviceRect but without the clamp, so lines through far points keep their
// slope; LineSegment limits them afterwards.
FWPixelPoint FWDrawContext::DevicePoint(int h, int v) const {
  const float scale = Scale();
  return {int(float(h + OriginH()) * scale) + state_->offsetH, int(float(v + OriginV()) * scale) + state_->offsetV};
}

// Stored colours have alpha 0, so the top byte is set here to make the drawn pixel opaque.
std::uint32_t FWDrawContext::ForeWord() const { return state_->foreColor.Word() | 0xFF000000; }

// --- State.

FWColor FWDrawContext::SetForeColor(const FWColor& color) {
  const FWColor old = GetForeColor();
  // The old colour is returned so that callers can put it back, as EraseRect and the frame methods
  // do.
  state_->foreColor = color.WithAlpha(0);
  return old;
}

FWColor FWDrawContext::SetBackColor(const FWColor& color) {
  const FWColor old = GetBackColor();
  state_->backColor = color.WithAlpha(0);
  return old;
}

FWColor FWDrawContext::SetForeColorRGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return SetForeColor(FWColor::RGB(r, g, b));
}

FWColor FWDrawContext::SetBackColorRGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return SetBackColor(FWColor::RGB(r, g, b));
}

FWColor FWDrawContext::GetForeColor() const { return state_->foreColor.WithAlpha(0); }
FWColor FWDrawContext::GetBackColor() const { return state_->backColor.WithAlpha(0); }

// Only 0 and 1 are known; another value leaves the mode as it is.
void FWDrawContext::SetPenMode(int mode) {
  if (mode == 0) state_->penMode = FWPenMode::kCopy;
  else if (mode == 1) state_->penMode = FWPenMode::kNotXor;
}

bool FWDrawContext::IsXorMode() const { return state_->penMode == FWPenMode::kNotXor; }
FWFontSpec FWDrawContext::GetFont() const { return state_->font; }
void FWDrawContext::SetFont(const FWFontSpec& font) { state_->font = font; }

// The pen is stored with the origin added, so it stays at the same place in the window if the
// origin changes later. The sum is cut to 16 bits and so has to lie within -32768 to 32767.
void FWDrawContext::MoveTo(int h, int v) {
  state_->penH = std::int16_t(h + OriginH());
  state_->penV = std::int16_t(v + OriginV());
}

// Takes the current origin off again. FWPoint is built with the vertical coordinate first.
FWPoint FWDrawContext::GetPenPosition() const {
  return FWPoint(std::int16_t(state_->penV - OriginV()), std::int16_t(state_->penH - OriginH()));
}

// Returns the former clip in the caller's coordinates, so passing it back restores it. The device
// region is worked out here, with the origin and scale of this moment; a later change of origin
// doesn't move it.
FWRect FWDrawContext::SetClipRect(const FWRect* rect) {
  const FWRect old = GetClipRect();
  const FWRect& r = rect ? *rect : kWideClip;
  state_->clipRect = r;
  state_->clipSet = true;
  state_->clipRegion = DeviceRect(r);
  return old;
}

FWRect FWDrawContext::GetClipRect() const { return state_->clipSet ? state_->clipRect : kWideClip; }

// An image target comes before a window; with neither, the result is a default rectangle.
FWRect FWDrawContext::GetPortRect() const {
  if (image_) return image_->GetRect();
  return window_ ? window_->GetClientRect() : FWRect();
}

// --- Lines, frames, fills.

void FWDrawContext::LineSegment(Device& device, double x0, double y0, double x1, double y1) {
  // False means there is nothing to draw, and then no area is touched either.
  if (!FWClipSegment(x0, y0, x1, y1, kDeviceLimit)) return;
  const int ax = int(std::lround(x0)), ay = int(std::lround(y0)), bx = int(std::lround(x1)), by = int(std::lround(y1));
  device.raster.Line(ax, ay, bx, by, ForeWord(), state_->penMode);
  // The box is half-open, hence the added 1: a line from (2, 5) to (7, 3) touches {2, 3, 8, 6}.
  device.Touch({std::min(ax, bx), std::min(ay, by), std::max(ax, bx) + 1, std::max(ay, by) + 1});
}

// Sets one device pixel at any scale, and leaves the pen there. The pen mode isn't passed on.
void FWDrawContext::DrawPoint(int h, int v) {
  MoveTo(h, v);
  Device device(*this);
  const FWPixelPoint p = DevicePoint(h, v);
  device.raster.SetPixel(p.x, p.y, ForeWord());
  device.Touch({p.x, p.y, p.x + 1, p.y + 1});
}

void FWDrawContext::LineTo(int h, int v) {
  // The start has to be read before MoveTo overwrites the pen.
  const int fromH = state_->penH - OriginH(), fromV = state_->penV - OriginV();
  MoveTo(h, v);
  Device device(*this);
  // The pen has moved already, so a context with nothing to draw on still keeps its position
  // right.
  if (!device.raster.IsValid()) return;
  const FWPixelPoint end = DevicePoint(h, v);
  if (state_->penMode == FWPenMode::kNotXor) {
    // One line and its end pixel, so that no pixel is inverted twice.
    const FWPixelPoint start = DevicePoint(fromH, fromV);
    LineSegment(device, start.x, start.y, end.x, end.y);
    device.raster.SetPixel(end.x, end.y, ForeWord(), state_->penMode);
    device.Touch({end.x, end.y, end.x + 1, end.y + 1});
    return;
  }
  // The device pixels of a unit cell, at least one.
  auto cell = [this](int h, int v) {
    // At scale 2 the cell of h = 3 covers pixels 6 and 7. At scale 0.5 both ends of the cell of h
    // = 2 fall on pixel 1, and the max keeps it one pixel wide.
    const FWPixelPoint a = DevicePoint(h, v), b = DevicePoint(h + 1, v + 1);
    return FWPixelRect{a.x, a.y, std::max(b.x, a.x + 1), std::max(b.y, a.y + 1)};
  };
  const FWPixelRect from = cell(fromH, fromV), to = cell(h, v);
  // Joins every pixel of the start cell to every pixel of the end cell, which makes the line as
  // thick as the scale asks. At scale 1 that is one segment, at scale 2 it is 4 x 4 = 16.
  // Repainting a pixel does no harm in copy mode, which is why NOTXOR is handled apart.
  for (int sy = from.top; sy < from.bottom; ++sy)
    for (int sx = from.left; sx < from.right; ++sx)
      for (int ey = to.top; ey < to.bottom; ++ey)
        for (int ex = to.left; ex < to.right; ++ex) LineSegment(device, sx, sy, ex, ey);
  // The segments leave out their end pixels, so the end cell is filled separately.
  device.raster.FillRect(to, ForeWord());
  device.Touch(to);
}

// At scale 1, as DevicePoint; the offsets are the selected buffer's.
FWPixelPoint FWDrawContext::PixelPoint(int h, int v, int originH, int originV) const {
  // The detour through float rounds very large values just as DevicePoint does. The origin is
  // passed in so that a loop reads it once.
  return {int(float(h + originH)) + state_->offsetH, int(float(v + originV)) + state_->offsetV};
}

// Collects the areas of visible steps in dirty, so that Touch is called once for many of them; the
// caller has to Touch dirty at the end. If both ends are inside the rectangular clip, the whole
// box is too. Other steps go to Touch at once.
inline void FWDrawContext::TouchStep(Device& device, FWPixelPoint start, FWPixelPoint end, FWPixelRect& dirty) {
  const FWPixelRect touched{std::min(start.x, end.x), std::min(start.y, end.y), std::max(start.x, end.x) + 1,
                            std::max(start.y, end.y) + 1};
  if (!device.raster.IsVisible(start.x, start.y) || !device.raster.IsVisible(end.x, end.y)) {
    device.Touch(touched);
  } else if (dirty.IsEmpty()) {
    // An empty area is replaced and not united, or the result would always reach to pixel (0, 0).
    dirty = touched;
  } else {
    // Inside the clip already: the union Touch would make.
    dirty = {std::min(dirty.left, touched.left), std::min(dirty.top, touched.top),
             std::max(dirty.right, touched.right), std::max(dirty.bottom, touched.bottom)};
  }
}

// One step of a polyline in copy mode at scale 1, with the same pixels as LineTo. Callers must
// have checked mode, scale and that the raster is valid.
void FWDrawContext::PolyStep(Device& device, FWPixelPoint start, FWPixelPoint end, std::uint32_t color,
                             FWPixelRect& dirty) {
  const auto inside = [](const FWPixelPoint& p) {
    return std::abs(p.x) <= int(kDeviceLimit) && std::abs(p.y) <= int(kDeviceLimit);
  };
  // Ends past the limit take the slower way through LineSegment, which clips. The end pixel is
  // then touched by itself, as the clipped line may stop short of it.
  if (!inside(start) || !inside(end)) {
    LineSegment(device, start.x, start.y, end.x, end.y);
    const FWPixelRect to{end.x, end.y, end.x + 1, end.y + 1};
    device.raster.FillRect(to, color);
    device.Touch(to);
    return;
  }
  // Nothing to clip: the line and its end pixel, touched as one.
  device.raster.Line(start.x, start.y, end.x, end.y, color, FWPenMode::kCopy);
  device.raster.SetPixel(end.x, end.y, color);
  TouchStep(device, start, end, dirty);
}

// Gives the result of calling LineTo for each point, starting at the pen and leaving it on the
// last point, but opens only one Device for the whole line.
void FWDrawContext::PolyLineTo(const FWPoint* points, std::size_t count) {
  // Cells wider than a pixel and the NOTXOR pen keep LineTo's own steps.
  if (state_->penMode != FWPenMode::kCopy || Scale() != 1.0f) {
    for (std::size_t i = 0; i < count; ++i) LineTo(points[i].h, points[i].v);
    return;
  }
  if (count == 0) return;
  const int originH = OriginH(), originV = OriginV();
  Device device(*this);
  const bool valid = device.raster.IsValid();
  const std::uint32_t color = ForeWord();
  FWPixelRect dirty{};
  for (std::size_t i = 0; i < count; ++i) {
    // The start is read back from the 16-bit pen and not taken from the previous point, so values
    // that were cut come out as they do in LineTo.
    const int fromH = state_->penH - originH, fromV = state_->penV - originV;
    state_->penH = std::int16_t(points[i].h + originH);
    state_->penV = std::int16_t(points[i].v + originV);
    // The pen moves on even when there is nothing to draw on.
    if (valid)
      PolyStep(device, PixelPoint(fromH, fromV, originH, originV), PixelPoint(points[i].h, points[i].v, originH, originV),
               color, dirty);
  }
  device.Touch(dirty);
}

// Draws from the pen through one row per column, each one unit further right. With the pen at h =
// 10 and rows 5, 7, 6 it goes to (11, 5), (12, 7) and (13, 6), where the pen stays.
void FWDrawContext::ColumnLineTo(const int* rows, std::size_t count) {
  // Read before the loop below, because each LineTo moves the pen.
  const int fromH = state_->penH - OriginH();
  // Cells wider than a pixel and the NOTXOR pen keep LineTo's own steps.
  if (state_->penMode != FWPenMode::kCopy || Scale() != 1.0f) {
    for (std::size_t i = 0; i < count; ++i) LineTo(fromH + 1 + int(i), rows[i]);
    return;
  }
  if (count == 0) return;
  const int originH = OriginH(), originV = OriginV();
  Device device(*this);
  const int fromV = state_->penV - originV;
  const int lastH = fromH + int(count);
  // The pen can go straight to its last place: from here on the steps use local values only.
  state_->penH = std::int16_t(lastH + originH);
  state_->penV = std::int16_t(rows[count - 1] + originV);
  if (!device.raster.IsValid()) return;
  const std::uint32_t color = ForeWord();
  // The steps whose ends the device draws go to the raster together, which
  // writes each column's pixels as one run: all are of one colour, so the
  // order they are written in is free.  The rest are clipped one by one.
  int stepRows[512];
  std::size_t steps = 0;
  FWPixelPoint stepsFrom{};
  FWPixelRect dirty{};
  const auto drawSteps = [&] {
    // A batch is a start point and the rows of the columns that directly follow it, so it can't
    // have gaps.
    if (steps > 0) device.raster.ColumnSteps(stepsFrom.x, stepsFrom.y, stepRows, steps, color);
    steps = 0;
  };
  FWPixelPoint start = PixelPoint(fromH, fromV, originH, originV);
  const int limit = int(kDeviceLimit), offsetV = state_->offsetV;
  // Columns only grow to the right, so if the first and the last are within the limit, those
  // between are too.
  const bool columnsInside = std::abs(start.x) <= limit && std::abs(start.x + int(count)) <= limit;
  const FWPixelRect clip = device.raster.Clip();
  // A line whose steps all start inside the clip and whose rows all lie
  // within it, on a device whose rows are the context's, goes to the raster
  // as it is, its area the box of its rows (Touch cuts off a last column
  // past the clip): the checks of each step below cost a curve graph some
  // 6 % of its drawing.
  if (columnsInside && originV == 0 && offsetV == 0 && start.x >= clip.left && start.x + int(count) <= clip.right) {
    // The row of the pen counts as well, since the first step starts there.
    int top = start.y, bottom = start.y;
    for (std::size_t i = 0; i < count; ++i) top = std::min(top, rows[i]), bottom = std::max(bottom, rows[i]);
    if (top >= clip.top && bottom < clip.bottom && top >= -limit && bottom <= limit) {
      device.raster.ColumnSteps(start.x, start.y, rows, count, color);
      device.Touch({start.x, top, start.x + int(count) + 1, bottom + 1});
      return;
    }
  }
  // The area of the steps inside the clip, kept apart from the steps
  // clipped one by one: the union Touch would make.
  int shownLeft = 0, shownRight = 0, shownTop = INT_MAX, shownBottom = INT_MIN;
  for (std::size_t i = 0; i < count; ++i) {
    // As PixelPoint: the float matters only far beyond where the device draws.
    const int v = rows[i] + originV;
    // Within the limit the next column is just one pixel on; outside it the full conversion is
    // repeated.
    const int x = columnsInside ? start.x + 1 : PixelPoint(fromH + 1 + int(i), 0, originH, originV).x;
    const FWPixelPoint end{x, (std::abs(v) <= limit ? v : int(float(v))) + offsetV};
    if (columnsInside && std::abs(start.y) <= limit && std::abs(end.y) <= limit) {
      // A full batch is drawn and the next one starts at the current point: 1000 rows go out as
      // 512 and 488.
      if (steps == std::size(stepRows)) drawSteps();
      if (steps == 0) stepsFrom = start;
      stepRows[steps++] = end.y;
      const int top = std::min(start.y, end.y), bottom = std::max(start.y, end.y);
      if (start.x >= clip.left && end.x < clip.right && top >= clip.top && bottom < clip.bottom) {
        // Top greater than bottom means that no visible step has been seen yet. The first one sets
        // the left edge; later ones can only extend the right.
        if (shownTop > shownBottom) shownLeft = start.x;
        shownRight = end.x + 1;
        shownTop = std::min(shownTop, top), shownBottom = std::max(shownBottom, bottom);
      } else {
        device.Touch({start.x, top, end.x + 1, bottom + 1});
      }
    } else {
      // This step isn't in the batch, so the batch is closed first; otherwise the rows after it
      // would land one column too far left.
      drawSteps();
      PolyStep(device, start, end, color, dirty);
    }
    start = end;
  }
  // The last batch is seldom full, so the rest is drawn here.
  drawSteps();
  device.Touch(dirty);
  if (shownTop <= shownBottom) device.Touch({shownLeft, shownTop, shownRight, shownBottom + 1});
}

// The frame lies inside the rectangle and is one unit thick, so two pixels at scale 2.
void FWDrawContext::FrameRect(const FWRect& rect) {
  if (rect.IsEmpty()) return;
  Device device(*this);
  const FWPixelRect outer = DeviceRect(rect);
  // Scaled by itself from the rectangle one unit further in, so the band follows the same rounding
  // as other coordinates. A rectangle two units wide leaves nothing inside and is filled whole.
  FWPixelRect inner = DeviceRect(FWRect(rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1));
  const std::uint32_t color = ForeWord();
  const FWPenMode mode = state_->penMode;
  device.Touch(outer);
  if (inner.IsEmpty()) {
    device.raster.FillRect(outer, color, mode);
    return;
  }
  // The band's four sides, each pixel once.
  device.raster.FillRect({outer.left, outer.top, outer.right, inner.top}, color, mode);
  // Top and bottom take the full width, the sides only the rows between. For (0, 0, 10, 6) at
  // scale 1 that is rows 0 and 5, then columns 0 and 9 of rows 1 to 4. An overlap would cancel
  // itself in NOTXOR mode.
  device.raster.FillRect({outer.left, inner.bottom, outer.right, outer.bottom}, color, mode);
  device.raster.FillRect({outer.left, inner.top, inner.left, inner.bottom}, color, mode);
  device.raster.FillRect({inner.right, inner.top, outer.right, inner.bottom}, color, mode);
}

// Null means the whole target: the image, else the window's content, else the device's clip. The
// pen mode isn't passed on.
void FWDrawContext::PaintRect(const FWRect* rect) {
  Device device(*this);
  const FWPixelRect r = rect ? DeviceRect(*rect)
                       : image_   ? DeviceRect(image_->GetRect())
                       : window_  ? DeviceRect(window_->GetContentRect())
                                  : device.raster.Clip();
  device.raster.FillRect(r, ForeWord());
  device.Touch(r);
}

void FWDrawContext::EraseRect(const FWRect* rect) {
  // PaintRect fills with the foreground, so the background colour takes its place for the call.
  const FWColor fore = SetForeColor(state_->backColor);
  PaintRect(rect);
  SetForeColor(fore);
}

void FWDrawContext::PaintRectWithColor(const FWRect* rect, const FWColor& color) {
  const FWColor old = SetForeColor(color);
  PaintRect(rect);
  SetForeColor(old);
}

// Nests two exchanges: the background is set here, and EraseRect then lends it to the foreground.
// Both are put back on the way out.
void FWDrawContext::EraseRectWithColor(const FWRect* rect, const FWColor& color) {
  const FWColor old = SetBackColor(color);
  EraseRect(rect);
  SetBackColor(old);
}

void FWDrawContext::FrameOval(const FWRect& rect) {
  Device device(*this);
  const FWPixelRect r = DeviceRect(rect);
  device.raster.FrameEllipse(r, ForeWord(), state_->penMode);
  device.Touch(r);
}

void FWDrawContext::PaintOvalWithPen(const FWRect& rect) {
  Device device(*this);
  const FWPixelRect r = DeviceRect(rect);
  device.raster.FillEllipse(r, ForeWord(), state_->penMode);
  device.Touch(r);
}

// The oval's box is twice the radius wide: radius 5 around (10, 10) gives (5, 5, 15, 15).
void FWDrawContext::FrameCircle(int centerH, int centerV, int radius) {
  FrameOval(FWRect(centerH - radius, centerV - radius, centerH + radius, centerV + radius));
}

namespace {
FWColor Towards(const FWColor& c, int target) {
  // Goes half of the way to the target in whole numbers: 100 towards 255 gives 100 + 7750 / 100 =
  // 177, towards 0 it gives 50. The result stays within a byte.
  auto mix = [target](int v) { return std::uint8_t(v + 50 * (target - v) / 100); };
  return FWColor::RGB(mix(c.red), mix(c.green), mix(c.blue), c.alpha);
}
}  // namespace

// Two strokes, the first along top and left, the second along right and bottom. The second
// overwrites the bottom left corner, and neither draws the top right one. Colour and pen mode are
// restored, the pen position is not.
void FWDrawContext::DrawRaisedFrame(const FWRect& r, const FWColor* base) {
  const FWPenMode mode = state_->penMode;
  const FWColor fore = GetForeColor();
  // Copy mode is needed because the strokes meet at a corner, which NOTXOR would invert twice.
  SetPenMode(0);
  SetForeColor(base ? Towards(*base, 255) : FWGetStandardColor(1));
  MoveTo(r.right - 2, r.top);
  LineTo(r.left, r.top);
  LineTo(r.left, r.bottom - 1);
  SetForeColor(base ? Towards(*base, 0) : FWGetStandardColor(2));
  MoveTo(r.right - 1, r.top + 1);
  LineTo(r.right - 1, r.bottom - 1);
  LineTo(r.left, r.bottom - 1);
  state_->penMode = mode;
  SetForeColor(fore);
}

// The raised frame's strokes with standard colours 1 and 2 exchanged.
void FWDrawContext::DrawSunkenFrame(const FWRect& r, bool innerBlackFrame) {
  const FWPenMode mode = state_->penMode;
  const FWColor fore = GetForeColor();
  SetPenMode(0);
  SetForeColor(FWGetStandardColor(2));
  MoveTo(r.right - 2, r.top);
  LineTo(r.left, r.top);
  LineTo(r.left, r.bottom - 1);
  SetForeColor(FWGetStandardColor(1));
  MoveTo(r.right - 1, r.top + 1);
  LineTo(r.right - 1, r.bottom - 1);
  LineTo(r.left, r.bottom - 1);
  SetForeColor(kFWBlack);
  // Drawn before the pen mode is put back, so the black frame is in copy mode too.
  if (innerBlackFrame) FrameRect(FWRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1));
  state_->penMode = mode;
  SetForeColor(fore);
}

void FWDrawContext::SwapColors(const FWRect& rect, const FWColor& a, const FWColor& b) {
  if (rect.IsEmpty()) return;
  Device device(*this);
  const FWPixelRect r = DeviceRect(rect);
  device.Touch(r);
  // For colours that are complements, such as black and white, inverting swaps them without
  // reading pixel by pixel. It changes the other colours in the rectangle as well, which the loop
  // below leaves alone.
  if (a.red == 255 - b.red && a.green == 255 - b.green && a.blue == 255 - b.blue) {
    device.raster.InvertRect(r);
    return;
  }
  const FWPixelRect c = device.raster.Clip();
  for (int y = std::max(r.top, c.top); y < std::min(r.bottom, c.bottom); ++y)
    for (int x = std::max(r.left, c.left); x < std::min(r.right, c.right); ++x) {
      const FWColor p = FWColor::FromWord(device.raster.Get(x, y));
      // The else keeps a pixel that was just changed from being changed back. Near matches become
      // exactly a or b.
      if (p.IsNear(b, 10)) device.raster.SetPixel(x, y, a.Word());
      else if (p.IsNear(a, 10)) device.raster.SetPixel(x, y, b.Word());
    }
}

// Moves each pixel towards the tint by the given fraction and keeps its alpha. Pixels near the
// protected colour stay as they are. The fraction has to be 0 to 1, or the mixed value can leave
// the range of a byte.
void FWDrawContext::TintRect(const FWRect& rect, double fraction, const FWColor& tint, const FWColor* protect) {
  Device device(*this);
  const FWPixelRect r = DeviceRect(rect);
  device.Touch(r);
  // Cut to whole per cent. With 25, a value of 200 and a tint of 100 give 200 - 2500 / 100 = 175.
  const int g = int(fraction * 100);
  // Pixels are read and written one at a time here, so the loops are held to the clip first.
  const FWPixelRect c = device.raster.Clip();
  auto mix = [g](int v, int t) { return std::uint8_t(v + (t - v) * g / 100); };
  for (int y = std::max(r.top, c.top); y < std::min(r.bottom, c.bottom); ++y)
    for (int x = std::max(r.left, c.left); x < std::min(r.right, c.right); ++x) {
      const FWColor p = FWColor::FromWord(device.raster.Get(x, y));
      if (protect && p.IsNear(*protect, 10)) continue;
      device.raster.SetPixel(x, y,
                             FWColor::RGB(mix(p.red, tint.red), mix(p.green, tint.green), mix(p.blue, tint.blue), p.alpha)
                                 .Word());
    }
}
