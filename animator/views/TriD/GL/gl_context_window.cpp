/*
 * Puts GL drawing into a child window laid over part of a framework window. The constructor
 * creates the child with the shared configuration's visual, joins the shared rendering context
 * through it and then starts GLEW and GLSL. Drawing goes to the child's buffers, and Present swaps
 * them. For 2-D drawing on top, the GL picture is first copied into the child's surface, from GL
 * itself if possible and otherwise from the X server.
 */
#include "animator/views/TriD/GL/gl_context_window.h"

#include <GL/glew.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "animator/views/TriD/GL/gl_x11_errors.h"
#include "framework/draw_context.h"
#include "framework/window.h"
#include "framework/x11/x11_window_system.h"

namespace Engine3D {

GL_Context* GL_Context::NewWindowContext(FWWindow* window, const FWRect& bounds) {
  return new GL_Context(new GL_ContextWindowPAC(window, bounds));
}

GL_Context* GL_Context::NewAccumulationContext(FWWindow* window, const FWRect& bounds) {
  return new GL_Context(new GL_ContextAccumulationPAC(window, bounds));
}

GL_ContextWindowPAC::GL_ContextWindowPAC(FWWindow* window, const FWRect& bounds) : window_(window) {
  Display* display = GL_Display();
  if (!display) throw GL_ExceptionX(kGLNoContext);
  if (!window || !window->GetNativeWindow()) throw GL_ExceptionX(kGLNoWindow);
  // A throw in here skips the destructor, so the handler releases whatever had been made; handles
  // still 0 are passed over.
  try {
    const unsigned long visualId = GL_ConfigVisualId();
    const float s = GetScreenScale();
    // At least one pixel each way, since X refuses a window of zero size. Bounds 0.2 pixels wide
    // after scaling would round to 0 and become 1.
    width_ = std::max(1, int(std::lround(s * bounds.Width())));
    height_ = std::max(1, int(std::lround(s * bounds.Height())));
    // Bounds are in window units, so the origin is added before scaling to reach the parent's
    // device pixels.
    const int left = int(std::lround(s * (bounds.left + window->GetOriginH())));
    const int top = int(std::lround(s * (bounds.top + window->GetOriginV())));
    FWWindowSystem& system = FWGetWindowSystem();
    FWWindowStyle style;
    style.kind = FWWindowKind::kGLChild;
    style.visualId = visualId;
    {
      GL_XErrorTrap trap(display);
      child_ = system.CreateWindow(window->GetNativeWindow(), {left, top, left + width_, top + height_}, 0, style);
      system.ShowWindow(child_, true);
      xwindow_ = static_cast<FWX11WindowSystem&>(system).XWindowOf(child_);
      if (!child_ || !xwindow_ || trap.Failed()) throw GL_ExceptionX(kGLNoWindow);
    }
    Join(xwindow_, 0);
    // The lower left corner of the bounds, which in GL's upward y is where the area starts.
    float x = float(bounds.left), y = float(bounds.bottom);
    WindowToGL(window, x, y);
    glX_ = x, glY_ = y;
    // Issues a GL call, so it must follow Join. The arguments are not used.
    SetViewport(0, 0, 0, 0);
    GL_StartGLEW();
    GL_StartGLSL();
  } catch (...) {
    Release();
    throw;
  }
}

GL_ContextWindowPAC::~GL_ContextWindowPAC() { Release(); }

void GL_ContextWindowPAC::Release() {
  if (Lost()) {
    // The child went with the display; a later window system's handles
    // are not ours.
    Leave();
    child_ = 0;
    xwindow_ = 0;
    return;
  }
  // Leaving comes first, so that if this was the last context it is unbound and destroyed while
  // its window still exists.
  Leave();
  // The window system may already have been shut down, in which case there is nothing to ask for
  // the destruction.
  if (child_ && FWHasWindowSystem()) FWGetWindowSystem().DestroyWindow(child_);
  child_ = 0;
  xwindow_ = 0;
}

FWDrawContext* GL_ContextWindowPAC::NewDrawContext() {
  // 2-D drawing lands on the child through its surface: the surface first
  // takes the GL picture, so that drawing over it, and an XOR pen drawn
  // twice, give the picture back as it was.  The picture is read from the
  // buffer GL draws into: an overlay drawn before the frame's swap belongs
  // over the new frame, which the server does not show yet.
  Display* display = GL_Display();
  const bool drawable = !Lost() && display && xwindow_ && child_ && FWHasWindowSystem();
  const FWSurface surface = drawable ? FWGetWindowSystem().GetSurface(child_) : FWSurface{};
  // Evaluated left to right: the context is made current, then the surface must have pixels, then
  // GL is read. If any of these fails, the picture the server holds is taken instead.
  if (drawable && !(Current(xwindow_) && surface.pixels && ReadDrawBuffer(surface))) {
    // Lets the server finish the requests already sent, so that the image fetched next includes
    // them.
    XSync(display, False);
    GL_XErrorTrap trap(display);
    XImage* image = XGetImage(display, xwindow_, 0, 0, unsigned(surface.width), unsigned(surface.height), AllPlanes,
                              ZPixmap);
    if (image && surface.pixels) {
      for (int y = 0; y < surface.height; ++y) {
        // Rows are found by rowBytes, which may be larger than four bytes times the width.
        auto* row = reinterpret_cast<std::uint32_t*>(surface.pixels + y * surface.rowBytes);
        for (int x = 0; x < surface.width; ++x)
          row[x] = 0xFF000000u | (std::uint32_t(XGetPixel(image, x, y)) & 0xFFFFFFu);
      }
    }
    if (image) XDestroyImage(image);
  }
  auto* context = new FWDrawContext();
  // A lost context gets handle 0, as its child handle could by now name a window of a later window
  // system.
  context->SetState(std::make_unique<CWin32DCStuff>(Lost() ? 0 : child_));
  return context;
}

// Copies the buffer GL draws into to the surface and returns false if it could not, which sends
// the caller to the server's picture. The context must be current on the child.
bool GL_ContextWindowPAC::ReadDrawBuffer(const FWSurface& surface) {
  // Limited to what both sides have, so neither the surface is overrun nor pixels outside the
  // child are read.
  const int width = std::min(surface.width, width_), height = std::min(surface.height, height_);
  if (width <= 0 || height <= 0) return false;
  // The pointer is null where GLEW found no such function. Otherwise an image context's frame
  // buffer might still be bound and would be read in place of the window.
  if (glBindFramebuffer) glBindFramebuffer(GL_FRAMEBUFFER, 0);
  GLboolean doubleBuffered = GL_FALSE;
  glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
  // A single-buffered drawable has no back buffer, and naming it would be a GL error.
  glReadBuffer(doubleBuffered ? GL_BACK : GL_FRONT);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  std::vector<std::uint32_t> rows(std::size_t(width) * std::size_t(height));
  glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
  // An error left over from an earlier GL call also ends here and leads to the fallback.
  if (glGetError() != GL_NO_ERROR) return false;
  // GL's rows run bottom up.
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(surface.pixels + y * surface.rowBytes);
    // With a height of 3, surface row 0 takes GL row 2, row 1 takes row 1 and row 2 takes row 0.
    // The alpha byte is then forced to opaque: 0x00123456 is stored as 0xFF123456.
    const std::uint32_t* from = rows.data() + std::size_t(height - 1 - y) * std::size_t(width);
    for (int x = 0; x < width; ++x) row[x] = 0xFF000000u | (from[x] & 0xFFFFFFu);
  }
  return true;
}

void GL_ContextWindowPAC::MakeCurrentWithViewport() {
  if (!Current(xwindow_)) return;
  if (glBindFramebuffer) glBindFramebuffer(GL_FRAMEBUFFER, 0);  // an image context's may be bound
  glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
}

void GL_ContextWindowPAC::MakeCurrent() { Current(xwindow_); }

// Covers the whole child whatever is passed, and keeps the rectangle for MakeCurrentWithViewport
// to set again after another target has changed the viewport.
void GL_ContextWindowPAC::SetViewport(int, int, int, int) {
  viewport_[0] = 0, viewport_[1] = 0, viewport_[2] = width_, viewport_[3] = height_;
  glViewport(0, 0, width_, height_);
}

void GL_ContextWindowPAC::Present() {
  Display* display = GL_Display();
  if (Lost() || !display || !xwindow_) return;
  glDisable(GL_DITHER);
  // After a swap the back buffer's content is undefined, so the next frame has to draw everything
  // again.
  glXSwapBuffers(display, xwindow_);
  // Dithering is on after this call, whatever it was before.
  glEnable(GL_DITHER);
}

}  // namespace Engine3D
