/*
 * Moves the project's current time by frames or to markers and posts the changes that go with it.
 * A frame step sets the current frame and a marker jump sets the current time; the project time
 * operations then bring the rest into line. Both return before posting when nothing would move.
 */
#include "animator/palettes/timing_keys.h"

#include <algorithm>

#include "animator/channels/curves/project_time.h"
#include "animator/palettes/timing_layout_services.h"
#include "animator/palettes/timing_palette.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/project_time_ops.h"

namespace {

constexpr std::int32_t kLeft = 28, kRight = 29, kUp = 30, kDown = 31;

void PostTimeStepped() {
  TimingPaletteRedraw();
  Element_PostChange(50, nullptr, 0x7ffff000);
  for (std::int32_t code : {23, 24, 19}) Element_PostChange(code, nullptr, 0x4fffff0);
  Element_PostChange(39, nullptr, 0x7fffffff);
}

}  // namespace

void TimingStepFrame(std::int32_t key, bool shift, bool context) {
  if (key < kLeft || key > kDown) return;
  ProjectTime& time = gProjectTime;
  const bool back = key == kLeft || key == kUp;
  // At least 1, since std::clamp below needs an upper end that is not under the lower one.
  const std::int32_t last = std::max(time.frameCount, 1);
  std::int32_t frame = time.currentFrame;
  if (shift)
    frame += back ? -10 : 10;
  else if (context)
    frame = back ? 1 : last;
  else
    frame += back ? -1 : 1;
  // A step past an end stops on it: ten back from frame 5 gives -5, held to 1.
  frame = std::clamp(frame, 1, last);
  if (frame == time.currentFrame) return;
  time.currentFrame = frame;
  Time_GoToCurrentFrame();
  Time_ClampCurrent();
  Time_SyncCurrentFrame();
  PostTimeStepped();
}

void TimingGoToMarker(std::int32_t index) {
  TimingLayoutServices* layout = TimingLayout::Get();
  if (!layout || index < 0 || index >= layout->MarkerCount()) return;
  const double t = layout->MarkerTime(index);
  if (t == gProjectTime.currentTime) return;
  gProjectTime.currentTime = t;
  Time_SyncCurrentFrame();
  Time_ClampCurrent();
  PostTimeStepped();
}

// By time, not from the marker nearest the current time: stepping from the
// nearest one passes over a marker that lies between.
void TimingGoToAdjacentMarker(std::int32_t direction) {
  TimingLayoutServices* layout = TimingLayout::Get();
  if (!layout || (direction != 1 && direction != -1)) return;
  const std::int32_t count = layout->MarkerCount();
  const double now = gProjectTime.currentTime;
  std::int32_t next = -1, wrap = -1;  // the nearest beyond now; the farthest the other way
  for (std::int32_t n = 0; n < count; ++n) {
    // Multiplying by the direction lets one comparison serve both ways. With markers at 1, 4 and
    // 9, now at 4 and direction -1, the times become -1, -4 and -9: next is the marker at 1, wrap
    // the one at 9.
    const double t = layout->MarkerTime(n) * direction;
    if (t > now * direction && (next < 0 || t < layout->MarkerTime(next) * direction)) next = n;
    if (wrap < 0 || t < layout->MarkerTime(wrap) * direction) wrap = n;
  }
  // Without markers both are -1, which TimingGoToMarker ignores.
  TimingGoToMarker(next >= 0 ? next : wrap);
}
