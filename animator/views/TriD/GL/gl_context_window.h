#pragma once
// The OpenGL context of a view inside a framework window: a GL child window
// over the view's rectangle, drawn through the shared rendering context.
// The 3-D views and the plug-in GL views both use it.
#include "animator/views/TriD/GL/gl_context.h"
#include "framework/window_system.h"

namespace Engine3D {

class GL_ContextWindowPAC : public GL_ContextPAC {
 public:
  // Throws GL_ExceptionX when the child window or the context cannot be had.
  GL_ContextWindowPAC(FWWindow* window, const FWRect& bounds);
  ~GL_ContextWindowPAC() override;
  // Draws on the child window itself (copy and XOR pens).
  FWDrawContext* NewDrawContext() override;
  void MakeCurrentWithViewport() override;
  void MakeCurrent() override;
  // Ignores its arguments: the viewport is the child's client area.
  void SetViewport(int x, int y, int width, int height) override;
  void Present() override;
  int PixelWidth() const override { return width_; }
  int PixelHeight() const override { return height_; }

  FWNativeWindow GetChildWindow() const { return child_; }
  unsigned long GetXWindow() const { return xwindow_; }
  // The GL position of the bounds' corner (lower left, in GL pixels).
  float GetGLX() const { return glX_; }
  float GetGLY() const { return glY_; }

 private:
  void Release();
  // The picture of the buffer GL draws into, copied into the surface; false
  // when it cannot be read.
  bool ReadDrawBuffer(const FWSurface& surface);
  FWWindow* window_;
  FWNativeWindow child_ = 0;
  unsigned long xwindow_ = 0;
  int width_ = 0, height_ = 0;
  int viewport_[4] = {0, 0, 0, 0};
  float glX_ = 0, glY_ = 0;
};

// The accumulation context: a window context of its own kind.
class GL_ContextAccumulationPAC : public GL_ContextWindowPAC {
 public:
  using GL_ContextWindowPAC::GL_ContextWindowPAC;
};

}  // namespace Engine3D
