/*
 * Draws the layout window and routes its mouse and key input between the grid, the scroll bars and
 * the zoom button. The view frees the model and owns the cell editor's field; the scroll bar
 * widgets hold nothing lasting, because LayoutScrollBar_Get derives their place and value from the
 * model for each draw or press and LayoutScrollBar_Set writes a new value back. SetWindow must run
 * before SetFrame, since it makes the model that the frame lays out. TWWindowLayout_Create builds
 * the single window and installs its state and drawing service once the native window and the
 * model exist; the destructors withdraw them.
 */
#include "animator/views/timeline/layout_window.h"

#include <algorithm>
#include <cmath>

#include "animator/layout/layout_draw_grid.h"
#include "animator/layout/layout_edit.h"
#include "animator/layout/layout_entry.h"
#include "animator/layout/layout_images.h"
#include "animator/layout/layout_resize.h"
#include "animator/layout/layout_sheet_select.h"
#include "animator/layout/layout_time_drag.h"
#include "animator/layout/layout_window_services.h"
#include "animator/channels/curves/project_time.h"
#include "animator/views/timeline/layout_tool_strip.h"
#include "animator/views/timeline/layout_time_edit.h"
#include "animator/views/time_drag_services.h"
#include "animator/views/view_mouse_tracking.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/icon_buttons.h"
#include "framework/draw/disk_image.h"
#include "framework/draw/image_buffer.h"
#include "base/ticks.h"
#include "framework/draw_context.h"
#include "framework/event.h"
#include "framework/platform_utilities.h"
#include "framework/window_system.h"

const std::int32_t kLayoutViewIcons[43] = {610, 611, 627, 629, 632, 634, 635, 633, 631, 630, 618, 619, 620, 615, 617,
                                           622, 624, 621, 623, 628, 277, 284, 264, 286, 273, 278, 281, 285, 269, 270,
                                           271, 275, 272, 276, 279, 280, 282, 283, 287, 288, 263, 340, 341};

namespace {

constexpr int kStripHeight = 16;
// Null until TWWindowLayout_Create makes the window and again once it is destroyed, so the drawing
// service below checks it on each call.
TWWindowLayout* gLayoutWindow = nullptr;

// Marked rows and the editor show at the next expose of the whole view,
// which draws them as the window's own drawing does.
class LayoutWindowRepaint final : public LayoutWindowServices {
 public:
  void LayoutWindow_Repaint(std::int32_t) override {
    if (gLayoutWindow && gLayoutWindow->View()) gLayoutWindow->View()->Invalidate();
  }
  // The callback is not called at all when the window is missing or hidden, so it must do nothing
  // but draw.
  void LayoutWindow_DrawNow(const std::function<void(FWDrawContext&)>& draw) override {
    if (!gLayoutWindow || !gLayoutWindow->View() || !gLayoutWindow->IsVisible()) return;
    FWDrawContext context(gLayoutWindow->View());
    draw(context);
  }
};
LayoutWindowRepaint gRepaint;

// Panes count from 1. Null means that there is no time pane, which zooming and hand scrolling take
// as nothing to do.
LayoutPane* TimePane(LayoutModel* model) {
  if (!model) return nullptr;
  const std::int32_t slot = LayoutGrid_PaneIndexOf(&model->grid, kPaneTimeBar);
  if (slot < 1 || slot > model->grid.paneCount) return nullptr;
  return &model->grid.panes[slot];
}

// The grid lies below the tool strip.
FWRect BelowStrip(const FWRect& r) { return FWRect(r.left, std::min<int>(r.bottom, r.top + kStripHeight), r.right, r.bottom); }

bool SpaceHeld() { return FWIsKeyDown(FWKey::kSpace); }

// The edges themselves do not count: a frame from 100 to 116 takes 101 to 115.
bool StrictlyInside(const FWRect& r, FWPoint p) { return p.h > r.left && p.h < r.right && p.v > r.top && p.v < r.bottom; }

// The time pane's bar moves in steps of its column time.
double TimeStep(const LayoutScrollState& s) { return s.step > 0 && std::isfinite(s.step) ? s.step : 1.0 / 30; }

}  // namespace

