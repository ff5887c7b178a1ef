#pragma once
// The renderer's one scene state.  The frame set-up fills it for every frame;
// only the switches that the command loop and status reporting read are
// declared so far.
#include <cstdint>

struct FrameOptions {
  std::int32_t deviceCode;   // 1: z-buffer output
  std::int32_t width;        // frame size in pixels
  std::int32_t height;
  bool fieldsRendered;       // each frame is rendered as two fields
  bool quickTimeMovie;       // this frame goes to a QuickTime movie
};

struct RenderScene {
  FrameOptions options;
};

extern RenderScene gRenderScene;
