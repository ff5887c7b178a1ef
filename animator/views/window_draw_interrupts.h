#pragma once
// The two interrupts of a 3-D view window: the window's own, used for idle,
// paint and preview drawing, and the one a pan or zoom drag makes for its
// duration.  Both latch: once they fired they answer true until restarted.
#include <cstdint>
#include <functional>

#include "animator/display/drawing/draw_interrupt.h"
#include "base/fw_rect.h"

namespace Engine3D {
class TriD_Engine;
}

class TWWindowDrawInterrupt : public DisplayDrawInterrupt {
 public:
  // engineOf answers the window's engine now, or null while it has none.
  explicit TWWindowDrawInterrupt(std::function<Engine3D::TriD_Engine*()> engineOf);

  // The mouse button, a pending paint (only for an engine with a saved
  // frame) or the hard limit.
  bool ShouldInterrupt() override;
  // limit: ticks from now, 0 or less for none.
  void RestartWithLimit(std::int32_t limit) override;
  void Restart() override;

  bool fired = false;
  std::int32_t hardLimit = 0;  // tick count, 0 none

 private:
  std::function<Engine3D::TriD_Engine*()> engineOf_;
};

class TWWindowDragInterrupt : public DisplayDrawInterrupt {
 public:
  TWWindowDragInterrupt();

  // Any movement of the mouse since the last look, or the hard limit.
  bool ShouldInterrupt() override;
  void RestartWithLimit(std::int32_t limit) override;
  void Restart() override;

  FWPoint mousePoint;  // global
  bool fired = false;
  std::int32_t hardLimit = 0;
};

constexpr std::int32_t kViewInterruptInterval = 10;