// False means that the bar is not shown; the output may then be partly filled and must not be
// used.
bool LayoutScrollBar_Get(LayoutModel* model, std::int32_t bar, LayoutScrollBarState* out) {
  if (!model || !out) return false;
  LayoutGrid& grid = model->grid;
  const FWRect& f = grid.frame;
  if (f.IsEmpty()) return false;
  if (bar == kLayoutRowScroller) {
    out->frame = FWRect(f.right, grid.panesArea.top, f.right + kLayoutScrollBarWidth, f.bottom);
    // The bar counts from 0 and the rows from 1: with 40 rows the range is 0 to 39 and top row 5
    // gives value 4. An empty grid gives a range of 0.
    out->maximum = std::max(0, grid.rowCount - 1);
    out->value = std::clamp(grid.topRow - 1, 0, out->maximum);
    return out->frame.Height() > 0;
  }
  if (bar != kLayoutPane2Bar && bar != kLayoutPane3Bar) return false;
  // A pane bar's number is also the slot of its pane, so it indexes the panes directly.
  const std::int32_t slot = bar;
  if (slot > std::min(grid.visiblePaneCount, grid.paneCount)) return false;
  LayoutPane& pane = grid.panes[slot];
  if (!pane.hasScroller || !pane.shown) return false;
  out->frame = FWRect(pane.rect.left, f.bottom, pane.rect.right, f.bottom + kLayoutScrollBarWidth);
  // The zoom button takes the right end of this bar, so the bar gives up one square's width.
  if (slot == 3 && !LayoutZoomButton_Rect(model).IsEmpty()) out->frame.right -= kLayoutScrollBarWidth;
  if (out->frame.Width() <= 0) return false;
  const LayoutScrollState& s = pane.scroller;
  if (pane.id == kPaneTimeBar) {
    // A damaged axis shows an empty bar rather than a range of nonsense.
    const double step = TimeStep(s);
    // The range is what lies outside the visible span, counted in steps. Times 0 to 10 at scale 50
    // in a pane 200 wide show a span of 4, so with a step of 0.5 the maximum is (10 - 4) / 0.5 =
    // 12.
    const double span = s.scale > 0 && std::isfinite(s.scale) ? pane.rect.Width() / s.scale : 0;
    const double steps = (s.timeEnd - s.timeStart - span) / step;
    // When everything fits, the steps are zero or negative and the maximum is 0. The cap of 1e9
    // keeps the conversion within 32 bits.
    out->maximum = std::isfinite(steps) && steps > 0 ? std::int32_t(std::min(std::ceil(steps), 1e9)) : 0;
    const double at = (s.first - s.timeStart) / step;
    // The start is rounded to the nearest step: 1.3 past the first time with a step of 0.5 is 2.6
    // steps, shown as 3.
    out->value = std::isfinite(at) ? std::int32_t(std::clamp(std::round(at), 0.0, double(out->maximum))) : 0;
    return true;
  }
  // A negative maximum is raised to 0 first, because std::clamp needs its lower bound not to
  // exceed its upper one.
  out->maximum = std::max(0, s.maximum);
  out->value = std::clamp(s.value, 0, out->maximum);
  return true;
}

// Takes the units that LayoutScrollBar_Get gives and clamps to its range, so a value past the end
// lands on the end. A bar that is not shown ignores the call.
void LayoutScrollBar_Set(LayoutModel* model, std::int32_t bar, std::int32_t value) {
  LayoutScrollBarState state;
  if (!LayoutScrollBar_Get(model, bar, &state)) return;
  value = std::clamp(value, 0, state.maximum);
  LayoutGrid& grid = model->grid;
  if (bar == kLayoutRowScroller) {
    grid.vertical.value = value;
  } else {
    LayoutPane& pane = grid.panes[bar];
    if (pane.id == kPaneTimeBar) {
      // The inverse of the reading above: value 3 with a step of 0.5 starts the pane 1.5 after the
      // first time. The return leaves out the re-reading and the editor refresh below.
      pane.scroller.first = pane.scroller.timeStart + value * TimeStep(pane.scroller);
      return;
    }
    pane.scroller.value = value;
    if (pane.mode == 2) pane.scroller.first = value;
  }
  // The first visible row and the panes' offsets follow the values.
  LayoutGrid_ReadScrollers(&grid);
  LayoutEdit_Refresh(model);
}

// An empty rectangle means that there is no button; drawing, hit testing and the length of pane
// 3's bar all rely on that. The width check keeps the square within its pane.
FWRect LayoutZoomButton_Rect(LayoutModel* model) {
  if (!model) return FWRect();
  LayoutGrid& grid = model->grid;
  if (grid.visiblePaneCount < 3 || grid.paneCount < 3) return FWRect();
  const LayoutPane& pane = grid.panes[3];
  if (pane.id != kPaneTimeBar || !pane.hasButton || pane.rect.Width() < kLayoutScrollBarWidth) return FWRect();
  const int bottom = grid.frame.bottom;
  return FWRect(pane.rect.right - kLayoutScrollBarWidth, bottom, pane.rect.right, bottom + kLayoutScrollBarWidth);
}

