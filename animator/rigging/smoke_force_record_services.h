#pragma once
// The records of smoke and forces that object files carry: the smoke's
// 'SINF', 'SATR' and 'SSTT', and the force's own record ('FRNF').
#include <cstdint>

#include "base/service_slot.h"

namespace Atlas {
class Strm_Stream;
}
struct Element;
struct SmokeFileRecords;

class SmokeForceRecordServices {
 public:
  virtual ~SmokeForceRecordServices() = default;
  virtual void SmokeRecordsMake(Element* smoke, SmokeFileRecords* out) = 0;
  virtual void SmokeRecordsApply(Element* smoke, const SmokeFileRecords& records) = 0;
  // Writes the body of the force's 'FRNF' chunk.
  virtual void ForceRecordWrite(Atlas::Strm_Stream& stream, Element* force) = 0;
};

using SmokeForceRecords = ServiceSlot<SmokeForceRecordServices>;
