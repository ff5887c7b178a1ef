#include "animator/files/rigid_body_records.h"

#include "animator/scene/rigid_body_services.h"
#include "base/files/chunk_io.h"

void WriteRigidBodyChunk(Atlas::Strm_Stream& s, std::uint32_t id, const RigidBodyProperties* properties) {
  RigidBodyRecordServices* records = RigidBodyRecords::Get();
  if (!records || !properties) return;
  ChunkWriteHeader(s, id, std::uint32_t(records->RigidBodyPropertiesSize(*properties)));
  records->RigidBodyPropertiesWrite(s, *properties);
}

void ReadRigidBodyChunk(Atlas::Strm_Stream& body, RigidBodyProperties** field) {
  RigidBodyRecordServices* records = RigidBodyRecords::Get();
  RigidBodyServices* bodies = RigidBodies::Get();
  if (!records || !bodies) return;
  if (!*field) *field = bodies->RigidBodyProperties_New();
  records->RigidBodyPropertiesRead(body, *field);
}
