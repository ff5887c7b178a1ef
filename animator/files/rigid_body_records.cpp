#include "animator/files/rigid_body_records.h"

#include "animator/scene/rigid_body_services.h"
#include "base/files/chunk_io.h"

void WriteRigidBodyChunk(Atlas::Strm_Stream& s, std::uint32_t id, const RigidBodyProperties* properties) {
  RigidBodyRecordServices* records = RigidBodyRecords::Get();
  if (!records || !properties) return;
  ChunkWriteHeader(s, id, std::uint32_t(records->RigidBodyPropertiesSize(*properties)));
  records->RigidBodyPropertiesWrite(s, *properties);
}

void ReadRigidBodyChunk(Atlas::Strm_Stream& body, RigidBodyProperties** field, bool objectFile) {
  RigidBodyRecordServices* records = RigidBodyRecords::Get();
  RigidBodyServices* bodies = RigidBodies::Get();
  if (!records || !bodies) return;
  // Read aside: a cut chunk leaves the element's record as it was.
  RigidBodyProperties* read = bodies->RigidBodyProperties_New();
  try {
    records->RigidBodyPropertiesRead(body, read);
  } catch (...) {
    bodies->RigidBodyProperties_Free(read);
    throw;
  }
  if (objectFile) records->RigidBodyPropertiesDecodeWithoutSets(read);
  if (!*field) {
    *field = read;
    return;
  }
  bodies->RigidBodyProperties_Copy(read, *field);
  bodies->RigidBodyProperties_Free(read);
}
