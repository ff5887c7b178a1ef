#include "animator/palettes/timing_keys.h"

#include <algorithm>

#include "animator/channels/curves/project_time.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/project_time_ops.h"

namespace {

constexpr std::int32_t kLeft = 28, kRight = 29, kUp = 30, kDown = 31;

}  // namespace

void TimingStepFrame(std::int32_t key, bool shift, bool context) {
  if (key < kLeft || key > kDown) return;
  ProjectTime& time = gProjectTime;
  const bool back = key == kLeft || key == kUp;
  const std::int32_t last = std::max(time.frameCount, 1);
  std::int32_t frame = time.currentFrame;
  if (shift)
    frame += back ? -10 : 10;
  else if (context)
    frame = back ? 1 : last;
  else
    frame += back ? -1 : 1;
  frame = std::clamp(frame, 1, last);
  if (frame == time.currentFrame) return;
  time.currentFrame = frame;
  Time_GoToCurrentFrame();
  Time_ClampCurrent();
  Time_SyncCurrentFrame();
  Element_PostChange(50, nullptr, 0x7ffff000);
  for (std::int32_t code : {23, 24, 19}) Element_PostChange(code, nullptr, 0x4fffff0);
  Element_PostChange(39, nullptr, 0x7fffffff);
}
