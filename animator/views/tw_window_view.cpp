/*
 * Runs the four 3-D view windows: their control strip, stored views, engine, rulers, titles and
 * placement. PrepareDisplay keeps the engine matched to the draw area, and the size-changing paths
 * roll back when it fails. Changes to a view mark the drawing stale or post a redraw. Draw then
 * paints engines without a backing store in full, while DoIdle advances those with one in limited
 * steps. The free functions at the end create, show, hide, title and destroy the four windows
 * together as projects open and close.
 */
#include "animator/views/tw_window_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>

#include "animator/files/project_state.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/views/camera_image_frame.h"
#include "animator/views/rotoscope_plate.h"
#include "animator/views/view_window_records.h"

#include "animator/files/project_state.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/views/view_element.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/file_menu.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/views/TriD/trid_engine.h"
#include "animator/views/TriD/trid_port.h"
#include "animator/views/display_settings.h"
#include "animator/views/view_colours.h"
#include "animator/views/view_engines.h"
#include "animator/views/view_cursor_feedback.h"
#include "animator/views/view_rulers.h"
#include "animator/views/view_redraw_job.h"
#include "animator/views/view_strip_layout.h"
#include "framework/draw/image_buffer.h"
#include "base/fw_string.h"
#include "framework/alerts.h"
#include "framework/application.h"
#include "framework/view_manager.h"
#include "framework/controls/icon_buttons.h"
#include "framework/controls/jog_controller.h"
#include "framework/controls/static_text.h"
#include "framework/draw_context.h"
#include "framework/platform_utilities.h"
#include "framework/view.h"

namespace {

constexpr std::int32_t kTitleList = 25104;
constexpr std::int32_t kAlertList = 25102;
constexpr std::int32_t kHelpList = 25600;
constexpr int kStrip = 15;
// The frames around the coordinate readouts: the controls' shadow grey.
const FWColor kReadoutFrameColour = FWColor::RGB(119, 119, 119);
constexpr std::int32_t kViewKinds[] = {kTopView, kFrontView, kSideView, kCameraView};

// The program's project is the shell's project state; the framework's
// current document stands for it where a host runs views without one.
bool ProjectOpen() {
  return Project_State().open || (FWHasApp() && FWGetApp()->GetCurrentDocument() != nullptr);
}

void PostRedraw(std::int32_t kind) { Element_PostChange(kChangeRedrawView, ChangeNumber(kind), kChangeRedrawMask); }
void PostModified() { Element_PostChange(kChangeModified, nullptr, kChangeModifiedMask); }

// The application's screen areas are not numbered like the window kinds: kind 1 uses area 0 and
// the camera view uses area 1, while kinds 2 and 3 keep their numbers.
std::int32_t ScreenAreaOf(std::int32_t kind) {
  switch (kind) {
    case 1: return 0;
    case 2: return 2;
    case 3: return 3;
    default: return 1;
  }
}

}  // namespace

// Returns a reference, so callers both read and set the one shared value. Views copy it when they
// are built and in ResetContent; setting it does not change a window that is already showing.
bool& ViewRulersPreference() {
  static bool on = false;
  return on;
}

// Maps a view index to the value the projection button shows. An index outside 0 to 6 gives 0.
std::int32_t ProjectionValueForIndex(std::int32_t index) {
  switch (index) {
    case 0: return 273;
    case 1: return 33;
    case 2: return 20;
    case 3: return 17;
    case 4: return 4129;
    case 5: return 16404;
    case 6: return 4113;
    default: return 0;
  }
}

// The interrupt is built before shadeRec_, which needs its pointer, so its callback looks
// shadeRec_ up only when called and copes with null. The strip controls must exist before
// LayoutControls, which finds them by id. ResetContent then settles the ruler flag, turning it off
// for the camera view whatever the preference says.
TWWindowView::TWWindowView(std::int32_t kind) : TWWindow(kind) {
  rulersShown_ = ViewRulersPreference();
  drawInterrupt_ = std::make_unique<TWWindowDrawInterrupt>([this] { return shadeRec_ ? shadeRec_->GetEngine() : nullptr; });
  viewSet_ = std::make_unique<ViewSet>(kind == kCameraView);
  shadeRec_ = std::make_unique<WShadeRec>(this, drawInterrupt_.get());
  if (kind == kCameraView) shadeRec_->SetOverlayProc(&TheReblendFore());
  for (std::int32_t id : ViewControlIds(kind)) AddStripControl(id);
  SetGrowBoxSize(kStrip, kStrip);
  LayoutControls();
  ResetContent();
  // Untitled windows would pass for alerts; a window has its title from the start.
  SetDocumentTitle(ViewWindowDocumentName());
  EnsureRulerIdler();
  EnsureLocatorIdler();
}

