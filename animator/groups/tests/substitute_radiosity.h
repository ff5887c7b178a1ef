#pragma once
// A radiosity export that holds a result mesh for every group while one is
// set.
#include "animator/scene/radiosity_services.h"

class SubstituteRadiosity : public RadiosityServices {
 public:
  bool RadiosityExportsElement(const Element*) override { return substitute != nullptr; }
  bool RadiosityElementIsEmitter(const Element*) override { return false; }
  GroupDisplayMesh* Radiosity_SubstituteMesh(const Element*) override { return substitute; }
  bool RadiosityExportsElementSolid(const Element*) override { return false; }
  bool RadiosityExportsElementVisible(const Element*) override { return false; }
  GroupDisplayMesh* substitute = nullptr;
};
