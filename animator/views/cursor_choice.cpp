/*
 * Picks the mouse cursor for whatever lies under the mouse. UpdateCursorUnderMouse reads keys and
 * mouse, stops if CursorNeedsUpdate sees nothing new, then classifies the point and hands the hit
 * to ChooseCursor. That asks ByModifiers, which matches exact key combinations, and falls back to
 * ByHit, which goes by the hit first. An id of 0 means "no choice" throughout: it passes the
 * question on, and at the end leaves the cursor as it is.
 */
#include "animator/views/cursor_choice.h"

#include "animator/palettes/modifier_key_services.h"
#include "animator/palettes/window_hit_services.h"
#include "animator/shell/long_operation_feedback.h"
#include "animator/shell/tool_cursor_services.h"
#include "animator/shell/tool_modes.h"
#include "animator/shell/tw_dialog.h"
#include "animator/views/camera_image_frame.h"
#include "animator/views/tw_window.h"
#include "base/ticks.h"
#include "framework/application.h"
#include "framework/platform_utilities.h"
#include "framework/window.h"

namespace {

constexpr std::uint32_t kAlt = 1, kShift = 2, kControl = 4, kF1 = 8, kSpace = 16, kKeyO = 64, kKeyF = 128;
// Other bits are masked off before the combinations are matched, so a stray one cannot spoil a
// match: 32 | 16 is read as 16, Space alone.
constexpr std::uint32_t kCountedKeys = kAlt | kShift | kControl | kF1 | kSpace | kKeyO | kKeyF;
constexpr std::int32_t kArrow = 1, kIBeam = 3;

// What the last check saw, and the tick after which an unchanged state counts as new again.
struct Stored {
  bool valid = false;
  std::uint32_t modifiers = 0;
  FWPoint point;
  std::uint32_t deadline = 0;
};
Stored gStored;

std::int32_t Tool() { return App_ToolState().current; }
// This and the three readers below answer 0 while no tool cursor service is installed; for the
// phase, axis and camera mode that selects the default case of their switches.
std::int32_t Phase() { return ToolCursor::Get() ? ToolCursor::Get()->DragPhase() : 0; }
std::int32_t Axis() { return ToolCursor::Get() ? ToolCursor::Get()->AxisConstraint() : 0; }
std::int32_t CameraMode() { return ToolCursor::Get() ? ToolCursor::Get()->CameraDragMode() : 0; }
std::int32_t RecordedKind() { return ToolCursor::Get() ? ToolCursor::Get()->RecordedViewKind() : 0; }

// Four cursors for axes 1, 2, 3 and none.
std::int32_t ByAxis(std::int32_t a1, std::int32_t a2, std::int32_t a3, std::int32_t none) {
  switch (Axis()) {
    case 1: return a1;
    case 2: return a2;
    case 3: return a3;
    default: return none;
  }
}

std::int32_t KindOf(FWWindow* w) {
  auto* tw = dynamic_cast<TWWindow*>(w);
  return tw ? tw->GetKind() : 0;
}

// The world views show a cursor of their own in phase 2; the dialogs pass false and get the arrow
// there.
std::int32_t ByDragPhase(bool withPhase2) {
  switch (Phase()) {
    case 1: return 3008;
    case 2: return withPhase2 ? 3012 : kArrow;
    case 13: return 3009;
    case 14: return 3010;
    case 15: return 3011;
    default: return kArrow;
  }
}

std::int32_t CursorForWorldView(FWWindow* window, std::uint32_t modifiers) {
  switch (Tool()) {
    case 0: return ByDragPhase(true);
    case 110: return modifiers & kShift ? 3001 : 3000;
    case 120: return 3005;
    case 130:
    case 140: return 3004;
    case 150: return 3003;
    case 160: return 3016;
    case 170:
    case 290: return 3021;
    case 180: return KindOf(window) == RecordedKind() ? 3020 : kArrow;
    case 270: return 3034;
    default: return kArrow;
  }
}

std::int32_t CursorForCameraDrag(FWWindow* window, std::uint32_t modifiers) {
  switch (CameraMode()) {
    case 1: return ByAxis(3032, 3031, 3033, 3030);
    case 2: return ByAxis(3042, 3041, 3043, 3040);
    case 3: return 3026;
    case 4: return ByAxis(3052, 3051, 3053, 3050);
    case 5: return 3025;
    case 6: return 3060;
    // With no camera mode from 1 to 6, an active tool gives the arrow; tool 0 goes on to the world
    // view's choice, which then depends on the drag phase alone.
    default: return Tool() != 0 ? kArrow : CursorForWorldView(window, modifiers);
  }
}

std::int32_t SnapshotCursor(FWWindow* window, WindowHitCode hit) {
  return hit == kHitCameraFrame && KindOf(window) == RecordedKind() ? 3020 : kArrow;
}

std::int32_t CursorForCameraView(FWWindow* window, WindowHitCode hit, std::uint32_t modifiers) {
  if (!window) return 0;
  const std::int32_t tool = Tool();
  // Tools 150 and 180 are tested before the camera drag mode and so win over it: tool 150 shows
  // 3050 even in mode 1.
  if (tool == 150) return 3050;
  if (tool == 180) return SnapshotCursor(window, hit);
  if (CameraMode() != 0) return CursorForCameraDrag(window, modifiers);
  return tool == 0 ? CursorForWorldView(window, modifiers) : kArrow;
}

std::int32_t CursorForDialog(std::uint32_t modifiers) {
  switch (Tool()) {
    case 0: return ByDragPhase(false);
    case 110: return modifiers & kShift ? 3001 : 3000;
    case 150: return 3003;
    default: return kArrow;
  }
}

std::int32_t CursorForAnalyzeDisplay(FWWindow* display, std::uint32_t modifiers) {
  WindowHitServices* hits = WindowHits::Get();
  if (!display || !hits) return 0;
  switch (hits->DisplayProbeMode(display)) {
    // F1 makes the swap here that Shift makes for tool 110 in the views and dialogs.
    case 2: return modifiers & kF1 ? 3001 : 3000;
    case 3: return 3003;
    case 4: return 3028;
    case 5: return 3062;
    default: return kArrow;
  }
}

// The path view's own choice for the mouse.
std::int32_t CursorForPathWindow(FWWindow* window) {
  auto* tw = dynamic_cast<TWWindow*>(window);
  if (!tw) return kArrow;
  // CursorAt is given a point local to the window, so the global mouse is read here and converted
  // first.
  FWPoint mouse;
  FWGetGlobalMouse(mouse);
  tw->GlobalToLocal(mouse);
  return tw->CursorAt(mouse);
}

bool In(WindowHitCode hit, std::initializer_list<int> codes) {
  for (int c : codes)
    if (hit == c) return true;
  return false;
}

// Compares the whole key combination, so one extra key means no match: Space, Alt and Shift
// together are 16 | 1 | 2 = 19, which has no case and answers 0.
std::int32_t ByModifiers(std::uint32_t m, WindowHitCode hit, FWWindow* window) {
  const bool cameraHit = In(hit, {kHitCameraView, kHitCameraFrame});
  switch (m) {
    case 0:
      switch (hit) {
        case kHitWorldView: return CursorForWorldView(window, m);
        case kHitDialogPreview: return CursorForDialog(m);
        case kHitDisplay: return CursorForAnalyzeDisplay(window, m);
        case kHitPalette: return kArrow;
        case kHitPathCurves: return CursorForPathWindow(window);
        case kHitCameraView:
        case kHitCameraFrame: return CursorForCameraView(window, hit, m);
        default: return 0;
      }
    // The bare numbers in these lists are WindowHitCode values: 2 world view, 3 dialog preview, 4
    // display, 5 palette, 8 path curves, 9 camera view, 12 layout grid.
    case kAlt: return In(hit, {2, 3, 8}) ? 3002 : 0;
    case kSpace:
      if (In(hit, {2, 3, 4, 5, 8, 12})) return 3003;
      return cameraHit ? ByAxis(3052, 3051, 3053, 3050) : 0;
    case kSpace | kAlt: return cameraHit ? ByAxis(3042, 3041, 3043, 3040) : 0;
    case kSpace | kShift:
      if (cameraHit) return 3025;
      return hit == kHitLayoutGrid ? 3003 : 0;
    case kSpace | kControl:
      if (In(hit, {2, 3})) return 3061;
      if (hit == kHitCameraView) return 3030;
      // The axis constraint shows only over the image frame; over the rest of the camera view the
      // cursor is 3030 whatever the axis.
      return hit == kHitCameraFrame ? ByAxis(3032, 3031, 3033, 3030) : 0;
    case kSpace | kShift | kControl:
    case kSpace | kF1 | kShift:
    case kKeyO:
      if (In(hit, {3, 9})) return 3030;
      return hit == kHitCameraFrame ? ByAxis(3032, 3031, 3033, 3030) : 0;
    case kSpace | kF1:
      if (In(hit, {2, 3})) return 3061;
      return cameraHit ? 3026 : 0;
    case kKeyF: return In(hit, {2, 3}) ? 3000 : 0;
    default: return 0;
  }
}

// Reached when the key combination made no choice. It gets the modifiers unmasked, since some of
// the choices below still look at single keys.
std::int32_t ByHit(std::uint32_t m, WindowHitCode hit, FWWindow* window) {
  switch (hit) {
    case kHitEditedText: return kIBeam;
    case kHitWorldView: return CursorForWorldView(window, m);
    case kHitDialogPreview: return CursorForDialog(m);
    case kHitDisplay: return CursorForAnalyzeDisplay(window, m);
    case kHitPalette:
    case kHitInactive:
    case kHitLayoutGrid: return kArrow;
    case kHitLayoutDivider: return 3006;
    case kHitPathCurves: return CursorForPathWindow(window);
    case kHitCameraView:
    case kHitCameraFrame: return CursorForCameraView(window, hit, m);
    default: return 0;
  }
}

}  // namespace