// The cursor idlers and redraw jobs are told to forget this window while it still exists, so that
// they do not come back to it later.
TWWindowView::~TWWindowView() {
  EndPreview();
  CursorIdlers_Forget(this);
  RedrawJobs_ForgetView(this);
}

FWView* TWWindowView::FindControl(std::int32_t id) { return ViewMngr().FindViewById(id); }

// Every button starts in the same 15 by 15 cell; LayoutControls gives it its real place. Ids
// without a case of their own become static text, which is how the coordinate readouts are made.
void TWWindowView::AddStripControl(std::int32_t id) {
  const FWRect cell(0, 0, 15, 15);
  FWView* control = nullptr;
  switch (id) {
    case kZoomControl: control = new FWIconPushButton(this, cell, 4002, 3002, false); break;
    case kPreviewControl: control = new FWIconPushButton(this, cell, 136, 136, false); break;
    case kShadingControl: control = new FWIconPushButton(this, cell, 4006, 3006, false); break;
    case kSnapshotControl: control = new FWIconPushButton(this, cell, 140, 139, false); break;
    case kRotoscopeControl: control = new FWIconPushButton(this, cell, 135, 135, false); break;
    case kProjectionControl: {
      // The button starts from the window's kind, used as a view index: the front view, kind 2,
      // starts at 20. The camera view starts at 0.
      const std::int32_t value = GetKind() >= 1 && GetKind() <= 3 ? ProjectionValueForIndex(GetKind()) : 0;
      control = new FWProjectionButton(this, cell, value);
      break;
    }
    case kFieldChartControl: control = new FWIconPushButton(this, cell, 138, 137, false); break;
    case kCameraModeControl: control = new FWMultiIconButton(this, cell, 170, false); break;
    case kCameraEffectorControl: control = new FWIconPushButton(this, cell, 142, 142, false); break;
    case kViewSizeControl: control = new FWIconPushButton(this, cell, 145, 144, false); break;
    case kJogControl: control = new FWJogController(this, cell, 0, 0, 0, true); break;
    default: {
      auto* text = new StaticText();
      text->SetWindow(this);
      text->SetFrame(FWRect(0, 2, 80, 15));
      control = text;
      break;
    }
  }
  // The first control added creates the view tree that the later ones join.
  if (!ViewMngr().GetViewTree()) ViewMngr().NewViewTree();
  ViewMngr().GetViewTree()->AddLastChild(control);
  // Joining the window numbers the view: the strip's id comes after.
  control->SetItemId(id);
}

// Control ids 1 to 10 double as positions in the help string list. Ids this window has no control
// for are skipped, the first frame holding the point wins, and an empty string counts as no help.
bool TWWindowView::GetControlHelp(FWPoint point, FWString& text) {
  for (std::int32_t id = 1; id <= 10; ++id) {
    FWView* control = FindControl(id);
    if (control && control->GetFrame().Contains(point)) {
      text.SetFromStringList(kHelpList, id);
      return text.Length() > 0;
    }
  }
  return false;
}

// What the engine draws into: the content less the 15-unit control strip. Content 200 high
// starting at 0 gives a bottom of 185.
FWRect TWWindowView::GetDrawArea() const {
  FWRect r = GetContentRect();
  r.bottom = std::int16_t(r.bottom - kStrip);
  return r;
}

// The part of the draw area the view is fitted to. Its bottom lies one unit higher than the draw
// area's, at 184 for content 200 high, and shown rulers also take space at the top and left. It
// changes with rulersShown_, so the frames must be fitted again after a toggle.
FWRect TWWindowView::GetViewArea() const {
  FWRect r = GetContentRect();
  if (rulersShown_) r.top = std::int16_t(r.top + kRulerStrip), r.left = std::int16_t(r.left + 16);
  r.bottom = std::int16_t(r.bottom - 16);
  return r;
}

void TWWindowView::LayoutControls() {
  for (const StripPlace& p : LayoutViewStrip(GetKind(), GetContentRect()))
    if (FWView* control = FindControl(p.id)) control->SetFrame(p.rect);
}

