#pragma once
// The framework clipboard as other libraries reach it: data of a
// four-character kind, put and read whole.
#include <cstdint>
#include <vector>

#include "base/fourcc.h"
#include "base/service_slot.h"

class ClipboardServices {
 public:
  virtual ~ClipboardServices() = default;
  // The bytes held under the kind; empty when there are none.
  virtual std::vector<std::uint8_t> ClipboardData(Atlas::FourCC kind) = 0;
  virtual void PutClipboardData(Atlas::FourCC kind, const void* bytes, std::uint32_t length) = 0;
};

using Clipboard = ServiceSlot<ClipboardServices>;
