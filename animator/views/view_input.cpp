// The 3-D window's presses and keys: navigation first (Space, Alt, F and C
// in the orthographic windows), the camera moves of the camera window, then
// the current tool.
#include <cstdint>

#include "animator/channels/curves/project_time.h"
#include "animator/dialogs/window_size_services.h"
#include "animator/handoff/preview_dialog_services.h"
#include "animator/palettes/view_popup_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/click_time.h"
#include "animator/scene/element_pick.h"
#include "animator/scene/selection.h"
#include "animator/shell/preferences_commands.h"
#include "animator/shell/prefs_file.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/shell/tool_cursor_services.h"
#include "animator/shell/view_context_menu_services.h"
#include "animator/shell/tool_modes.h"
#include "animator/views/cursor_idlers.h"
#include "animator/views/shade_rec.h"
#include "animator/views/simulation_playback_services.h"
#include "animator/views/snapshot_popup.h"
#include "animator/views/rotoscope_plate.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_brush_services.h"
#include "animator/views/view_display_services.h"
#include "animator/views/view_drags.h"
#include "animator/views/view_element.h"
#include "animator/views/view_mouse_tracking.h"
#include "animator/views/view_strip_layout.h"
#include "animator/views/view_tools.h"
#include "base/string_lists.h"
#include "framework/controls/icon_buttons.h"
#include "framework/draw_context.h"
#include "framework/event.h"
#include "framework/resource_popup_menus.h"
#include "framework/view.h"
#include "framework/platform_utilities.h"

namespace {

// The note of a preview control that has no frames to play.
constexpr int kAlertStrings = 25102, kNoPreviewRange = 237;

void PostModifiedStep() { Element_PostChange(kChangeModified, nullptr, kChangeModifiedMask); }
// The window kind travels as a number in the argument that otherwise holds an element.
void PostRedrawOf(std::int32_t kind) {
  Element_PostChange(kChangeRedrawView, ChangeNumber(kind), kChangeRedrawMask);
}

// Asks for the key's state at the moment of the call, not the event's, which is how a held letter
// acts as a modifier of a mouse press.
bool KeyHeld(char key) { return FWIsKeyDown(std::uint16_t(key)) != 0; }

// The bounds of the selection when asked and not empty, else of everything.
bool SceneBox(bool selection, bool positions, std::int32_t viewOptions, double min[3], double max[3]) {
  // Without the display service the answer is false and min and max keep what the caller put
  // there.
  ViewDisplayServices* display = ViewDisplay::Get();
  if (!display) return false;
  // Request 2 stands for the selection and 0 for everything. An empty selection turns into 0, so
  // callers asking for it need no test of their own.
  const std::int32_t request = selection && Selection_Count() > 0 ? 2 : 0;
  if (positions)
    display->Scene_GetPositionBounds(request, viewOptions, min, max);
  else
    display->Scene_GetBounds(request, viewOptions, min, max);
  return true;
}

// Drag kinds of the camera window's moves.
enum : std::int32_t {
  kDragCameraRotoscope = 43,
  kDragCameraOrbit = 44,
  kDragCameraRoll = 45,
  kDragCameraDolly = 46,
  kDragCameraTrack = 47,
  kDragCameraZoom = 48,
};

// False when there is no display service as well as when the drag itself answers false. Most
// callers take the press as used either way; the tool mode branch of the camera window lets it go
// on to the tool.
bool DragViewElement(TWWindowView* view, FWPoint where, std::int32_t kind) {
  ViewDisplayServices* display = ViewDisplay::Get();
  return display && display->View_DragElement(view, where, GetViewElement(), kind);
}

}  // namespace

// True only when the press stopped a preview or the brush took it. What the window handlers answer
// is dropped, so a press they used still gives false here.
bool TWWindowView::DoMouseDown(FWEvent* event) {
  if (!event) return false;
  // A press during a preview belongs to the preview: in its window it only
  // stops it.
  if (PreviewRunsHere()) {
    StopPreview();
    return true;
  }
  // A preview running in another window is not stopped from here; the press is simply ignored.
  if (PreviewRunning()) return false;
  Click_Note(std::uint32_t(event->when));
  if (ViewBrushServices* brush = ViewBrushes::Get(); brush && brush->ViewBrush_Press(this, *event)) return true;
  FWPoint where = event->where;
  // A window that is neither orthographic nor the camera window does nothing with the press.
  if (IsOrthographic())
    PressInOrthographicWindow(event, where);
  else if (GetKind() == kCameraView)
    PressInCameraWindow(event, where);
  return false;
}

