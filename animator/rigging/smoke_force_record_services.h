#pragma once
// The records of smoke and forces that object files carry: the smoke's
// 'SINF', 'SATR' and 'SSTT', and the force's own record ('FRNF').  The smoke
// kind and the force kind each install their own slot.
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

class ForceObjectRecordServices {
 public:
  virtual ~ForceObjectRecordServices() = default;
  // Writes the body of the force's 'FRNF' chunk.
  virtual void ForceRecordWrite(Atlas::Strm_Stream& stream, Element* force) = 0;
};

using SmokeRecords = ServiceSlot<SmokeRecordServices>;
using ForceObjectRecords = ServiceSlot<ForceObjectRecordServices>;