void TWWindowView::ResetContent() {
  const std::int32_t kind = GetKind();
  if (kind >= 1 && kind <= 3) {
    viewSet_->Reset(std::int16_t(kind));
    rulersShown_ = ViewRulersPreference();
  } else {
    viewSet_->Reset(1);
    rulersShown_ = false;
  }
  shadeRec_->MarkUpToDate();
}

// The camera view names its element when it has one, using string 16 with two parameters, else
// string 15. For the other windows, view indexes 1 to 6 pick strings 9 to 14, so index 3 uses
// string 11. Any other index shows the bare document name.
void TWWindowView::SetDocumentTitle(const FWString& name) {
  FWDynamicString title;
  const std::int32_t n = viewSet_->GetCurrentIndex();
  if (GetKind() == kCameraView) {
    if (Element* element = GetViewElement()) {
      FWDynamicString elementName;
      Element_GetName(element, elementName);
      title.SetFromStringList(kTitleList, 16);
      title.SubstituteParam(elementName, 0);
      title.SubstituteParam(name, 1);
    } else {
      title.SetFromStringList(kTitleList, 15);
      title.SubstituteParam(name, 0);
    }
  } else if (n >= 1 && n <= 6) {
    title.SetFromStringList(kTitleList, 8 + n);
    title.SubstituteParam(name, 0);
  } else {
    title = name;
  }
  SetTitle(title, true);
}

// The old corner and client size are read before anything moves, so they can be put back if the
// new size cannot be drawn. Variants other than 0 and 1 change nothing.
void TWWindowView::ResetPlacement(std::int32_t mode) {
  std::int32_t h = 0, v = 0;
  GetPosition(h, v);
  const FWRect client = GetClientRect();
  if (mode == 0) {
    FWRect r;
    FWGetApp()->GetScreenRect(ScreenAreaOf(GetKind()), r);
    SetSize(r.Width(), r.Height());
    MoveTo(r.left, r.top);
  } else if (mode == 1) {
    FWRect d;
    FWGetDesktopRect(d);
    // A desktop of 1600 by 1200 gives each view 800 by 600: top view upper left, camera upper
    // right, side view lower left and front view lower right.
    const int halfW = d.Width() / 2, halfH = d.Height() / 2;
    SetSize(halfW, halfH);
    switch (GetKind()) {
      case 1: MoveTo(1, d.top); break;
      case 4: MoveTo(d.left + halfW + 1, d.top); break;
      case 3: MoveTo(1, d.top + halfH); break;
      case 2: MoveTo(d.left + halfW + 1, d.top + halfH); break;
      default: break;
    }
  } else {
    return;
  }
  // A hidden window skips this check; Show prepares it later.
  if (IsVisible() && !PrepareDisplay()) {
    SetSize(client.Width(), client.Height());
    MoveTo(h, v);
    NoteOwnPlacement();
    return;
  }
  // The placement must be noted before Resized runs. Resized then finds the window at its own
  // placement and does not mark the project modified.
  NoteOwnPlacement();
  Resized();
  InvalidateRect(nullptr);
}

// Makes sure an engine fits the current draw area. When the port's bounds already match, it
// returns at once, so repeated calls cost little. True means the window may stay as it is, not
// that an engine exists. On false the user has been told if a feedback service is present, and the
// caller must undo its change or stay hidden.
bool TWWindowView::PrepareDisplay() {
  const FWRect area = GetDrawArea();
  Engine3D::TriD_WindowPort* port = shadeRec_->GetWindowPort();
  Engine3D::TriD_Engine* engine = shadeRec_->GetEngine();
  if (engine && port && port->GetBounds() == area) return true;
  // The textures the old engine prepared stay with a clone until purged.
  if (engine) LiveEngines_Add(engine->Clone(), true);
  if (area.IsEmpty()) {
    // A window shrunk below its strip has nothing to draw into: it shows
    // without an engine, erases its draw area, and the next size change
    // tries again.
    shadeRec_->Release();
    return true;
  }
  if (shadeRec_->Setup(viewSet_->GetEngineKind(), area, GetKind() == kCameraView, true)) return true;
  if (UserFeedbackServices* feedback = UserFeedback::Get()) {
    FWDynamicString text;
    text.SetFromStringList(kAlertList, 2);
    text.SubstituteParam(GetTitle(), 0);
    feedback->ShowAlert(kAlertStop, text);
  }
  return false;
}

