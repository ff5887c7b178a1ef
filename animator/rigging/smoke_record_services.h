#pragma once
// The records of smoke that object files carry: 'SINF', 'SATR' and 'SSTT'.
// The smoke kind installs the slot.
#include <cstdint>

#include "base/service_slot.h"

namespace Atlas {
class Strm_Stream;
}
struct Element;
struct SmokeFileRecords;

class SmokeRecordServices {
 public:
  virtual ~SmokeRecordServices() = default;
  // The records of the element, the channels at their current values.
  virtual void SmokeRecordFromElement(Element* smoke, SmokeFileRecords* out) = 0;
  // The records into an element a reader has just made; channels at time 0.
  virtual void SmokeRecordToElement(Element* smoke, const SmokeFileRecords& records) = 0;
};

using SmokeRecords = ServiceSlot<SmokeRecordServices>;
