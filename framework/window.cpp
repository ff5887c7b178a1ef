/*
 * Ties a framework window to its native child window, its view tree and its document or
 * application, from construction to destruction. Two file-wide tables back the lookups: live
 * windows by address, and windows by native handle. Creation makes the native window, caches its
 * client area in units, joins a document or the application, then builds the view tree. Geometry
 * is converted between units and pixels on the way in and out, and content sizes come from the
 * cached client area, so the cache has to be refreshed after a native size change. Control notices
 * are held back one at a time and delivered by idling, by a flush or by another control's notice.
 */
#include "framework/window.h"

#include "framework/drop_areas.h"

#include "framework/draw/disk_image.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

#include "base/small_settings.h"
#include "framework/application.h"
#include "framework/document.h"
#include "framework/draw/raster.h"
#include "framework/draw_context.h"
#include "framework/event_dispatcher.h"
#include "framework/modal_stack.h"
#include "framework/platform_utilities.h"
#include "framework/view.h"

namespace {
// Allocated once and never freed, so a window destroyed during program exit can still take itself
// out. The pointers are compared, not followed, which lets FWIsLiveWindow be asked about a window
// that is already gone.
std::set<const FWWindow*>& LiveWindows() {
  static auto* live = new std::set<const FWWindow*>;
  return *live;
}

// Holds just the windows that have a native handle. SetNativeWindow is the one place that writes
// it, so the map and native_.handle stay in step.
std::map<FWNativeWindow, FWWindow*>& HandleMap() {
  static auto* map = new std::map<FWNativeWindow, FWWindow*>;
  return *map;
}

// In ticks. DoIdle compares with a strict greater-than, so at 30 a notice goes out on the 31st
// tick after posting.
std::int32_t noticeDelay = 30;
bool windowFitting = true;

// Packs the colour as 0xRRGGBB and drops the alpha: (178, 163, 224) becomes 0xB2A3E0.
std::uint32_t RGBWord(const FWColor& c) { return std::uint32_t(c.red) << 16 | std::uint32_t(c.green) << 8 | c.blue; }

// 30 % of the way to black, each channel with the integer division.
FWColor Darkened(const FWColor& c) {
  // The division truncates towards zero: 178 gives 30 * -178 / 100 = -53 and so 125. The title
  // colour (178, 163, 224) darkens to (125, 115, 157).
  auto d = [](int v) { return std::uint8_t(v + 30 * (0 - v) / 100); };
  return FWColor::RGB(d(c.red), d(c.green), d(c.blue), c.alpha);
}

// Two rectangles are almost equal when no edge differs by 5 units or more.
bool AlmostEqual(const FWRect& a, const FWRect& b) {
  return std::abs(a.left - b.left) < 5 && std::abs(a.top - b.top) < 5 && std::abs(a.right - b.right) < 5 &&
         std::abs(a.bottom - b.bottom) < 5;
}

// Works on its own copy of the rectangle. Without an application the copy comes back unchanged,
// which the placement code reads as a window that already fills its screen.
FWRect ScreenRectFor(FWRect r) {
  if (FWHasApp()) FWGetApp()->GetScreenRectFor(r);
  return r;
}

float Scale() { return GetScreenScale(); }
}  // namespace

// --- Life.

FWWindow::FWWindow(std::int32_t layer)
    : parentWindow_(this, false), document_(this, true), viewMngr_(this), layer_(layer == 6 ? 3 : layer) {
  // layer_ already holds 3 when layer 6 was asked for, so the frame part test below has to read
  // the parameter: with layer_ a layer 6 window would get the standard parts.
  className_ = "FWWindow";
  activeTitleColor_ = Darkened(titleColor_);
  titleFont_ = IsJapaneseRegion() ? FWFontSpec{-1, 12, 0} : FWFontSpec{1, 9, kFWBoldStyle};
  native_.background = RGBWord(FWGetStandardColor(0));
  // Dialogs, floating windows and layer 6 have no frame parts.
  if (layer != 1 && layer != 4 && layer != 6) AddStandardFrameParts();
  Register();
  LiveWindows().insert(this);
}