// The window is handed back only when it is of a recognised class, and then even if the point hits
// no live part of it, so a caller can get kHitNone with a window set.
WindowHitCode ClassifyWindowUnderMouse(FWPoint global, FWWindow** out) {
  *out = nullptr;
  if (!FWHasApp()) return kHitNone;
  FWWindow* w = FWGetApp()->FindWindowAt(global);
  if (!w) return kHitNone;
  FWPoint local = global;
  w->GlobalToLocal(local);
  if (auto* tw = dynamic_cast<TWWindow*>(w)) {
    *out = w;
    const FWRect area = tw->GetViewArea();
    switch (tw->GetKind()) {
      case kTopView:
      case kFrontView:
      case kSideView: return area.Contains(local) ? kHitWorldView : kHitNone;
      case kCameraView:
        // The frame is tested before the view area, because a point inside both must count as the
        // frame.
        if (GetCameraImageFrame().Contains(local)) return kHitCameraFrame;
        return area.Contains(local) ? kHitCameraView : kHitNone;
      default: return WindowHitCode(tw->HitCodeAt(local));  // the layout and path windows
    }
  }
  if (dynamic_cast<TWDialog*>(w)) {
    *out = w;
    ToolCursorServices* tools = ToolCursor::Get();
    return tools && tools->DialogPreviewContains(w, local) ? kHitDialogPreview : kHitNone;
  }
  if (WindowHitServices* hits = WindowHits::Get()) {
    if (hits->IsDisplay(w)) {
      *out = w;
      // Off their live part, displays and palettes answer kHitInactive, which ends in the arrow;
      // the views above answer kHitNone, which leaves the cursor alone.
      return hits->DisplayHitTest(w, local) ? kHitDisplay : kHitInactive;
    }
    if (hits->IsPalette(w)) {
      *out = w;
      return hits->PaletteHitTest(w, local) ? kHitPalette : kHitInactive;
    }
  }
  return kHitNone;
}

