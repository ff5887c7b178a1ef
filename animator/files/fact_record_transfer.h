#pragma once
// One transfer function per FACT record: (stream, record, chunk size, mode).
// Mode 1 writes the whole record, mode 0 reads it under the size-tolerant
// rule (fact_fields.h) from a record the caller initialised with its
// defaults, any other mode does nothing.
#include <cstdint>
#include <vector>

#include "animator/files/fact_record_services.h"
#include "animator/scene/fact_records.h"
#include "animator/scene/link_file_records.h"

namespace Atlas {
class Strm_Stream;
}

// Record sizes in the files.
constexpr std::int32_t kGroupInfoSize = 858;
constexpr std::int32_t kMaterialAttributesSize = 260;
constexpr std::int32_t kUnitColorSize = 28;
constexpr std::int32_t kMatrixRecordSize = 204;
constexpr std::int32_t kObjectTransformSize = 522;
constexpr std::int32_t kJointRecordSize = 200;
constexpr std::int32_t kScaleRecordSize = 144;
constexpr std::int32_t kFileInfoSize = 52;
constexpr std::int32_t kTextureMapSize = 988;
constexpr std::int32_t kTextureMapExtraSize = 174;
constexpr std::int32_t kCameraInfoSize = 134;
constexpr std::int32_t kCameraAttributesSize = 148;
constexpr std::int32_t kLightInfoSize = 132;
constexpr std::int32_t kLightAttributesSize = 76;
constexpr std::int32_t kLightEffectSize = 56;
constexpr std::int32_t kLightShadowSize = 48;
constexpr std::int32_t kSmokeInfoSize = 128;
constexpr std::int32_t kSmokeAttributesSize = 56;
constexpr std::int32_t kSmokeStateSize = 16;
constexpr std::int32_t kInstanceRecordSize = 196;
constexpr std::int32_t kMapRecordShortSize = 256;
constexpr std::int32_t kMeshRangesSize = 52;

struct FileInfoRecord;

void TransferObjectHeader(Atlas::Strm_Stream& s, GroupInfoRecord* r, std::int32_t size, int mode);      // 'GINF'
// 'GATR'; a record that ends before flag word 3 sets its bit 13 when the
// fourth float at 176 is positive.
void TransferMaterialAttributes(Atlas::Strm_Stream& s, MaterialAttributes* r, std::int32_t size, int mode);
// The same record under 'BATR' and 'TATR'.
inline void TransferMaterialAttributesAt(Atlas::Strm_Stream& s, MaterialAttributes* r, std::int32_t size, int mode) {
  TransferMaterialAttributes(s, r, size, mode);
}
void TransferUnitColorRecord(Atlas::Strm_Stream& s, UnitColorRecord* r, std::int32_t size, int mode);  // 'GOUT'
void TransferMatrixRecord(Atlas::Strm_Stream& s, MatrixRecord* r, std::int32_t size, int mode);        // 'GBLR'
// 'GLNK', 'CLNK', 'LLNK'.
void TransferObjectTransformRecord(Atlas::Strm_Stream& s, LinkFileRecord* r, std::int32_t size, int mode);
void TransferJointRecord(Atlas::Strm_Stream& s, JointFileRecord* r, std::int32_t size, int mode);  // 'CNST'
void TransferScaleRecord(Atlas::Strm_Stream& s, ScaleRecord* r, std::int32_t size, int mode);      // 'GSTR'
void TransferFileInfo(Atlas::Strm_Stream& s, FileInfoRecord* r, std::int32_t size, int mode);      // 'FINF'
// 'TMAP', 'RMAP', 'BMAP' and their extensions 'TMEI', 'RMEI', 'BMEI'.
void TransferTextureMap(Atlas::Strm_Stream& s, MapRecordBody* r, std::int32_t size, int mode);
void TransferTextureMapExtra(Atlas::Strm_Stream& s, MapExtraRecord* r, std::int32_t size, int mode);
void TransferCameraInfo(Atlas::Strm_Stream& s, CameraInfoRecord* r, std::int32_t size, int mode);  // 'CINF'
// 'CATR'.
void TransferCameraAttributes(Atlas::Strm_Stream& s, CameraRenderRecord* r, std::int32_t size, int mode);
void TransferLightInfo(Atlas::Strm_Stream& s, LightInfoRecord* r, std::int32_t size, int mode);              // 'LINF'
void TransferLightAttributes(Atlas::Strm_Stream& s, LightAttributesRecord* r, std::int32_t size, int mode);  // 'LATR'
void TransferLightEffect(Atlas::Strm_Stream& s, LightGlowFogRecord* r, std::int32_t size, int mode);  // 'LGLW', 'LFOG'
void TransferLightShadow(Atlas::Strm_Stream& s, LightShadowRecord* r, std::int32_t size, int mode);  // 'LSHD'
void TransferSmokeInfo(Atlas::Strm_Stream& s, SmokeSettingsRecord* r, std::int32_t size, int mode);      // 'SINF'
void TransferSmokeAttributes(Atlas::Strm_Stream& s, SmokeAttributeRecord* r, std::int32_t size, int mode);  // 'SATR'
void TransferSmokeState(Atlas::Strm_Stream& s, SmokeParticleRecord* r, std::int32_t size, int mode);    // 'SSTT'

// Control-file records; written size-bounded too: only the fields that fit
// in `size` bytes go out.
void TransferInstanceRecord(Atlas::Strm_Stream& s, GroupInfoRecord* r, std::int32_t size, int mode);  // 'GIMN'
void TransferMapRecordShort(Atlas::Strm_Stream& s, MapRecordBody* r, std::int32_t size, int mode);  // 'TMMN', 'RMMN'
// 'SHAD': the fixed part, the data's length and the data; reading keeps the
// fixed part and skips the data.
void TransferShaderRecord(Atlas::Strm_Stream& s, ShaderRecord* r, std::int32_t size, int mode);
void WriteShaderList(Atlas::Strm_Stream& s, const std::vector<ShaderParameterEntry>& entries);

// The display mesh ranges of a 'dply' FORM; each triple only when it fits.
void TransferMeshRanges(Atlas::Strm_Stream& s, MeshRangesRecord* r, std::int32_t size, int mode);

// The record writers the render hand-off pools its records with.
class FactRecordWriters : public FactRecordServices {
 public:
  void TransferGroupInfo(Atlas::Strm_Stream& s, GroupInfoRecord* r, std::int32_t size, int mode) override;
  void TransferMaterialAttributes(Atlas::Strm_Stream& s, MaterialAttributes* r, std::int32_t size,
                                  int mode) override;
  void TransferUnitColorRecord(Atlas::Strm_Stream& s, UnitColorRecord* r, std::int32_t size, int mode) override;
  void TransferMatrixRecord(Atlas::Strm_Stream& s, MatrixRecord* r, std::int32_t size, int mode) override;
  void TransferMapRecord(Atlas::Strm_Stream& s, MapRecordBody* r, std::int32_t size, int mode) override;
  void TransferShaderRecord(Atlas::Strm_Stream& s, ShaderRecord* r, std::int32_t size, int mode) override;
  void WriteShaderParameterList(Atlas::Strm_Stream& s, const std::vector<ShaderParameterEntry>& entries) override;
};
