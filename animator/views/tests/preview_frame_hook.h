#pragma once
// The preview tests' overlay: it records the frames a preview draws and runs
// an action at the n-th.
#include <cstdint>
#include <functional>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/views/front_layer_proc.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_preview.h"

// Runs an action from inside the preview's loop, at the n-th frame drawn.
class FrameHook : public FrontLayerProc {
 public:
  void Draw(FWDrawContext*, const FWRect&) override {
    frames.push_back(gProjectTime.currentFrame);
    if (int(frames.size()) == at && action) action();
    // A preview that would not stop fails the test instead of hanging it.
    if (frames.size() > 40 && Preview_Window()) Preview_Window()->StopPreview();
  }
  std::vector<std::int32_t> frames;
  int at = 0;
  std::function<void()> action;
};