// The shown flag follows PrepareDisplay's result, so a window that cannot draw stays hidden and a
// later Show tries again. Layout, view limits and rulers are brought up to date before the window
// appears.
void TWWindowView::Show() {
  if (IsShown()) return;
  const bool ready = PrepareDisplay();
  SetShown(ready);
  if (!ready) return;
  LayoutControls();
  NotifyViewChanged();
  UpdateRulers();
  InvalidateView();
  TWWindow::Show();
  FWSelectWindow(this);
}

// Hiding gives up the engine, which is why Show has to prepare the display each time.
void TWWindowView::Hide() {
  if (!IsShown()) return;
  SetShown(false);
  shadeRec_->Release();
  TWWindow::Hide();
}

// The window hides instead of closing, and the false result keeps the framework from destroying
// it.
bool TWWindowView::CanClose() {
  EndPreview();
  Hide();
  PostModified();
  return false;
}

bool TWWindowView::DoMouseLeave() {
  // Only the labels stay in the readouts once the mouse is outside, so no old coordinates linger.
  for (auto [id, text] : {std::pair{kReadoutX, "X:"}, {kReadoutY, "Y:"}, {kReadoutZ, "Z:"}})
    SetReadout(id, FWDynamicString(text));
  FWSetCursor(0);
  return true;
}

void TWWindowView::FitViewsToArea() {
  // A window shrunk below its strip has a draw area of no (or negative)
  // size: no ratio to zoom the views by.  They keep their fit until the
  // window can draw again.
  if (GetDrawArea().IsEmpty()) return;
  FWRect frame = GetViewArea();
  // A negative inflation shrinks the frame, leaving a margin of 15 units on each side.
  frame.Inflate(-15);
  for (std::int32_t n = 1; n <= 6; ++n) {
    ViewRecord r;
    viewSet_->GetView(n, &r);
    r.SetRects(GetDrawArea(), frame, 1);
    viewSet_->SetView(n, r);
  }
  FitCameraImage();
}

// Sets up view 0 of the camera window so that the scene lines up with the rendered image's frame.
// The image is fitted into the view area first, because scale and offsets are all measured against
// that frame.
void TWWindowView::FitCameraImage() {
  if (GetKind() != kCameraView) return;
  const FWRect area = GetViewArea();
  std::int32_t w = 1, h = 1;
  GetViewElementImageSize(&w, &h);
  FWRect frame = GetCameraImageFrame();
  FitImageFrame(w, h, area, &frame);
  SetCameraImageFrame(frame);
  double ox = 0, oy = 0, lens = 2;
  GetViewElementLensAndOffset(&ox, &oy, &lens);
  const Element* element = GetViewElement();
  // With no element the view is treated as a camera.
  const bool camera = !element || element->kind == kKindCamera;
  double aspect = GetViewPixelAspect(), width = w;
  // For a camera the pixel aspect is folded into the width and the view itself is left at 1, so it
  // is not applied twice. A width of 720 at aspect 0.9 counts as 648.
  if (element && element->kind == kKindCamera && !IgnorePixelAspect()) width = w * aspect, aspect = 1;
  // Offsets go from image units to frame units: 10 across a 640-wide image in a 320-wide frame
  // becomes 5.
  ox = ox * frame.Width() / width, oy = oy * frame.Height() / h;
  ViewRecord r;
  viewSet_->GetView(0, &r);
  // A camera scales by the frame side matching the image's shorter side, other elements by the
  // longer one. For a 640 by 480 image in a 320 by 240 frame with lens 2, a camera gets 2 * 240 =
  // 480 and another element 2 * 320 = 640.
  const bool tall = camera ? h <= width : h >= width;
  r.SetScale(float(lens * (tall ? frame.Height() : frame.Width())));
  r.SetZoomRatios(frame);
  const FWPoint centre = area.Center();
  r.originHorizontal = float(std::floor(centre.h + ox));
  // The vertical offset is subtracted because window coordinates grow downwards.
  r.originVertical = float(std::floor(centre.v - oy));
  r.SetCenterOffset(0, 0);
  r.SetPixelAspect(float(aspect));
  viewSet_->SetView(0, r);
}

// The order matters: the views are fitted before NotifyViewChanged clamps the current one, and the
// rulers are drawn from the result. InvalidateView covers only the draw area, so the control strip
// is invalidated separately.
void TWWindowView::RelayoutAfterResize() {
  FitViewsToArea();
  LayoutControls();
  NotifyViewChanged();
  UpdateRulers();
  InvalidateView();
  if (!AtOwnPlacement()) PostModified();
  FWRect strip = GetContentRect();
  strip.top = std::int16_t(strip.bottom - kStrip);
  InvalidateRect(&strip);
}