FWWindow::~FWWindow() {
  // The views go while the window still lives, so each leaves it properly.
  viewMngr_.DeleteTree();
  // The grow picture is a counted or shared resource to hand back through Release, not an object
  // to delete here.
  DiskImage::Release(growPicture_);
  growPicture_ = nullptr;
  pendingControl_ = nullptr;
  LiveWindows().erase(this);
  FWForgetDropWindow(this);
  Unregister();
  // A window that went through closing has an empty document_ but still has to leave its
  // document's list, and formerDocument_ remembers which one. The three branches are exclusive:
  // former document, present document, or the application for a window without either.
  if (formerDocument_) {
    formerDocument_->RemoveWindow(this);
  } else if (FWDocument* document = GetDocument()) {
    // Cleared first, so GetDocument already answers null while the document removes the window.
    document_.Set(nullptr);
    document->RemoveWindow(this);
  } else if (FWHasApp()) {
    FWGetApp()->RemoveWindow(this);
  }
  if (const FWNativeWindow handle = native_.handle) {
    // The handle leaves the map before the native calls, so a lookup made during them cannot find
    // this half-destroyed window.
    SetNativeWindow(0);
    if (FWHasWindowSystem()) {
      FWWindowSystem& ws = FWGetWindowSystem();
      ws.ShowWindow(handle, false);
      // A hosted window's native side belongs to the host, so it is hidden but not destroyed.
      if (!host_) ws.DestroyWindow(handle);
    }
  }
  if (FWHasEventDispatcher()) FWGetEventDispatcher()->WindowListChanged();
}

// Reacts to the closing message alone, and by its sender: the window itself, its document or its
// parent window. References to whatever is closing are dropped, so later calls do not reach it.
// The answer is true in all cases.
bool FWWindow::Update(Dependable* sender, std::int32_t message) {
  Dependable::Update(sender, message);
  if (message != kClosingMessage) return true;
  FWDocument* document = GetDocument();
  if (sender == this) {
    // The first document noted is kept. If the document closes before the window does, document_
    // is already null here and must not overwrite it.
    if (!formerDocument_) formerDocument_ = document;
    document_.Set(nullptr);
    // The view tree hears of the closing first, then the host; the parent link is cut last, so
    // both can still reach the parent window.
    Dependable::Changed(&viewMngr_, kClosingMessage);
    if (host_) host_->Update(this, kClosingMessage);
    parentWindow_.Set(nullptr);
  } else if (document && sender == static_cast<Dependable*>(document)) {
    if (!formerDocument_) formerDocument_ = document;
    document_.Set(nullptr);
  } else if (GetParentWindow() && sender == static_cast<Dependable*>(GetParentWindow())) {
    parentWindow_.Set(nullptr);
  }
  return true;
}

bool FWWindow::Create(FWDocument* document, std::int32_t layoutId) {
  return CreateNative(document, FWRect(50, 50, 100, 100), layoutId);
}

bool FWWindow::CreateInRect(FWDocument* document, const FWRect& rect) { return CreateNative(document, rect, 0); }

