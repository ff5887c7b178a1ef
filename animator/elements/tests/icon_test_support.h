#pragma once
// Doubles the element icon tests share: the views' current manipulation
// tool, and a projection that makes a point's x and y its pixel.
#include "animator/shell/menu_state_services.h"
#include "animator/channels/view_projection_services.h"

namespace icon_test {

class ToolDouble : public MenuStateServices {
 public:
  std::int32_t Manipulator_CurrentTool() override { return tool; }
  bool ToolMenu_OptionOn() override { return false; }
  bool CurrentCamera_HasImportRecords() override { return false; }
  bool ImageDisplay_Exists() override { return false; }
  bool ImageDisplay_InFront() override { return false; }
  std::int32_t tool = 0;
};

// Nothing behind z = -100 projects (as behind a perspective view's eye).
class FlatProjection : public ViewProjectionServices {
 public:
  bool View_ProjectPoint(ViewRecord*, const double p[3], double* h, double* v) override {
    if (p[2] < -100) return false;
    *h = p[0], *v = p[1];
    return true;
  }
};

}  // namespace icon_test
