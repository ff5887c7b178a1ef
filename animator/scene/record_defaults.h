#pragma once
// The defaults every writer and reader of the fixed exchange records starts
// from, so that a field a file or plug-in leaves out keeps the same value
// everywhere.  The link and scale records start from link_file_records.h's
// initialisers, the material attributes from material_attributes.h's.
#include <cstdint>

#include "animator/scene/fact_records.h"
#include "animator/scene/link_file_records.h"
#include "animator/scene/material_attributes.h"

// 'GINF': zero counts and box, flag word 0x40000000, no name, identity
// matrices, and the low 32 bits of the current time in the mode word.
void InitObjectHeaderRecord(GroupInfoRecord* record);
// 'GBLR': zero words and threshold, identity matrix.
void InitMatrixRecord(MatrixRecord* record);
// 'GOUT': flag word 0, three pairs of (255, 0, 0, 0) and 1.0.
void InitUnitColorRecord(UnitColorRecord* record);
// 'TATR', 'BATR': the material defaults with flag word 1 at 0x7fff, the mark
// of attributes that are not set.
constexpr std::uint16_t kMaterialAttributesUnset = 0x7fff;
void InitMaterialAttributesUnset(MaterialAttributes* record);
// 'TMAP' ('BMAP' and 'RMAP' through the forwarder): the map record with its
// value 1.0 and every transform block (0, 0, 0, 1, 1, 1).
void InitObjectExtraRecord(MapRecordBody* record);
inline void InitMapRecordDefaults(MapRecordBody* record) { InitObjectExtraRecord(record); }
// The map attribute record a conversion or a reader starts from: the above
// with frame index 1, frame time 0 and 'mmap' amount 1, so that a record cut
// short keeps identity matrices and a unit texture scale.
void InitMapAttributeRecord(MapRecordBody* record);
// 'TMEI', 'RMEI', 'BMEI': zeros, sizes (1, 1, 1, 0).
void InitMapExtensionRecord(MapExtraRecord* record);

// A projection's parameter record: 96 bytes of projection data, then four
// parameters.
struct ProjectionRecord {
  std::uint8_t head[96] = {};
  double parameters[4] = {};
};
constexpr std::int32_t kProjectionCylindrical = 2;
constexpr std::int32_t kProjectionSpherical = 3;
// Zeroes the head; then cylindrical (2) gives 1, 360, -, 1; spherical (3)
// 1, 360, 180, 0; 0, 1, 4 and 5 give 1, 1, 1, -; other projections leave the
// parameters ('-' keeps the value).
void InitProjectionRecord(ProjectionRecord* record, std::int32_t projection);
inline void InitProjectionDefaults(ProjectionRecord* record, std::int32_t projection) {
  InitProjectionRecord(record, projection);
}
