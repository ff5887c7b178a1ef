#pragma once
// A radiosity export that holds a result mesh for every group while one is
// set.
#include "animator/scene/radiosity_services.h"

class SubstituteRadiosity : public RadiosityServices {
 public:
  bool RadiosityElementSolved(const Element*) override { return substitute != nullptr; }
  bool RadiosityElementTessellated(const Element*) override { return false; }
  GroupDisplayMesh* RadiosityDisplayMesh(const Element*) override { return substitute; }
  bool RadiosityElementSolvedForLights(const Element*) override { return false; }
  GroupDisplayMesh* substitute = nullptr;
};
