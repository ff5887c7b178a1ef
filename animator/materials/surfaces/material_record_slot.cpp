/*
 * Connects the material services to their implementations: the slot's methods forward to free
 * functions of the same names, and Materials_Install registers the slots, the kind's routines and
 * its channel table. Callers that go through those services get these answers only once it has
 * run.
 */
#include "animator/materials/surfaces/material_record_slot.h"

#include "animator/materials/maps/map_record_slots.h"
#include "animator/materials/surfaces/material_channel_tree.h"
#include "animator/materials/surfaces/material_element.h"
#include "animator/materials/surfaces/surface_display.h"
#include "animator/materials/surfaces/surface_fact_records.h"
#include "animator/materials/surfaces/surface_records.h"
#include "animator/scene/element_kind.h"

// The leading :: is needed: without it the name would find this member again and the call would
// not reach the free function.
void MaterialRecordSlot::MaterialInit(MaterialRecord* record) { ::MaterialInit(record); }
void MaterialRecordSlot::Surface_ReadRecord(MaterialRecord* record, const Element* owner, double time) {
  ::Surface_ReadRecord(record, owner, time);
}
void MaterialRecordSlot::Surface_WriteRecord(const MaterialRecord& record, Element* owner, std::int32_t writeType) {
  ::Surface_WriteRecord(record, owner, nullptr, writeType);
}
void MaterialRecordSlot::MaterialRecordToFactRecords(const MaterialRecord& record, MaterialAttributes* attributes,
                                                     UnitColorRecord* outline) {
  ::MaterialRecordToFactRecords(record, attributes, outline);
}
void MaterialRecordSlot::MaterialRecordFromFactRecords(MaterialRecord* record, const MaterialAttributes* attributes,
                                                       const UnitColorRecord* outline, std::int32_t layoutVersion) {
  ::MaterialRecordFromFactRecords(record, attributes, outline, layoutVersion);
}

void Materials_Install() {
  // The registries receive addresses, so the objects are static and outlive this call; a second
  // call installs the same ones again.
  static MaterialRecordSlot records;
  MaterialRecords::Install(&records);
  static MaterialChannelSlot channels;
  MaterialChannels::Install(&channels);
  MapRecords_Install();
  static SurfaceDisplaySlot display;
  MaterialEngine::Install(&display);
  Element_SetKindRoutines(kKindMaterial, &Material_KindRoutines());
  // The MaterialChannel lookups are answered through this registration.
  Kind_SetChannelTable(kKindMaterial, &Material_ChannelTable());
}
