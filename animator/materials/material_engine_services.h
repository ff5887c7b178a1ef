#pragma once
// What the views ask of materials: a group's material as a display engine
// material record.  While none is installed the views draw a white default.
#include "base/service_slot.h"

struct Element;
namespace Engine3D {
struct TriD_MaterialRecord;
}

class MaterialEngineServices {
 public:
  virtual ~MaterialEngineServices() = default;
  // Fills the record (which starts as a white default) from the material of
  // the group.
  virtual void MaterialToEngineRecord(Element* group, Engine3D::TriD_MaterialRecord* record) = 0;
};

using MaterialEngine = ServiceSlot<MaterialEngineServices>;