// 0 means that no icon is drawn. Buttons 1 and 3 show the current mode, so order mode 6 gives 633
// and a mode out of range gives 0; their entries in kFixed are not reached.
std::int32_t LayoutToolStrip_Icon(std::int32_t button, std::int16_t orderMode, std::int16_t snapMode) {
  static const std::int32_t kOrderIcons[9] = {610, 611, 627, 629, 632, 633, 631, 634, 635};
  static const std::int32_t kSnapIcons[3] = {618, 619, 620};
  static const std::int32_t kFixed[26] = {0,   630, 0,   615, 616, 617, 622, 624, 621, 623, 628, 277, 284,
                                          264, 286, 273, 278, 285, 281, 269, 270, 287, 288, 263, 340, 341};
  if (button == 1) return orderMode >= 1 && orderMode <= 9 ? kOrderIcons[orderMode - 1] : 0;
  if (button == 3) return snapMode >= 1 && snapMode <= 3 ? kSnapIcons[snapMode - 1] : 0;
  return button >= 1 && button <= 26 ? kFixed[button - 1] : 0;
}

// Changes the scale while the time at the centre stays on its pixel. With first 0, scale 50 and
// centre 2 the offset is 100 pixels; at scale 100 first becomes 2 - 100 / 100 = 1, and time 2 is
// still 100 pixels in. If the old scale is not positive there is no offset to keep, and the centre
// goes to the middle of the pane.
void LayoutZoom_SetScaleAbout(LayoutScrollState& axis, int visibleWidth, double scale, double centre) {
  // Zero, subnormal and infinite scales cannot be zoomed back from.
  if (!(scale > 0) || !std::isnormal(scale)) return;
  const double half = visibleWidth / 2.0;
  const double offset = axis.scale > 0 ? (centre - axis.first) * axis.scale : half;
  const double first = centre - offset / scale;
  // The axis is written only after both new values have passed, so a refused zoom leaves it as it
  // was.
  if (!std::isfinite(first)) return;
  axis.scale = scale;
  axis.first = first;
}

// Direction 0 fits the whole time range into the width: 200 pixels for times 0 to 10 give scale
// 20. A negative direction doubles the scale and a positive one halves it, both about the middle
// of the pane.
void LayoutZoom_Apply(LayoutScrollState& axis, int visibleWidth, std::int32_t direction) {
  if (visibleWidth <= 0) return;
  if (direction == 0) {
    const double span = axis.timeEnd - axis.timeStart, scale = visibleWidth / span;
    // The negated comparison refuses a NaN span along with zero and negative ones, before anything
    // is written.
    if (!(span > 0) || !std::isnormal(scale)) return;
    axis.scale = scale;
    axis.first = axis.timeStart;
    return;
  }
  if (!(axis.scale > 0)) return;
  const double centre = axis.first + visibleWidth / 2.0 / axis.scale;
  LayoutZoom_SetScaleAbout(axis, visibleWidth, direction < 0 ? axis.scale * 2 : axis.scale / 2, centre);
}

// The factor grows by 1 for each 40 pixels: 40 to the right doubles the scale, 40 to the left
// halves it, and 0 leaves it. Since a leftward drag divides, the result never turns negative or
// reaches zero from an ordinary starting scale.
double LayoutZoom_DragScale(double startScale, int d) {
  const double f = std::abs(d) / 40.0 + 1;
  return d >= 0 ? startScale * f : startScale / f;
}

// --- The view.

TWWindowLayoutView::TWWindowLayoutView() {
  // Drawing a colour icon acquires and releases it each time: these keep the
  // strip's icons loaded while the view exists.
  for (std::int32_t id : kLayoutViewIcons) icons_.push_back(DiskImage::Acquire(id, Atlas::MakeFourCC("cicn")));
  // Paired with LayoutImages_Release in the destructor.
  LayoutImages_Load();
  ResetSettings();
}

// The model only borrows the editor's field, so its pointer is cleared before the field goes with
// the view's members. The installed state is withdrawn only if it is this view's own, and before
// the model it points to is freed.
TWWindowLayoutView::~TWWindowLayoutView() {
  if (state_.model && state_.model->editor == editor_.get()) state_.model->editor = nullptr;
  LayoutImages_Release();
  for (DiskImage* icon : icons_) DiskImage::Release(icon);
  if (LayoutWindowState::Get() == &state_) LayoutWindowState::Install(nullptr);
  LayoutModel_Free(state_.model);
  state_.model = nullptr;
}