// Tries Space, then Alt alone, then the held keys F and C, and last the tool. A recognised gesture
// answers true even when it changed nothing, so the press never reaches the tool as well.
bool TWWindowView::PressInOrthographicWindow(FWEvent* event, FWPoint where) {
  const std::uint16_t m = event->modifiers;
  if (m & kSpaceModifier) {
    const bool changed = event->IsControlDown() ? DoZoomDrag(where) : DoPan(where);
    if (changed) PostModifiedStep(), PostRedrawOf(GetKind());
    return true;
  }
  // Alt together with Control, Shift or a context click is not a zoom rectangle and falls through
  // to the key tests and the tool.
  if (event->IsAltDown() && !event->IsContextClick() && !event->IsControlDown() && !event->IsShiftDown()) {
    if (ZoomToDraggedRect(where)) PostModifiedStep();
    return true;
  }
  double min[3] = {0, 0, 0}, max[3] = {0, 0, 0};
  if (KeyHeld('F')) {
    // Shift narrows the fit to the selection. Without one, SceneBox still answers with the whole
    // scene, so Shift+F then fits the same box as F.
    if (SceneBox(event->IsShiftDown(), false, viewOptions_, min, max)) {
      FitBoxAnimated(event, min, max);
      PostModifiedStep(), PostRedrawOf(GetKind());
    }
    return true;
  }
  if (KeyHeld('C')) {
    // Centring always asks for the selection, and for position bounds where fitting uses the full
    // bounds.
    if (SceneBox(true, true, viewOptions_, min, max)) {
      CentreOnBoxAnimated(min, max);
      PostModifiedStep(), PostRedrawOf(GetKind());
    }
    return true;
  }
  return PressWithTool(event, where);
}

// Space, O and F come before the tool, then the drag mode of the tool cursor, then the tool
// itself. In each modifier chain the first match wins: Space with both Control and Alt orbits.
bool TWWindowView::PressInCameraWindow(FWEvent* event, FWPoint where) {
  const std::uint16_t m = event->modifiers;
  if (m & kSpaceModifier) {
    std::int32_t kind;
    if (event->IsControlDown())
      kind = kDragCameraOrbit;
    else if (event->IsAltDown())
      kind = kDragCameraRoll;
    else if (event->IsContextClick() || KeyHeld('Z'))
      kind = kDragCameraDolly;
    else if (event->IsShiftDown())
      return DragLensHoldingRotoscope(where), true;
    else
      kind = kDragCameraTrack;
    DragViewElement(this, where, kind);
    return true;
  }
  // The held keys differ from the orthographic windows: F drags a zoom here, where it fits the
  // scene there. The press is used up even when the drag answers false.
  if (KeyHeld('O')) return DragViewElement(this, where, kDragCameraOrbit), true;
  if (KeyHeld('F')) return DragViewElement(this, where, kDragCameraZoom), true;
  const std::int16_t tool = App_ToolState().current;
  // These two tools keep their presses whatever the drag mode is: the first has its own drags
  // below, and the snapshot goes on to PressWithTool.
  if (tool != kToolPalette150 && tool != kToolSnapshot) {
    ToolCursorServices* tools = ToolCursor::Get();
    const std::int32_t mode = tools ? tools->CameraDragMode() : 0;
    static const std::int32_t kinds[7] = {0,
                                          kDragCameraOrbit,
                                          kDragCameraRoll,
                                          kDragCameraDolly,
                                          kDragCameraTrack,
                                          kDragCameraRotoscope,
                                          kDragCameraZoom};
    // Mode 0, also the value without the service, means no camera drag. Mode 4, for example, drags
    // with kinds[4] = 47, while mode 5 takes the lens drag that holds the plate. A drag that
    // answers false lets the press go on to the tool.
    if (mode >= 1 && mode <= 6 &&
        (mode == 5 ? DragLensHoldingRotoscope(where) : DragViewElement(this, where, kinds[mode])))
      return true;
  }
  // The same order of modifiers as with Space, but held keys are not asked for.
  if (tool == kToolPalette150) {
    std::int32_t kind = kDragCameraTrack;
    if (event->IsControlDown())
      kind = kDragCameraOrbit;
    else if (event->IsAltDown())
      kind = kDragCameraRoll;
    else if (event->IsContextClick())
      kind = kDragCameraDolly;
    else if (event->IsShiftDown())
      kind = kDragCameraRotoscope;
    DragViewElement(this, where, kind);
    return true;
  }
  return PressWithTool(event, where);
}

