/*
 * Draws a ruler of the project's time span and turns presses on it into changes of the current
 * time, the range ends and the markers. A press is hit-tested into a part and then tracked:
 * released in place it is a click, moved it is a drag that redraws as it goes and posts its
 * changes at the end. Drawing, hit testing and tracking share the origin and scale from
 * TimingPaletteTimeScale, so things are hit where they are drawn. The times live in the global
 * project time; markers, ticks and flags come from the layout service, which may be absent.
 */
#include "animator/palettes/timing_palette.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "animator/channels/curves/project_time.h"
#include "animator/palettes/timing_layout_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/project_time_ops.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/undo_ring.h"
#include "base/fourcc.h"
#include "base/ticks.h"
#include "framework/draw/disk_image.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/platform_utilities.h"

namespace {

TWPaletteTiming* gTimingPalette = nullptr;

const FWColor kOutsideSpan = FWColor::RGB(119, 119, 119);

double Span() { return gProjectTime.endTime - gProjectTime.startTime; }

// Needs a start that is not after the end, as std::clamp does. The callers run only after
// TimingPaletteTimeScale has accepted the span.
double ClampToSpan(double t) { return std::clamp(t, gProjectTime.startTime, gProjectTime.endTime); }

// The time steps of a drag and a click land on frames.
double Snapped(double t) { return Time_SnapToFrame(t); }

void VLine(FWDrawContext& context, std::int32_t x, const FWRect& r) {
  context.MoveTo(x, r.top + 1);
  context.LineTo(x, r.bottom - 1);
}

// Centres the icon on x and stands it on the bottom. The right edge is the left one plus the full
// width, so an odd width loses nothing: 15 wide at x 100 covers 93 to 108. An icon that cannot be
// had is left out.
void DrawRangeIcon(FWDrawContext& context, std::int32_t id, std::int32_t x, std::int32_t bottom) {
  DiskImage* icon = DiskImage::Acquire(id, Atlas::MakeFourCC("cicn"));
  if (!icon) return;
  const int w = icon->Width(), h = icon->Height();
  context.DrawImage(icon, FWRect(x - w / 2, bottom - h, x - w / 2 + w, bottom));
  DiskImage::Release(icon);
}

// An undo step holding the time settings, unless one is open already.
class TimeUndoStep {
 public:
  // Whether a step is open must be asked before one is begun, as afterwards there would be no
  // telling whose it is. The time is recorded in either case, so construct this before changing
  // any time setting.
  TimeUndoStep() : owner_(Undo_RecordStream() == nullptr) {
    if (owner_) Undo_BeginStep();
    Undo_RecordTime();
  }
  ~TimeUndoStep() {
    if (owner_) Undo_EndStep();
  }
  TimeUndoStep(const TimeUndoStep&) = delete;
  TimeUndoStep& operator=(const TimeUndoStep&) = delete;

 private:
  bool owner_;
};

// The live update of the views for the life of a drag.
class Scrub {
 public:
  // Begin and end are tied to the object's life, so the layout gets its end call on every way out
  // of a drag. A copy would end the update twice, hence the deleted copies.
  Scrub() : layout_(TimingLayout::Get()) {
    if (layout_) layout_->ScrubBegin();
  }
  ~Scrub() {
    if (layout_) layout_->ScrubEnd();
  }
  Scrub(const Scrub&) = delete;
  Scrub& operator=(const Scrub&) = delete;
  void TimeChanged() {
    if (layout_) layout_->ScrubTimeChanged();
  }
  void Idle() {
    if (layout_) layout_->ScrubIdle();
  }

 private:
  TimingLayoutServices* layout_;
};

// Loops on the tick count itself, so a delay that returns within the same tick does not cut the
// wait short.
void WaitOneTick() {
  const std::uint32_t start = FWTickCount();
  while (FWTickCount() == start) FWDelayTicks(1);
}

// True once the mouse left the point with the button held; false when the
// button is released first.
bool WaitMouseMoved(FWWindow& window, FWPoint point) {
  // A button that is already up gives false at once, so a quick press counts as a click. A move of
  // one unit in either direction is enough to start a drag.
  while (FWIsMouseButtonDown()) {
    FWPoint mouse;
    window.GetMouse(mouse);
    if (!(mouse == point)) return true;
    WaitOneTick();
  }
  return false;
}

void PostTimeMoved() {
  Element_PostChange(23, nullptr, 0x4fffff0);
  Element_PostChange(39, nullptr, 0x7fffffff);
  Element_PostChange(50, nullptr, 0x7ffff000);
}

void PostMarkersChanged() {
  Element_PostChange(13, ChangeNumber(421), 0x7ffff0ff);
  Element_PostChange(34, ChangeNumber(3), 0x4fffff0);
}

void SettleCurrentTime() {
  ProjectTime& time = gProjectTime;
  // Snapping can move the time, so the clamp and the frame come after it, and the changes are
  // posted once all three agree.
  time.currentTime = Time_SnapToKey(time.currentTime, time.timeTolerance);
  Time_ClampCurrent();
  Time_SyncCurrentFrame();
  PostTimeMoved();
}

}  // namespace

