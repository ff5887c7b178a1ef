/*
 * Turns presses and drags on the time ruler above a pane into new start, end, current,
 * render-range and marker times. The hit test names the handle under the pointer, and the click
 * and the drag take its hit and marker values; a drag without mouse movement becomes a click.
 * Pointer positions pass through Ruler_Time and a snap, then go straight into gProjectTime or the
 * module's marker list, so undo, where asked for, is recorded before the first write.
 * AfterRangeChange runs once after a start or end edit, not at each mouse step. The drag buffer
 * paints off screen and copies to the window, or draws directly when it has no image.
 */
#include "animator/layout/layout_ruler.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "animator/channels/curves/project_time.h"
#include "animator/layout/layout_draw_grid.h"
#include "animator/layout/layout_model.h"
#include "animator/layout/layout_time_bar.h"
#include "animator/layout/layout_time_drag.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/project_time_ops.h"
#include "animator/scene/undo_records.h"
#include "animator/views/time_drag_services.h"
#include "base/math/scalar.h"
#include "framework/draw/fw_color.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/platform_utilities.h"
#include "framework/window.h"

namespace {

constexpr std::uint32_t kFrameCountMask = 0x7fffff00;
constexpr std::uint32_t kColumnsMask = 0x4ffffff;

// Null for no model, no pane or a pane with an empty header; the hit test, click and drag then
// return false without touching the project time.
LayoutPane* RulerPane(LayoutModel* model, std::int32_t slot) {
  if (!model) return nullptr;
  LayoutPane* pane = model->grid.Pane(slot);
  return pane && !pane->header.empty() ? pane : nullptr;
}

// A scale of 0 gives 0, which Layout_SnapTime takes as "no decade rounding".
double SecondsPerPixel(const LayoutPane& pane) { return pane.scroller.scale > 0 ? 1 / pane.scroller.scale : 0; }

// The time snapped as the start handle snaps it: frames counted from 0.
double SnapFromZero(double t, double perPixel, std::int16_t mode, bool empty) {
  // Layout_SnapTime counts frames from gProjectTime.startTime, so that field is set to 0 for the
  // call and put back after it. Otherwise the start would snap to a grid that hangs on its own old
  // value: at 25 frames per second and an old start of 0.5, a time of 1.03 would land on 1.02
  // instead of 1.04.
  ProjectTime& time = gProjectTime;
  const double start = time.startTime;
  time.startTime = 0;
  const double snapped = Layout_SnapTime(t, perPixel, mode, empty);
  time.startTime = start;
  return snapped;
}

// After the start or end changed: the frame count follows, the current
// time stays inside and the timing dependants hear of it.
void AfterRangeChange() {
  ProjectTime& time = gProjectTime;
  const std::int32_t count = Time_FrameCount();
  // Moving the range without changing its length in frames posts neither change; the clamp and the
  // notification below still run.
  if (count != time.frameCount) {
    time.frameCount = count;
    Element_PostChange(40, nullptr, kFrameCountMask);
    Element_PostChange(30, nullptr, kColumnsMask);
  }
  Time_ClampCurrent();
  Time_NotifyChanged();
}

// Click and drag call this before and after an edit to see whether the handle moved. A marker
// index out of range gives 0, and a hit without a case gives the current time.
double HandleTime(std::int32_t hit, std::int32_t marker) {
  const ProjectTime& time = gProjectTime;
  const auto& markers = Layout_ModuleState().markers;
  switch (hit) {
    case kRulerStart: return time.startTime;
    case kRulerEnd: return time.endTime;
    case kRulerRangeFirst: return Time_FrameToTime(time.rangeFirst);
    case kRulerRangeLast: return Time_FrameToTime(time.rangeLast);
    case kRulerMarker:
      return marker >= 0 && std::size_t(marker) < markers.size() ? markers[std::size_t(marker)].time : 0;
    default: return time.currentTime;
  }
}

// A render-range frame from a time: snapped to frames and clamped; with
// field rendering the first frame is odd and the last even.
std::int32_t RangeFrame(double t, bool last) {
  const ProjectTime& time = gProjectTime;
  // Frames count from 1; the inner max keeps the clamp's bounds in order when the frame count is
  // 0.
  std::int32_t frame = std::clamp(Time_TimeToFrame(t), 1, std::max(1, time.frameCount));
  // With fields, a first frame of 8 becomes 7 and a last frame of 7 becomes 8. The lowest even
  // frame is 2, so the first frame stays at 1 or above.
  if (time.fields) {
    if (!last && frame % 2 == 0) --frame;
    if (last && frame % 2 == 1) ++frame;
  }
  return frame;
}

}  // namespace

