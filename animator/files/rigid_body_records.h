#pragma once
// The rigid-body properties of a group or an effector as the files and undo
// keep them.  The file form stores the collision exclusion as a code that
// the read leaves raw until RigidBodyPropertiesResolveAll runs after the
// whole project is read; undo's form decodes itself on reading.
#include <cstdint>

#include "base/service_slot.h"

struct RigidBodyProperties;
namespace Atlas {
class Strm_Stream;
}

class RigidBodyRecordServices {
 public:
  virtual ~RigidBodyRecordServices() = default;
  virtual std::int32_t RigidBodyPropertiesSize(const RigidBodyProperties& properties) = 0;
  virtual void RigidBodyPropertiesWrite(Atlas::Strm_Stream& s, const RigidBodyProperties& properties) = 0;
  virtual void RigidBodyPropertiesRead(Atlas::Strm_Stream& s, RigidBodyProperties* properties) = 0;
  // An object file names no selection set: the raw code read decodes to
  // the parent marker or to none.
  virtual void RigidBodyPropertiesDecodeWithoutSets(RigidBodyProperties* properties) = 0;
  virtual void RigidBodyPropertiesWriteUndo(Atlas::Strm_Stream& s, const RigidBodyProperties& properties) = 0;
  virtual void RigidBodyPropertiesReadUndo(Atlas::Strm_Stream& s, RigidBodyProperties* properties) = 0;
};
using RigidBodyRecords = ServiceSlot<RigidBodyRecordServices>;

// A chunk holding the file form; nothing while no record or no service.
void WriteRigidBodyChunk(Atlas::Strm_Stream& s, std::uint32_t id, const RigidBodyProperties* properties);
// Reads the chunk body into the element's record, made with the defaults
// when it has none; a chunk is skipped while no service is installed.  An
// object file's record is decoded at once (it names no selection set).
void ReadRigidBodyChunk(Atlas::Strm_Stream& body, RigidBodyProperties** field, bool objectFile = false);
