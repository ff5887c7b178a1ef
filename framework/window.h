#pragma once
// The framework window: a rectangle of content holding one view tree, with
// a frame the framework draws itself, belonging to a document or directly
// to the application, carried by a native child window of the main frame.
// Geometry is in interface units; pixels are units times the screen scale.
//
// The native window has a one-pixel border: its bounds are the window with
// the border, its client area the inside.  Layers 2 and 5 have no native
// window; what needs one does nothing for them.

#include <cstdint>

#include "base/fw_rect.h"
#include "base/fw_string.h"
#include "framework/dep_reference.h"
#include "framework/dependable.h"
#include "framework/draw/font_spec.h"
#include "framework/draw/fw_color.h"
#include "framework/event_handler.h"
#include "framework/fw_list.h"
#include "framework/idle.h"
#include "framework/view_manager.h"
#include "framework/window_system.h"

class DiskImage;
class FWDocument;
class FWDrawContext;
class FWView;

// The object a dialog window belongs to; closing the window through the
// dispatcher closes and deletes the owner instead.
class FWWindowOwner : public Dependable {
 public:
  virtual bool CanClose() = 0;
};

// An object that hosts a window: it is told when the window closes, takes
// presses on the host frame part and owns the native window.
class FWWindowHost : public Dependable {
 public:
  virtual void PressHostPart(FWWindow* window) = 0;
};

// Frame parts the dispatcher acts on (the frame finds them).
enum : std::int32_t { kHostFramePart = -3, kZoomFramePart = -2, kCloseFramePart = -1 };

// The native side of a window: its background colour (0xRRGGBB) and handle.
struct CWin32WDStuff {
  std::uint32_t background = 0;
  FWNativeWindow handle = 0;
};

class FWWindow : public Dependable, public FWEventHandler, public FWIdleProcess {
 public:
  explicit FWWindow(std::int32_t layer);
  ~FWWindow() override;

  // Closing of the window itself, of its document or of its parent window.
  bool Update(Dependable* sender, std::int32_t message) override;

  // --- Creation: a native window at the rectangle (units) with the layout's
  // view tree, or an empty tree without a layout.  False when the layout
  // does not exist (or no native window could be made).
  virtual bool Create(FWDocument* document, std::int32_t layoutId);
  virtual bool CreateInRect(FWDocument* document, const FWRect& rect);
  virtual bool CreateNative(FWDocument* document, const FWRect& rect, std::int32_t layoutId);

  FWViewMngr& ViewMngr() { return viewMngr_; }
  const FWViewMngr& ViewMngr() const { return viewMngr_; }

  // --- Handler chain: the focused view first, then the window, its parent
  // window, else document, else the application's current document, else
  // the application.
  FWEventHandler* GetEventTarget(FWEvent* event) override;
  FWEventHandler* GetNextHandler(FWEvent* event) override;

  // --- Operations with their base behaviour.
  bool DoContextClick(FWEvent*) override { return false; }
  // The highlighted state; the focused view is told too.
  virtual bool Activate(bool on);
  virtual bool Moved() { return false; }
  virtual void OtherWindowChanged() {}
  virtual bool Resized() { return false; }
  // Zooms between the remembered placement and the screen.
  virtual bool PlacementChanged();
  virtual bool CanClose() { return true; }
  virtual bool DoMouseEnter() { return DoMouseWithin(); }
  virtual bool DoMouseWithin();
  virtual bool DoMouseLeave();
  virtual bool ShowHelp() { return false; }
  virtual bool DoMouseMoved() { return false; }
  virtual bool CanBeTarget() { return true; }
  // Told by its document that the document changed; true when it acted on it.
  virtual bool DocumentChanged() { return false; }
  // Draws the content: the view tree (erased first when asked), the inset frame.
  virtual void Draw(FWEvent* event, FWDrawContext* context);
  virtual bool DoCut() { return viewMngr_.DoCut() != 0; }
  virtual bool DoCopy() { return viewMngr_.DoCopy() != 0; }
  virtual bool DoPaste() { return viewMngr_.DoPaste() != 0; }
  virtual bool DoClear() { return viewMngr_.DoClear() != 0; }
  virtual bool DoSelectAll() { return viewMngr_.DoSelectAll() != 0; }
  virtual bool DoSelectNone() { return viewMngr_.DoSelectNone() != 0; }
  virtual bool CanCut() { return viewMngr_.CanCut() != 0; }
  virtual bool CanCopy() { return viewMngr_.CanCopy() != 0; }
  virtual bool CanPaste() { return viewMngr_.CanPaste() != 0; }
  virtual bool CanClear() { return viewMngr_.CanClear() != 0; }
  virtual bool CanSelectAll() { return viewMngr_.CanSelectAll() != 0; }
  virtual bool CanSelectNone() { return viewMngr_.CanSelectNone() != 0; }
  // A control's use reaches the window's handler part.
  virtual void HandleControl(FWView* view);
  // Draws an application-drawn view (a user-flagged view or a group drawn
  // by the window) into the context, in the view's own coordinates.
  virtual void DrawUserView(FWDrawContext* context, FWView* view) { (void)context, (void)view; }
  // Leaves the old document's window list and joins the new one's.
  virtual void SetDocument(FWDocument* document);
  virtual void FocusChanged(FWView*) {}
  virtual bool DoWindowKey(FWEvent*) { return false; }
  // Lets a window adjust a requested size.
  virtual void ConstrainSize(std::int32_t& width, std::int32_t& height, bool fixedWidth, bool fixedHeight) {
    (void)width, (void)height, (void)fixedWidth, (void)fixedHeight;
  }

