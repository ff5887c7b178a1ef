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
  // The export treats the group as solid (lit by no light) or as visible
  // (its pre-lit vertex colours shown unmodulated).
  virtual bool RadiosityExportsElementSolid(const Element* element) = 0;
  virtual bool RadiosityExportsElementVisible(const Element* element) = 0;
};

using Radiosity = ServiceSlot<RadiosityServices>;
