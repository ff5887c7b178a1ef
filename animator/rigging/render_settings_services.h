#pragma once
// What the render hand-off asks of the world element and the effect
// settings.
#include <cstdint>

#include "base/service_slot.h"

struct EFXSettings;
struct Element;

class RenderSettingsServices {
 public:
  virtual ~RenderSettingsServices() = default;
  virtual bool EffectSettingsEnabled() = 0;
  // Fills the effect-settings block of the control file from the settings.
  virtual void EffectSettingsWriteRender(EFXSettings* record) = 0;
  // A bit of an element's display flag word (the world's bit 0: haze on).
  virtual bool ElementFlagTest(const Element* element, int bit) = 0;
  // Where the world's haze takes its colour: 1 or 2 the world, 3 the camera.
  virtual std::int32_t WorldHazeColorSource(const Element* world) = 0;
};

using RenderSettings = ServiceSlot<RenderSettingsServices>;