// The model has to be carried across: the fresh state would overwrite the pointer through which
// the destructor frees it.
void TWWindowLayoutView::ResetSettings() {
  LayoutModel* model = state_.model;
  state_ = LayoutViewState{};
  state_.model = model;
}

// May run again for the same window, as TWWindowLayout::ResetContent does: the model, the button
// and the editor are made only when missing, while the settings are reset each time. With a null
// window only the base class is told.
void TWWindowLayoutView::SetWindow(FWWindow* window) {
  FWView::SetWindow(window);
  if (!window) return;
  window->ViewMngr().SetFocusView(this);
  Register();
  if (!state_.model) {
    state_.model = LayoutModel_New();
    // The window's content rectangle serves here because the view may not have its frame yet;
    // SetFrame lays the model out again.
    if (state_.model) Layout_Resize(state_.model, BelowStrip(window->GetContentRect()));
  }
  // Comes after the model, from which the button's rectangle is computed.
  if (state_.model && !zoom_) {
    // Drawn and pressed through the view, not the window's view tree:
    // 4002 at rest, 3002 while pressed.
    zoom_ = std::make_unique<FWIconPushButton>(window, LayoutZoomButton_Rect(state_.model), 3002, 4002, false);
    for (FWListScroll& bar : bars_) bar.SetWindow(window);
  }
  if (state_.model && !editor_) {
    editor_ = std::make_unique<EditText>();
    editor_->Create(window, FWRect(0, 0, 60, 16), nullptr);
    editor_->SetVisible(false);
    // The Edit menu's Undo reaches the field as its undo key.
    editor_->SetUndo(true);
    // The view keeps ownership; the destructor clears this pointer.
    state_.model->editor = editor_.get();
  }
  ResetSettings();
}

// The grid is resized before the button is placed, because the button's rectangle follows from the
// new grid frame.
void TWWindowLayoutView::SetFrame(const FWRect& frame) {
  FWView::SetFrame(frame);
  if (state_.model) Layout_Resize(state_.model, BelowStrip(frame));
  if (zoom_) zoom_->SetFrame(LayoutZoomButton_Rect(state_.model));
}

// Only the scroll bars look different in an inactive window, so only their frames are invalidated.
// The flag is stored even without a window or a model, and the next draw uses it.
void TWWindowLayoutView::SetActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  if (!state_.model || !GetWindow()) return;
  for (std::int32_t bar = kLayoutRowScroller; bar <= kLayoutPane3Bar; ++bar) {
    LayoutScrollBarState s;
    if (LayoutScrollBar_Get(state_.model, bar, &s)) GetWindow()->InvalidateRect(&s.frame);
  }
}

// Commits typed text once its due time, edit.ticks, has come. The signed difference also holds
// when a 32-bit counter wraps: due at 5 with the counter at 0xFFFFFFF0 gives -21, which is not due
// yet.
void TWWindowLayoutView::DoIdle() {
  LayoutModel* model = state_.model;
  if (!model || !model->edit.active || !model->edit.typed || !GetWindow()) return;
  if (std::int32_t(FWTickCount() - model->edit.ticks) < 0) return;
  FWDrawContext context(this);
  LayoutEdit_Commit(model, &context);
  // Without this the next idle call would find the same due time passed and commit again.
  model->edit.typed = false;
}

// Leaves out the right and bottom edges, where the bars and the zoom button lie, but still
// includes the tool strip at the top. A press on the strip therefore reaches HandleGridClick too.
FWRect TWWindowLayoutView::GridArea() const {
  const FWRect f = GetFrame();
  return FWRect(f.left, f.top, f.right - kLayoutScrollBarWidth, f.bottom - kLayoutScrollBarWidth);
}

void TWWindowLayoutView::DrawToolStrip(FWDrawContext* context) {
  const FWRect f = GetFrame();
  const FWRect strip(f.left, f.top, f.right, f.top + kStripHeight);
  context->PaintRectWithColor(&strip, FWColor::RGB(200, 200, 200));
  for (std::int32_t n = 1; n <= kLayoutToolButtons; ++n) {
    const std::int32_t id = LayoutToolStrip_Icon(n, state_.orderMode, state_.snapMode);
    // A button without an icon, or whose icon does not load, shows the bare grey of the strip.
    if (!id) continue;
    DiskImage* icon = DiskImage::Acquire(id, Atlas::MakeFourCC("cicn"));
    if (!icon) continue;
    FWRect r = LayoutToolStrip_ButtonRect(n);
    r.Offset(f.left, f.top);
    context->DrawImage(icon, r);
    DiskImage::Release(icon);
  }
}

