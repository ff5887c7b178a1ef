#pragma once
// Feedback that follows the mouse over the 3-D windows with no button held
// (the ruler markers, the strength brush): each tool is an idler told, from
// idle processing, when the mouse moved and over which view window.  At most
// one idler per code; the registry owns the idlers it took and frees them at
// the end of the program.
#include <cstdint>

#include "base/fw_rect.h"

class TWWindowView;

class TWWindowViewCursorIdler {
 public:
  explicit TWWindowViewCursorIdler(std::uint32_t code) : code_(code) {}
  virtual ~TWWindowViewCursorIdler() = default;
  TWWindowViewCursorIdler(const TWWindowViewCursorIdler&) = delete;
  TWWindowViewCursorIdler& operator=(const TWWindowViewCursorIdler&) = delete;

  // The view window under the mouse (null for none); the global mouse.
  virtual void MouseMoved(TWWindowView* window, FWPoint mouse) = 0;
  virtual void DrawFeedback(TWWindowView* window) = 0;
  virtual void Changed() = 0;
  // A window that goes: the idler keeps no pointer to it.
  virtual void Forget(TWWindowView* window) { (void)window; }

  std::uint32_t Code() const { return code_; }
  FWPoint LastMouse() const { return lastMouse_; }
  void SetLastMouse(FWPoint p) { lastMouse_ = p; }

 private:
  std::uint32_t code_;
  FWPoint lastMouse_;
};

// The 3-D window of kind 1-4 under a global point, when the point lies in
// its view area.
TWWindowView* FindViewWindowAt(FWPoint mouse);
void CursorIdlers_Idle();
void CursorIdlers_Redraw(TWWindowView* window);
// True when the registry took the idler; a refused one stays the caller's.
bool CursorIdlers_Add(TWWindowViewCursorIdler* idler);
void CursorIdlers_Remove(std::uint32_t code);
TWWindowViewCursorIdler* CursorIdlers_Find(std::uint32_t code);
// While a preview runs the idlers are told nothing.
void CursorIdlers_Forget(TWWindowView* window);
void SetPreviewRunning(bool running);
bool PreviewRunning();