std::int32_t Ruler_X(const LayoutPane& pane, double time) {
  TimeBarView view;
  view.firstTime = pane.scroller.first;
  view.scale = pane.scroller.scale;
  return TimeBar_X(view, time, pane.rect.left);
}

// Inverse of Ruler_X: with the pane's left at 100, 50 pixels per second and a first visible time
// of 2, x = 200 gives 2 + 100 / 50 = 4. A scale of 0 gives the first visible time for any x.
double Ruler_Time(const LayoutPane& pane, std::int32_t x) {
  return pane.scroller.scale > 0 ? pane.scroller.first + (x - pane.rect.left) / pane.scroller.scale
                                 : pane.scroller.first;
}

FWRect Ruler_Rect(const LayoutModel& model, const LayoutPane& pane) {
  return FWRect(pane.rect.left, pane.rect.top - model.grid.headerHeight, pane.rect.right, pane.rect.top);
}

bool Layout_SceneKeySpanEmpty() {
  // Equal ends count as empty, so a span of a single instant turns key snapping off as well.
  double first = 0, last = 0;
  Element_TimeRangeAll(&first, &last);
  return first == last;
}

// Rounds to a decade step fitting the zoom first, then by mode. Frame snapping works on that
// rounded time and counts from the project start: start 0.5, 25 frames per second and 1.03 give
// round(13.25) = 13 frames, so 1.02. Key snapping uses the raw time. A frame rate of 0 or less, or
// an empty key span, falls back to the decade time.
double Layout_SnapTime(double time, double secondsPerPixel, std::int16_t snapMode, bool keySpanEmpty) {
  const double decade = secondsPerPixel > 0 ? Atlas::RoundToDecade(secondsPerPixel, time) : time;
  if (snapMode == kSnapFrames) {
    const ProjectTime& p = gProjectTime;
    if (p.framesPerSecond <= 0) return decade;
    return p.startTime + std::round((decade - p.startTime) * p.framesPerSecond) / p.framesPerSecond;
  }
  if (snapMode == kSnapKeys && !keySpanEmpty) return Time_NearestKeyAll(time);
  return decade;
}

