#pragma once
// The whole-range operations of the value sheets and the time bar's
// selected cells (set, expression, transform, noise, interpolate, repeat,
// jolt and spring), and the settings of their dialogs that last from one use
// to the next.  The operations come with the value sheets; until then the
// slot is empty and the layout view's commands only open and close their
// undo step.
#include <cstdint>
#include <string>

#include "base/service_slot.h"

struct LayoutPane;

struct ValueSheetRandomOptions {
  double amount = 0;
  std::int32_t seed = 1;
  bool percent = false;
};

struct ValueSheetJoltOptions {
  double amplitude = 0, cycles = 1, decay = 1;
  bool percent = false, invert = false;
};

struct ValueSheetSpringOptions {
  double amplitude = 0, cycles = 1, phase = 0;
  double fadeInExponent = 1, fadeInLength = 0.33;
  double fadeOutExponent = 1, fadeOutLength = 0.33;
  bool percent = false, invert = false;
};

// What the oscillating operations of jolt and spring take.
struct ValueSheetOscillation {
  double cycles = 1, amplitude = 0, phase = 0, decay = 1;
  double fadeInExponent = 1, fadeOutLength = 0, fadeInLength = 0;
  bool invert = false;
};

struct ValueSheetOptions {
  ValueSheetRandomOptions random;
  ValueSheetJoltOptions jolt;
  ValueSheetSpringOptions spring;
};
// Kept between uses; back to the defaults with Layout_ResetOptions.
ValueSheetOptions& ValueSheet_Options();

class ValueSheetServices {
 public:
  virtual ~ValueSheetServices() = default;
  // Mode 1 fills each selected row with its value at the current column,
  // mode 2 sets every selected cell to the value.
  virtual void ValueSheet_SetValues(LayoutPane* pane, std::int32_t mode, double value) = 0;
  virtual void ValueSheet_ApplyExpression(LayoutPane* pane, const std::string& text) = 0;
  // Mode 1 inverts, 2 multiplies by the amount, 3 adds it.
  virtual void ValueSheet_Transform(LayoutPane* pane, std::int32_t mode, double amount) = 0;
  // Mode 1 noise of the amount, 2 of the amount times the value.
  virtual void ValueSheet_Randomize(LayoutPane* pane, std::int32_t mode, double amount, std::int32_t seed) = 0;
  // Mode 1 linear, 2 smooth.
  virtual void ValueSheet_Interpolate(LayoutPane* pane, std::int32_t mode) = 0;
  // Modes 1-3 repeat, mirror, continue; 4-6 the same on the curves whose
  // source range changes.
  virtual void ValueSheet_Repeat(LayoutPane* pane, std::int32_t mode) = 0;
  // Modes 1, 2 jolt (absolute, percentage), 3, 4 spring.
  virtual void ValueSheet_Oscillate(LayoutPane* pane, std::int32_t mode, const ValueSheetOscillation& wave) = 0;
};

using ValueSheets = ServiceSlot<ValueSheetServices>;