  // --- The frame the framework draws inside the client area: the title
  // strip with its parts, the border, the grow box (window_frame.cpp).
  virtual void DrawFrame(FWDrawContext* context);
  // The id of the enabled part under a point of the main frame, 0 for none.
  virtual std::int32_t FindFramePart(FWPoint global);
  // False when no part has the id; else whether the press on the part was
  // released inside it.
  virtual bool TrackFramePart(std::int32_t part, FWPoint local);
  // Moves the window by an outline dragged from the event's point.
  virtual void DoDrag(FWEvent* event);
  // True when the press resized the window.
  virtual bool HandleFrameClick(FWEvent* event);
  // A press on the host part goes to the host.
  virtual void PressHostPart();

  struct FramePart {
    DiskImage* normal = nullptr;
    DiskImage* pressed = nullptr;
    std::int16_t gap = 0;
    bool enabled = false;
    bool rightAligned = false;
    std::int32_t id = 0;
  };
  static constexpr int kMaxFrameParts = 8;
  // Appends an enabled part; false (nothing added) when the table is full.
  bool AddFramePart(DiskImage* normal, DiskImage* pressed, std::int32_t id, std::int16_t gap, bool rightAligned);
  void SetFramePartEnabled(std::int32_t id, bool enabled);
  std::int32_t CountFrameParts() const { return framePartCount_; }
  const FramePart& GetFramePart(int index) const { return frameParts_[index]; }
  // The part's rectangle in client units (origin off); false past the parts.
  bool GetFramePartRect(int index, FWRect& out) const;
  void DrawFrameParts(FWDrawContext* context);
  // The space the title may take, in client units; answers its width.
  std::int32_t GetTitleSpace(FWRect& out) const;
  // Under 4 units either way there is no grow box.
  void SetGrowBoxSize(std::int32_t width, std::int32_t height);
  bool HasGrowBox() const { return growWidth_ >= 4 && growHeight_ >= 4; }
  // In content units (origin on).
  FWRect GetGrowBoxRect() const;
  void InvalidateGrowBox();
  // Rectangles and points in main-frame units; an empty rectangle when too
  // little of the title strip would stay on the screens.
  FWRect ConstrainToScreen(const FWRect& rect, FWPoint point) const;
  FWRect ConstrainToScreenClip(const FWRect& rect, FWPoint point) const;

  // --- Options and look.
  void SetFrameOptionA(bool on) { frameOptionA_ = on; }
  bool GetFrameOptionA() const { return frameOptionA_; }
  void SetFrameOptionB(bool on) { frameOptionB_ = on; }
  void SetZoomBoxEnabled(bool on) {
    zoomBox_ = on;
    SetFramePartEnabled(kZoomFramePart, on);
  }
  void SetCloseBoxEnabled(bool on) {
    closeBox_ = on;
    SetFramePartEnabled(kCloseFramePart, on);
  }
  bool IsZoomBoxEnabled() const { return zoomBox_; }
  bool IsCloseBoxEnabled() const { return closeBox_; }
  // Null limits keep the old ones.
  void SetPlacementOptions(bool remember, const FWRect* sizeLimits, std::uint32_t resizeFlags);
  void SetBounds(const FWRect* sizeLimits);
  const FWRect& GetSizeLimits() const { return sizeLimits_; }
  std::uint32_t GetResizeFlags() const { return resizeFlags_; }
  void SetTextFont(const FWFontSpec& font) { textFont_ = font; }
  void SetTitleFont(const FWFontSpec& font) { titleFont_ = font; }
  const FWFontSpec& GetTextFont() const { return textFont_; }
  const FWFontSpec& GetTitleFont() const { return titleFont_; }
  // Before the native window is made.
  void SetLayer(std::int32_t layer) { layer_ = layer; }
  // Before the native window is made: it floats over the main frame as a
  // utility window of its own (FWWindowStyle::utility).
  void SetFloating(bool on) { floating_ = on; }
  bool IsFloating() const { return floating_; }
  void SetTitleColors(const FWColor& color, const FWColor& active);
  // The active colour is the colour moved 30 % towards black.
  void SetTitleColor(const FWColor& color);
  const FWColor& GetTitleColor() const { return titleColor_; }
  const FWColor& GetActiveTitleColor() const { return activeTitleColor_; }
  void SetBackgroundColor(const FWColor& color);
  FWColor GetBackgroundColor() const;
  void SetFrameOptionC(const FWColor& color) { titleTextColor_ = color; }
  void SetFrameOptionD(bool on) { spareFlag_ = on; }
  void SetFrameOptionE(const FWColor& color) { spareColor_ = color; }
  // Ignored when a forced title stands and this one is not forced.
  void SetTitle(const FWString& title, bool force);
  const FWString& GetTitle() const { return title_; }
  // Once only: a sunken frame around the content, which moves in.
  void SetInsetFrame();
  void SetEraseBackground(bool on) { eraseBackground_ = on; }
  bool IsHighlighted() const { return highlighted_; }
  void SetHost(FWWindowHost* host) {
    host_ = host;
    SetFramePartEnabled(kHostFramePart, host != nullptr);
  }
  FWWindowHost* GetHost() const { return host_; }

