#pragma once
// The one place that maps a group's own fields onto its FACT records and
// back: the object header ('GINF'), the control file's group record
// ('GIMN'), the blur record ('GBLR'), the scale record ('GSTR') and the
// option word ('BIGA').  The records are the caller's; nothing here
// allocates, posts changes or records undo.  Apply functions given a null
// record do nothing.
#include <cstdint>

#include "animator/scene/fact_records.h"
#include "animator/materials/material_record.h"
#include "animator/scene/link_file_records.h"

struct Element;

// The 'GINF' flag word: the group's 'flag' word with the samples code in
// bits 0 to 2 (level -1 takes the group's setting), bit 31 when not shown,
// bit 30, the mesh, texture, colour, normal and material bits.
std::uint32_t Group_MakeGINFFlags(const Element* group, std::uint8_t shown, std::int16_t samplesLevel);
// The samples code for a setting (0 default, n level n - 1) and a requested
// level, always 0 to 7; and the setting a code gives back.
std::uint32_t Group_SamplesCode(std::int16_t setting, std::int16_t level);
std::int16_t Group_SamplesSetting(std::uint32_t code);

// Fills 'GINF': counts, box (the corners given, both or neither, else the
// extent), flags, name, record values, matrices (6, rotation of 2, 3,
// rotation of 3; with `product` 6 and 2 taken after matrix 1; identities
// for a skinned group) and the caller's two values.
void Group_MakeGINF(GroupInfoRecord* out, const Element* group, std::uint8_t shown, bool product,
                    const double* boxMin, const double* boxMax, std::int32_t value1, std::int32_t value2,
                    std::int16_t samplesLevel);
// Fills 'GIMN': matrix 1 x M (identity when skinned), the extent, the
// flags, the name and the caller's values.  M is the matrix the projection
// lock set holds for the pair (partner, group) when a partner is given and
// the pair has an entry, else matrix 6.
void Group_MakeGIMN(const Element* group, std::uint8_t shown, std::int32_t value1, std::int32_t value2,
                    std::int16_t samplesLevel, GroupInfoRecord* out, const Element* partner = nullptr);
// Fills 'GBLR' for the group's blur mode and the render blur flag word; the
// amount is clamped to a positive limit.
void Group_MakeGBLR(MatrixRecord* out, const Element* group, bool savedMatrix, bool product,
                    std::uint32_t renderBlurFlags, float limit);

// Counts, box, record values and record name.
void Group_ApplyGINFCommon(const GroupInfoRecord* record, Element* group);
// The common part, then the flag word, the element name (at most 31
// characters, whatever the length byte says), shown bit, 'cflg' bit 2 and the
// samples setting.
void Group_ApplyGINF(const GroupInfoRecord* record, Element* group);
void Group_ApplyGBLR(const MatrixRecord* record, Element* group);
// 'cflg' bits 0 to 4 from 'BIGA' bits 0, 1, 3, 20 and 4; other bits stay.
void Group_ApplyBIGA(const std::uint32_t* word, Element* group);
void BIGA_Init(std::uint32_t* word);

// 'GATR' and 'GOUT' (either may be null) of the group's material source at
// a time: the material code's records with the flag field from the 'sflg'
// words, field 13's first byte 255 and field 10 the group's 'lwdh'.
void Group_MakeGATR(const Element* group, MaterialAttributes* attributes, UnitColorRecord* outline, double time);
// The group's own material rebuilt from the records (layout 1 the older
// 'GATR') and its 'lwdh' from field 10.
void Group_ApplyMaterialRecords(Element* group, const MaterialAttributes* attributes, const UnitColorRecord* outline,
                                std::int32_t layout);
// The fourteen colours of a fresh record set to 0.0, the rest untouched.
void MaterialClearSlots(MaterialRecord* record);

// 'GSTR': position, second point, rotation and scale, in that order.
void GSTR_Pack(ScaleRecord* record, const double position[3], const double second[3], const double rotation[3],
               const double scale[3]);
void GSTR_Unpack(const ScaleRecord* record, double position[3], double second[3], double rotation[3],
                 double scale[3]);
