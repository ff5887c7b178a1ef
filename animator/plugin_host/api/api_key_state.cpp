// The live key state for plug-ins, over the window system's state now.
#include "animator/plugin_host/api/api_support.h"
#include "animator/plugin_host/api/dialog_access.h"
#include "framework/window.h"
#include "framework/window_system.h"
#include "plugins/abi/host_extras.h"

extern "C" std::int32_t TWX_IsKeyDownNow(std::int32_t key) {
  return HostApi::Guarded<std::int32_t>(0, [&] {
    if (key < 0 || key > 0xFF || !FWHasWindowSystem()) return 0;
    return FWGetWindowSystem().IsKeyDownNow(std::uint16_t(key)) ? 1 : 0;
  });
}

extern "C" std::int32_t TWX_PeekLeftButtonDown(std::int32_t* h, std::int32_t* v, TW_Dialog dialog) {
  return HostApi::Guarded<std::int32_t>(0, [&] {
    FWWindow* window = dialog ? HostApi::DialogWindowOf(dialog) : nullptr;
    if (!h || !v || !window || !FWHasWindowSystem()) return 0;
    const FWNativeWindow native = window->GetNativeWindow();
    FWNativeMessage press;
    const bool found = FWGetWindowSystem().PeekMessage(press, false, [native](const FWNativeMessage& m) {
      return m.kind == FWNativeKind::kButtonDown && m.button == FWMouseButton::kLeft && m.window == native;
    });
    if (!found) return 0;
    *h = press.where.x;
    *v = press.where.y;
    return 1;
  });
}
