#pragma once
// The materials' surface conversions as the MaterialRecords slot answers
// them; the program installs the slot at start-up.
#include "animator/materials/material_record.h"

class MaterialRecordSlot final : public MaterialRecordServices {
 public:
  void MaterialInit(MaterialRecord* record) override;
  void Surface_ReadRecord(MaterialRecord* record, const Element* owner, double time) override;
  void Surface_WriteRecord(const MaterialRecord& record, Element* owner, std::int32_t writeType) override;
  void MaterialRecordToFactRecords(const MaterialRecord& record, MaterialAttributes* attributes,
                                   UnitColorRecord* outline) override;
  void MaterialRecordFromFactRecords(MaterialRecord* record, const MaterialAttributes* attributes,
                                     const UnitColorRecord* outline, std::int32_t layoutVersion) override;
};

// Installs the materials' slots, the map records' among them.
void Materials_Install();
