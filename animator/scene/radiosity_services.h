#pragma once
// What the scene asks of the radiosity read-back.
#include "base/service_slot.h"

struct Element;
struct GroupDisplayMesh;

class RadiosityServices {
 public:
  virtual ~RadiosityServices() = default;
  // The group is drawn and rendered with its solution's colours.
  virtual bool RadiosityElementSolved(const Element* element) = 0;
  // The solution carries the solver's own geometry for the group.
  virtual bool RadiosityElementTessellated(const Element* element) = 0;
  // The mesh drawn for a solved group, or null for the group's own.
  virtual GroupDisplayMesh* RadiosityDisplayMesh(const Element* group) = 0;
  // Lights leave the group alone: its light is in the solution.
  virtual bool RadiosityElementSolvedForLights(const Element* element) = 0;
};

using Radiosity = ServiceSlot<RadiosityServices>;
