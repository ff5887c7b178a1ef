#include "animator/views/timeline/path_view.h"

#include <algorithm>
#include <cmath>

#include "animator/layout/layout_time_drag.h"
#include "animator/shell/tool_cursor_services.h"
#include "animator/shell/tool_modes.h"
#include "animator/views/view_mouse_tracking.h"
#include "base/fw_string.h"
#include "framework/draw_context.h"
#include "framework/event.h"
#include "framework/platform_utilities.h"
#include "framework/window.h"
#include "framework/window_system.h"

namespace {

constexpr std::int16_t kPathHelpList = 25604;
constexpr std::int16_t kFolderNameList = 30010;
constexpr std::int32_t kZoomTool = 110, kHandTool = 150;
constexpr int kMinimumSide = 100;

std::int32_t Tool() { return App_ToolState().current; }
std::int32_t Axis() { return ToolCursor::Get() ? ToolCursor::Get()->AxisConstraint() : 0; }

}  // namespace

PathViewLayout PathView_Layout(const FWRect& r, std::int32_t splitter) {
  PathViewLayout l;
  l.strip = FWRect(r.left, r.top, r.right, r.top + 16);
  const int listRight = r.left + splitter;
  l.list = FWRect(r.left + 4, r.top + 20, listRight, r.bottom - 4);
  l.curves = FWRect(listRight + 6, r.top + 21, r.right - 4, r.bottom - 4);
  l.splitter = FWRect(listRight, r.top + 16, listRight + 6, r.bottom);
  return l;
}

std::int32_t PathView_ClampSplitter(const FWRect& r, std::int32_t position) {
  // The list's right edge at least left + 100; the curve area's left edge
  // (6 units after it) at most right - 100.
  const std::int32_t highest = std::max(kMinimumSide, r.Width() - kMinimumSide - 6);
  return std::clamp(position, kMinimumSide, highest);
}

std::int32_t PathView_CursorFor(const PathViewLayout& layout, FWPoint point, bool space, bool alt, bool shift,
                                std::int32_t tool, std::int32_t editMode, std::int32_t axis) {
  if (layout.splitter.Contains(point)) return 3006;
  if (!layout.curves.Contains(point)) return 1;
  if (space) return 3003;
  if (alt) return 3002;
  if (tool == kZoomTool) return shift ? 3001 : 3000;
  if (tool == kHandTool) return 3003;
  if (editMode == kPathEditKeys) {
    switch (axis) {
      case 1: return 3014;
      case 2: return 3013;
      case 3: return 3015;
      default: break;
    }
  }
  if (editMode == kPathEditTool2) return 3054;
  if (editMode == kPathEditTool3) return 3055;
  return 1;
}

std::int32_t PathView_HelpItem(const FWRect& r, FWPoint point) {
  if (point.v <= r.top || point.v >= r.top + 16) return 0;
  const int x = point.h - r.left;
  // First group: ten buttons from the left edge.
  static const std::int32_t kFirst[10] = {1, 3, 4, 2, 5, 6, 7, 8, 9, 10};
  if (x > 0 && x < 160 && x % 16 != 0) return kFirst[x / 16];
  // Second group: nine toggles from 176 units.
  if (x > 176 && x < 176 + 9 * 16 && (x - 176) % 16 != 0) return 11 + (x - 176) / 16;
  return 0;
}

bool PathView_BandFactors(const FWRect& area, const FWRect& band, double* horizontal, double* vertical) {
  if (band.IsEmpty() || area.IsEmpty()) return false;
  *horizontal = double(area.Width()) / band.Width();
  *vertical = double(area.Height()) / band.Height();
  return std::isfinite(*horizontal) && std::isfinite(*vertical);
}

TWWindowPathView::TWWindowPathView() = default;
TWWindowPathView::~TWWindowPathView() = default;

void TWWindowPathView::SetWindow(FWWindow* window) {
  FWView::SetWindow(window);
  if (!window) return;
  state_ = FCurveView{};
  window->ViewMngr().SetFocusView(this);
  Relayout();
}

void TWWindowPathView::SetFrame(const FWRect& frame) {
  FWView::SetFrame(frame);
  Relayout();
}

void TWWindowPathView::Relayout() {
  const PathViewLayout l = Layout();
  state_.rect = GetFrame();
  state_.listRect = l.list;
  state_.curveRect = l.curves;
}

