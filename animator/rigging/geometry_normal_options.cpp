// The option panels of the geometry and normal kinds: the search popup, the
// component boxes and, below them, the aim settings' tab control.  A change
// of the search popup is stored (with its undo) but is no box: the dialog
// posts no notices for it.
#include <array>

#include "animator/rigging/aim_settings_panel.h"
#include "animator/rigging/constraint_option_panel.h"
#include "animator/rigging/geometry_normal_constraints.h"

namespace {

// The order of the entries is part of the stored data: searchMode is handed to the popup as its
// selection and is also written to the stream as a number.
constexpr std::array<const char*, 2> kSearchEntries = {"Every Vertex", "Closest Vertex"};

// The last number of a row is its bit in the options word. Row order matters as well: row i
// belongs to boxIds[i], and SetupOptions cuts the table into groups by position.
constexpr ConstraintOptionBox kGeometryComponents[] = {
    {55, 67, 71, 89, "X", 0},    {70, 67, 86, 89, "Y", 1},    {85, 67, 101, 88, "Z", 2},
    {55, 128, 71, 150, "X", 3},  {70, 128, 86, 150, "Y", 4},  {85, 128, 101, 149, "Z", 5},
    {50, 191, 66, 213, "X", 6},  {65, 191, 81, 213, "Y", 7},  {80, 191, 96, 212, "Z", 8},
    {95, 191, 111, 224, "Roll", 9},
};

}  // namespace

// Stores the id of each control it adds; the draw, hit and toggle methods find their controls by
// these ids, so this has to run before them.
void ConstraintEngineGeometry::SetupOptions(ConstraintOptionPanel& panel) {
  normalBoxId = panel.AddCheckBox(PanelRect(0, 0, 16, 105), "Use Surface Normal", useSurfaceNormal);
  searchId = panel.AddPopup(PanelRect(0, 122, 16, 253), "Search:", kSearchEntries, searchMode);
  panel.AddGroup(PanelRect(19, 0, 125, 281), "Modify Component");
  const std::span<const ConstraintOptionBox> boxes(kGeometryComponents);
  panel.AddGroup(PanelRect(36, 48, 116, 107), "Position");
  // Each slice is paired with the same offset into boxIds, because drawing and toggling later pass
  // the whole table with the whole array.
  ConstraintOptionBoxesAdd(panel, boxes.subspan(0, 3), options, boxIds);
  panel.AddGroup(PanelRect(36, 110, 116, 169), "Rotation");
  ConstraintOptionBoxesAdd(panel, boxes.subspan(3, 3), options, boxIds + 3);
  panel.AddGroup(PanelRect(36, 175, 116, 234), "Reference");
  // The open-ended slice takes the last four rows, X, Y, Z and Roll, which fill boxIds[6] to
  // boxIds[9].
  ConstraintOptionBoxesAdd(panel, boxes.subspan(6), options, boxIds + 6);
  panel.ContinueBelow(2);
  AimSettingsPanelAdd(panel, settings, 284, fieldIds);
  panel.End();
}

// Brings the controls in line with the fields and changes no setting.
void ConstraintEngineGeometry::DrawOptions(ConstraintOptionPanel& panel) {
  panel.SetChecked(normalBoxId, useSurfaceNormal);
  panel.SetPopup(searchId, searchMode);
  ConstraintOptionBoxesDraw(panel, kGeometryComponents, options, boxIds);
  AimSettingsPanelDraw(panel, settings, fieldIds);
}

bool ConstraintEngineGeometry::HitOption(ConstraintOptionPanel& panel, std::int32_t item,
                                         const std::function<void()>& undo) {
  // Only the aim fields are handled here; the check boxes and the popup go through ToggleOption.
  return AimSettingsPanelHit(panel, settings, fieldIds, item, undo);
}

bool ConstraintEngineGeometry::ToggleOption(ConstraintOptionPanel& panel, std::int32_t item,
                                            const std::function<void()>& undo) {
  if (ConstraintOptionFlagToggle(panel, normalBoxId, useSurfaceNormal, item, undo)) return true;
  // False is returned even though the popup took the item, and leaving here keeps the item from
  // being tried against the component boxes.
  if (ConstraintOptionPopupToggle(panel, searchId, searchMode, item, undo)) return false;
  return ConstraintOptionBoxesToggle(panel, kGeometryComponents, options, boxIds, item, undo);
}

void ConstraintEngineNormal::SetupOptions(ConstraintOptionPanel& panel) {
  searchId = panel.AddPopup(PanelRect(0, 0, 16, 131), "Search:", kSearchEntries, searchMode);
  panel.ContinueBelow(2);
  // The aim settings come before the component boxes here, the reverse of the Geometry panel, and
  // the boxes come from the shared aim helpers because the options have the aim layout.
  AimSettingsPanelAdd(panel, settings, 138, fieldIds);
  AimComponentsAdd(panel, options, boxIds);
  panel.End();
}

void ConstraintEngineNormal::DrawOptions(ConstraintOptionPanel& panel) {
  panel.SetPopup(searchId, searchMode);
  // Must be given the same options and boxIds as AimComponentsAdd, so that each box shows its own
  // bit.
  AimComponentsDraw(panel, options, boxIds);
  AimSettingsPanelDraw(panel, settings, fieldIds);
}

bool ConstraintEngineNormal::HitOption(ConstraintOptionPanel& panel, std::int32_t item,
                                       const std::function<void()>& undo) {
  return AimSettingsPanelHit(panel, settings, fieldIds, item, undo);
}

bool ConstraintEngineNormal::ToggleOption(ConstraintOptionPanel& panel, std::int32_t item,
                                          const std::function<void()>& undo) {
  // As in the Geometry panel, a popup change ends the call with false, so true can come only from
  // the component boxes.
  if (ConstraintOptionPopupToggle(panel, searchId, searchMode, item, undo)) return false;
  return AimComponentsToggle(panel, options, boxIds, item, undo);
}
