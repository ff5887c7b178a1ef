// The deformation dialog driven as its controls are, in the started program:
// shared by the dialog's and the views' road tests.
#pragma once

#include <array>
#include <cstdint>

#include "animator/deformers/element_deformation.h"
#include "animator/deformers/dialog/deform_dialog.h"
#include "animator/program/tests/started_program.h"
#include "framework/controls/edit_text.h"
#include "framework/view_manager.h"

class DeformationRoadTest : public started_program::StartedProgram {
 protected:
  static void Press(std::int32_t id) {
    DeformDialogWindow()->DoControl(DeformDialogWindow()->ViewMngr().FindViewById(id));
  }
  static void Type(std::int32_t id, const char* text) {
    FWSetEditTextString(DeformDialogWindow(), id, FWStr<63>(text), nullptr);
    DeformDialogWindow()->HandleControl(DeformDialogWindow()->ViewMngr().FindViewById(id));
  }
  // Where the group's deformation takes the top corner of the cube.
  static std::array<double, 3> Corner(Element* group) {
    std::array<double, 3> p = {1, 2, 1};
    DeformPlacement(group, p.data(), nullptr);
    return p;
  }
};