// The whole frame is erased first, so a view without a model shows plain white.
void TWWindowLayoutView::Draw(FWDrawContext* context) {
  if (!context) return;
  const FWRect f = GetFrame();
  FWClipSaver clip(context, f);
  context->EraseRectWithColor(&f, FWColor::RGB(255, 255, 255));
  if (!state_.model) return;
  DrawToolStrip(context);
  DrawGrid(context);
}

void TWWindowLayoutView::DrawGrid(FWDrawContext* context) {
  if (!context || !state_.model) return;
  {
    const FWRect area = GridArea();
    // The clip keeps the rows from painting over the bars. It ends with this block, because the
    // bars and the zoom button drawn next lie along the outside of this area.
    FWClipSaver clip(context, area);
    LayoutDraw_All(state_.model, *context, &area);
  }
  for (std::int32_t bar = kLayoutRowScroller; bar <= kLayoutPane3Bar; ++bar) DrawScrollBar(context, bar);
  if (zoom_ && !LayoutZoomButton_Rect(state_.model).IsEmpty()) zoom_->Draw(context);
}

// The slot also serves as the bar number. With pane 3 the zoom button is drawn again, as it sits
// at the end of that pane's bar.
void TWWindowLayoutView::DrawOnePane(FWDrawContext* context, std::int32_t slot) {
  LayoutModel* model = state_.model;
  if (!context || !model || !model->grid.Pane(slot)) return;
  {
    FWClipSaver clip(context, GridArea());
    LayoutDraw_Pane(model, *context, slot, true);
  }
  DrawScrollBar(context, slot);
  if (slot == 3 && zoom_ && !LayoutZoomButton_Rect(model).IsEmpty()) zoom_->Draw(context);
}

// The widget is loaded afresh from the model for each draw, so a changed model needs no separate
// update of its bars.
void TWWindowLayoutView::DrawScrollBar(FWDrawContext* context, std::int32_t bar) {
  LayoutScrollBarState s;
  if (!LayoutScrollBar_Get(state_.model, bar, &s)) return;
  // Bars count from 1, the widgets from 0.
  FWListScroll& widget = bars_[bar - 1];
  widget.SetFrame(s.frame);
  // An inactive window's bars show no thumb.
  widget.SetMaximumNoDraw(active_ ? float(s.maximum) : 0.0f);
  widget.SetValueNoDraw(active_ ? float(s.value) : 0.0f);
  FWClipSaver clip(context, s.frame);
  widget.Draw(context);
}

// Composes the grid in a buffer and copies it in one go, so the screen never shows the erased
// white in between.
void TWWindowLayoutView::RedrawGridOffScreen() {
  FWWindow* window = GetWindow();
  if (!window || !state_.model) return;
  const FWRect content = GetFrame();
  if (content.IsEmpty()) return;
  ImageBuffer image(content);
  image.Allocate();
  FWDrawContext* offscreen = image.GetDrawContext();
  if (!offscreen) return;
  offscreen->EraseRectWithColor(&content, FWColor::RGB(255, 255, 255));
  DrawGrid(offscreen);
  FWDrawContext onscreen(this);
  // The strip is not drawn into the buffer, so copying the whole frame would wipe it off the
  // screen.
  const FWRect below = BelowStrip(content);
  onscreen.CopyBits(&image, below, below);
}

// Each value the widget reports during the drag is written to the model and drawn at once. The row
// scroller moves the rows of all panes, so it redraws the whole grid; a pane's bar redraws only
// its pane.
void TWWindowLayoutView::TrackScrollBar(std::int32_t bar, FWPoint where) {
  LayoutScrollBarState s;
  if (!LayoutScrollBar_Get(state_.model, bar, &s)) return;
  FWListScroll& widget = bars_[bar - 1];
  widget.SetFrame(s.frame);
  // The real range is loaded here even for an inactive window, whose bars DrawScrollBar leaves at
  // 0, so that the drag has a range to move in.
  widget.SetMaximumNoDraw(float(s.maximum));
  widget.SetValueNoDraw(float(s.value));
  widget.Track(where, [this, bar](void*, FWListScroll* scroll) {
    LayoutScrollBar_Set(state_.model, bar, std::int32_t(scroll->GetValue()));
    if (bar == kLayoutRowScroller) {
      RedrawGridOffScreen();
      return;
    }
    FWDrawContext context(this);
    DrawOnePane(&context, bar);
  }, nullptr);
}