bool TWWindowView::DragLensHoldingRotoscope(FWPoint where) {
  // The plate waits for the lens the drag ends with, also when it throws.
  struct Hold {
    explicit Hold(RotoscopePlate& p) : plate(p) { plate.SetHold(true); }
    ~Hold() { plate.SetHold(false); }
    RotoscopePlate& plate;
  };
  bool dragged = false;
  {
    // The inner block ends the hold before RotoscopeLensChanged runs, so the plate is told of the
    // new lens once it is free to follow it. Joining the two blocks would announce the change
    // while the plate is still held.
    const Hold hold(Rotoscope());
    dragged = DragViewElement(this, where, kDragCameraRotoscope);
  }
  RotoscopeLensChanged();
  return dragged;
}

namespace {

constexpr std::uint32_t kSelectionMask = 0x4fffff0;
constexpr std::uint32_t kElementMask = 0x7ffff0ff;
constexpr std::int32_t kChangeSelection = 23;
constexpr std::int32_t kChangeElement = 16;
constexpr std::int32_t kChangeManipulator = 2;

// The pick filter of a view-options word: forces pick with smoke, and path
// keys always.
std::uint32_t PickFilter(std::int32_t viewOptions) {
  const auto o = std::uint32_t(viewOptions);
  // The low six bits pass straight through and bit 6 is folded onto bit 4. Options 0x41 give 0x01
  // | 0x10 = 0x11, plus the path keys bit.
  return (o & 0x3Fu) | ((o >> 6) & 1u) << 4 | kPickPathKeys;
}

void PostSelectionChanged() { Element_PostChange(kChangeSelection, ChangeNumber(1), kSelectionMask); }

}  // namespace

// True only with a non-null element, so callers may use it without a test of their own. Picking
// works on view 0 of the view set with the filter of the current view options.
bool TWWindowView::PickAt(FWPoint where, bool shift, Element** element, std::int16_t* code) {
  ViewRecord record;
  viewSet_->GetView(0, &record);
  // The primitives pick through the view's drawer, as they draw.
  auto* drawer = reinterpret_cast<DrawContext*>(shadeRec_->GetDrawContext());
  return Element_PickInView(&record, drawer, GetKind(), PickFilter(viewOptions_), where, shift, element, code) &&
         *element;
}

// Tries the deformer gizmo, then an element under the point, then a rubber band. The picking scope
// is declared first so that it covers all three, the drags included.
bool TWWindowView::PressSelect(FWEvent* event, FWPoint where) {
  const PickingWindowScope picking(this);
  ViewDisplayServices* display = ViewDisplay::Get();
  if (display && display->View_DragDeformerGizmo(this, event)) return true;
  const bool shift = event->IsShiftDown();
  Element* element = nullptr;
  std::int16_t code = 0;
  if (PickAt(where, shift, &element, &code)) {
    // Codes 28 to 31 become rotator modes 1 to 4, so 30 gives 30 - 27 = 3. This does not end the
    // press: the element is still selected and dragged below.
    if (code >= 28 && code <= 31 && display && display->TransRotator_SetMode(code - 27))
      Element_PostChange(kChangeManipulator, nullptr, kChangeRedrawMask);
    // Codes 200 to 203 drag at once and leave the selection as it is, which is why they return
    // before the toggle.
    if (code >= 200 && code <= 203) {
      if (display) display->View_DragElement(this, where, element, code);
      return true;
    }
    Element_PostChange(kChangeSelection, ChangeNumber(1), kSelectionMask);
    Element_PostChange(kChangeElement, element, kElementMask);
    Selection_Toggle(element, shift);
    // A press with Shift only changes the selection; it never starts a drag.
    if (shift || !display) return true;
    // Counted after the toggle, because the toggle decides whether one element or several are to
    // be dragged.
    if (Selection_Count() == 1)
      display->View_DragElement(this, where, element, code);
    else
      display->View_DragSelection(this, where, code);
    return true;
  }
  ViewRecord record;
  viewSet_->GetView(0, &record);
  auto* drawer = reinterpret_cast<DrawContext*>(shadeRec_->GetDrawContext());
  FWRect band;
  // Any of the three modifiers is passed on to the band selection, while the clearing below
  // depends on Shift alone.
  const bool anyModifier = (event->modifiers & (kShiftModifier | kControlModifier | kAltModifier)) != 0;
  bool selected = false;
  if (TrackRubberBandInWindow(this, where, GetViewArea(), band))
    selected = Element_SelectInRect(&record, drawer, GetKind(), PickFilter(viewOptions_), band, anyModifier, 0);
  // Reached by a plain click on empty space as well as by a band that selected nothing. The notice
  // below is posted in both cases, also when the selection stayed the same.
  if (!selected) Selection_ClearUnlessExtending(shift);
  PostSelectionChanged();
  return true;
}