TWPaletteTiming::TWPaletteTiming() : TWPalette(kTimingPaletteKind) {
  SetCloseBoxEnabled(true);
  if (!CreateInRect(nullptr, FWRect(0, 0, 100, 100))) throw std::bad_alloc();
  // The title strip and border lie in the client area, over the ruler's height.
  const std::int32_t frame = UpdateClientRect().Height() - GetContentRect().Height();
  // The same height as lower and upper limit fixes the height and leaves the width free. It must
  // be set before ResetLayout, which takes its height from these limits.
  const FWRect limits(-32767, kTimingPaletteHeight + frame, 32767, kTimingPaletteHeight + frame);
  SetBounds(&limits);
  SetTitleColors(FWColor::RGB(178, 224, 163), FWColor::RGB(125, 157, 115));
  SetTitle(FWDynamicString("Timing"), true);
  sizeRestorable = true;
  ResetLayout();
}

TWPaletteTiming::~TWPaletteTiming() {
  // Another instance must not clear the pointer to the kept one.
  if (gTimingPalette == this) gTimingPalette = nullptr;
}

bool TWPaletteTiming::Resized() {
  InvalidateRect(nullptr);
  return TWPalette::Resized();
}

void TWPaletteTiming::Draw(FWEvent*, FWDrawContext* context) {
  if (context) TimingPaletteRender(*this, *context, std::nullopt);
}

void TWPaletteTiming::Refresh() { InvalidateRect(nullptr); }

// The width asked for is the content's; the difference between client and content is added so that
// the title strip and border do not eat into it.
void TWPaletteTiming::SizeContentTo(std::int32_t width) {
  const FWRect& client = UpdateClientRect();
  const FWRect content = GetContentRect();
  SizeTo(width + client.Width() - content.Width(), kTimingPaletteHeight + client.Height() - content.Height());
}

void TWPaletteTiming::RebuildContents() {
  const FWRect& client = UpdateClientRect();
  // Only the height is put right; the width the user chose stays.
  if (client.Height() != GetSizeLimits().top) SizeTo(client.Width(), GetSizeLimits().top);
}

void TWPaletteTiming::ResetLayout() {
  SizeTo(MainScreenBounds().Width(), GetSizeLimits().top);
  PlaceAt(0, 32);
  Refresh();
}

bool TWPaletteTiming::GetHelpText(FWPoint local, FWString& text) {
  std::int32_t part = 0, marker = -1;
  TimingLayoutServices* layout = TimingLayout::Get();
  // Help is given over markers only; elsewhere the text is left untouched.
  if (!layout || !TimingPaletteHitTest(*this, local, part, marker) || part != kTimingPartMarker) return false;
  text = FWDynamicString(layout->MarkerName(marker).c_str());
  return true;
}

// The press counts as handled on every path, even when there is no scale to hit-test with. A
// context click that is not on a flag, or comes without a layout, goes on to be tracked like a
// plain press.
bool TWPaletteTiming::DoMouseDown(FWEvent* event) {
  if (!event) return true;
  std::int32_t part = 0, marker = -1;
  if (!TimingPaletteHitTest(*this, event->where, part, marker)) return true;
  TimingLayoutServices* layout = TimingLayout::Get();
  if (event->IsContextClick() && layout && part == kTimingPartMarker) {
    // The menu reports whether it changed anything, so a menu closed without a choice posts
    // nothing.
    if (layout->MarkerMenu(marker, event->globalWhere)) PostMarkersChanged();
    return true;
  }
  if (event->IsContextClick() && layout && part == kTimingPartCurrent) {
    if (layout->TimeMenu(event->globalWhere)) {
      Refresh();
      PostMarkersChanged();
      Element_PostChange(19, nullptr, 0xfffff);
    }
    return true;
  }
  TimingPaletteTrack(*this, event->where, part, marker);
  return true;
}

