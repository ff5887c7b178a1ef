#pragma once
// What the X11 test display shows of a dialog's client area once the
// dialog has drawn itself: its colours (0xRRGGBB, rows top first), empty
// when the display gave no picture.
#include <cstdint>
#include <vector>

#include "framework/draw_context.h"
#include "framework/view_manager.h"
#include "framework/window.h"

// Xlib's macros last: they would rename the names above.
#include "framework/tests/x11/x11_test_display.h"

namespace elements_x11 {

struct ShownDialog {
  std::vector<std::uint32_t> pixels;
  int width = 0, height = 0;
  bool Complete() const { return !pixels.empty() && pixels.size() == std::size_t(width) * std::size_t(height); }
};

inline ShownDialog DrawAndReadDialog(FWWindow& dialog) {
  {
    FWDrawContext context(&dialog);
    dialog.ViewMngr().Draw(&context);
  }
  ShownDialog shown;
  const FWRect client = dialog.GetClientRect();
  shown.width = client.Width(), shown.height = client.Height();
  if (auto* system = dynamic_cast<FWX11WindowSystem*>(&FWGetWindowSystem()))
    shown.pixels = x11_test::ShownPixels(*system, dialog.GetNativeWindow(), FWPixelRect{0, 0, shown.width, shown.height});
  return shown;
}

}  // namespace elements_x11