// Layers 2 and 5 skip the native part but still join a document or the application and get a view
// tree. When the native window cannot be made, the function returns before joining anything. When
// only the layout fails, the window stays joined and keeps its native side until the destructor
// undoes both.
bool FWWindow::CreateNative(FWDocument* document, const FWRect& rect, std::int32_t layoutId) {
  if (layer_ != 2 && layer_ != 5) {
    FWWindowSystem& ws = FWGetWindowSystem();
    // At scale 1.5 the rectangle (50, 50, 100, 100) becomes (74, 74, 151, 151): 75 and 150 pixels,
    // moved out by one for the border.
    const float s = Scale();
    // The rectangle in pixels, grown by the one-pixel border.
    const FWPixelRect bounds{int(float(rect.left) * s) - 1, int(float(rect.top) * s) - 1, int(float(rect.right) * s) + 1,
                             int(float(rect.bottom) * s) + 1};
    FWWindowStyle style;
    style.kind = layer_ == 1 || layer_ == 4 ? FWWindowKind::kPopupMenu : FWWindowKind::kFrame;
    style.border = 1;
    style.background = native_.background;
    style.utility = floating_;
    const FWNativeWindow handle = ws.CreateWindow(ws.MainWindow(), bounds, 0, style);
    if (!handle) return false;
    SetNativeWindow(handle);
    // A title given before the window existed (a dialog made when it is run).
    if (!title_.IsEmpty()) ws.SetTitle(handle, title_.CString());
  }
  // Must come before GetContentRect and PlacedContentRect, which both read the cached client area.
  UpdateClientRect();
  if (FWView* root = viewMngr_.GetViewTree()) root->SetFrame(GetContentRect());
  if (document) SetDocument(document);
  else if (FWHasApp()) FWGetApp()->AddWindow(this);
  // Taken before the layout loads, so the first remembered placement is the rectangle the window
  // was created with.
  placement_ = PlacedContentRect();
  return layoutId > 0 ? viewMngr_.LoadFromResource(layoutId) : viewMngr_.NewViewTree();
}

void FWWindow::SetNativeWindow(FWNativeWindow w) {
  // The old handle is erased first, so changing or clearing the handle leaves no stale entry that
  // leads to this window.
  if (native_.handle) HandleMap().erase(native_.handle);
  native_.handle = w;
  if (w) HandleMap()[w] = this;
}

// --- Handler chain.

FWEventHandler* FWWindow::GetEventTarget(FWEvent* event) {
  // A view gets the event when the view manager routes events and names a target; otherwise the
  // window handles it and GetNextHandler carries on from there.
  if (viewMngr_.RoutesEvents())
    if (FWView* view = viewMngr_.GetEventTarget(event)) return view;
  return this;
}

FWEventHandler* FWWindow::GetNextHandler(FWEvent*) {
  if (FWWindow* parent = GetParentWindow()) return parent;
  if (FWDocument* document = GetDocument()) return document;
  if (!FWHasApp()) return nullptr;
  if (FWDocument* current = FWGetApp()->GetCurrentDocument()) return current;
  return FWGetApp();
}

bool FWWindow::Activate(bool on) {
  const bool changed = highlighted_ != on;
  highlighted_ = on;
  // The frame is redrawn only on a real change of state, while the focused view below is told on
  // each call.
  if (changed && visible_ && native_.handle) {
    FWDrawContext context(this);
    DrawFrame(&context);
  }
  if (FWView* focus = viewMngr_.GetFocusView()) focus->SetFocused(on);
  return true;
}

bool FWWindow::DoMouseWithin() {
  FWSetCursor(0);
  return false;
}

bool FWWindow::DoMouseLeave() {
  FWSetCursor(0);
  return true;
}

void FWWindow::HandleControl(FWView* view) { DoControl(view); }

void FWWindow::SetDocument(FWDocument* document) {
  if (FWDocument* old = GetDocument()) old->RemoveWindow(this);
  document_.Set(document);
  if (document) document->AddWindow(this);
}

void FWWindow::SetDocumentPointer(FWDocument* d) { document_.Set(d); }

// The link is a member of the window, so a window can stand in one such list at a time.
void FWWindow::AddToDocumentList(FWList<FWWindow>& list) { list.Append(&documentLink_, this); }

void FWWindow::RemoveFromDocumentList(FWList<FWWindow>& list) {
  if (list.Holds(&documentLink_)) list.Remove(&documentLink_);
}

// Both pointers must go, or the destructor would call RemoveWindow on a deleted document. With
// both null it turns to the application instead.
void FWWindow::DocumentDeleted(FWDocument* document) {
  if (formerDocument_ == document) formerDocument_ = nullptr;
  if (GetDocument() == document) document_.Set(nullptr);
}

void FWWindow::PressHostPart() {
  if (host_) host_->PressHostPart(this);
}

// --- Drawing.