  // --- Geometry.
  // The window's top-left corner goes to (h, v) of the main frame's client
  // area; the border's corner lies one pixel up and left of it.
  void MoveTo(std::int32_t h, std::int32_t v);
  // The content grows to width x height units inside the border.
  void SetSize(std::int32_t width, std::int32_t height);
  void SetSizeAndRemember(std::int32_t width, std::int32_t height);
  // The placement becomes the window's rectangle unless it fills its screen.
  void RememberPlacement();
  const FWRect& GetPlacement() const { return placement_; }
  void GetPosition(std::int32_t& h, std::int32_t& v) const;
  // The native client area in units, cached.
  const FWRect& UpdateClientRect();
  const FWRect& GetClientRect() const { return clientRect_; }
  // The client area less the frame, with its top-left corner at (0, 0).
  virtual FWRect GetContentRect() const;
  virtual void GetMouse(FWPoint& local);
  // Main-frame units to window units and back.
  virtual void GlobalToLocal(FWPoint& point);
  void LocalToGlobal(FWPoint& point);
  // Marks a rectangle of the content (null: the whole window) for painting,
  // without erasing.
  void InvalidateRect(const FWRect* rect);

  // --- Showing and stacking.
  bool IsVisible() const { return visible_; }
  virtual void Show();
  virtual void Hide();
  // To the front of its layer, shown, with the keyboard focus.
  virtual void Select();
  // Frame option B (a press brings the window forward) while no modal dialog is open.
  bool SelectsOnClick() const;
  // The first visible framework window below this one in the native stacking.
  FWWindow* NextWindow() const;
  std::int32_t GetLayer() const { return layer_; }
  // The view manager's FindViewAt, disabled views included.
  virtual FWView* FindViewAt(FWPoint local) { return viewMngr_.FindViewAt(local, true); }

  // --- The drawing origin: where the content starts in the client area.
  // It counts as 0 while switched off.
  std::int32_t GetOriginV() const { return originOff_ ? 0 : originV_; }
  std::int32_t GetOriginH() const { return originOff_ ? 0 : originH_; }
  void SetOriginV(std::int32_t v) { originV_ = v; }
  void SetOriginH(std::int32_t h) { originH_ = h; }
  void SetOriginOff(bool off) { originOff_ = off; }
  bool IsOriginOff() const { return originOff_; }
  // Moves the stored origin by an offset (views drawing in their own
  // coordinates), whether or not it is switched off.
  void ShiftOrigin(std::int32_t dh, std::int32_t dv) {
    originH_ += dh;
    originV_ += dv;
  }

  // --- Deferred control notices.
  // Delivers another control's pending notice at once, then makes this one
  // pending (none: only delivers).
  void PostControl(FWView* control);
  void FlushPendingControl();
  FWView* GetPendingControl() const { return pendingControl_; }
  // A deleted control's notice is never delivered.
  void ForgetControl(FWView* control);
  void DoIdle() override;

  // --- Polling the pointer.
  // Waits while a button is held until the mouse leaves the tolerance
  // around the point (its position then stored), or at once when it is
  // within it and `stop` is set; answers whether a button is still held.
  bool WaitDragStart(FWPoint point, std::int32_t tolerance, bool stop, FWPoint& where);
  // True when the mouse stays exactly at the point for the ticks.
  bool WaitStill(FWPoint point, std::int32_t ticks);