TWPaletteTiming* TimingPaletteCreate() { return CreatePaletteInto(gTimingPalette); }

TWPaletteTiming* GetTimingPalette() { return KeptPalette(gTimingPalette); }

// A content narrower than the 20 units of margin has no scale: without the
// test the scale is 0 or negative and the times divide by it.
bool TimingPaletteTimeScale(const TWPaletteTiming& palette, double& origin, double& scale) {
  const FWRect content = palette.GetContentRect();
  const std::int16_t width = std::int16_t(content.right - content.left);
  const double span = Span();
  // Written as a negated test so that a span that is not a number is refused too.
  if (!(span > 0) || width <= 20) return false;
  // Leaves 10 units free at each end. A width of 220 and a span from 0 to 10 give a scale of 20
  // and an origin of -0.5, so time 0 falls 10 units from the left edge and time 10 at 210.
  scale = (width - 20) / span;
  origin = gProjectTime.startTime - 10 / scale;
  // A span close to zero can push the scale to infinity, which is no use to the callers either.
  return std::isfinite(scale) && std::isfinite(origin);
}

// A time read from a damaged project (not a number) lies off the bar.
std::int16_t TimingPaletteX(double time, double origin, double scale, std::int32_t left) {
  const double x = std::floor((time - origin) * scale + left);
  if (std::isnan(x)) return -32768;
  // Held to the range before the cast, as converting a double that does not fit is undefined:
  // 40000 becomes 32767.
  return std::int16_t(std::clamp(x, -32768.0, 32767.0));
}

// The order decides which part wins where they overlap: the current time's flag, then markers in
// list order, then the range ends, and the ruler for whatever is left. The marker index is set
// only for a marker part, and false means that there is no scale.
bool TimingPaletteHitTest(const TWPaletteTiming& palette, FWPoint point, std::int32_t& part, std::int32_t& marker) {
  part = kTimingPartNone;
  double origin = 0, scale = 0;
  if (!TimingPaletteTimeScale(palette, origin, scale)) return false;
  const FWRect r = palette.GetContentRect();
  const auto x = [&](double t) { return TimingPaletteX(t, origin, scale, r.left); };
  const std::int16_t mid = std::int16_t(r.top + (r.bottom - r.top) / 2);
  const ProjectTime& time = gProjectTime;
  if (TimingLayoutServices* layout = TimingLayout::Get()) {
    if (layout->TimeFlagBox(FWPoint(std::int16_t(mid - 2), x(time.currentTime)), time.currentTime).Contains(point)) {
      part = kTimingPartCurrent;
      return true;
    }
    // Hidden markers are hit too.
    for (std::int32_t n = 0, count = layout->MarkerCount(); n < count; ++n)
      if (layout->MarkerFlagBox(FWPoint(std::int16_t(mid + 3), x(layout->MarkerTime(n))), n).Contains(point)) {
        part = kTimingPartMarker;
        marker = n;
        return true;
      }
  }
  if (time.rangeMode == 2) {
    const std::int32_t first = x(Time_FrameToTime(time.rangeFirst)), last = x(Time_FrameToTime(time.rangeLast));
    // The first end is tested before the last, so it wins when they lie close. With the ends at x
    // 100 and 200 the zones are 92 to 105 and 196 to 208, each reaching further outwards than
    // inwards.
    if (point.h >= first - 8 && point.h <= first + 5) part = kTimingPartRangeFirst;
    else if (point.h >= last - 4 && point.h <= last + 8) part = kTimingPartRangeLast;
  }
  if (part == kTimingPartNone) part = kTimingPartRuler;
  return true;
}

