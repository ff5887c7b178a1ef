#pragma once
// The framework window as the event core sees it: its place in the handler
// chain, its native window, the flags and geometry the message translation
// reads, and the operations the dispatcher calls.  Operations whose work is
// the window's frame, view tree or drawing are pure here; the window classes
// built on the view manager implement them.

#include <cstdint>

#include "base/fw_rect.h"
#include "framework/dependable.h"
#include "framework/event_handler.h"
#include "framework/idle.h"
#include "framework/window_system.h"

class FWDocument;
class FWDrawContext;
class FWView;

// The object a dialog window belongs to; closing the window through the
// dispatcher closes and deletes the owner instead.
class FWWindowOwner : public Dependable {
 public:
  virtual bool CanClose() = 0;
};

// Frame parts the dispatcher acts on (the frame finds them).
enum : std::int32_t { kHostFramePart = -3, kZoomFramePart = -2, kCloseFramePart = -1 };

class FWWindow : public Dependable, public FWEventHandler, public FWIdleProcess {
 public:
  explicit FWWindow(std::int32_t layer);
  ~FWWindow() override;

  // --- Handler chain: parent window, else document, else the application's
  // current document, else the application.
  FWEventHandler* GetNextHandler(FWEvent* event) override;

  // --- Operations with their base behaviour.
  virtual bool DoContextClick(FWEvent*) override { return false; }
  virtual bool Moved() { return false; }
  virtual void OtherWindowChanged() {}
  virtual bool Resized() { return false; }
  virtual bool CanClose() { return true; }
  virtual bool DoMouseEnter() { return DoMouseWithin(); }
  virtual bool DoMouseWithin();
  virtual bool DoMouseLeave();
  virtual bool ShowHelp() { return false; }
  virtual bool DoMouseMoved() { return false; }
  virtual bool CanBeTarget() { return true; }

  // --- Operations of the window classes (frame, view tree, drawing).
  virtual bool Activate(bool on) = 0;
  virtual bool PlacementChanged() = 0;
  virtual void Draw(FWEvent* event, FWDrawContext* context) = 0;
  virtual void DrawFrame(FWDrawContext* context) = 0;
  virtual std::int32_t FindFramePart(FWPoint global) = 0;
  // True when the press on the part was released inside it.
  virtual bool TrackFramePart(std::int32_t part, FWPoint local) = 0;
  virtual void DoDrag(FWEvent* event) = 0;
  // True when the press resized the window.
  virtual bool HandleFrameClick(FWEvent* event) = 0;
  virtual void PressHostPart() = 0;
  virtual void Select() = 0;
  virtual void GetMouse(FWPoint& local) = 0;
  virtual void GlobalToLocal(FWPoint& point) = 0;
  // The view manager's FindViewAt, disabled views included.
  virtual FWView* FindViewAt(FWPoint local) = 0;
  virtual bool DoCut() = 0;
  virtual bool DoCopy() = 0;
  virtual bool DoPaste() = 0;
  virtual bool DoClear() = 0;
  virtual bool DoSelectAll() = 0;
  virtual bool DoSelectNone() = 0;
  // The window's idle part (pending control notices) is the window classes' too.

  // --- State.
  std::int32_t GetLayer() const { return layer_; }
  bool IsVisible() const { return visible_; }
  // Frame option B (a press brings the window forward) while no modal dialog is open.
  bool SelectsOnClick() const;
  void SetFrameOptionA(bool on) { frameOptionA_ = on; }
  bool GetFrameOptionA() const { return frameOptionA_; }
  void SetFrameOptionB(bool on) { frameOptionB_ = on; }
  bool RemembersPlacement() const { return remembersPlacement_; }
  // The drawing origin, 0 while switched off.
  std::int32_t GetOriginV() const { return originOff_ ? 0 : originV_; }
  std::int32_t GetOriginH() const { return originOff_ ? 0 : originH_; }
  void SetOriginV(std::int32_t v) { originV_ = v; }
  void SetOriginH(std::int32_t h) { originH_ = h; }
  void SetOriginOff(bool off) { originOff_ = off; }
  // The client rectangle in units as last stored.
  const FWRect& GetClientRect() const { return clientRect_; }
  // The content area in local units (what drawing with no rectangle fills);
  // the window classes narrow it to the part inside their frames.
  virtual FWRect GetContentRect() const;

  FWNativeWindow GetNativeWindow() const { return native_; }
  FWDocument* GetDocument() const { return document_; }
  FWWindow* GetParentWindow() const { return parentWindow_; }
  FWWindowOwner* GetOwner() const { return owner_; }
  // The first visible framework window below this one in the native stacking.
  FWWindow* NextWindow() const;

 protected:
  // The window classes keep these in step with their native side.
  void SetNativeWindow(FWNativeWindow w);
  void SetVisibleFlag(bool visible) { visible_ = visible; }
  void SetClientRect(const FWRect& r) { clientRect_ = r; }
  void SetDocumentPointer(FWDocument* d) { document_ = d; }
  void SetParentWindow(FWWindow* w) { parentWindow_ = w; }
  void SetOwner(FWWindowOwner* owner) { owner_ = owner; }
  void SetPlacementFlag(bool remembers) { remembersPlacement_ = remembers; }

 private:
  std::int32_t layer_;
  bool visible_ = false;
  bool frameOptionA_ = true;
  bool frameOptionB_ = true;
  bool remembersPlacement_ = false;
  bool originOff_ = false;
  std::int32_t originV_ = 25;
  std::int32_t originH_ = 3;
  FWRect clientRect_;
  FWNativeWindow native_ = 0;
  FWDocument* document_ = nullptr;
  FWWindow* parentWindow_ = nullptr;
  FWWindowOwner* owner_ = nullptr;
};

bool FWIsLiveWindow(const FWWindow* window);
// The framework window of a native window, or null.
FWWindow* FWFindWindow(FWNativeWindow native);
