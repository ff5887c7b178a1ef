#pragma once
// The display engine's window contexts (Engine3D::GL_ContextWindowPAC) as
// code outside the engine asks for them (the plug-in dialogs' OpenGL
// views): the OpenGL engine installs the service at start-up
// (gl_window_context_service.h), so its callers never link the engine.  Without it (headless, or a program without the
// engine) no context can be had.
#include <memory>

#include "base/fw_rect.h"
#include "base/service_slot.h"

class FWWindow;

// One window context as its user drives it.
class GLViewContext {
 public:
  virtual ~GLViewContext() = default;
  // Makes it current (with its stored viewport); false when that failed.
  virtual bool MakeCurrent() = 0;
  // Device pixels; the window form covers the whole client area whatever
  // it is given.
  virtual void SetViewport(int x, int y, int width, int height) = 0;
  // Shows the frame (the buffer swap); throws when the swap failed.
  virtual void Present() = 0;
};

class GLWindowContextServices {
 public:
  virtual ~GLWindowContextServices() = default;
  // A context over the bounds of the window (interface units); throws when
  // none can be made.
  virtual std::unique_ptr<GLViewContext> NewWindowContext(FWWindow* window, const FWRect& bounds) = 0;
};
using GLWindowContexts = ServiceSlot<GLWindowContextServices>;