void FWWindow::Draw(FWEvent*, FWDrawContext* context) {
  const FWRect content = GetContentRect();
  if (eraseBackground_) context->EraseRect(&content);
  viewMngr_.Draw(context);
  if (HasGrowBox()) DrawGrowBox(context);
  // The frame is drawn over the views, in the ring of 2 units around the content. Its rectangle is
  // moved by the origin before the origin is switched off, because the origin counts as 0 after
  // that. With the origin at (5, 27) the frame starts at (3, 25).
  if (insetFrame_) {
    FWRect frame = content;
    frame.Offset(GetOriginH(), GetOriginV());
    frame.Inflate(2);
    SetOriginOff(true);
    const FWRect previous = context->SetClipRect(&frame);
    context->DrawSunkenFrame(frame, true);
    // The old clip is restored while the origin is still off, the same state in which it was
    // replaced.
    context->SetClipRect(&previous);
    SetOriginOff(false);
  }
}

// --- Look.

void FWWindow::SetPlacementOptions(bool remember, const FWRect* sizeLimits, std::uint32_t resizeFlags) {
  remembersPlacement_ = remember;
  if (sizeLimits) sizeLimits_ = *sizeLimits;
  resizeFlags_ = resizeFlags;
}

void FWWindow::SetBounds(const FWRect* sizeLimits) {
  if (sizeLimits) sizeLimits_ = *sizeLimits;
}

void FWWindow::SetTitleColors(const FWColor& color, const FWColor& active) {
  titleColor_ = color;
  activeTitleColor_ = active;
}

void FWWindow::SetTitleColor(const FWColor& color) { SetTitleColors(color, Darkened(color)); }

void FWWindow::SetBackgroundColor(const FWColor& color) {
  native_.background = RGBWord(color);
  if (!native_.handle) return;
  FWWindowSystem& ws = FWGetWindowSystem();
  // The native window gets the colour for later erasing, and the invalidation asks for a repaint.
  ws.SetBackground(native_.handle, native_.background);
  ws.Invalidate(native_.handle, nullptr, false);
}

// The stored word has no alpha, so the colour is always answered as opaque.
FWColor FWWindow::GetBackgroundColor() const { return FWColor::FromWord(0xFF000000u | native_.background); }

void FWWindow::SetTitle(const FWString& title, bool force) {
  if (titleFixed_ && !force) return;
  // An unforced title gets here only when no forced one stands, so this sets the lock for a forced
  // title and otherwise leaves it open.
  titleFixed_ = force;
  title_ = title;
  // Without a native window the title is just kept; CreateNative passes it on when it makes one.
  if (!native_.handle) return;
  FWGetWindowSystem().SetTitle(native_.handle, title_.CString());
  FWDrawContext context(this);
  DrawFrame(&context);
}

void FWWindow::SetInsetFrame() {
  if (insetFrame_) return;
  insetFrame_ = true;
  // The default origin (3, 25) moved in by the 2 units the sunken frame takes. An origin set
  // earlier is overwritten.
  originH_ = 5;
  originV_ = 27;
  FWRect r = GetContentRect();
  r.Inflate(2);
  InvalidateRect(&r);
}

// --- Geometry.

void FWWindow::MoveTo(std::int32_t h, std::int32_t v) {
  if (!native_.handle) return;
  FWWindowSystem& ws = FWGetWindowSystem();
  const FWPixelRect b = ws.GetBounds(native_.handle);
  // The border corner lies one pixel outside the asked position. At scale 1.5, h = 50 gives x =
  // 74, and GetPosition turns that back into 74 / 1.5 + 1 = 50.
  const int x = int(Scale() * float(h) - 1), y = int(Scale() * float(v) - 1);
  ws.SetBounds(native_.handle, {x, y, x + b.Width(), y + b.Height()});
}

