#pragma once
// Long drawings give way to the user: a drawing loop compares a cheap
// deadline from time to time and only once it has passed asks its interrupt
// whether to stop.  The base class never stops a drawing; views and previews
// install derived ones that look at the mouse, keys and time limits.
#include <cstdint>

class DisplayDrawInterrupt {
 public:
  // interval: ticks between two questions.
  explicit DisplayDrawInterrupt(std::int32_t interval);
  virtual ~DisplayDrawInterrupt() = default;

  // Sets the next deadline; the base answers false.
  virtual bool ShouldInterrupt();
  // limit: ticks for the whole drawing, 0 or less for none (unused here).
  virtual void RestartWithLimit(std::int32_t limit);
  virtual void Restart();

  // True when the deadline lies strictly before the current tick.
  bool DeadlinePassed() const;
  // The poll of a drawing loop: asks ShouldInterrupt only once the deadline
  // has passed.
  bool Poll();

  std::int32_t interval;
  std::int32_t deadline;
};
