// The option panels of the orient, point, pole-vector and scale kinds:
// their component boxes, the point's factor and offset fields and the
// scale's "Use Local Scale".
#include "animator/rigging/constraint_option_panel.h"
#include "animator/rigging/orient_point_constraints.h"
#include "animator/rigging/pole_scale_constraints.h"

namespace {

// The last number of each entry is the bit in the engine's options that the box stands for, so it
// must match the bits Evaluate and DrivesChannel work with.
constexpr ConstraintOptionBox kOrientRotation[] = {
    {36, 97, 52, 119, "X", 0}, {51, 97, 67, 119, "Y", 1}, {66, 97, 82, 118, "Z", 2}};
// The bits carry on from the rotation boxes at 3, because both tables share one options word.
constexpr ConstraintOptionBox kOrientReference[] = {
    {31, 160, 47, 182, "X", 3}, {46, 160, 62, 182, "Y", 4}, {61, 160, 77, 181, "Z", 5}, {76, 160, 92, 193, "Roll", 6}};
constexpr ConstraintOptionBox kPointBoxes[] = {
    {2, 208, 18, 264, "Modify X", 0}, {22, 208, 38, 264, "Modify Y", 1}, {42, 208, 58, 263, "Modify Z", 2}};
// The pole vector's and the scale's.
constexpr ConstraintOptionBox kAxisBoxes[] = {
    {2, 173, 18, 229, "Modify X", 0}, {22, 173, 38, 229, "Modify Y", 1}, {42, 173, 58, 228, "Modify Z", 2}};

// The coordinates are kept in the order PanelRect takes them.
struct PointField {
  int top, left, bottom, right;
  const char* title;
};
// Factor, then the offsets X, Y, Z.
constexpr PointField kPointFields[] = {{22, 14, 40, 101, "Factor:"},
                                       {1, 110, 19, 205, "Offset X:"},
                                       {21, 110, 39, 205, "Offset Y:"},
                                       {41, 111, 59, 205, "Offset Z:"}};

// Maps a row of kPointFields to the value it edits: 0 is the factor and 1 to 3 are offset[0] to
// offset[2], so row 2, "Offset Y:", edits offset[1]. Reordering the table means changing this too.
// The field must lie in 0 to 3, and the pointer reaches into the engine itself, so writing through
// it changes the constraint.
float* PointValue(ConstraintEnginePoint& e, int field) { return field == 0 ? &e.factor : &e.offset[field - 1]; }

}  // namespace

void ConstraintEngineOrient::SetupOptions(ConstraintOptionPanel& panel) {
  panel.AddGroup(PanelRect(0, 0, 106, 281), "Modify Component");
  panel.AddGroup(PanelRect(17, 79, 97, 138), "Rotation");
  panel.AddGroup(PanelRect(17, 144, 97, 209), "Reference");
  ConstraintOptionBoxesAdd(panel, kOrientRotation, options, boxIds);
  // The seven ids share one array: rotation takes slots 0 to 2 and reference 3 to 6. Drawing and
  // toggling use the same split, so the + 3 must change in all three places if a rotation box is
  // added.
  ConstraintOptionBoxesAdd(panel, kOrientReference, options, boxIds + 3);
  panel.End();
}

void ConstraintEngineOrient::DrawOptions(ConstraintOptionPanel& panel) {
  ConstraintOptionBoxesDraw(panel, kOrientRotation, options, boxIds);
  ConstraintOptionBoxesDraw(panel, kOrientReference, options, boxIds + 3);
}

bool ConstraintEngineOrient::ToggleOption(ConstraintOptionPanel& panel, std::int32_t item,
                                          const std::function<void()>& undo) {
  // The reference boxes are asked only when no rotation box has taken the item.
  return ConstraintOptionBoxesToggle(panel, kOrientRotation, options, boxIds, item, undo) ||
         ConstraintOptionBoxesToggle(panel, kOrientReference, options, boxIds + 3, item, undo);
}