// The size is that of the client area, frame included. ConstrainSize may change both values before
// they are used. The grow box is invalidated at its old place first, since its rectangle moves
// with the size.
void FWWindow::SetSize(std::int32_t width, std::int32_t height) {
  InvalidateGrowBox();
  ConstrainSize(width, height, false, false);
  if (native_.handle) {
    FWWindowSystem& ws = FWGetWindowSystem();
    const FWPixelRect b = ws.GetBounds(native_.handle);
    // The 2 extra pixels are the border on both sides: 200 x 100 units at scale 1.5 become bounds
    // of 302 x 152 pixels.
    ws.SetBounds(native_.handle, {b.left, b.top, b.left + int(Scale() * float(width) + 2),
                                  b.top + int(Scale() * float(height) + 2)});
  }
  UpdateClientRect();
  if (FWView* root = viewMngr_.GetViewTree()) root->SetFrame(GetContentRect());
  InvalidateRect(nullptr);
  InvalidateGrowBox();
}

void FWWindow::SetSizeAndRemember(std::int32_t width, std::int32_t height) {
  SetSize(width, height);
  RememberPlacement();
}

// The cached client size at the window's position in the main frame; the frame parts are included,
// unlike in GetContentRect.
FWRect FWWindow::PlacedContentRect() const {
  std::int32_t h = 0, v = 0;
  GetPosition(h, v);
  FWRect r = clientRect_;
  r.Offset(h - r.left, v - r.top);
  return r;
}

void FWWindow::RememberPlacement() {
  const FWRect current = PlacedContentRect();
  // A window that fills its screen is not recorded, so zooming back still has the smaller
  // rectangle to return to.
  if (!AlmostEqual(current, ScreenRectFor(current))) placement_ = current;
}

bool FWWindow::PlacementChanged() {
  if (!remembersPlacement_) return false;
  const FWRect current = PlacedContentRect();
  const FWRect screen = ScreenRectFor(current);
  // A toggle: from the screen rectangle back to placement_, from anywhere else to the screen.
  // placement_ is not updated here, so the way back leads to the last rectangle RememberPlacement
  // stored.
  const FWRect target = AlmostEqual(current, screen) ? placement_ : screen;
  MoveTo(target.left, target.top);
  SetSize(target.Width(), target.Height());
  if (FWView* root = viewMngr_.GetViewTree()) root->SetFrame(GetContentRect());
  if (native_.handle) FWGetWindowSystem().Invalidate(native_.handle, nullptr, true);
  Resized();
  return true;
}

void FWWindow::GetPosition(std::int32_t& h, std::int32_t& v) const {
  if (!native_.handle) {
    h = v = 0;
    return;
  }
  const FWPixelRect b = FWGetWindowSystem().GetBounds(native_.handle);
  h = std::int32_t(float(b.left) / Scale() + 1);
  v = std::int32_t(float(b.top) / Scale() + 1);
}

const FWRect& FWWindow::UpdateClientRect() {
  if (!native_.handle) return clientRect_;
  const FWPixelRect r = FWGetWindowSystem().GetClientRect(native_.handle);
  const float s = Scale();
  // The far edges round up so a partly covered unit still counts: 301 pixels at scale 1.5 are
  // 200.67 units and become 201.
  clientRect_ = FWRect(int(float(r.left) / s), int(float(r.top) / s), int(std::ceil(float(r.right) / s)),
                       int(std::ceil(float(r.bottom) / s)));
  return clientRect_;
}

FWRect FWWindow::GetContentRect() const {
  const int h = GetOriginH(), v = GetOriginV();
  FWRect r = clientRect_;
  // The bottom loses h, not v, because the title strip is at the top only and the lower border is
  // as wide as the side ones. With origin (3, 25), a client area of 206 x 128 leaves a content of
  // 200 x 100.
  r.Set(r.left + h, r.top + v, r.right - h, r.bottom - h);
  r.Offset(-r.left, -r.top);
  return r;
}

void FWWindow::GetMouse(FWPoint& local) {
  if (!native_.handle) return;
  FWWindowSystem& ws = FWGetWindowSystem();
  // Handle 0 stands for the screen, which the cursor position is relative to.
  const FWPixelPoint p = ws.MapPoint(0, native_.handle, ws.CursorPosition());
  local.Set(p.x, p.y);
  FWPixelsToUnits(local, GetOriginH(), GetOriginV());
}

