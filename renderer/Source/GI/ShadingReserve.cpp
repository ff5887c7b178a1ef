// The shading pass's reserve and the end of the frame's GI state.
#include "renderer/Source/GI/ShadingReserve.h"

#include <algorithm>

#include "renderer/Source/FrameUtilities.h"
#include "renderer/Source/RenderScene.h"

std::uint64_t ShadingReserve() {
  const RenderScene& s = gRenderScene;
  const std::int64_t oversampling = std::max(1, s.SubsampleCount);
  const std::int64_t rows = (s.frameWindow.endRow - s.frameWindow.firstRow) / oversampling;
  const std::int64_t line = std::max(0, SlabLineSize());
  return static_cast<std::uint64_t>(oversampling * std::clamp<std::int64_t>(rows, 0, 64) * line) + 262144;
}

void EndBufferGI() { gRenderScene.GIBufferPass = false; }