void ConstraintEnginePoint::SetupOptions(ConstraintOptionPanel& panel) {
  for (int i = 0; i < 4; ++i) {
    const PointField& f = kPointFields[i];
    // The id is stored under the row's own index, which is how DrawOptions and HitOption later
    // find the field again; both rely on this method having run first.
    fieldIds[i] = panel.AddNumber(PanelRect(f.top, f.left, f.bottom, f.right), f.title, *PointValue(*this, i), true);
  }
  ConstraintOptionBoxesAdd(panel, kPointBoxes, options, boxIds);
  panel.End();
}

void ConstraintEnginePoint::DrawOptions(ConstraintOptionPanel& panel) {
  ConstraintOptionBoxesDraw(panel, kPointBoxes, options, boxIds);
  // The numbers are pushed out again on each draw, so a value changed outside the panel shows up
  // in its field.
  for (int i = 0; i < 4; ++i) panel.SetNumber(fieldIds[i], *PointValue(*this, i));
}

bool ConstraintEnginePoint::ToggleOption(ConstraintOptionPanel& panel, std::int32_t item,
                                         const std::function<void()>& undo) {
  return ConstraintOptionBoxesToggle(panel, kPointBoxes, options, boxIds, item, undo);
}

bool ConstraintEnginePoint::HitOption(ConstraintOptionPanel& panel, std::int32_t item,
                                      const std::function<void()>& undo) {
  for (int i = 0; i < 4; ++i) {
    // The helper works on a double copy while the engine stores floats. The engine is written only
    // after the helper reports a hit, so an undo callback run during that call still sees the old
    // value.
    double value = *PointValue(*this, i);
    if (!ConstraintOptionNumberHit(panel, fieldIds[i], value, item, undo)) continue;
    *PointValue(*this, i) = float(value);
    return true;
  }
  // The item was none of the four number fields; the component boxes are handled by ToggleOption.
  return false;
}

void ConstraintEnginePoleVector::SetupOptions(ConstraintOptionPanel& panel) {
  // The pole vector and the scale share one table of boxes, but each passes its own options and
  // ids, so a change to the table's layout or bits affects both panels.
  ConstraintOptionBoxesAdd(panel, kAxisBoxes, options, boxIds);
  panel.End();
}

void ConstraintEnginePoleVector::DrawOptions(ConstraintOptionPanel& panel) {
  ConstraintOptionBoxesDraw(panel, kAxisBoxes, options, boxIds);
}

bool ConstraintEnginePoleVector::ToggleOption(ConstraintOptionPanel& panel, std::int32_t item,
                                              const std::function<void()>& undo) {
  return ConstraintOptionBoxesToggle(panel, kAxisBoxes, options, boxIds, item, undo);
}

void ConstraintEngineScale::SetupOptions(ConstraintOptionPanel& panel) {
  // This setting is a flag of its own, not a bit in options, and so needs its own id beside
  // boxIds. Its box ends at 151, left of the component boxes that begin at 173.
  localScaleId = panel.AddCheckBox(PanelRect(22, 66, 39, 151), "Use Local Scale", useLocalScale);
  ConstraintOptionBoxesAdd(panel, kAxisBoxes, options, boxIds);
  panel.End();
}

void ConstraintEngineScale::DrawOptions(ConstraintOptionPanel& panel) {
  panel.SetChecked(localScaleId, useLocalScale);
  ConstraintOptionBoxesDraw(panel, kAxisBoxes, options, boxIds);
}

bool ConstraintEngineScale::ToggleOption(ConstraintOptionPanel& panel, std::int32_t item,
                                         const std::function<void()>& undo) {
  // The flag is tried first; the component boxes see the item only if it was not the flag's.
  return ConstraintOptionFlagToggle(panel, localScaleId, useLocalScale, item, undo) ||
         ConstraintOptionBoxesToggle(panel, kAxisBoxes, options, boxIds, item, undo);
}