// Alt is tested first and shows the whole time range, moved mouse or not. Otherwise a moved mouse
// zooms by dragging, and a press that stays put halves the scale, or doubles it with Shift.
// Without the drag service every press without Alt counts as one that stayed put. The button is
// drawn directly, pressed before the zoom and at rest after it.
void TWWindowLayoutView::ZoomButtonClick(FWEvent* event) {
  if (!event || !zoom_) return;
  zoom_->SetOn(1);
  {
    FWDrawContext context(this);
    zoom_->Draw(&context);
  }
  TimeDragServices* drag = TimeDragViews::Get();
  if (event->IsAltDown()) Zoom(0);
  else if (drag && drag->FWWaitMouseMoved(GetWindow(), event->where)) DragZoom(event);
  else Zoom(event->IsShiftDown() ? -1 : 1);
  zoom_->SetOn(0);
  FWDrawContext context(this);
  zoom_->Draw(&context);
}

bool TWWindowLayoutView::DoMouseDown(FWEvent* event) { return HandleClick(event); }
bool TWWindowLayoutView::DoKeyDown(FWEvent* event) { return HandleKey(event); }
bool TWWindowLayoutView::DoContextClick(FWEvent* event) { return HandleContextClick(event); }

// The grid area comes first and takes each press inside it, whether or not something there
// responds. False leaves the press to the caller.
bool TWWindowLayoutView::HandleClick(FWEvent* event) {
  if (!event || !state_.model) return false;
  if (GridArea().Contains(event->where)) {
    if (SpaceHeld()) HandScroll(event);
    else HandleGridClick(event);
    return true;
  }
  for (std::int32_t bar = kLayoutRowScroller; bar <= kLayoutPane3Bar; ++bar) {
    LayoutScrollBarState s;
    if (!LayoutScrollBar_Get(state_.model, bar, &s) || !StrictlyInside(s.frame, event->where)) continue;
    TrackScrollBar(bar, event->where);
    return true;
  }
  if (LayoutZoomButton_Rect(state_.model).Contains(event->where)) {
    ZoomButtonClick(event);
    return true;
  }
  return false;
}

void TWWindowLayoutView::Zoom(std::int32_t direction) {
  LayoutPane* pane = TimePane(state_.model);
  if (!pane) return;
  // In and reset: the centre quarter grows to the pane; out: the pane
  // shrinks to it.
  const FWRect r = pane->rect;
  // A pane 400 wide starting at 0 gives a centre from 100 to 300.
  const FWRect centre(r.left + r.Width() / 4, r.top + r.Height() / 4, r.right - r.Width() / 4, r.bottom - r.Height() / 4);
  if (GetWindow()) {
    if (direction <= 0) AnimateZoomRect(GetWindow(), centre, r);
    else AnimateZoomRect(GetWindow(), r, centre);
  }
  // Zooms without a window too; only the animation needs one.
  LayoutZoom_Apply(pane->scroller, pane->rect.Width(), direction);
  Layout_MarkHeader(LayoutGrid_PaneIndexOf(&state_.model->grid, kPaneTimeBar));
  Invalidate();
}

void TWWindowLayoutView::DragZoom(FWEvent* event) {
  LayoutPane* pane = TimePane(state_.model);
  if (!pane || !event) return;
  const double start = pane->scroller.scale;
  const int width = pane->rect.Width();
  // The time that stays in place is chosen once, before the drag: the current time with Shift,
  // else the middle of the pane. The lower bound keeps a zero scale out of the divisor.
  const double centre = event->IsShiftDown() ? gProjectTime.currentTime
                                             : pane->scroller.first + width / 2.0 / std::max(start, 1e-9);
  const FWPoint press = event->where;
  FWPoint last = press;
  // The first pass runs even if the button is already up, so a quick drag still takes effect.
  for (bool first = true; first || FWIsMouseButtonDown(); first = false) {
    const FWPoint mouse = TimeDrag_ReadMouse(GetWindow());
    if (!first && mouse.h == last.h) continue;
    last = mouse;
    // Each pass starts from the scale at the press and the whole distance since, not from the last
    // pass. Moving back to the press therefore brings the first scale back, and no error builds
    // up.
    LayoutZoom_SetScaleAbout(pane->scroller, width, LayoutZoom_DragScale(start, mouse.h - press.h), centre);
  }
  Invalidate();
}

