#pragma once
// What a window shows inside one of its rectangles (window coordinates),
// row by row, read from its surface: for tests that compare pictures.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/fw_rect.h"
#include "framework/window.h"
#include "framework/window_system.h"

inline std::vector<std::uint32_t> WindowPixels(FWWindow* window, const FWRect& area) {
  const FWSurface surface = FWGetWindowSystem().GetSurface(window->GetNativeWindow());
  std::vector<std::uint32_t> out;
  for (int y = std::max(0, int(area.top)); y < std::min(surface.height, int(area.bottom)); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(surface.pixels + y * surface.rowBytes);
    out.insert(out.end(), row + std::max(0, int(area.left)), row + std::min(surface.width, int(area.right)));
  }
  return out;
}