// The selection tool, the two palette tools and the snapshot are settled before the tool services
// are asked for, so they work without them. A false answer means that the tool has no use for a
// press in this window.
bool TWWindowView::PressWithTool(FWEvent* event, FWPoint where) {
  const std::int16_t tool = App_ToolState().current;
  const bool ortho = IsOrthographic();
  switch (tool) {
    case kToolNone: {
      if (ortho) return PressSelect(event, where);
      // The camera window selects as if no modifier were held: a click or a
      // band replaces the selection.
      FWEvent plain = *event;
      plain.modifiers = 0;
      return PressSelect(&plain, where);
    }
    case kToolPalette110:
      if (!ortho) return false;
      ZoomRectAt(where, event->IsShiftDown());
      PostModifiedStep();
      return true;
    case kToolPalette150:
      if (!ortho) return false;
      // The zoom rectangle needs a context click with no other modifier bit set; with any other
      // bit the press pans.
      if (event->IsContextClick() && !(event->modifiers & ~kContextModifier)) {
        ZoomToDraggedRect(where);
      } else if (DoPan(where)) {
        PostModifiedStep();
      }
      // Runs after either drag, moved or not, so a temporary tool lasts for one press.
      App_EndTemporaryTool();
      return true;
    default:
      break;
  }
  // Only the window the snapshot was armed for takes it.
  if (tool == kToolSnapshot) return SnapshotTake(GetKind(), where);
  ViewToolServices* tools = ViewTools::Get();
  if (!tools) return false;
  switch (tool) {
    // The pick tools, in every window.
    case 80:
    case kToolConstraintTarget:
    case 240:
    case 250:
    case kToolCameraPick:
    case 280: {
      Element* picked = nullptr;
      std::int16_t code = 0;
      // A miss still answers true: the pick tool stays current and the press does nothing else.
      if (PickAt(where, event->IsShiftDown(), &picked, &code)) tools->Tool_OperateOnPicked(tool, this, picked);
      return true;
    }
    // The creation tools, in the orthographic windows.
    case 120:
    case 130:
    case 140:
    case 210:
    case 220:
      if (!ortho) return false;
      tools->Tool_CreateAt(tool, this, where, nullptr);
      return true;
    case 160: {
      // The effector tool: a band makes a region, a click on an element an
      // effector for it, a click elsewhere a cross.
      if (!ortho) return false;
      FWRect band;
      Element* picked = nullptr;
      std::int16_t code = 0;
      // Picked before the band is tracked, which leaves the drawer in the
      // band's state.
      bool hit = false;
      {
        const PickingWindowScope picking(this);
        hit = PickAt(where, false, &picked, &code);
      }
      // The band is tested before the earlier hit, so a drag that starts on an element still makes
      // a region.
      if (TrackRubberBandInWindow(this, where, GetViewArea(), band)) tools->Tool_CreateAt(tool, this, where, &band);
      else if (hit) tools->Tool_OperateOnPicked(tool, this, picked);
      else tools->Tool_CreateAt(tool, this, where, nullptr);
      return true;
    }
    case 170:
    case 270:
    case 290: {
      if (!ortho) return false;
      FWRect band;
      const bool dragged = TrackRubberBandInWindow(this, where, GetViewArea(), band);
      // The band counts only when one was really dragged; a plain click passes null in its place.
      tools->Tool_CreateAt(tool, this, where, dragged ? &band : nullptr);
      return true;
    }
    // The camera window's tools.
    case kToolPalette230:
      if (GetKind() != kCameraView) return false;
      if (tools->View_DragRenderRegion(this, where, event->IsShiftDown())) {
        UpdateRulers();
        InvalidateView();
      }
      return true;
    default:
      return false;
  }
}

