#pragma once
// The force element's own record operations: it writes and reads its whole
// data itself, then finds the element it refers to again and finishes its
// set-up.
#include "base/service_slot.h"

struct Element;
namespace Atlas {
class Strm_Stream;
}

class ForceRecordServices {
 public:
  virtual ~ForceRecordServices() = default;
  virtual void ForceWrite(Atlas::Strm_Stream& s, Element* force) = 0;
  virtual void ForceRead(Atlas::Strm_Stream& s, Element* force) = 0;
  virtual void ForceResolveReference(Element* force) = 0;
  virtual void ForceFinishSetUp(Element* force) = 0;
};
using ForceRecords = ServiceSlot<ForceRecordServices>;
