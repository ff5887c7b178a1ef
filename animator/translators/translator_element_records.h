#pragma once
// The element records that an object file's camera, light, smoke and group
// FORMs read into and that the FACT exporter writes back: the object file's
// own record parts, gathered per element.  The filling importer sets what
// the file holds; the translator presets only what these defaults give.
#include <cstdint>
#include <string>
#include <vector>

#include "animator/files/object_element_records.h"
#include "animator/scene/fact_records.h"
#include "animator/scene/link_file_records.h"
#include "animator/scene/map_record.h"
#include "animator/translators/bab_map_list.h"
#include "animator/translators/bab_material.h"
#include "base/math/matrix4.h"

namespace BabelLib {

// FORM 'CAMR': 'CINF', 'CATR', 'CLNK', 'CSTR', 'CNST', and the FORMs 'MAPT'
// (image-plane maps), 'RNDR' (render settings) and 'ROTO' (rotoscope),
// which no translator decodes: each is kept whole, header included, in file
// order, and written back so.
struct Bab_CameraRecord {
  std::string name;
  std::int32_t counters[2] = {};
  CameraInfoRecord info;
  CameraRenderRecord attributes;
  LinkFileRecord link;
  ScaleRecord stretch;
  JointFileRecord constraint;
  std::vector<std::vector<std::uint8_t>> forms;
  std::uint8_t hasAttributes = 0;
  std::uint8_t hasLink = 0;
  std::uint8_t hasStretch = 0;
};

// FORM 'LITE': 'LINF', 'LATR', 'LSHD', 'LGLW', 'LFOG', 'LLNK', 'LSTR', 'CNST',
// FORM 'MPRJ'.
struct Bab_LightRecord {
  LightFileRecords records;
  ImageOptions projectedImage;
  LinkFileRecord link;
  ScaleRecord stretch;
  JointFileRecord constraint;
  std::uint8_t hasAttributes = 0;
  std::uint8_t hasLink = 0;
  std::uint8_t hasStretch = 0;
};

// FORM 'SMOK': 'SINF', 'SATR', 'SSTT', 'GLNK', 'GSTR', 'CNST', 'ROTR'.
struct Bab_SmokeRecord {
  SmokeFileRecords records;
  LinkFileRecord link;
  ScaleRecord stretch;
  JointFileRecord constraint;
  std::int32_t rotationOrder = 0;
  std::uint8_t hasLink = 0;
  std::uint8_t hasStretch = 0;
};

// The bits of Bab_GroupHeaderRecord::mapRecordsHeld, in writing order.
enum : std::uint8_t {
  kHeldTATR = 1 << 0,
  kHeldTMAP = 1 << 1,
  kHeldTMEI = 1 << 2,
  kHeldBATR = 1 << 3,
  kHeldBMAP = 1 << 4,
  kHeldBMEI = 1 << 5,
  kHeldRMAP = 1 << 6,
  kHeldRMEI = 1 << 7,
};

// FORM 'GHDR' of a group with polygons.  The map FORMs that only the
// scene's map records can hold ('MAPA', 'MAPP', the LightWave-style ones)
// are kept whole, header included, in file order, and written back so; so
// are the separate reflection and bump map records of older files.  Every
// map FORM is also decoded into `maps`, the group's texture maps, for the
// exporters that read the group; the bytes stay the file's, as a decoded
// map written again would not give them back.
struct Bab_GroupHeaderRecord {
  GroupInfoRecord header;             // 'GINF'
  LinkFileRecord link;                // 'GLNK'
  ScaleRecord stretch;                // 'GSTR'
  JointFileRecord constraint;         // 'CNST'
  MaterialAttributes attributes;      // 'GATR'
  MaterialAttributes textureAttributes;  // 'TATR'
  MaterialAttributes bumpAttributes;     // 'BATR'
  std::uint32_t displayOptions = 0;   // 'AGIB'
  MatrixRecord blur;                  // 'GBLR'
  UnitColorRecord outline;            // 'GOUT'
  MapRecordBody textureMap;           // 'TMAP'
  MapExtraRecord textureMapExtra;     // 'TMEI'
  MapRecordBody reflectionMap;        // 'RMAP'
  MapExtraRecord reflectionMapExtra;  // 'RMEI'
  MapRecordBody bumpMap;              // 'BMAP'
  MapExtraRecord bumpMapExtra;        // 'BMEI'
  // Which of the separate map records the file held (kHeld... bits).
  std::uint8_t mapRecordsHeld = 0;
  std::vector<std::vector<std::uint8_t>> mapForms;
  Bab_MapList maps;
  std::int32_t groupId = -1;          // the group the header belongs to
  Bab_Material material;              // FORM 'GMAT', its textures the 'MAPT' and 'MAPR' FORMs
  std::uint8_t hasMaterial = 0;
  std::uint8_t hasStretch = 0;
  std::uint8_t hasLink = 0;
  std::int16_t rotationOrder = 0;     // 'ROTR'
  std::int32_t bumpMapCount = 0;
  std::int32_t textureMapCount = 0;
  std::int32_t reflectionMapCount = 0;
  Atlas::Matrix4 worldMatrix;
};

// FORM 'GHDR' of a group without polygons, with its shape chunk.
struct Bab_EffectorRecord {
  enum Kind : std::int32_t { kNone = 0, kBox = 1, kCross = 2, kJoint = 3, kBone = 4 };

  GroupInfoRecord header;
  LinkFileRecord link;
  JointFileRecord constraint;
  ScaleRecord stretch;
  std::int32_t kind = kNone;
  std::int32_t rotationOrder = 5;
  std::uint8_t hasLink = 0;
  std::uint8_t hasStretch = 0;
  std::int32_t shapeValue = 0;
  std::int32_t boxFlag = 0;  // 'TBOX': 1 when the box is set
  double box[6] = {};
  double joint[3] = {};      // 'TJNT'
  // 'TBNE'.
  double boneStart[3] = {};
  std::int32_t boneIntegers[2] = {};
  double boneEnd[3] = {};
  std::uint8_t boneFlags[8] = {255, 255, 255, 255, 255, 255, 255, 255};
  std::int32_t boneInteger = 0;
  double boneValue = 0;
};

}  // namespace BabelLib