// Tests in order of priority: the current time's label, the marker numbers, then the start, end
// and range handles. `marker` is written only on a marker hit.
bool Ruler_HitTest(LayoutModel* model, std::int32_t slot, FWPoint point, std::int32_t* hit, std::int32_t* marker) {
  *hit = kRulerNone;
  LayoutPane* pane = RulerPane(model, slot);
  if (!pane) return false;
  const FWRect ruler = Ruler_Rect(*model, *pane);
  const std::int32_t middle = ruler.top + ruler.Height() / 2;
  const LayoutModuleState& module = Layout_ModuleState();
  const ProjectTime& time = gProjectTime;
  std::string text;
  FWRect box;
  // FWPoint takes the vertical coordinate first. The call is made for the box it fills in; the
  // text is not used here.
  TimeBar_FormatTime(module.timeDisplayMode,
                     FWPoint(std::int16_t(middle - 2), std::int16_t(Ruler_X(*pane, time.currentTime))), text, box,
                     time.currentTime);
  if (box.Contains(point)) {
    *hit = kRulerCurrent;
    return true;
  }
  if (module.markersShown)
    for (std::size_t n = 0; n < module.markers.size(); ++n) {
      const FWPoint at(std::int16_t(middle + 3), std::int16_t(Ruler_X(*pane, module.markers[n].time)));
      TimeBar_FormatMarkerNumber(at, text, box, std::int32_t(n));
      if (box.Contains(point)) {
        *hit = kRulerMarker;
        *marker = std::int32_t(n);
        return true;
      }
    }
  // Compares the horizontal distance alone, with uneven reach. A start at x = 100 takes 92 to 105
  // and an end there takes 96 to 108; if both stand at 100, the start wins up to 105 and the end
  // is still reachable from 106 to 108.
  const auto near = [&](double t, std::int32_t before, std::int32_t after) {
    const std::int32_t dx = point.h - Ruler_X(*pane, t);
    return dx >= -before && dx <= after;
  };
  if (near(time.startTime, 8, 5)) *hit = kRulerStart;
  else if (near(time.endTime, 4, 8)) *hit = kRulerEnd;
  else if (time.rangeMode == 2 && near(Time_FrameToTime(time.rangeFirst), 8, 5)) *hit = kRulerRangeFirst;
  else if (time.rangeMode == 2 && near(Time_FrameToTime(time.rangeLast), 4, 8)) *hit = kRulerRangeLast;
  return *hit != kRulerNone;
}

bool Ruler_Click(LayoutModel* model, FWDrawContext* context, std::int16_t snapMode, std::int32_t slot, FWPoint point,
                 std::int32_t hit, std::int32_t marker) {
  LayoutPane* pane = RulerPane(model, slot);
  if (!pane) return false;
  Undo_RecordTime();
  ProjectTime& time = gProjectTime;
  const double perPixel = SecondsPerPixel(*pane);
  const bool empty = snapMode == kSnapKeys && Layout_SceneKeySpanEmpty();
  const double t = Ruler_Time(*pane, point.h);
  // Taken before the edit, so the comparison further down can tell whether a redraw is needed.
  const double before = HandleTime(hit, marker);
  const double current = time.currentTime;
  auto& markers = Layout_ModuleState().markers;
  switch (hit) {
    case kRulerStart:
      // The start stops at the end, and the end below stops at the start, so neither edit can turn
      // the range round.
      time.startTime = std::min(SnapFromZero(t, perPixel, snapMode, empty), time.endTime);
      break;
    case kRulerCurrent: time.currentTime = Layout_SnapTime(t, perPixel, snapMode, empty); break;
    case kRulerEnd: time.endTime = std::max(Layout_SnapTime(t, perPixel, snapMode, empty), time.startTime); break;
    // A click on a marker leaves the marker alone and moves the current time to it.
    case kRulerMarker:
      if (marker >= 0 && std::size_t(marker) < markers.size())
        time.currentTime = Layout_SnapTime(markers[std::size_t(marker)].time, perPixel, snapMode, empty);
      break;
    default: break;
  }
  // Runs for every hit, so a moved start or end pulls the current time along. The max keeps the
  // upper bound from falling below the lower one, which std::clamp requires.
  time.currentTime = std::clamp(time.currentTime, time.startTime, std::max(time.startTime, time.endTime));
  // The current time is compared too, since a marker click changes it but not the handle's own
  // time.
  if ((HandleTime(hit, marker) != before || time.currentTime != current) && context) {
    LayoutDragBuffer buffer;
    LayoutDragBuffer_Begin(buffer, model, slot, false);
    LayoutDragBuffer_Draw(buffer, context);
  }
  if (hit == kRulerStart || hit == kRulerEnd) AfterRangeChange();
  if (FWIsKeyDown(FWKey::kControl)) {
    Layout_ModuleState().selectionFirst = 0;
    Layout_ModuleState().selectionLast = 0;
  }
  return true;
}

