#pragma once
// The smoke element's own record fields, which the undo replay hands back to
// the smoke kind (it owns the record); the kind installs the slot.
#include <cstdint>
#include <vector>

#include "base/service_slot.h"

struct Element;

// Undo field codes of the smoke's record: its flag word, its option byte,
// its texture offsets and its texture scales (three doubles each).
enum SmokeUndoField : std::int32_t {
  kSmokeFieldFlags = 21,
  kSmokeFieldOption = 22,
  kSmokeFieldTextureOffsets = 24,
  kSmokeFieldTextureScales = 25,
};

class SmokeFieldServices {
 public:
  virtual ~SmokeFieldServices() = default;
  // The field's recorded bytes back into the smoke; false when the field or
  // its width is not the smoke's.
  virtual bool Smoke_RestoreField(Element* smoke, std::int32_t field, const std::vector<std::uint8_t>& bytes) = 0;
};

using SmokeFields = ServiceSlot<SmokeFieldServices>;
