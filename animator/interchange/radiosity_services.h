#pragma once
// What the scene asks of the radiosity scene export.
#include "base/service_slot.h"

struct Element;
struct GroupDisplayMesh;

class RadiosityServices {
 public:
  virtual ~RadiosityServices() = default;
  // The element is on the export list; listed with mode 1 (an emitter).
  virtual bool RadiosityExportsElement(const Element* element) = 0;
  virtual bool RadiosityElementIsEmitter(const Element* element) = 0;
  // The mesh drawn in place of an exported group while the export settings
  // are on, or null.
  virtual GroupDisplayMesh* Radiosity_SubstituteMesh(const Element* group) = 0;
};

using Radiosity = ServiceSlot<RadiosityServices>;