bool Ruler_Drag(LayoutModel* model, FWDrawContext* context, FWWindow* window, std::int16_t snapMode,
                std::int32_t slot, FWPoint point, std::int32_t hit, std::int32_t marker, bool recordUndo) {
  LayoutPane* pane = RulerPane(model, slot);
  if (!pane) return false;
  TimeDragServices* views = TimeDragViews::Get();
  // Without the services or without mouse movement the press is a click, which records its own
  // undo whatever recordUndo says.
  if (!views || !views->FWWaitMouseMoved(window, point))
    return Ruler_Click(model, context, snapMode, slot, point, hit, marker);

  ProjectTime& time = gProjectTime;
  LayoutModuleState& module = Layout_ModuleState();
  TimeDragSession session(model, context, slot, false);
  if (recordUndo) {
    session.BeginStep();
    Undo_RecordTime();
  }
  // Bit 0 of a marker's flags locks it: the drag then tracks the mouse but leaves the marker's
  // time alone.
  const bool markerLocked = hit == kRulerMarker && marker >= 0 && std::size_t(marker) < module.markers.size() &&
                            (module.markers[std::size_t(marker)].flags & 1u);
  const bool validMarker = hit == kRulerMarker && marker >= 0 && std::size_t(marker) < module.markers.size();
  const std::int32_t handleX = markerLocked ? 0 : Ruler_X(*pane, HandleTime(hit, marker));
  // Keeps the grabbed pixel under the pointer: a press at 103 on a handle at 100 gives 3, so the
  // mouse at 153 means x = 150 and the handle does not jump at the first move.
  const std::int32_t offset = point.h - handleX;
  const double perPixel = SecondsPerPixel(*pane);
  const bool empty = snapMode == kSnapKeys && Layout_SceneKeySpanEmpty();
  const bool control = FWIsKeyDown(FWKey::kControl);
  const double pressTime = Layout_SnapTime(Ruler_Time(*pane, point.h), perPixel, snapMode, empty);
  // Starts an empty selection at the press; pressTime stays its fixed end during the drag.
  if (hit == kRulerCurrent && control) module.selectionFirst = module.selectionLast = pressTime;
  if (validMarker) module.selectedMarker = marker;
  session.ShowLine(handleX);
  session.BeginScrub();

  session.Track(window, point, [&](FWPoint mouse) {
    const double t = Ruler_Time(*pane, mouse.h - offset);
    const double before = HandleTime(hit, marker);
    const double current = time.currentTime;
    switch (hit) {
      case kRulerStart:
        time.startTime = std::min(SnapFromZero(t, perPixel, snapMode, empty), time.endTime);
        // The current time follows the dragged handle here, as it does for the end and range
        // handles.
        time.currentTime = time.startTime;
        break;
      case kRulerCurrent:
        time.currentTime = std::clamp(Layout_SnapTime(t, perPixel, snapMode, empty), time.startTime,
                                      std::max(time.startTime, time.endTime));
        if (control) {
          // Sorted so that dragging left works too: a press at 2.0 dragged to 1.2 selects 1.2 to
          // 2.0.
          module.selectionFirst = std::min(pressTime, time.currentTime);
          module.selectionLast = std::max(pressTime, time.currentTime);
        }
        break;
      case kRulerEnd:
        time.endTime = std::max(Layout_SnapTime(t, perPixel, snapMode, empty), time.startTime);
        time.currentTime = time.endTime;
        break;
      case kRulerRangeFirst:
        // The first frame may pass the last while the mouse is down; the order is restored after
        // tracking.
        time.rangeFirst = RangeFrame(t, false);
        time.currentTime = Time_FrameToTime(time.rangeFirst);
        break;
      case kRulerRangeLast:
        time.rangeLast = RangeFrame(t, true);
        time.currentTime = Time_FrameToTime(time.rangeLast);
        break;
      case kRulerMarker:
        // Markers snap to frames whatever snapMode says, and are not held between start and end.
        if (validMarker && !markerLocked)
          module.markers[std::size_t(marker)].time = Layout_SnapTime(t, perPixel, kSnapFrames, empty);
        break;
      default: break;
    }
    if (HandleTime(hit, marker) != before || time.currentTime != current) {
      session.Redraw();
      session.MoveLine(markerLocked ? 0 : Ruler_X(*pane, HandleTime(hit, marker)));
      session.Step();
    }
  });
  session.Finish();
  switch (hit) {
    case kRulerStart:
    case kRulerEnd: AfterRangeChange(); break;
    case kRulerRangeFirst:
    case kRulerRangeLast:
      // Handles dragged past each other, such as first 41 and last 20, are exchanged to 20 and 41,
      // and rangeSwapped records it. An ordered range resets the flag.
      module.rangeSwapped = time.rangeLast < time.rangeFirst;
      if (module.rangeSwapped) std::swap(time.rangeFirst, time.rangeLast);
      break;
    case kRulerMarker:
      Element_PostChange(13, ChangeNumber(421), 0x7ffff0ff);
      Element_PostChange(34, ChangeNumber(3), 0x4fffff0);
      break;
    default: break;
  }
  if (validMarker) module.selectedMarker = -1;
  return true;
}

