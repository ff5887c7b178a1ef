#pragma once
// The frame section's values and what they make of the project's timing.
#include <cstdint>

struct ProjectTime;

struct LightWaveFrameRange {
  std::int32_t first = 0;
  std::int32_t last = 0;
  std::int32_t step = 1;
  double framesPerSecond = 0;  // none given: the project's
};

// The project starts at 0, renders frames 1 to n (n = last - first + 1) and
// grows to n frames when shorter.  A rate of 0 (or below, or not a number)
// keeps the project's rate; a reversed range is taken the right way round.
// The frame-rate preset follows the rate (Time_PresetForRate).
void LightWaveApplyFrameRange(LightWaveFrameRange range, ProjectTime& time);