void TWWindowView::CheckSizeAfterResize() {
  if (IsVisible() && !PrepareDisplay()) {
    std::int32_t h = 0, v = 0;
    GetPosition(h, v);
    const FWRect client = GetClientRect();
    SetSize(client.Width(), client.Height());
    MoveTo(h, v);
    PrepareDisplay();
  }
  RelayoutAfterResize();
}

// Placement is recorded before the base class handles the click, which may resize the window.
// While inFrameClick_ is set, Resized only lays things out again; the engine check waits until the
// click is done. If the final size cannot be drawn, the recorded placement returns and the result
// tells whether that one can.
bool TWWindowView::HandleFrameClick(FWEvent* event) {
  inFrameClick_ = true;
  std::int32_t h = 0, v = 0;
  GetPosition(h, v);
  const FWRect client = GetClientRect();
  bool result = TWWindow::HandleFrameClick(event);
  if (result && IsVisible() && !PrepareDisplay()) {
    SetSize(client.Width(), client.Height());
    MoveTo(h, v);
    result = PrepareDisplay();
  }
  inFrameClick_ = false;
  return result;
}

bool TWWindowView::Resized() {
  EndPreview();
  if (inFrameClick_)
    RelayoutAfterResize();
  else
    CheckSizeAfterResize();
  if (!AtOwnPlacement()) PostModified();
  return false;
}

// Unlike Resized, this marks the project modified even when the window stands where the program
// put it.
bool TWWindowView::PlacementChanged() {
  EndPreview();
  FitViewsToArea();
  if (GetKind() == kCameraView) Element_PostChange(10, ChangeNumber(kCameraView), 0x7ffff000);
  LayoutControls();
  NotifyViewChanged();
  UpdateRulers();
  InvalidateView();
  PostModified();
  return TWWindow::PlacementChanged();
}

// Keeps view 0 within its limits and asks for a redraw only when clamping changed it. The camera
// window is left out, since FitCameraImage sets its view from the element.
void TWWindowView::NotifyViewChanged() {
  if (GetKind() == kCameraView) return;
  ViewRecord r;
  viewSet_->GetView(0, &r);
  if (r.ClampToExtent()) PostRedraw(GetKind());
  viewSet_->SetView(0, r);
}

// Rulers live in the foreground layer, so it is enabled with them. For view kind 7 the foreground
// setting is left untouched.
void TWWindowView::SetImageLayers() {
  // The camera view's background layer joins with the rotoscope plate.
  if (GetCurrentViewKind() != 7) shadeRec_->SetForegroundEnabled(rulersShown_);
  if (GetKind() == kCameraView) shadeRec_->SetBackgroundEnabled(DrawRotoscope());
}

void TWWindowView::EraseDrawArea(FWDrawContext* context) {
  const FWRect area = GetDrawArea();
  if (!area.IsEmpty()) context->EraseRectWithColor(&area, GetViewColor(5));
}

void TWWindowView::DrawFrame(FWDrawContext* context) {
  TWWindow::DrawFrame(context);
  // The frame's inner rings reach two units into the content, where the
  // view does not cover them: the strip goes over them again.
  DrawStrip(context);
}

// Does nothing when the strip lies outside the area being redrawn. Otherwise the background goes
// first, then the readout frames, then the controls on top. The inner block ends the colour saver,
// so the controls do not draw in the frame grey.
void TWWindowView::DrawStrip(FWDrawContext* context) {
  FWRect strip = GetContentRect();
  strip.top = std::int16_t(strip.bottom - kStrip);
  FWRect clip;
  if (!strip.Intersect(context->GetClipRect(), &clip)) return;
  FWClipSaver saver(context, clip);
  context->EraseRectWithColor(&strip, GetBackgroundColor());
  {
    FWForeColorSaver fore(context);
    context->SetForeColor(kReadoutFrameColour);
    for (std::int32_t id : {kReadoutX, kReadoutY, kReadoutZ})
      if (FWView* readout = FindControl(id)) context->FrameRect(ReadoutFrame(readout->GetFrame()));
  }
  ViewMngr().Draw(context);
}

