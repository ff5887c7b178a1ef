#pragma once
// The environment palette: the element it shows.
#include "base/service_slot.h"

struct Element;

class EnvironmentPaletteServices {
 public:
  virtual ~EnvironmentPaletteServices() = default;
  virtual Element* EnvironmentElement() = 0;
  // Null shows none; the environment dialog is refreshed.
  virtual void SetEnvironmentElement(Element* element) = 0;
};
using EnvironmentPalette = ServiceSlot<EnvironmentPaletteServices>;