// Without a window the selection still follows the drag, with nothing drawn.
void TWWindowLayoutView::DragSheetSelection(FWEvent* event, std::int32_t slot, std::int32_t row,
                                            std::int32_t cell, std::int32_t column) {
  LayoutModel* model = state_.model;
  if (!event || !model || !model->grid.Pane(slot)) return;
  if (!GetWindow()) {
    ValueSheet_DragSelect(model, nullptr, nullptr, event->where, slot, row, cell, column);
    return;
  }
  FWDrawContext context(this);
  {
    // The drag toggles the highlight of what changes: the pane is drawn
    // first as the click left it.
    FWClipSaver clip(&context, GridArea());
    LayoutDraw_Pane(model, context, slot, true);
  }
  ValueSheet_DragSelect(model, &context, GetWindow(), event->where, slot, row, cell, column);
  // The drag leaves highlights toggled on screen, so all rows of the pane are marked and the view
  // is drawn again from the model.
  LayoutModel_MarkRows(model, slot, 1, model->grid.rowCount);
  Invalidate();
}

void TWWindowLayoutView::HandScroll(FWEvent* event) {
  LayoutModel* model = state_.model;
  LayoutPane* pane = TimePane(model);
  if (!pane || !event) return;
  // Movements are measured between reads of the mouse, so the first read
  // is the start.
  FWPoint last = TimeDrag_ReadMouse(GetWindow());
  pendingRowPixels_ = 0;
  while (FWIsMouseButtonDown()) {
    const FWPoint mouse = TimeDrag_ReadMouse(GetWindow());
    // Last minus current makes the contents follow the hand: a move to the left gives a positive
    // value and brings later times into view.
    int dh = last.h - mouse.h, dv = last.v - mouse.v;
    last = mouse;
    // X keeps only the horizontal movement, Y or Alt only the vertical. The last point has already
    // been moved on, so the dropped distance is not made up when the key is released.
    if (FWIsKeyDown('X')) dv = 0;
    if (FWIsKeyDown('Y') || FWIsKeyDown(FWKey::kAlt)) dh = 0;
    bool moved = false;
    LayoutScrollState& time = pane->scroller;
    if (dh != 0 && time.scale > 0) {
      const double span = pane->rect.Width() / time.scale;
      // The limits are widened to take in the present start, so a view already outside the time
      // range is not pulled back with a jump; it just cannot move further out.
      const double lowest = std::min(time.timeStart, time.first);
      const double highest = std::max(time.timeEnd - span, time.first);
      // Pixels become time through the scale: 10 pixels at scale 50 move the start by 0.2.
      const double next = std::clamp(time.first + dh / time.scale, lowest, highest);
      moved = next != time.first;
      time.first = next;
    }
    if (dv != 0 && model->grid.rowHeight > 0) {
      // Rows move whole and the remaining pixels are carried over: with rows 16 high, two moves of
      // 10 give one row and leave 4. Division truncates towards zero, so -20 likewise gives -1 row
      // and leaves -4.
      pendingRowPixels_ += dv;
      const int rows = pendingRowPixels_ / model->grid.rowHeight;
      pendingRowPixels_ -= rows * model->grid.rowHeight;
      // The top row counts from 1 and stays 1 in an empty grid.
      const std::int32_t top = std::clamp(model->grid.topRow + rows, 1, std::max(1, model->grid.rowCount));
      moved = moved || top != model->grid.topRow;
      model->grid.topRow = top;
    }
    if (moved) Invalidate();
  }
}

// Keys with Control or Alt are left to the caller. While a cell is being edited the editor gets
// all the others, so the arrows reach the text and not the cell selection.
bool TWWindowLayoutView::HandleKey(FWEvent* event) {
  if (!event || !state_.model || event->IsControlDown() || event->IsAltDown()) return false;
  const int key = int(event->message & 0xff);
  if (state_.model->editor && state_.model->edit.active) {
    FWDrawContext context(this);
    return LayoutEdit_Key(state_.model, &context, std::uint8_t(key), event->modifiers);
  }
  const bool extend = event->IsShiftDown();
  auto arrow = [&](int dx, int dy) {
    if (extend) return LayoutKeys_ExtendSelection(state_.model, dx, dy);
    return LayoutKeys_MoveSelection(state_.model, dx, dy);
  };
  switch (key) {
    case 28: return arrow(-1, 0);
    case 29: return arrow(1, 0);
    case 30: return arrow(0, -1);
    case 31: return arrow(0, 1);
    // Tab moves one cell to the right with or without Shift; it does not extend the selection.
    case 9: return LayoutKeys_MoveSelection(state_.model, 1, 0);
    default: return false;
  }
}

// --- The window.