// Without an engine the area is only erased. With a backing store the last frame is shown again
// and DoIdle does the new drawing. Without one, a current frame is reused and anything else is
// drawn here in full.
void TWWindowView::Draw(FWEvent* event, FWDrawContext* context) {
  if (IsVisible() && ProjectOpen()) {
    SetImageLayers();
    Engine3D::TriD_Engine* engine = shadeRec_->GetEngine();
    if (!engine) {
      EraseDrawArea(context);
    } else if (engine->HasBackingStore()) {
      if (engine->CanRedisplay()) engine->RedisplayFrame();
    } else if (engine->CanRedisplay() && shadeRec_->IsUpToDate(*viewSet_, nullptr)) {
      engine->RedisplayFrame();
    } else {
      drawInterrupt_->Restart();
      shadeRec_->Invalidate();
      LiveEngines_Purge();
      shadeRec_->DrawComplete(*viewSet_, nullptr, GetKind(), viewOptions_);
      // A drawing that was cut short is still out of date, so the area is invalidated to bring on
      // another Draw.
      if (!shadeRec_->IsUpToDate(*viewSet_, nullptr)) InvalidateView();
    }
    CursorIdlers_Redraw(this);
  }
  TWWindow::Draw(event, context);
}

// Advances stale drawings for engines with a backing store, the ones Draw merely redisplays. Each
// pass runs under a limit of 30 so that idle time stays short, and the interrupt is restarted
// without that limit afterwards. Hidden windows, a closed project and a running preview stop it
// before the cursor idlers too.
void TWWindowView::DoIdle() {
  TWWindow::DoIdle();
  if (!IsVisible() || !ProjectOpen() || PreviewRunning()) return;
  SetImageLayers();
  Engine3D::TriD_Engine* engine = shadeRec_->GetEngine();
  if (engine && !shadeRec_->IsUpToDate(*viewSet_, nullptr) && engine->HasBackingStore()) {
    drawInterrupt_->RestartWithLimit(30);
    LiveEngines_Purge();
    shadeRec_->DrawStepStored(*viewSet_, nullptr, GetKind(), viewOptions_);
    drawInterrupt_->Restart();
  }
  CursorIdlers_Idle();
}

// The button may be missing, in which case only the view changes. NotifyViewChanged must follow
// the index change so that it checks the newly chosen view.
void TWWindowView::SetViewKind(std::int32_t n) {
  if (auto* projection = dynamic_cast<FWProjectionButton*>(FindControl(kProjectionControl)))
    projection->SetValue(ProjectionValueForIndex(n), nullptr);
  InvalidateControl(kProjectionControl);
  viewSet_->SetCurrentIndex(std::int16_t(n));
  shadeRec_->Invalidate();
  NotifyViewChanged();
}

void TWWindowView::SetShadingMode(std::int32_t mode) {
  viewSet_->SetShadeMode(mode);
  PostRedraw(GetKind());
}

void TWWindowView::SetViewOption(int bit, bool on) {
  viewSet_->SetDisplayFlag(bit, on);
  PostRedraw(GetKind());
}

// Setup is called directly because PrepareDisplay would return early: the draw area has not
// changed, only the kind of engine. A hidden or too small window just releases its engine, and the
// stored kind is used when it is next prepared.
void TWWindowView::SetEngineKind(std::int32_t kind) {
  if (kind == viewSet_->GetEngineKind()) return;
  viewSet_->SetEngineKind(kind);
  if (Engine3D::TriD_Engine* engine = shadeRec_->GetEngine()) LiveEngines_Add(engine->Clone(), true);
  const FWRect area = GetDrawArea();
  if (IsShown() && !area.IsEmpty())
    shadeRec_->Setup(kind, area, GetKind() == kCameraView, true);
  else
    shadeRec_->Release();
  PostRedraw(GetKind());
}

void TWWindowView::ResetFromPreferences() {
  if (GetKind() < 1 || GetKind() > 4) return;
  shadeRec_->ApplyBackingStoreSetting();
  const DisplaySettings& d = GetDisplaySettings();
  viewSet_->SetShadeMode(d.defaultShadeMode);
  viewSet_->SetDisplayFlag(0, d.displayFlagBit0);
  viewSet_->SetDisplayFlag(1, d.displayFlagBit1);
  PostRedraw(GetKind());
}

void TWWindowView::InvalidateControl(std::int32_t id) {
  if (FWView* control = FindControl(id)) {
    const FWRect frame = control->GetFrame();
    InvalidateRect(&frame);
  }
}

void TWWindowView::InvalidateView() {
  shadeRec_->Invalidate();
  const FWRect area = GetDrawArea();
  InvalidateRect(&area);
}

