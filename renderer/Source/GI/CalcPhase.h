#pragma once
// Progress of a GI evaluation: a run of phases, each counting finished work
// items from many threads, shown as one bar of `total` ticks.
#include <cstdint>

struct CCalcPhase {
  std::int32_t total = 0;
  std::int32_t items = 0;
  std::int32_t firstTick = 0;
  std::int32_t lastTick = 0;
  std::int32_t done = 0;  // only ever changed by atomic addition

  // A new bar of `total` ticks; items and done stay as they are.
  void Init(std::int32_t total);
  // Starts the next phase: `share` percent of the bar for `items` items.
  void Begin(std::int32_t share, std::int32_t items);
  // Adds n finished items; the master thread of a parallel region then
  // reports the tick.
  void Add(std::int32_t n);
  // Reports the tick of `doneCount` items without changing the record.
  void Update(std::int32_t doneCount) const;
  // The tick for `doneCount` items of the current phase.
  std::int32_t Tick(std::int32_t doneCount) const;
};