// Draws from back to front: the grey outside the span, the ticks, the lines, the range icons, the
// marker flags and last the current time's flag, so that no marker hides it. A given extra time
// gets one more time flag on top.
void TimingPaletteDrawRuler(FWDrawContext& context, const FWRect& r, double origin, double scale,
                            std::optional<double> extra) {
  const ProjectTime& time = gProjectTime;
  if (!(Span() > 0)) return;
  const auto x = [&](double t) { return TimingPaletteX(t, origin, scale, r.left); };
  const std::int32_t start = x(time.startTime), end = x(time.endTime);
  if (start > r.left) {
    const FWRect before(r.left + 1, r.top + 1, start, r.bottom - 1);
    context.PaintRectWithColor(&before, kOutsideSpan);
  }
  if (end < r.right) {
    const FWRect after(end, r.top + 1, r.right - 1, r.bottom - 1);
    context.PaintRectWithColor(&after, kOutsideSpan);
  }
  context.SetForeColor(FWColor::RGB(0, 0, 0));
  TimingLayoutServices* layout = TimingLayout::Get();
  if (layout) layout->DrawTicks(context, r, origin, scale);
  // The layout draws the ticks with the same context and may leave another colour behind, so black
  // is set again for the lines.
  context.SetForeColor(FWColor::RGB(0, 0, 0));
  VLine(context, start, r);
  VLine(context, end, r);
  const bool range = time.rangeMode == 2;
  const std::int32_t first = x(Time_FrameToTime(time.rangeFirst)), last = x(Time_FrameToTime(time.rangeLast));
  if (range) {
    VLine(context, first, r);
    VLine(context, last, r);
  }
  context.SetBackColor(FWColor::RGB(255, 255, 255));
  VLine(context, x(time.currentTime), r);
  if (range) {
    DrawRangeIcon(context, 607, first, r.bottom);
    DrawRangeIcon(context, 608, last, r.bottom);
  }
  if (!layout) return;
  FWFontSaver font(&context);
  if (layout->MarkersShown())
    for (std::int32_t n = 0, count = layout->MarkerCount(); n < count; ++n)
      layout->DrawMarkerFlag(context, r, origin, scale, n);
  layout->DrawTimeFlag(context, r, origin, scale, time.currentTime);
  if (extra) layout->DrawTimeFlag(context, r, origin, scale, *extra);
}

void TimingPaletteRender(TWPaletteTiming& palette, FWDrawContext& context, std::optional<double> extra) {
  const FWRect content = palette.GetContentRect();
  if (content.IsEmpty()) return;
  // The image is kept from one drawing to the next and thrown away only when the content's size
  // has changed.
  if (palette.offscreen &&
      (palette.offscreen->Width() != content.Width() || palette.offscreen->Height() != content.Height()))
    palette.offscreen.reset();
  if (!palette.offscreen) {
    try {
      palette.offscreen = std::make_unique<ImageBuffer>(content, 32);
    } catch (const std::bad_alloc&) {
      // Without memory for the image the content is merely erased below; drawing does not fail.
      palette.offscreen.reset();
    }
  }
  double origin = 0, scale = 0;
  FWDrawContext* image =
      palette.offscreen && palette.offscreen->HasPixels() ? palette.offscreen->GetDrawContext() : nullptr;
  if (image && TimingPaletteTimeScale(palette, origin, scale)) {
    image->EraseRect(&content);
    TimingPaletteDrawRuler(*image, content, origin, scale, extra);
    context.DrawImage(palette.offscreen.get(), content);
  } else {
    context.EraseRect(&content);
  }
}

void TimingPaletteRedraw() {
  TWPaletteTiming* palette = GetTimingPalette();
  if (!palette || !palette->IsVisible()) return;
  // Draws at once instead of invalidating, so the ruler shows the new time without waiting for a
  // paint event.
  FWDrawContext context(palette);
  TimingPaletteRender(*palette, context, std::nullopt);
}

namespace {

void Click(std::int32_t part, std::int32_t marker, double pressTime) {
  ProjectTime& time = gProjectTime;
  TimingLayoutServices* layout = TimingLayout::Get();
  if (part == kTimingPartRuler) {
    // The step comes first because it records the settings as they stand before the click.
    TimeUndoStep step;
    time.currentTime = ClampToSpan(Snapped(pressTime));
  } else if (part == kTimingPartMarker && layout && marker >= 0 && marker < layout->MarkerCount()) {
    TimeUndoStep step;
    time.currentTime = ClampToSpan(layout->MarkerTime(marker));
  } else {
    // A click on the current time's flag or on a range end changes nothing, so it opens no undo
    // step and posts nothing.
    return;
  }
  SettleCurrentTime();
}

// A range end dragged to t: its frame (odd for the first, even for the
// last under fields), and t moved onto that frame.
void DragRangeEnd(bool firstEnd, double& t) {
  ProjectTime& time = gProjectTime;
  t = ClampToSpan(Snapped(t));
  std::int32_t frame = Time_TimeToFrame(t);
  // Frames count from 1 and two make a pair under fields: a first end on 6 goes back to 5, a last
  // end on 5 goes on to 6, so the range holds whole pairs.
  if (time.fields) frame = firstEnd ? frame - (frame - 1) % 2 : frame + frame % 2;
  (firstEnd ? time.rangeFirst : time.rangeLast) = frame;
  t = Time_FrameToTime(frame);
}

}  // namespace