void TWWindowView::InvalidateViewB() {
  shadeRec_->Refresh();
  const FWRect area = GetDrawArea();
  InvalidateRect(&area);
}

// Affects this window only, not the shared preference. The view area depends on the flag, so the
// flag changes first and views 1 to 6 then get the new frame.
void TWWindowView::SetRulersShown(bool on) {
  if (on == rulersShown_) return;
  rulersShown_ = on;
  FWRect frame = GetViewArea();
  frame.Inflate(-15);
  for (std::int32_t n = 1; n <= 6; ++n) {
    ViewRecord r;
    viewSet_->GetView(n, &r);
    r.SetRects(GetDrawArea(), frame, 0);
    viewSet_->SetView(n, r);
  }
  UpdateRulers();
  InvalidateView();
}

void TWWindowView::UpdateRulers() {
  // The ruler strips are drawn into the foreground layer, opaque where the
  // strips are and clear elsewhere.
  ImageBuffer* image = shadeRec_->GetForegroundImage();
  ImageBuffer* mask = shadeRec_->GetForegroundMask();
  // Without an engine there may be no layer images, or images without pixels, and rulers make
  // sense only for an orthographic view. In all these cases nothing is drawn.
  if (rulersShown_ && image && mask && image->HasPixels() && mask->HasPixels() && IsOrthographic()) {
    const FWRect port = GetDrawArea();
    FWRect area = GetViewArea();
    // The layer images start at the draw area's corner, so window coordinates are shifted to make
    // that corner 0, 0.
    area.Offset(-port.left, -port.top);
    FWRect local = port;
    local.Offset(-port.left, -port.top);
    {
      FWDrawContext context(image);
      DrawRulers(*viewSet_, area, local, &context);
    }
    for (int y = 0; y < mask->Height(); ++y)
      for (int x = 0; x < mask->Width(); ++x) {
        const bool strip = (y >= area.top && y < area.top + kRulerStrip) || (x >= area.left && x < area.left + kRulerStrip);
        mask->Row(y)[x] = strip ? 255 : 0;
      }
  }
  shadeRec_->ForegroundChanged();
}

void TWWindowView::ShowCoordinates(const double point[3]) {
  if (!IsVisible()) return;
  const char* prefixes[3][2] = {{"X: ", "X:"}, {"Y: ", "Y:"}, {"Z: ", "Z:"}};
  const std::int32_t ids[3] = {kReadoutX, kReadoutY, kReadoutZ};
  for (int a = 0; a < 3; ++a) {
    FWDynamicString number;
    number.SetFloat(point[a], 0, std::int16_t(FWGetDecimalPlaces()), false);
    // A minus sign takes the place of the space, which keeps the digits aligned: 3.25 reads "X:
    // 3.25" and -3.25 reads "X:-3.25".
    FWDynamicString text(prefixes[a][point[a] < 0 ? 1 : 0]);
    text += number;
    SetReadout(ids[a], text);
  }
}

void TWWindowView::SetReadout(std::int32_t id, const FWString& text) {
  auto* readout = dynamic_cast<StaticText*>(FindControl(id));
  // Unchanged text returns early, which spares a repaint while coordinates are reported
  // continuously.
  if (!readout || std::strcmp(readout->GetLabelText().CString(), text.CString()) == 0) return;
  // Setting the text erases the old one and the frame's rows under it; the
  // label's invalidation covers only the new text's width.
  FWRect frame = ReadoutFrame(readout->GetFrame());
  Dialog_SetControlText(this, id, text, nullptr);
  InvalidateRect(&frame);
}

// The cast makes this null for a window of another class, such as the layout or path window, as
// well as for a missing one.
TWWindowView* FindTWWindowViewByKind(std::int32_t kind) { return dynamic_cast<TWWindowView*>(FindTWWindowByKind(kind)); }

// Returns the camera view, whichever window is in front, or null when it does not exist.
TWWindowView* GetFrontTWWindowView() { return FindTWWindowViewByKind(kCameraView); }

// Kinds that already have a window are skipped, so calling again adds only what is lacking. On
// failure the windows made so far remain; DestroyViewWindows removes them.
bool CreateViewWindows() {
  for (std::int32_t kind : kViewKinds) {
    if (FindTWWindowViewByKind(kind)) continue;
    auto* view = new TWWindowView(kind);
    if (!view->GetNativeWindow()) return false;
  }
  return true;
}

