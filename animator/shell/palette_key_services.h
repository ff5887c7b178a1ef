#pragma once
// What the application object's keys ask of the palettes: the timing
// palette's frame and time markers, the manipulator choice and the
// strength palette.
#include <cstdint>

#include "base/service_slot.h"

enum ManipulatorKind : std::int32_t { kManipulatorMove = 1, kManipulatorRotate = 2, kManipulatorScale = 3 };

class PaletteKeyServices {
 public:
  virtual ~PaletteKeyServices() = default;
  // Steps the current frame for an arrow character (28-31): right and down
  // forward, left and up back; by 1, by 10 with Shift, to the last or first
  // frame with the context modifier; kept within 1 and the last frame.
  virtual void TimingPalette_StepFrame(std::int32_t key, bool shift, bool context) = 0;
  virtual void TimingPalette_GotoMarker(std::int32_t index) = 0;
  virtual void TimingPalette_StepMarker(std::int32_t direction) = 0;
  // The move manipulator takes its coordinate flag; the others ignore it.
  virtual void Manipulator_Choose(ManipulatorKind kind, std::int32_t coordinateFlag) = 0;
  virtual void StrengthPalette_ToggleActive() = 0;
};

using PaletteKeys = ServiceSlot<PaletteKeyServices>;