// Answers false on every path, also for keys it has acted on, so the result does not tell whether
// a key was used.
bool TWWindowView::DoKeyDown(FWEvent* event) {
  if (!event) return false;
  const std::uint8_t key = event->GetKeyChar();
  if (event->IsAltDown()) {
    // The digit is the view kind itself: '3' - '0' = 3. Alt with another key, or in a window that
    // is not orthographic, ends here without effect.
    if (IsOrthographic() && key >= '1' && key <= '6') {
      SetViewKind(key - '0');
      SetDocumentTitle(ViewWindowDocumentName());
      UpdateRulers();
      InvalidateView();
      PostModifiedStep();
    }
    return false;
  }
  if (event->IsControlDown()) return false;
  double min[3] = {0, 0, 0}, max[3] = {0, 0, 0};
  switch (key) {
    case 1:
    case '=':
      // Asks for everything even when elements are selected; fitting the selection is left to the
      // F key and the zoom button.
      if (IsOrthographic() && SceneBox(false, false, viewOptions_, min, max)) {
        FitBoxAnimated(event, min, max);
        PostModifiedStep();
      }
      break;
    case 28:
    case 29:
    case 30:
    case 31:
      if (Selection_Count() > 0)
        if (ViewDisplayServices* display = ViewDisplay::Get()) display->View_NudgeSelection(this, key);
      break;
    case '[':
      // The comma keeps both calls under the one test, so a window that is not orthographic posts
      // no notice.
      if (IsOrthographic()) ZoomCentre(event, -1), PostModifiedStep();
      break;
    case ']':
      if (IsOrthographic()) ZoomCentre(event, +1), PostModifiedStep();
      break;
    default: break;
  }
  return false;
}

namespace {
constexpr std::int32_t kFitMenu = 552;
constexpr std::int32_t kChangeRotoscope = 10;
constexpr std::uint32_t kRotoscopeMask = 0x7fffff00;

// A strip control's top-left corner, global: where its pop-up opens.
FWPoint GlobalCorner(FWWindow* window, FWView* control) {
  const FWRect frame = control->GetFrame();
  // The point takes the vertical coordinate first. The corner is converted by the window passed
  // in, so the control has to be one of its own.
  FWPoint corner(frame.top, frame.left);
  window->LocalToGlobal(corner);
  return corner;
}
}  // namespace

// True means that the view may have changed, and HandleControlHit then posts the notices; none are
// posted here.
bool TWWindowView::ZoomButtonClick(FWView* control, FWEvent* event) {
  if (!IsOrthographic()) return false;
  double min[3] = {0, 0, 0}, max[3] = {0, 0, 0};
  if (event->IsAltDown()) {
    // Alt alone fits everything and Alt+Control fits the selection. Alt+Shift opens the menu, but
    // only with something selected; otherwise it stays at 1.
    std::int32_t item = 1;
    if (event->IsControlDown()) {
      item = 2;
    } else if (event->IsShiftDown() && Selection_Count() > 0) {
      FWPoint corner = GlobalCorner(this, control);
      const std::int32_t answer = FWPopUpMenuResource(kFitMenu, 0, 0, &corner, nullptr);
      // A menu closed without a choice gives 0, which the range test below turns into a false
      // answer.
      item = (answer >> 16) == kFitMenu ? (answer & 0xffff) : 0;
    }
    // 1 fit everything, 2 fit the selection, 3 and 4 centre on them.
    if (item < 1 || item > 4 || !SceneBox(item == 2 || item == 4, false, viewOptions_, min, max)) return false;
    // The Alt that led here is still set in the event, so the fit gets a copy without modifiers
    // and the caller's event stays intact.
    FWEvent plain(*event);
    plain.modifiers = 0;
    if (item <= 2)
      FitBoxAnimated(&plain, min, max);
    else
      CentreOnBoxAnimated(min, max);
    return true;
  }
  // Waits to see whether the mouse moves: a move starts a zoom drag, a still click zooms one step,
  // in or out by the same +1 and -1 as the bracket keys.
  if (FWWaitMouseMoved(this, event->where)) return DoZoomDrag(event->where);
  ZoomCentre(event, event->IsShiftDown() ? -1 : +1);
  return true;
}

