#pragma once
// The option-panel parts the aim-type kinds share: the aim's three vectors
// on the pages "Aim", "Local" and "Global" of a tab control (the aim, the
// geometry and the normal kinds), and the aim's "Modify Component" boxes
// (the aim and the normal kinds).
#include <cstdint>

#include "animator/rigging/constraint_kinds.h"
#include "animator/rigging/constraint_option_panel.h"

// The tab control spans the panel's top from the left edge to `right`;
// `ids` takes the nine fields' ids (aim x, y, z, local up, global up).
void AimSettingsPanelAdd(ConstraintOptionPanel& panel, const AimSettings& settings, int right, std::int32_t* ids);
void AimSettingsPanelDraw(ConstraintOptionPanel& panel, const AimSettings& settings, const std::int32_t* ids);
// True when the item is one of the nine fields; a number of any sign in it
// calls the undo first, then the component takes it.
bool AimSettingsPanelHit(ConstraintOptionPanel& panel, AimSettings& settings, const std::int32_t* ids,
                         std::int32_t item, const ConstraintOptionUndo& undo);

// The seven boxes (rotation X, Y, Z: bits 0-2; reference X, Y, Z and roll:
// bits 3-6) in their groups, to the right of the aim's tab control.
void AimComponentsAdd(ConstraintOptionPanel& panel, std::uint32_t options, std::int32_t* ids);
void AimComponentsDraw(ConstraintOptionPanel& panel, std::uint32_t options, const std::int32_t* ids);
bool AimComponentsToggle(ConstraintOptionPanel& panel, std::uint32_t& options, const std::int32_t* ids,
                         std::int32_t item, const ConstraintOptionUndo& undo);