void FWWindow::GlobalToLocal(FWPoint& point) {
  if (!native_.handle) return;
  FWWindowSystem& ws = FWGetWindowSystem();
  const float s = Scale();
  const FWPixelPoint p =
      ws.MapPoint(ws.MainWindow(), native_.handle, {int(float(point.h) * s), int(float(point.v) * s)});
  point.Set(p.x, p.y);
  FWPixelsToUnits(point, GetOriginH(), GetOriginV());
}

void FWWindow::LocalToGlobal(FWPoint& point) {
  if (!native_.handle) return;
  FWWindowSystem& ws = FWGetWindowSystem();
  const float s = Scale();
  const FWPixelPoint p = ws.MapPoint(native_.handle, ws.MainWindow(),
                                     {int(float(point.h + GetOriginH()) * s), int(float(point.v + GetOriginV()) * s)});
  // Rounded to nearest because the way to pixels truncates: 11 units at scale 1.5 are 16 pixels,
  // and 16 / 1.5 = 10.67 rounds back to 11 where truncation would give 10.
  point.Set(int(std::lround(float(p.x) / s)), int(std::lround(float(p.y) / s)));
}

void FWWindow::InvalidateRect(const FWRect* rect) {
  if (!native_.handle) return;
  FWWindowSystem& ws = FWGetWindowSystem();
  if (!rect) {
    ws.Invalidate(native_.handle, nullptr, false);
    return;
  }
  const float s = Scale();
  // The rectangle is in content units, so the origin is added to reach the client area before
  // scaling.
  const int h = GetOriginH(), v = GetOriginV();
  const FWPixelRect px{int(float(rect->left + h) * s), int(float(rect->top + v) * s), int(float(rect->right + h) * s),
                       int(float(rect->bottom + v) * s)};
  ws.Invalidate(native_.handle, &px, false);
}

// --- Showing and stacking.

void FWWindow::Show() {
  if (visible_) return;
  visible_ = true;
  if (native_.handle) {
    FWGetWindowSystem().ShowWindow(native_.handle, true);
    FWBringWindowToFront(native_.handle);
  }
  // Showing needs an event dispatcher to exist. The window becomes the target only when there is
  // none yet, so it does not take over from another window.
  FWEventDispatcher* dispatcher = FWGetEventDispatcher();
  if (!dispatcher->GetTargetWindow() && CanBeTarget()) dispatcher->SetTargetWindow(this);
  viewMngr_.ShowTree();
}

void FWWindow::Hide() {
  if (!visible_) return;
  viewMngr_.HideTree();
  // Set directly, without a frame redraw. The next Activate(true) then counts as a change and
  // draws the frame.
  highlighted_ = false;
  // Cleared before the dispatcher is told, so the window already counts as hidden when the list is
  // looked at again.
  visible_ = false;
  if (FWHasEventDispatcher()) FWGetEventDispatcher()->WindowListChanged();
  if (native_.handle) FWGetWindowSystem().ShowWindow(native_.handle, false);
}

void FWWindow::Select() {
  // Needed besides Show, which returns at once for a window that is already visible.
  if (native_.handle) FWBringWindowToFront(native_.handle);
  Show();
  if (native_.handle) FWGetWindowSystem().SetFocus(native_.handle);
}

bool FWWindow::SelectsOnClick() const { return frameOptionB_ && FWGetModalStack().count == 0; }

FWWindow* FWWindow::NextWindow() const {
  if (!native_.handle || !FWHasWindowSystem()) return nullptr;
  FWWindowSystem& ws = FWGetWindowSystem();
  for (FWNativeWindow n = ws.NextBelow(native_.handle); n; n = ws.NextBelow(n))
    if (FWWindow* w = FWFindWindow(n); w && w->IsVisible()) return w;
  return nullptr;
}

