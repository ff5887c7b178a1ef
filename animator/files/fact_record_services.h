#pragma once
// The FACT record writers the render hand-off pools record bodies with (write
// mode 1).  Each writes exactly the record's length; the records are
// fact_records.h's.
#include <cstdint>
#include <vector>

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
struct ShaderParameterEntry;

class FactRecordServices {
 public:
  virtual ~FactRecordServices() = default;
  // 'GIMN': the short form, size-bounded (196 bytes whole).
  virtual void TransferGroupInfo(Atlas::Strm_Stream& stream, GroupInfoRecord* record, std::int32_t size,
                                 int mode) = 0;
  virtual void TransferMaterialAttributes(Atlas::Strm_Stream& stream, MaterialAttributes* record,
                                          std::int32_t size, int mode) = 0;  // 260 bytes
  virtual void TransferUnitColorRecord(Atlas::Strm_Stream& stream, UnitColorRecord* record, std::int32_t size,
                                       int mode) = 0;  // 28 bytes
  virtual void TransferMatrixRecord(Atlas::Strm_Stream& stream, MatrixRecord* record, std::int32_t size,
                                    int mode) = 0;  // 204 bytes
  // 'TMMN' and 'RMMN': the short form, size-bounded (256 bytes whole).
  virtual void TransferMapRecord(Atlas::Strm_Stream& stream, MapRecordBody* record, std::int32_t size,
                                 int mode) = 0;
  virtual void TransferShaderRecord(Atlas::Strm_Stream& stream, ShaderRecord* record, std::int32_t size,
                                    int mode) = 0;  // 84 bytes and the data
  // A shader's parameter list: total length, entry count, the entries.
  virtual void WriteShaderParameterList(Atlas::Strm_Stream& stream,
                                        const std::vector<ShaderParameterEntry>& entries) = 0;
};

using FactRecords = ServiceSlot<FactRecordServices>;
