#pragma once
// The rigid-body properties of a group or an effector as undo keeps them:
// the record writes and reads itself, and after reading it binds itself
// again (its kind set again from the kind it stored).
#include "base/service_slot.h"

struct RigidBodyProperties;
namespace Atlas {
class Strm_Stream;
}

class RigidBodyRecordServices {
 public:
  virtual ~RigidBodyRecordServices() = default;
  virtual void WriteProperties(Atlas::Strm_Stream& s, const RigidBodyProperties& properties) = 0;
  virtual void ReadProperties(Atlas::Strm_Stream& s, RigidBodyProperties* properties) = 0;
  virtual void RebindProperties(RigidBodyProperties* properties) = 0;
};
using RigidBodyRecords = ServiceSlot<RigidBodyRecordServices>;