TWWindowLayout::TWWindowLayout() : TWWindow(kLayoutWindow) {
  view_ = new TWWindowLayoutView;
  // Comes before SetFrame below, which can lay out the grid only once this call has made the
  // model.
  view_->SetWindow(this);
  if (!ViewMngr().GetViewTree()) ViewMngr().NewViewTree();
  ViewMngr().GetViewTree()->AddLastChild(view_);
  view_->SetItemId(1);
  view_->SetFrame(GetContentRect());
  SetGrowBoxSize(16, 16);
  const FWRect limits(120, 160, 32766, 32766);
  SetBounds(&limits);
}

// A window that is not the current one leaves the globals alone. The drawing service is withdrawn
// only if it is still this one, so a service installed by others stays.
TWWindowLayout::~TWWindowLayout() {
  if (gLayoutWindow != this) return;
  gLayoutWindow = nullptr;
  if (LayoutWindowDrawing::Get() == &gRepaint) LayoutWindowDrawing::Install(nullptr);
}

bool TWWindowLayout::Activate(bool on) {
  if (view_) view_->SetActive(on);
  return TWWindow::Activate(on);
}

bool TWWindowLayout::Moved() { return TWWindow::Moved(); }

bool TWWindowLayout::Resized() {
  LayoutControls();
  return TWWindow::Resized();
}

bool TWWindowLayout::CanClose() {
  Hide();
  return TWWindow::CanClose();
}

void TWWindowLayout::Show() {
  if (IsVisible()) return;
  FWWindow::Show();
  FWSelectWindow(this);
}

// Giving the view the same window again resets its settings but keeps its model, zoom button and
// editor, which already exist.
void TWWindowLayout::ResetContent() {
  if (!view_) return;
  view_->SetWindow(this);
}

void TWWindowLayout::SetDocumentTitle(const FWString& text) { SetTitle(text, false); }

// Variants 0 and 1 set a size and a place 30 in from the desktop's corner. Any other variant keeps
// the placement and only lays out the contents again.
void TWWindowLayout::ResetPlacement(std::int32_t variant) {
  if (variant == 0 || variant == 1) {
    FWRect desktop;
    FWGetDesktopRect(desktop);
    if (variant == 0) SetSize(550, 300);
    else SetSize(350, 120);
    MoveTo(desktop.left + 30, desktop.top + 30);
    NoteOwnPlacement();
  }
  Resized();
}

void TWWindowLayout::LayoutControls() {
  if (view_) view_->SetFrame(GetContentRect());
}

bool TWWindowLayout::GetControlHelp(FWPoint point, FWString& text) {
  return view_ && view_->Model() && LayoutToolStrip_GetHelp(view_, point, text);
}

// Gives 7 within one pixel of a pane's right edge, 1 over the open editor and 12 elsewhere. An
// edge at 200 takes 199 to 201, and it is tested first, so it wins where the editor touches it.
// The last visible pane is left out of the loop, as no pane follows it.
std::int16_t TWWindowLayout::HitCodeAt(FWPoint point) {
  LayoutModel* model = view_ ? view_->Model() : nullptr;
  if (!model) return 12;
  const LayoutGrid& grid = model->grid;
  const std::int32_t shown = std::min(grid.visiblePaneCount, grid.paneCount);
  for (std::int32_t slot = 1; slot < shown; ++slot) {
    const FWRect& r = grid.panes[slot].rect;
    if (std::abs(point.h - r.right) <= 1 && point.v >= grid.frame.top && point.v < grid.frame.bottom) return 7;
  }
  if (model->editor && model->edit.active && model->editor->GetFrame().Contains(point)) return 1;
  return 12;
}

// A further call finds the window and only returns true. An exception, a missing native window or
// a missing model ends with no window and false. The state and the drawing service are installed
// last, so neither is published for a window that failed these checks.
bool TWWindowLayout_Create() {
  if (gLayoutWindow) return true;
  try {
    gLayoutWindow = new TWWindowLayout;
  } catch (...) {
    gLayoutWindow = nullptr;
    return false;
  }
  if (!gLayoutWindow->GetNativeWindow() || !gLayoutWindow->View()->Model()) {
    delete gLayoutWindow;
    gLayoutWindow = nullptr;
    return false;
  }
  LayoutWindowState::Install(&gLayoutWindow->GetLayoutState());
  LayoutWindowDrawing::Install(&gRepaint);
  return true;
}

TWWindowLayout* GetTWWindowLayout() { return gLayoutWindow; }

// The destructor clears the pointer, so a second call deletes null, which does nothing, and
// TWWindowLayout_Create can build a new window afterwards.
void TWWindowLayout_Destroy() { delete gLayoutWindow; }