void FWBringWindowToFront(FWNativeWindow native) {
  if (!native || !FWHasWindowSystem()) return;
  FWWindowSystem& ws = FWGetWindowSystem();
  const FWWindow* window = FWFindWindow(native);
  // The lowest window that must stay on top, or 0 for none. With A and B of layer 3 above C and D
  // of layer 0, raising D notes A, then B, stops at C and places D right below B.
  FWNativeWindow below = 0;
  if (window && window->GetLayer() == 0) {
    // A layer 0 window goes right below the visible windows of other layers
    // that lie on top, also when it was above them; native windows of no
    // framework window and hidden windows are passed over.
    for (FWNativeWindow n = ws.TopChild(ws.ParentOf(native)); n; n = ws.NextBelow(n)) {
      const FWWindow* w = FWFindWindow(n);
      if (n == native || !w || !w->IsVisible()) continue;
      if (w->GetLayer() == 0) break;
      below = n;
    }
  }
  if (below) ws.PlaceBelow(native, below);
  else ws.RaiseToTop(native);
  // Shows the native window only; visible_ is not touched.
  ws.ShowWindow(native, true);
}

void FWFitMainWindow(FWWindow* window) {
  if (!window || !window->GetNativeWindow() || !FWHasWindowSystem()) return;
  FWWindowSystem& ws = FWGetWindowSystem();
  const FWNativeWindow main = ws.MainWindow();
  const FWPixelRect b = ws.GetBounds(window->GetNativeWindow());
  // Mapped before anything moves. With the main client area at screen (100, 100) and the window at
  // (20, 30), this is (120, 130): the main frame goes there and the window to (0, 0), so it stays
  // put on the screen.
  const FWPixelPoint onScreen = ws.MapPoint(main, 0, {b.left, b.top});
  ws.SetBounds(window->GetNativeWindow(), {0, 0, b.Width(), b.Height()});
  ws.SetBounds(main, {onScreen.x, onScreen.y, onScreen.x + b.Width(), onScreen.y + b.Height()});
  ws.ShowWindow(main, true);
}

FWPixelRect FWRectToRECT(const FWRect& r) { return {r.left, r.top, r.right, r.bottom}; }
FWRect FWRectFromRECT(const FWPixelRect& r) { return FWRect(r.left, r.top, r.right, r.bottom); }

// --- Control notices.

void FWWindow::DeliverPending() {
  FWView* control = pendingControl_;
  // Cleared before the handler runs, so a flush from inside it does not deliver the same notice
  // twice, and a notice it posts is not wiped out.
  pendingControl_ = nullptr;
  HandleControl(control);
}

void FWWindow::PostControl(FWView* control) {
  // Posting the same control again delivers nothing and restarts the wait, so a burst of uses
  // merges into one notice: posted at tick 100 and again at 120, it goes out from tick 151 at a
  // delay of 30.
  if (pendingControl_ && pendingControl_ != control) DeliverPending();
  pendingControl_ = control;
  if (control) pendingTime_ = std::int32_t(FWTickCount());
}

void FWWindow::FlushPendingControl() {
  if (pendingControl_) DeliverPending();
}

void FWWindow::ForgetControl(FWView* control) {
  if (pendingControl_ == control) pendingControl_ = nullptr;
}

void FWWindow::DoIdle() {
  if (pendingControl_ && std::int32_t(FWTickCount()) - pendingTime_ > noticeDelay) DeliverPending();
}

void FWSetControlNoticeDelay(std::int32_t ticks) { noticeDelay = ticks; }
std::int32_t FWGetControlNoticeDelay() { return noticeDelay; }
void FWSetWindowFitting(bool on) { windowFitting = on; }
bool FWGetWindowFitting() { return windowFitting; }

void FWFlushAllPendingControls() {
  if (!FWHasApp()) return;
  // A notice may close windows: walk a copy.
  const std::vector<FWWindow*> windows = FWGetApp()->Windows();
  for (FWWindow* w : windows)
    if (FWIsLiveWindow(w)) w->FlushPendingControl();
}

// --- Polling the pointer.

bool FWWindow::WaitDragStart(FWPoint point, std::int32_t tolerance, bool stop, FWPoint& where) {
  // Polls without a pause. A move counts once it exceeds the tolerance: with 3 around h = 10, 13
  // is still inside and 14 is not. `where` is written only then, so the caller should set it
  // beforehand to tell the cases apart.
  while (FWIsMouseButtonDown()) {
    FWPoint p;
    GetMouse(p);
    if (std::abs(p.h - point.h) > tolerance || std::abs(p.v - point.v) > tolerance) {
      where = p;
      break;
    }
    if (stop) break;
  }
  // The button is read afresh, so the answer can be false even though `where` was stored.
  return FWIsMouseButtonDown();
}