void ShowViewWindowsForNewProject() {
  // Placement comes before Show, so each hidden view prepares its engine once, at its final size.
  TWWindows_ResetPlacement(0);
  UpdateViewWindowTitles();
  for (std::int32_t kind : kViewKinds)
    if (TWWindowView* view = FindTWWindowViewByKind(kind)) view->Show();
}

// Fills box with the three low bounds and then the three high ones, joined from the top and front
// views. Every axis needs a finite range from at least one of them; otherwise the result is false
// and box is left untouched.
bool ViewWindows_VisibleExtents(double box[6]) {
  double low[3], high[3];
  // Starting from reversed infinities lets the first finite value set both bounds. An axis that
  // gets none keeps low above high, which the final test catches.
  std::fill(std::begin(low), std::end(low), std::numeric_limits<double>::infinity());
  std::fill(std::begin(high), std::end(high), -std::numeric_limits<double>::infinity());
  for (std::int32_t kind : {kTopView, kFrontView}) {
    const TWWindowView* view = FindTWWindowViewByKind(kind);
    if (!view) continue;
    ViewRecord r;
    view->GetView(0, &r);
    // Camera and oblique views show no slab of the world along their axes.
    if (r.kind == 7 || r.kind == 9 || r.viewport.IsEmpty()) continue;
    // Two opposite corners are enough, and min and max sort them out whichever way an axis runs on
    // screen.
    for (const auto& [px, py] : {std::pair{0, 0}, std::pair{r.viewport.Width(), r.viewport.Height()}}) {
      // The axes the view does not show stay NaN; a damaged scale gives no range.
      double point[3] = {std::nan(""), std::nan(""), std::nan("")};
      r.WindowToPoint(px, py, point);
      for (int axis = 0; axis < 3; ++axis)
        if (std::isfinite(point[axis])) {
          low[axis] = std::min(low[axis], point[axis]);
          high[axis] = std::max(high[axis], point[axis]);
        }
    }
  }
  for (int axis = 0; axis < 3; ++axis)
    if (!(low[axis] <= high[axis])) return false;
  std::copy(std::begin(low), std::end(low), box);
  std::copy(std::begin(high), std::end(high), box + 3);
  return true;
}

void ShowViewWindowsForOpenedProject(bool geometryDiffers) {
  UpdateViewWindowTitles();
  // Windows the project's records placed keep their places (brought back
  // onto a screen of another size); the others, every window of an older
  // project without records among them, take a new project's, and such
  // views show as a new project's do.
  TWWindows_ForEach([geometryDiffers](TWWindow* window) {
    // Only windows without a stored placement are reset. RestorePlacement has already shown or
    // hidden the others, so the last loop shows just the unplaced views.
    if (!ViewWindowRecords_Placed(window->GetKind())) window->ResetPlacement(0);
    else if (geometryDiffers) window->EnsureOnScreen();
  });
  TWWindows_LayoutControls();
  for (std::int32_t kind : kViewKinds)
    if (TWWindowView* view = FindTWWindowViewByKind(kind); view && !ViewWindowRecords_Placed(kind)) view->Show();
}

// Stored placements are forgotten so that they cannot count for the next project. Hiding comes
// before the placement reset, so the views move without preparing engines again.
void HideViewWindowsForClosedProject() {
  ViewWindowRecords_ForgetPlacements();
  TWWindows_HideAll();
  TWWindows_ResetContent();
  TWWindows_ResetPlacement(0);
}

void DestroyViewWindows() {
  // Deleting null does nothing, so a partly created set is handled as well. The engine clones kept
  // by PrepareDisplay and SetEngineKind are cleared after the windows are gone.
  for (std::int32_t kind : kViewKinds) delete FindTWWindowViewByKind(kind);
  LiveEngines_Clear();
}

// Uses the project file's own name once it has one. With no open project, or one without a
// location yet, the default new-project name stands in.
FWDynamicString ViewWindowDocumentName() {
  FWDynamicString name;
  const Atlas::FS_Locator& project = Project_State().locator;
  if (Project_State().open && !project.IsEmpty())
    name = project.Leaf();
  else
    name.SetFromStringList(kDefaultFileNames, kNewProjectName);
  return name;
}

void UpdateViewWindowTitles() {
  const FWDynamicString name = ViewWindowDocumentName();
  for (std::int32_t kind : kViewKinds)
    if (TWWindowView* view = FindTWWindowViewByKind(kind)) view->SetDocumentTitle(name);
}
