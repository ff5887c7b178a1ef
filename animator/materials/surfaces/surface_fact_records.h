#pragma once
// A surface's flat record as the renderer's material attribute record
// ('GATR') and outline record ('GOUT'), and back.
#include <cstdint>

#include "animator/materials/material_record.h"

struct MaterialAttributes;
struct UnitColorRecord;

// Either record may be null.
void MaterialRecordToFactRecords(const MaterialRecord& record, MaterialAttributes* attributes,
                                 UnitColorRecord* outline);
// MaterialInit, then the attributes in layout 1 (`layoutVersion` 1) or the
// older layout (any other value), then the outline; either may be null.
void MaterialRecordFromFactRecords(MaterialRecord* record, const MaterialAttributes* attributes,
                                   const UnitColorRecord* outline, std::int32_t layoutVersion);
void MaterialRecordFromAttributes(MaterialRecord* record, const MaterialAttributes& attributes);
void MaterialRecordFromAttributesV1(MaterialRecord* record, const MaterialAttributes& attributes);

// A type and a magnitude as one signed value and back: type 1 negative,
// type 2 positive (a zero magnitude keeps its sign as 1e-10), others 0.
double SignedFromType(std::int32_t type, double magnitude);
std::int32_t TypeFromSigned(double value, double* magnitude);