  // --- Membership.
  FWNativeWindow GetNativeWindow() const { return native_.handle; }
  const CWin32WDStuff& GetNativeData() const { return native_; }
  FWDocument* GetDocument() const { return document_.Get(); }
  FWDocument* GetFormerDocument() const { return formerDocument_; }
  FWWindow* GetParentWindow() const { return parentWindow_.Get(); }
  void SetParentWindow(FWWindow* window) { parentWindow_.Set(window); }
  FWWindowOwner* GetOwner() const { return owner_; }
  void SetOwner(FWWindowOwner* owner) { owner_ = owner; }
  bool RemembersPlacement() const { return remembersPlacement_; }
  // Link or unlink the document link at the end of a document's list;
  // adding a linked window does nothing.
  void AddToDocumentList(FWList<FWWindow>& list);
  void RemoveFromDocumentList(FWList<FWWindow>& list);
  // A document going away forgets its windows.
  void DocumentDeleted(FWDocument* document);

 protected:
  // For windows whose native side is made elsewhere (tests, hosts).
  void SetNativeWindow(FWNativeWindow w);
  void SetVisibleFlag(bool visible) { visible_ = visible; }
  void SetClientRect(const FWRect& r) { clientRect_ = r; }
  void SetDocumentPointer(FWDocument* d);
  void SetPlacementFlag(bool remembers) { remembersPlacement_ = remembers; }

 private:
  // The window's rectangle at its position, in main-frame units.
  FWRect PlacedContentRect() const;
  void DeliverPending();
  void AddStandardFrameParts();
  void DrawGrowBox(FWDrawContext* context);
  FWRect ConstrainTitleStrip(const FWRect& rect, FWPoint point, bool clip) const;

  FramePart frameParts_[kMaxFrameParts];
  std::int32_t framePartCount_ = 0;
  std::int32_t growWidth_ = 0;
  std::int32_t growHeight_ = 0;
  DiskImage* growPicture_ = nullptr;

  FWWindowHost* host_ = nullptr;
  DepReference<FWWindow> parentWindow_;
  bool originOff_ = false;
  DepReference<FWDocument> document_;
  FWDocument* formerDocument_ = nullptr;
  FWViewMngr viewMngr_;
  FWRect placement_;
  FWView* pendingControl_ = nullptr;
  std::int32_t pendingTime_ = 0;
  bool visible_ = false;
  bool frameOptionA_ = true;
  bool closeBox_ = true;
  bool zoomBox_ = false;
  bool remembersPlacement_ = false;
  bool frameOptionB_ = true;
  bool titleFixed_ = false;
  std::uint32_t resizeFlags_ = 0xFF;
  FWRect clientRect_;
  FWRect sizeLimits_{80, 75, 10000, 10000};
  std::int32_t layer_;
  FWFontSpec textFont_;
  FWFontSpec titleFont_;
  std::int32_t originV_ = 25;
  std::int32_t originH_ = 3;
  FWColor titleColor_ = FWColor::RGB(178, 163, 224);
  FWColor activeTitleColor_;
  FWColor titleTextColor_ = FWColor::RGB(51, 51, 51);
  FWColor spareColor_;
  FWColor spareColor2_ = kFWBlack;
  bool spareFlag_ = false;
  FWStr<255> title_;
  bool highlighted_ = false;
  bool insetFrame_ = false;
  bool eraseBackground_ = false;
  bool floating_ = false;
  ListNode<FWWindow> documentLink_;
  CWin32WDStuff native_;
  FWWindowOwner* owner_ = nullptr;
};

bool FWIsLiveWindow(const FWWindow* window);
// The framework window of a native window, or null.
FWWindow* FWFindWindow(FWNativeWindow native);
// To the front of its layer: a layer 0 window stays below the visible
// framework windows of other layers.  The window is shown.
void FWBringWindowToFront(FWNativeWindow native);
// The main frame's client area becomes the window's rectangle, the window
// keeping its place on the screen at the client area's corner; the main
// frame is shown.
void FWFitMainWindow(FWWindow* window);
FWPixelRect FWRectToRECT(const FWRect& rect);
FWRect FWRectFromRECT(const FWPixelRect& rect);
// Scrolls the pixels of a rectangle of a native window (device pixels) by
// (dh, dv) and invalidates what was uncovered, without erasing.  A shift at
// least as large as the rectangle moves nothing and invalidates the old and
// the new place.
void FWScrollWindowArea(FWNativeWindow native, const FWPixelRect& rect, int dh, int dv);

// Ticks a posted control notice waits before the idle pass delivers it (30).
void FWSetControlNoticeDelay(std::int32_t ticks);
std::int32_t FWGetControlNoticeDelay();
// Whether a window is moved and sized to fit the layout it is created from
// (on by default).
void FWSetWindowFitting(bool on);
bool FWGetWindowFitting();
// Delivers the pending control notice of every window of the application.
void FWFlushAllPendingControls();