bool FWWindow::WaitStill(FWPoint point, std::int32_t ticks) {
  if (ticks <= 0) return true;
  const std::uint32_t start = FWTickCount();
  for (;;) {
    FWPoint p;
    GetMouse(p);
    // Any difference ends the wait, but the pointer is sampled once per tick, so a move away and
    // back between two samples goes unnoticed.
    if (!(p == point)) return false;
    if (std::int64_t(FWTickCount() - start) >= ticks) return true;
    FWDelayTicks(1);
  }
}

// --- Lookups.

bool FWIsLiveWindow(const FWWindow* window) { return LiveWindows().count(window) != 0; }

FWWindow* FWFindWindow(FWNativeWindow native) {
  if (!native) return nullptr;
  auto it = HandleMap().find(native);
  return it == HandleMap().end() ? nullptr : it->second;
}

// --- Scrolling.
//
// The part that stays in view moves; the strips it uncovers, by the signs
// of the shifts (a strip may be empty):
//   dh >= 0, dv >= 0: (l, t, r, t + dv) and (l, t + dv, l + dh, b)
//   dh <  0, dv >  0: (l, t, r, t + dv) and (r + dh, t + dv, r, b)
//   dh >  0, dv <  0: (l, t, l + dh, b + dv) and (l, b + dv, r, b)
//   dh <= 0, dv <= 0: (r + dh, t, r, b + dv) and (l, b + dv, r, b)
void FWScrollWindowArea(FWNativeWindow native, const FWPixelRect& r, int dh, int dv) {
  if ((dh == 0 && dv == 0) || !FWHasWindowSystem()) return;
  FWWindowSystem& ws = FWGetWindowSystem();
  // Pixels are moved only if part of the rectangle stays in view in both directions; otherwise the
  // whole area is invalidated below.
  if (std::abs(dh) < r.Width() && std::abs(dv) < r.Height()) {
    const FWSurface s = ws.GetSurface(native);
    FWRaster surface(s.pixels, s.width, s.height, s.rowBytes);
    surface.Scroll(r, dh, dv);
    FWPixelRect strips[2];
    // For (0, 0, 100, 80) shifted by (10, 0) the first strip is empty and the second is (0, 0, 10,
    // 80). Shifted by (-10, 5) the strips are (0, 0, 100, 5) and (90, 5, 100, 80). The last branch
    // also takes the shifts with one zero and one negative part.
    if (dh >= 0 && dv >= 0) {
      strips[0] = {r.left, r.top, r.right, r.top + dv};
      strips[1] = {r.left, r.top + dv, r.left + dh, r.bottom};
    } else if (dh < 0 && dv > 0) {
      strips[0] = {r.left, r.top, r.right, r.top + dv};
      strips[1] = {r.right + dh, r.top + dv, r.right, r.bottom};
    } else if (dh > 0 && dv < 0) {
      strips[0] = {r.left, r.top, r.left + dh, r.bottom + dv};
      strips[1] = {r.left, r.bottom + dv, r.right, r.bottom};
    } else {
      strips[0] = {r.right + dh, r.top, r.right, r.bottom + dv};
      strips[1] = {r.left, r.bottom + dv, r.right, r.bottom};
    }
    for (const FWPixelRect& strip : strips)
      if (!strip.IsEmpty()) ws.Invalidate(native, &strip, false);
    // The whole rectangle is presented, since the moved pixels changed too and not just the
    // strips.
    ws.PresentSurface(native, r);
    return;
  }
  // The union also covers a gap between the two places: (0, 0, 100, 80) shifted by 120 to the
  // right invalidates (0, 0, 220, 80).
  const FWPixelRect both = FWUnionRect(r, {r.left + dh, r.top + dv, r.right + dh, r.bottom + dv});
  ws.Invalidate(native, &both, false);
}