bool TWWindowView::PreviewButtonClick(FWEvent* event) {
  PreviewDialogServices* dialogs = PreviewDialogs::Get();
  if (event->IsAltDown()) {
    if (!dialogs || !dialogs->DFWModalPreblur()) return false;
    ShowMotionBlurFrame();
    return true;
  }
  if (event->IsContextClick()) {
    const PreviewDialogAnswer answer = dialogs ? dialogs->DFWModalPreview() : kPreviewDialogCancelled;
    // The dialog has more than two answers. Any but cancelled writes the preferences, yet only the
    // confirmed one goes on to play. Without the dialog service the answer counts as cancelled.
    if (answer != kPreviewDialogCancelled) Prefs_WriteAndReport();
    if (answer != kPreviewDialogConfirmed) return false;
  }
  return PlayPreview(event->IsControlDown());
}

bool TWWindowView::PlayPreview(bool fromCurrent) {
  // The session's own range plays, whatever the output range.
  SimulationPlaybackServices* simulation = SimulationPlayback::Get();
  if (simulation && simulation->SimulationTakesPlayback()) return simulation->SimulationRun(*this);
  const OutputRange range = Time_OutputRange();
  // Range mode 3, or a range whose first and last are equal, say 10 and 10, leaves nothing to
  // play: a note is shown and the false answer keeps the caller from posting a change.
  if (gProjectTime.rangeMode == 3 || range.first == range.last) {
    if (UserFeedbackServices* user = UserFeedback::Get()) {
      FWDynamicString text;
      GetIndStringToFWString(text, kAlertStrings, kNoPreviewRange);
      user->ShowAlert(kAlertNote, text);
    }
    return false;
  }
  StartPreview(fromCurrent, 0);
  return true;
}

bool TWWindowView::SetViewSizeByDialog() {
  WindowSizeServices* dialog = WindowSizeDialog::Get();
  const FWRect area = GetDrawArea();
  // The draw area's size goes in as the starting value and the dialog overwrites it with the size
  // wanted.
  std::int32_t width = area.Width(), height = area.Height();
  if (!dialog || !dialog->DFWModalWindowSize(GetKind(), &width, &height)) return false;
  // The window's size is its client area: the frame (none when frameless),
  // the draw area and the strip.
  const FWRect client = UpdateClientRect();
  // The dialog speaks of the draw area, so the margins are added back. With a client area of 660
  // by 520 around a draw area of 640 by 480, asking for 800 by 600 sets 820 by 640.
  SetSize(width + (client.Width() - area.Width()), height + (client.Height() - area.Height()));
  // When the display cannot be prepared at the new size, the old client size is set and prepared
  // again, and the caller hears that nothing changed.
  if (!PrepareDisplay()) {
    SetSize(client.Width(), client.Height());
    PrepareDisplay();
    return false;
  }
  Resized();
  InvalidateRect(nullptr);
  return true;
}

// Switches the direction and what depends on it, the title and the rulers, but posts no change.
// Its callers see to that: one through its true answer, the other directly.
void TWWindowView::ShowViewIndex(std::int32_t index) {
  SetViewKind(index);
  SetDocumentTitle(ViewWindowDocumentName());
  UpdateRulers();
  InvalidateView();
}

bool TWWindowView::ProjectionButtonClick(FWView* control) {
  ViewPopupServices* popups = ViewPopups::Get();
  if (!popups || !IsOrthographic()) return false;
  const std::int32_t index = popups->ViewIndexPopup(*viewSet_, GlobalCorner(this, control));
  // A cancelled menu and the direction already shown both count as no change, so neither marks the
  // project modified.
  if (index < 1 || index > 6 || index == GetCurrentViewKind()) return false;
  ShowViewIndex(index);
  return true;
}

void TWWindowView::ShadeModeClick(FWView* control, FWEvent* event) {
  if (event->IsContextClick()) {
    // The picture of the lit, shaded mode once, without changing the mode.
    SetImageLayers();
    const std::int32_t saved = viewSet_->GetShadeMode();
    viewSet_->SetShadeMode(8);
    // The interrupt is restarted and the old picture invalidated before the complete draw. Mode 8
    // is set only for that draw; putting the saved mode back draws nothing, so the picture remains
    // until the next redraw.
    drawInterrupt_->Restart();
    shadeRec_->Invalidate();
    shadeRec_->DrawComplete(*viewSet_, nullptr, GetKind(), viewOptions_);
    viewSet_->SetShadeMode(saved);
    return;
  }
  if (ViewPopupServices* popups = ViewPopups::Get())
    popups->ShadeModePopup(this, GlobalCorner(this, control), viewOptions_, event->IsShiftDown());
}