LayoutDragBuffer::LayoutDragBuffer() = default;
LayoutDragBuffer::~LayoutDragBuffer() = default;

void LayoutDragBuffer_Begin(LayoutDragBuffer& buffer, LayoutModel* model, std::int32_t slot, bool withBody) {
  buffer.model = model;
  buffer.slot = slot;
  buffer.withBody = withBody;
  // Drops the image of an earlier use first, so each early return below leaves the buffer drawing
  // directly.
  buffer.image.reset();
  LayoutPane* pane = model ? model->grid.Pane(slot) : nullptr;
  if (!pane) return;
  buffer.header = FWRect(pane->rect.left, pane->rect.top - model->grid.headerHeight - 1, pane->rect.right,
                         pane->rect.top);
  buffer.body = withBody ? pane->rect : FWRect();
  // Drawing has no origin of its own off screen: the image spans the
  // window from its corner, and only the two areas are copied.
  const std::int32_t right = std::max(buffer.header.right, buffer.body.right);
  const std::int32_t bottom = std::max(buffer.header.bottom, buffer.body.bottom);
  if (right <= 0 || bottom <= 0) return;
  try {
    auto image = std::make_unique<ImageBuffer>(FWRect(0, 0, std::int16_t(right), std::int16_t(bottom)));
    image->Allocate();
    // Kept only when it has both pixels and a context; LayoutDragBuffer_Draw takes the image's
    // presence as proof of both.
    if (image->HasPixels() && image->GetDrawContext()) buffer.image = std::move(image);
  } catch (const std::bad_alloc&) {
    // Drawn straight into the window.
  }
}

void LayoutDragBuffer_Draw(LayoutDragBuffer& buffer, FWDrawContext* context) {
  if (!buffer.model || !context) return;
  LayoutPane* pane = buffer.model->grid.Pane(buffer.slot);
  if (!pane) return;
  FWRect update = buffer.header;
  // One area from the header's top to the body's bottom, so both are drawn in a single pass.
  if (buffer.withBody) update = FWRect(update.left, update.top, update.right, buffer.body.bottom);
  FWDrawContext* target = buffer.image ? buffer.image->GetDrawContext() : context;
  // The image is reused from one draw to the next, so old pixels must be covered first.
  if (buffer.image) buffer.image->Fill(FWGetStandardColor(0));
  LayoutDraw_PaneRows(buffer.model, *target, buffer.slot, &update);
  if (!buffer.image) return;
  // Source and target rectangles are the same because the image uses the window's coordinates.
  context->CopyBits(buffer.image.get(), buffer.header, buffer.header);
  if (buffer.withBody) context->CopyBits(buffer.image.get(), buffer.body, buffer.body);
}

void LayoutDragBuffer_End(LayoutDragBuffer& buffer) {
  buffer.image.reset();
  // With the model cleared, a later LayoutDragBuffer_Draw returns at once until the next Begin.
  buffer.model = nullptr;
}