bool TWWindowPathView::PrepareLayout() {
  Relayout();
  state_.buffersBuilt = true;
  return true;
}

void TWWindowPathView::Reset() {
  if (!GetWindow()) return;
  if (FCurveViewServices* curves = FCurveViews::Get()) curves->FCurveView_DeselectKeys(state_);
  state_.active = nullptr;
  folders_ = 0;
  state_.splitter = 100;
  state_.focus = kCurveFocusList;
  Relayout();
}

void TWWindowPathView::NewFolder(const char* name) {
  (void)name;
  if (!name) ++unnamedFolders_;
  ++folders_;
}

std::int32_t TWWindowPathView::CursorAt(FWPoint point) {
  return PathView_CursorFor(Layout(), point, FWIsKeyDown(FWKey::kSpace), FWIsKeyDown(FWKey::kAlt),
                            FWIsKeyDown(FWKey::kShift), Tool(), editMode_, Axis());
}

bool TWWindowPathView::GetHelp(FWPoint point, FWString& text) {
  const std::int32_t item = PathView_HelpItem(GetFrame(), point);
  if (!item) return false;
  text.SetFromStringList(kPathHelpList, std::int16_t(item));
  return true;
}

bool TWWindowPathView::DoMouseDown(FWEvent* event) {
  if (!event) return false;
  const PathViewLayout l = Layout();
  const FWPoint p = event->where;
  if (l.splitter.Contains(p)) {
    DragSplitter(event);
    return true;
  }
  if (l.list.Contains(p)) {
    state_.focus = kCurveFocusList;
    return true;
  }
  if (!l.curves.Contains(p)) return false;
  state_.focus = kCurveFocusCurves;
  const std::int32_t tool = Tool();
  if ((tool == kZoomTool || tool == kHandTool) && event->IsAltDown()) ZoomToBand(event);
  else if (tool == kZoomTool) ZoomAtPoint(p, FWIsKeyDown(FWKey::kF1));
  return true;
}

bool TWWindowPathView::DoKeyDown(FWEvent* event) {
  if (!event) return false;
  const int key = int(event->message & 0xff);
  if (key == 28 && !event->IsAltDown()) state_.focus = kCurveFocusList;
  else if (key == 29 && !event->IsAltDown()) state_.focus = kCurveFocusCurves;
  else return false;
  Invalidate();
  return true;
}

void TWWindowPathView::DragSplitter(FWEvent* event) {
  FWWindow* window = GetWindow();
  const FWRect r = GetFrame();
  const int grab = event->where.h - (r.left + state_.splitter);
  for (bool first = true; first || FWIsMouseButtonDown(); first = false) {
    const FWPoint mouse = TimeDrag_ReadMouse(window);
    const std::int32_t next = PathView_ClampSplitter(r, mouse.h - grab - r.left);
    if (next == state_.splitter) continue;
    state_.splitter = next;
    Relayout();
    Invalidate();
  }
}

void TWWindowPathView::ZoomAtPoint(FWPoint point, bool out) {
  FCurveView_Zoom(state_, 0, out ? 0.5 : 2.0, point, kCurveAxesBoth);
  Invalidate();
}

void TWWindowPathView::ZoomToBand(FWEvent* event) {
  FWRect band;
  // The tracker refuses a band under 4 x 4 (a plain click) with an empty one.
  if (!TrackRubberBandInWindow(GetWindow(), event->where, state_.curveRect, band)) band = FWRect();
  ZoomToRect(band);
}

void TWWindowPathView::ZoomToRect(const FWRect& band) {
  double h = 1, v = 1;
  if (!PathView_BandFactors(state_.curveRect, band, &h, &v)) return;
  const FWPoint centre = band.Center();
  FCurveView_Zoom(state_, 0, h, centre, kCurveAxisTime);
  FCurveView_Zoom(state_, 0, v, centre, kCurveAxisValue);
  Invalidate();
}

void TWWindowPathView::Draw(FWDrawContext* context) {
  if (!context) return;
  const FWRect f = GetFrame();
  FWClipSaver clip(context, f);
  context->EraseRectWithColor(&f, FWColor::RGB(255, 255, 255));
  const PathViewLayout l = Layout();
  context->PaintRectWithColor(&l.strip, FWColor::RGB(200, 200, 200));
  if (FCurveViewServices* curves = FCurveViews::Get()) curves->FCurveView_Draw(state_);
}