bool TWWindowView::DoContextClick(FWEvent* event) {
  if (!event) return false;
  if (!GetContentRect().Contains(event->where)) {
    // On the frame: the direction menu, or the camera window's effectors.
    ViewPopupServices* popups = ViewPopups::Get();
    if (!popups || PreviewRunning()) return false;
    if (IsOrthographic()) {
      const std::int32_t index = popups->ViewIndexPopupAtMouse(*viewSet_);
      if (index >= 1 && index <= 6 && index != GetCurrentViewKind()) ShowViewIndex(index), PostModifiedStep();
    } else if (GetKind() == kCameraView) {
      popups->CameraViewEffectorPopupAtMouse(GetKind());
    }
    return false;
  }
  // These clicks are treated as ordinary presses. During a preview, DoMouseDown stops it if it
  // runs in this window and otherwise ignores the click. The answer is true in either case, so no
  // menu opens.
  if (PreviewRunning() ||
      (event->modifiers & (kShiftModifier | kAltModifier | kControlModifier | kSpaceModifier))) {
    DoMouseDown(event);
    return true;
  }
  const PickingWindowScope picking(this);
  Element* element = nullptr;
  std::int16_t code = 0;
  // The pick only decides which menu opens; the selection is not changed here.
  const bool hit = PickAt(event->where, false, &element, &code);
  if (ViewContextMenuServices* menus = ViewContextMenus::Get()) {
    if (hit)
      menus->ShowElementContextMenu(element, event->globalWhere);
    else
      menus->ShowViewContextMenu(event->globalWhere);
  }
  return true;
}

bool TWWindowView::HandleControlHit(FWEventHandler* control, FWEvent* event) {
  auto* view = dynamic_cast<FWView*>(control);
  // Preview controls come first and are the only hits that skip the base class. The others reach
  // it after their own action, as does a control that is not a view.
  if (view && PreviewControlHit(view->GetItemId())) return true;
  ViewPopupServices* popups = ViewPopups::Get();
  if (view && event) {
    switch (view->GetItemId()) {
      case kShadingControl:
        ShadeModeClick(view, event);
        break;
      case kSnapshotControl:
        if (popups) popups->TakeSnapshotPopup(GetKind(), GlobalCorner(this, view));
        break;
      case kRotoscopeControl:
        if (popups && (event->IsContextClick() ? popups->RotoscopePopupB(GlobalCorner(this, view))
                                               : popups->RotoscopePopup(GlobalCorner(this, view))))
          Element_PostChange(kChangeRotoscope, nullptr, kRotoscopeMask);
        break;
      case kProjectionControl:
        if (ProjectionButtonClick(view)) PostModifiedStep();
        break;
      case kCameraModeControl:
        // Commands count from 1 and button states from 0, so command 3 sets state 2. A command of
        // 0 leaves the button as it was.
        if (const std::int32_t command = popups ? popups->CameraViewPopup(GlobalCorner(this, view)) : 0; command > 0)
          if (auto* button = dynamic_cast<FWMultiIconButton*>(view)) {
            // Its icons follow the modes: the base icon plus the mode.
            FWDrawContext pen(view);
            button->SetState(command - 1, &pen);
          }
        break;
      case kCameraEffectorControl:
        if (popups) popups->CameraViewEffectorPopup(GlobalCorner(this, view));
        break;
      case kFieldChartControl:
        // The chart's parts are preferences: kept at once.
        if (event->IsContextClick() && popups && popups->FieldChartPopup(GlobalCorner(this, view))) {
          PostRedrawOf(GetKind());
          Prefs_Write();
        }
        break;
      case kZoomControl:
        if (ZoomButtonClick(view, event)) PostModifiedStep(), PostRedrawOf(GetKind());
        break;
      case kPreviewControl:
        if (PreviewButtonClick(event)) PostModifiedStep();
        break;
      case kViewSizeControl:
        if (SetViewSizeByDialog()) PostModifiedStep();
        break;
      default: break;
    }
  }
  return TWWindow::HandleControlHit(control, event);
}