void TimingPaletteTrack(TWPaletteTiming& palette, FWPoint point, std::int32_t part, std::int32_t marker) {
  double origin = 0, scale = 0;
  if (!TimingPaletteTimeScale(palette, origin, scale)) return;
  const std::int32_t left = palette.GetContentRect().left;
  ProjectTime& time = gProjectTime;
  TimingLayoutServices* layout = TimingLayout::Get();
  // The marker cases further down use the layout without another test and rely on this one.
  if (part == kTimingPartMarker && (!layout || marker < 0 || marker >= layout->MarkerCount())) return;
  if (!WaitMouseMoved(palette, point)) {
    Click(part, marker, (point.h - left) / scale + origin);
    return;
  }
  FWDrawContext context(&palette);
  const auto x = [&](double t) { return TimingPaletteX(t, origin, scale, left); };
  const bool locked = part == kTimingPartMarker && layout->MarkerLocked(marker);
  std::int32_t handle = point.h;
  switch (part) {
    case kTimingPartCurrent: handle = x(time.currentTime); break;
    case kTimingPartRangeFirst: handle = x(Time_FrameToTime(time.rangeFirst)); break;
    case kTimingPartRangeLast: handle = x(Time_FrameToTime(time.rangeLast)); break;
    case kTimingPartMarker: handle = locked ? 0 : x(layout->MarkerTime(marker)); break;
    default: break;
  }
  // Keeps the grabbed point under the mouse so that nothing jumps at the first move: pressed at
  // 103 on a flag at 100, the offset is 3, and a mouse at 120 puts the flag at 117. On the ruler
  // the handle is the press itself and the offset 0.
  const std::int32_t offset = point.h - handle;
  const auto timeAt = [&](std::int32_t h) { return (h - left - offset) / scale + origin; };
  double drawn = timeAt(point.h);
  {
    // The block closes both before the final changes are posted; the scrub, made last, ends first,
    // inside the undo step.
    TimeUndoStep step;
    Scrub scrub;
    FWPoint last = point;
    bool first = true;  // the wait saw the move: take the mouse at once
    while (first || FWIsMouseButtonDown()) {
      FWPoint mouse;
      palette.GetMouse(mouse);
      // Only the horizontal position sets a time, so a mouse moving straight up or down counts as
      // resting.
      if (!first && mouse.h == last.h) {
        scrub.Idle();
        WaitOneTick();
        continue;
      }
      first = false;
      last = mouse;
      double t = timeAt(mouse.h);
      switch (part) {
        case kTimingPartRangeFirst:
        case kTimingPartRangeLast: DragRangeEnd(part == kTimingPartRangeFirst, t); break;
        case kTimingPartMarker:
          if (!locked) {
            // A marker's time is snapped but not held to the span, unlike the other parts' times.
            t = Snapped(t);
            if (t != layout->MarkerTime(marker)) layout->SetMarkerTime(marker, t);
          }
          break;
        default: t = ClampToSpan(Snapped(t)); break;
      }
      // Dragging a range end takes the current time along, so the views show the frame the end is
      // on. A marker leaves the current time alone.
      if (part != kTimingPartMarker && t != time.currentTime) {
        time.currentTime = t;
        scrub.TimeChanged();
      }
      // Several mouse positions can snap to one time; drawing again only for a new one spares the
      // repeats.
      if (t != drawn) {
        TimingPaletteRender(palette, context, part == kTimingPartMarker ? std::optional<double>(t) : std::nullopt);
        drawn = t;
      }
    }
  }
  switch (part) {
    case kTimingPartRangeFirst:
    case kTimingPartRangeLast:
      // The ends may cross during the drag and are put in order only here. Without fields, a first
      // end dragged to 41 past a last end at 20 sets reverse and leaves the range 20 to 41; ends
      // in order clear reverse.
      time.reverse = time.rangeLast < time.rangeFirst;
      if (time.reverse) std::swap(time.rangeFirst, time.rangeLast);
      TimingPaletteRender(palette, context, std::nullopt);
      // The current time is not snapped to a key here, as SettleCurrentTime would do, so it can
      // stay on the frame of the dragged end.
      Time_ClampCurrent();
      Time_SyncCurrentFrame();
      PostTimeMoved();
      break;
    case kTimingPartMarker:
      PostMarkersChanged();
      Element_PostChange(39, nullptr, 0x7fffffff);
      break;
    // The current time's flag and the ruler both end here, since dragging either one moves the
    // current time.
    default: SettleCurrentTime(); break;
  }
}
