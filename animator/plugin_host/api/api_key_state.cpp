// The live key state for plug-ins, over the window system's state now.
#include "animator/plugin_host/api/api_support.h"
#include "framework/window_system.h"
#include "plugins/abi/host_extras.h"

extern "C" std::int32_t TWX_IsKeyDownNow(std::int32_t key) {
  return HostApi::Guarded<std::int32_t>(0, [&] {
    if (key < 0 || key > 0xFF || !FWHasWindowSystem()) return 0;
    return FWGetWindowSystem().IsKeyDownNow(std::uint16_t(key)) ? 1 : 0;
  });
}
