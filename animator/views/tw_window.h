#pragma once
// The base of the animation program's own windows: the four 3-D views, the
// layout window and the path window.  A window kind, a shown flag, the
// operations through which the program manages all of them at once, and
// broadcasts that call one of them on every such window.  A close request
// never deletes one: the subclasses hide themselves.
#include <cstdint>
#include <functional>

#include "base/fw_rect.h"
#include "base/fw_string.h"
#include "framework/window.h"

enum TWWindowKind : std::int32_t {
  kTopView = 1,
  kFrontView = 2,
  kSideView = 3,
  kCameraView = 4,
  kLayoutWindow = 101,
  kPathWindow = 102,
};

class TWWindow : public FWWindow {
 public:
  explicit TWWindow(std::int32_t kind);
  ~TWWindow() override;

  std::int32_t GetKind() const { return kind_; }
  bool IsShown() const { return shown_; }
  void SetShown(bool on) { shown_ = on; }

  // Every move, resize, placement change and close request marks the
  // project modified.
  bool Moved() override;
  bool Resized() override;
  bool PlacementChanged() override;
  bool CanClose() override;
  void DoIdle() override;

  virtual void ResetContent() {}
  virtual void SetDocumentTitle(const FWString&) {}
  // Variant 0 the standard arrangement, 1 tiled quarters.
  virtual void ResetPlacement(std::int32_t) {}
  virtual void EnsureOnScreen() {}
  // False: the window cannot draw and stays hidden (the subclass told the user).
  virtual bool PrepareDisplay() { return true; }
  // The saved screen height in the high 16 bits, the width in the low 16.
  virtual void RescaleToScreen(std::uint32_t) {}
  virtual void NotifyViewChanged() {}
  virtual void LayoutControls() {}
  virtual FWRect GetViewArea() const { return FWRect(0, 0, 0, 0); }
  virtual FWRect GetDrawArea() const { return FWRect(0, 0, 0, 0); }
  virtual bool GetControlHelp(FWPoint, FWString&) { return false; }
  // A placement a project stored: the frame's corner, the client size and
  // whether it is shown.  The program's own placement, no edit.
  void RestorePlacement(std::int32_t h, std::int32_t v, std::int32_t width, std::int32_t height, bool visible);
  // The cursor choice's hit code of a window point for the windows that
  // answer it themselves (the layout and path windows); 0 for none.
  virtual std::int16_t HitCodeAt(FWPoint) { return 0; }
  // Their own cursor for a window point; 1 the arrow.
  virtual std::int32_t CursorAt(FWPoint) { return 1; }

 protected:
  // The behaviour the view and path windows share: tell them when the top
  // left corner has left the main screen.
  void ResetPlacementWhenOffScreen();
  // The rescaling the view and path windows share.
  void RescaleWindowToScreen(std::uint32_t savedScreenSize);
  // The window's place and size as the program just set them.  Its move and
  // size notices come later, from the queue: while the window still stands
  // there they echo the program's own placement, which is no edit of the
  // project.
  void NoteOwnPlacement();
  bool AtOwnPlacement() const;

 private:
  std::int32_t kind_;
  bool shown_ = false;
  FWRect ownPlacement_{0, 0, 0, 0};
  bool placedByProgram_ = false;
};

// The window rectangle, relative to the desktop's top left corner, scaled
// from a saved desktop size to the current one.  False (rectangle kept) when
// the sizes are equal or the saved size has a side of 0; results are clamped
// to the 16-bit range.
bool RescaleRectToScreen(FWRect* rect, std::uint32_t savedScreenSize, const FWRect& desktop);

// The first TWWindow of the kind in the application's list, or null.
TWWindow* FindTWWindowByKind(std::int32_t kind);
// Brings the window to the front and makes it the dispatcher's target.
void FWSelectWindow(FWWindow* window);

// Every TWWindow of the application (none without one), over a copy of the
// list: the operation may add or remove windows.
void TWWindows_ForEach(const std::function<void(TWWindow*)>& f);
void TWWindows_ResetContent();
void TWWindows_HideAll();
void TWWindows_ResetPlacement(std::int32_t variant);
void TWWindows_EnsureOnScreen();
void TWWindows_RescaleToScreen(std::uint32_t savedScreenSize);
void TWWindows_LayoutControls();
void TWWindows_SetDocumentTitle(const FWString& name);

constexpr std::int32_t kChangeModified = 39;
constexpr std::uint32_t kChangeModifiedMask = 0x7fffffff;
