// The window-context service over the engine's window contexts.
#include "animator/views/TriD/GL/gl_window_context_service.h"

#include <memory>

#include "animator/plugin_host/api/gl_window_context_services.h"
#include "animator/views/TriD/GL/gl_context_window.h"

namespace {

class WindowContext : public GLViewContext {
 public:
  // When the window or context cannot be had, the exception passes through this constructor and
  // NewWindowContext, so no half-made context reaches the caller.
  WindowContext(FWWindow* window, const FWRect& bounds) : context_(window, bounds) {}
  bool MakeCurrent() override {
    context_.MakeCurrent();
    // The engine's MakeCurrent returns nothing, so its outcome is asked for afterwards.
    return context_.WasMadeCurrent();
  }
  void SetViewport(int x, int y, int width, int height) override { context_.SetViewport(x, y, width, height); }
  void Present() override { context_.Present(); }

 private:
  Engine3D::GL_ContextWindowPAC context_;
};

class WindowContextService : public GLWindowContextServices {
 public:
  std::unique_ptr<GLViewContext> NewWindowContext(FWWindow* window, const FWRect& bounds) override {
    return std::make_unique<WindowContext>(window, bounds);
  }
};

}  // namespace

void GL_InstallWindowContextService() {
  // Static, so that the address handed to Install stays valid after this function returns.
  static WindowContextService service;
  GLWindowContexts::Install(&service);
}
