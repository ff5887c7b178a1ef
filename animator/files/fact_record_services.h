#pragma once
// The FACT record writers the render hand-off pools record bodies with (write
// mode 1).  Each writes exactly the record's length.
#include <cstdint>

#include "base/service_slot.h"

namespace Atlas {
class Strm_Stream;
}
struct GroupInfoRecord;
struct MaterialAttributes;
struct UnitColorRecord;
struct MatrixRecord;
struct MapRecordBody;
struct ShaderRecord;

class FactRecordServices {
 public:
  virtual ~FactRecordServices() = default;
  virtual void TransferGroupInfo(Atlas::Strm_Stream& stream, GroupInfoRecord* record, std::int32_t size,
                                 int mode) = 0;  // 196 bytes
  virtual void TransferMaterialAttributes(Atlas::Strm_Stream& stream, MaterialAttributes* record,
                                          std::int32_t size, int mode) = 0;  // 260 bytes
  virtual void TransferUnitColorRecord(Atlas::Strm_Stream& stream, UnitColorRecord* record, std::int32_t size,
                                       int mode) = 0;  // 28 bytes
  virtual void TransferMatrixRecord(Atlas::Strm_Stream& stream, MatrixRecord* record, std::int32_t size,
                                    int mode) = 0;  // 204 bytes
  virtual void TransferMapRecord(Atlas::Strm_Stream& stream, MapRecordBody* record, std::int32_t size,
                                 int mode) = 0;  // 256 bytes
  virtual void TransferShaderRecord(Atlas::Strm_Stream& stream, ShaderRecord* record, std::int32_t size,
                                    int mode) = 0;  // its own length
};

using FactRecords = ServiceSlot<FactRecordServices>;
