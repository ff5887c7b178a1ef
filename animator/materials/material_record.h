#pragma once
// The surface conversions as a service of the materials: the flat record
// (animator/files/surface_record.h) to and from an owner's surface and the
// renderer's records.
#include <cstdint>

#include "animator/files/surface_record.h"
#include "base/service_slot.h"

struct Element;
struct MaterialAttributes;
struct UnitColorRecord;

// The surface conversions of the materials subsystem.
class MaterialRecordServices {
 public:
  virtual ~MaterialRecordServices() = default;
  // Every field to its default.
  virtual void MaterialInit(MaterialRecord* record) = 0;
  // The record from a group's or material's surface at a time.
  virtual void Surface_ReadRecord(MaterialRecord* record, const Element* owner, double time) = 0;
  // The record into the owner's surface (write type 1 follow the key mode,
  // 2 undo then store, 3 store).
  virtual void Surface_WriteRecord(const MaterialRecord& record, Element* owner, std::int32_t writeType) = 0;
  // The renderer's attribute and outline records of a surface; either may be
  // null.
  virtual void MaterialRecordToFactRecords(const MaterialRecord& record, MaterialAttributes* attributes,
                                           UnitColorRecord* outline) = 0;
  // MaterialInit, then the attribute record in its layout (1 the layout-1
  // reading, any other value the older one) and the outline record; either
  // may be null.
  virtual void MaterialRecordFromFactRecords(MaterialRecord* record, const MaterialAttributes* attributes,
                                             const UnitColorRecord* outline, std::int32_t layoutVersion) = 0;
};

using MaterialRecords = ServiceSlot<MaterialRecordServices>;