// With Shift held over a world view and tool 110, ByModifiers has no case for 2 and answers 0,
// then ByHit reaches CursorForWorldView, which sees Shift and gives 3001.
std::int32_t ChooseCursor(std::uint32_t modifiers, WindowHitCode hit, FWWindow* window) {
  const std::int32_t chosen = ByModifiers(modifiers & kCountedKeys, hit, window);
  if (chosen != 0) return chosen;
  return ByHit(modifiers, hit, window);
}

bool CursorNeedsUpdate(std::uint32_t modifiers, FWPoint point, std::uint32_t now) {
  // The signed difference keeps the test right when the 32-bit tick count wraps: a deadline of
  // 0xFFFFFFFE and a now of 5 differ by 7, so the deadline has passed.
  const bool needed = !gStored.valid || std::int32_t(now - gStored.deadline) > 0 || modifiers != gStored.modifiers ||
                      !(point == gStored.point);
  gStored = {true, modifiers, point, now + 60};
  return needed;
}

// Clearing `valid` makes the next check answer true whatever the keys, mouse and time.
void CursorChoice_Reset() { gStored = {}; }

void UpdateCursorUnderMouse() {
  ModifierKeyServices* keys = ModifierKeys::Get();
  const std::uint32_t modifiers = keys ? keys->GetModifierKeyState() : 0;
  FWPoint point;
  FWGetGlobalMouse(point);
  // Asked before the window search, so an idle call with nothing new skips the hit tests.
  if (!CursorNeedsUpdate(modifiers, point, FWTickCount())) return;
  FWWindow* window = nullptr;
  const WindowHitCode hit = ClassifyWindowUnderMouse(point, &window);
  const std::int32_t id = ChooseCursor(modifiers, hit, window);
  if (id != 0) User_SetDefaultCursor(id);
}
