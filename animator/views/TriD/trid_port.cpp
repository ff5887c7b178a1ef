/*
 * Gives ports their bounds, from a window's content rectangle or an image's own, and makes a dying
 * port tell its engine to forget it.
 */
#include "animator/views/TriD/trid_port.h"

#include "animator/views/TriD/trid_engine.h"
#include "framework/draw/image_buffer.h"
#include "framework/window.h"

namespace Engine3D {

TriD_EnginePort::~TriD_EnginePort() {
  if (engine_) engine_->ForgetPort(this);
}

TriD_WindowPort::TriD_WindowPort(FWWindow* window) {
  FWView::SetWindow(window);
  if (window) {
    const FWRect content = window->GetContentRect();
    SetBounds(content);
    FWView::SetFrame(content);
  }
}

TriD_WindowPort::~TriD_WindowPort() = default;

// Bounds and view frame must change together; the qualified call avoids recursion into this
// method.
void TriD_WindowPort::SetFrame(const FWRect& frame) {
  SetBounds(frame);
  FWView::SetFrame(frame);
}

TriD_OffscreenPort::TriD_OffscreenPort(ImageBuffer* image) : image_(image) {
  if (image) SetBounds(image->GetRect());
}

FWDrawContext* GetPortDrawContext(TriD_EnginePort* port) {
  // A port without an engine yields null, so callers must check.
  if (!port || !port->GetEngine()) return nullptr;
  return port->GetEngine()->NewDrawContext(port);
}

}  // namespace Engine3D
