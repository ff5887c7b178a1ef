#pragma once
// The program-wide render preferences the render hand-off reads.
#include <cstdint>

#include "base/service_slot.h"
#include "base/files/fs_locator.h"

struct RenderPreferences {
  std::uint32_t preferenceBits = 0;  // bits 0-2 (bit 0: a view preview keeps the host option clear)
  std::uint32_t optionWord = 0;      // bits 0 and 1 go into option word 3
  std::uint8_t renderValue = 0;      // preferences item 91
  float viewFactor = 1.0f;           // item 92
  // Output location modes 1-4 (items 88 and 89) with their user folders.
  std::int16_t locationMode1 = 1;
  std::int16_t locationMode2 = 1;
  Atlas::FS_Locator userFolder1;
  Atlas::FS_Locator userFolder2;
};

class RenderPreferenceServices {
 public:
  virtual ~RenderPreferenceServices() = default;
  virtual const RenderPreferences& GetRenderPreferences() = 0;
};

using RenderPreferenceSource = ServiceSlot<RenderPreferenceServices>;
