// The option panels of the aim, auto-bank and auto-look kinds, and the aim
// settings' tab control that the geometry and normal kinds show too.
#include <array>
#include <span>

#include "animator/rigging/aim_settings_panel.h"
#include "animator/rigging/constraint_kinds.h"
#include "animator/rigging/constraint_option_panel.h"

namespace {

// The order must match the page numbers PageVector takes: 0 aim, 1 local, 2 global.
constexpr std::array<const char*, 3> kAimPages = {"Aim", "Local", "Global"};
constexpr const char* kAxisTitles[] = {"X:", "Y:", "Z:"};
// The three fields of a page, top and bottom of X, Y, Z.
constexpr int kAimFieldRows[3][2] = {{34, 52}, {54, 72}, {74, 92}};

// Returns a reference, so the same lookup serves for showing a number and for editing it in place.
// An axis other than 0 or 1 gives z.
double& Component(Atlas::Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// A page other than 0 or 1 gives globalUp, so callers keep the page within 0 to 2.
Atlas::Vector3& PageVector(AimSettings& s, int page) {
  return page == 0 ? s.aimAxis : page == 1 ? s.localUp : s.globalUp;
}

// Each entry is top, left, bottom, right, title and option bit. The position in the table also
// decides the slot in the id array, and the three rotation boxes must come first because
// AddComponents splits the table there.
constexpr ConstraintOptionBox kAimComponents[] = {
    {40, 169, 56, 191, "X", 0},    {55, 169, 71, 191, "Y", 1},    {70, 169, 86, 191, "Z", 2},
    {35, 232, 51, 254, "X", 3},    {50, 232, 66, 254, "Y", 4},    {65, 232, 81, 254, "Z", 5},
    {80, 232, 96, 254, "Roll", 6},
};

// Same bits and order as the aim's boxes, placed lower on the panel to leave room for the number
// fields above.
constexpr ConstraintOptionBox kAutoBankComponents[] = {
    {158, 97, 174, 119, "X", 0},  {173, 97, 189, 119, "Y", 1},  {188, 97, 204, 118, "Z", 2},
    {153, 160, 169, 182, "X", 3}, {168, 160, 184, 182, "Y", 4}, {183, 160, 199, 181, "Z", 5},
    {198, 160, 214, 193, "Roll", 6},
};
// "Enable Auto Roll": checked while bit 0 of the roll word is clear.
constexpr ConstraintOptionBox kAutoRoll[] = {{20, 14, 38, 102, "Enable Auto Roll", 0}};

// There is no roll box here, so six ids are filled and bit 6 has no control on this panel.
constexpr ConstraintOptionBox kAutoLookComponents[] = {
    {54, 97, 70, 119, "X", 0},  {69, 97, 85, 119, "Y", 1},  {84, 97, 100, 118, "Z", 2},
    {54, 160, 70, 182, "X", 3}, {69, 160, 85, 182, "Y", 4}, {84, 160, 100, 181, "Z", 5},
};

struct Field {
  int top, left, bottom, right;
  const char* title;
  bool negative;     // the filter takes a minus sign
  bool notNegative;  // a negative number is read as 0
};
// Gravity X, Y, Z, maximum roll, anticipate, backtrack.
constexpr Field kAutoBankFields[] = {
    {56, 24, 74, 88, "X:", true, false},          {75, 24, 93, 88, "Y:", true, false},
    {94, 25, 112, 88, "Z:", true, false},         {20, 155, 38, 252, "Max Roll:", false, false},
    {64, 148, 82, 252, "Anticipate:", false, true}, {83, 149, 101, 252, "Backtrack:", false, true},
};

// The case numbers follow the rows of kAutoBankFields; reordering one without the other would tie
// a title to the wrong value. The default serves field 5, the backtrack time.
double& AutoBankValue(ConstraintEngineAutoBank& e, int field) {
  switch (field) {
    case 0: return e.gravity.x;
    case 1: return e.gravity.y;
    case 2: return e.gravity.z;
    case 3: return e.maxRoll;
    case 4: return e.anticipate;
    default: return e.backtrack;
  }
}

// A "Modify Component" frame around a "Rotation" group (the first three
// boxes) and a "Reference" group (the rest), in that order.
struct ComponentLayout {
  int frame[4], rotation[4], reference[4];  // top, left, bottom, right
  std::span<const ConstraintOptionBox> boxes;
};

// The frame starts at 141, just right of the tab control, which the aim's SetupOptions ends at
// 138.
constexpr ComponentLayout kAimLayout = {{3, 141, 110, 283}, {21, 151, 103, 210}, {21, 216, 103, 275}, kAimComponents};
constexpr ComponentLayout kAutoBankLayout = {
    {122, 0, 228, 284}, {139, 79, 219, 138}, {139, 144, 219, 209}, kAutoBankComponents};
constexpr ComponentLayout kAutoLookLayout = {
    {18, 0, 124, 284}, {35, 79, 115, 138}, {35, 144, 115, 209}, kAutoLookComponents};

// Fills one id per box in table order, though the boxes are added in two calls. With the aim's
// seven boxes the rotation group takes ids 0 to 2 and the reference group ids 3 to 6, so drawing
// and toggling can later pass the whole table with the same array.
void AddComponents(ConstraintOptionPanel& panel, const ComponentLayout& l, std::uint32_t options, std::int32_t* ids) {
  const auto rect = [](const int (&r)[4]) { return PanelRect(r[0], r[1], r[2], r[3]); };
  panel.AddGroup(rect(l.frame), "Modify Component");
  panel.AddGroup(rect(l.rotation), "Rotation");
  ConstraintOptionBoxesAdd(panel, l.boxes.first(3), options, ids);
  panel.AddGroup(rect(l.reference), "Reference");
  ConstraintOptionBoxesAdd(panel, l.boxes.subspan(3), options, ids + 3);
}

}  // namespace

// Ids are stored as page * 3 + axis: page 1, axis 2 is ids[5], the z of the local up vector. The
// array needs room for nine.
void AimSettingsPanelAdd(ConstraintOptionPanel& panel, const AimSettings& settings, int right, std::int32_t* ids) {
  const std::int32_t tabs = panel.AddTabs(PanelRect(0, 0, 111, right), kAimPages);
  // A copy, because PageVector and Component take and return non-const references while the
  // settings here are const.
  AimSettings shown = settings;
  for (int page = 0; page < 3; ++page) {
    panel.SetPage(tabs, page);
    for (int axis = 0; axis < 3; ++axis)
      ids[page * 3 + axis] = panel.AddNumber(PanelRect(kAimFieldRows[axis][0], 25, kAimFieldRows[axis][1], 89),
                                             kAxisTitles[axis], Component(PageVector(shown, page), axis), true);
  }
  // Called once the last page is filled, before callers add the controls that stand beside the
  // tabs.
  panel.ResetPage();
}

// Undoes the id numbering of AimSettingsPanelAdd: i = 7 gives page 2, axis 1, the y of the global
// up vector.
void AimSettingsPanelDraw(ConstraintOptionPanel& panel, const AimSettings& settings, const std::int32_t* ids) {
  AimSettings shown = settings;
  for (int i = 0; i < 9; ++i) panel.SetNumber(ids[i], Component(PageVector(shown, i / 3), i % 3));
}

// Works on the caller's settings, not a copy, so an accepted number lands in the engine itself.
// The search ends at the first field that claims the item.
bool AimSettingsPanelHit(ConstraintOptionPanel& panel, AimSettings& settings, const std::int32_t* ids,
                         std::int32_t item, const ConstraintOptionUndo& undo) {
  for (int i = 0; i < 9; ++i)
    if (ConstraintOptionNumberHit(panel, ids[i], Component(PageVector(settings, i / 3), i % 3), item, undo))
      return true;
  return false;
}

void AimComponentsAdd(ConstraintOptionPanel& panel, std::uint32_t options, std::int32_t* ids) {
  AddComponents(panel, kAimLayout, options, ids);
}

// Needs the ids as AimComponentsAdd left them; the table order makes ids[i] belong to box i.
void AimComponentsDraw(ConstraintOptionPanel& panel, std::uint32_t options, const std::int32_t* ids) {
  ConstraintOptionBoxesDraw(panel, kAimComponents, options, ids);
}

bool AimComponentsToggle(ConstraintOptionPanel& panel, std::uint32_t& options, const std::int32_t* ids,
                         std::int32_t item, const ConstraintOptionUndo& undo) {
  return ConstraintOptionBoxesToggle(panel, kAimComponents, options, ids, item, undo);
}

// The ids kept in fieldIds and boxIds are what the draw, hit and toggle methods use to find their
// controls, so this has to run before them.
void ConstraintEngineAim::SetupOptions(ConstraintOptionPanel& panel) {
  AimSettingsPanelAdd(panel, settings, 138, fieldIds);
  AimComponentsAdd(panel, options, boxIds);
  panel.End();
}

void ConstraintEngineAim::DrawOptions(ConstraintOptionPanel& panel) {
  AimSettingsPanelDraw(panel, settings, fieldIds);
  AimComponentsDraw(panel, options, boxIds);
}

// Covers the nine number fields only; the check boxes go through ToggleOption.
bool ConstraintEngineAim::HitOption(ConstraintOptionPanel& panel, std::int32_t item,
                                    const std::function<void()>& undo) {
  return AimSettingsPanelHit(panel, settings, fieldIds, item, undo);
}

bool ConstraintEngineAim::ToggleOption(ConstraintOptionPanel& panel, std::int32_t item,
                                       const std::function<void()>& undo) {
  return AimComponentsToggle(panel, options, boxIds, item, undo);
}

void ConstraintEngineAutoBank::SetupOptions(ConstraintOptionPanel& panel) {
  enabledId = panel.AddCheckBox(PanelRect(0, 0, 16, 125), "Enable Constraint Engine", enabled);
  // The one-box table writes a single id, so the address of rollId serves as its id array.
  ConstraintOptionBoxesAdd(panel, kAutoRoll, rollWord, &rollId);
  // Adds one row of kAutoBankFields and stores its id under the row number. The calls below can
  // therefore follow the panel's grouping, maximum roll first, while fieldIds keeps the table's
  // order.
  const auto field = [&](int i) {
    const Field& f = kAutoBankFields[i];
    fieldIds[i] = panel.AddNumber(PanelRect(f.top, f.left, f.bottom, f.right), f.title, AutoBankValue(*this, i),
                                  f.negative);
  };
  field(3);
  panel.AddGroup(PanelRect(40, 4, 119, 110), "Gravity");
  for (int i = 0; i < 3; ++i) field(i);
  panel.AddGroup(PanelRect(40, 117, 119, 280), "Look Ahead Times");
  field(4);
  field(5);
  AddComponents(panel, kAutoBankLayout, options, boxIds);
  panel.End();
}

void ConstraintEngineAutoBank::DrawOptions(ConstraintOptionPanel& panel) {
  panel.SetChecked(enabledId, enabled);
  ConstraintOptionBoxesDraw(panel, kAutoRoll, rollWord, &rollId);
  // Relies on fieldIds being indexed by table row, whatever order the fields were added in.
  for (int i = 0; i < 6; ++i) panel.SetNumber(fieldIds[i], AutoBankValue(*this, i));
  ConstraintOptionBoxesDraw(panel, kAutoBankComponents, options, boxIds);
}

// The table's notNegative flag is passed on for each field, so it takes effect for the two
// look-ahead times and not for gravity or maximum roll.
bool ConstraintEngineAutoBank::HitOption(ConstraintOptionPanel& panel, std::int32_t item,
                                         const std::function<void()>& undo) {
  for (int i = 0; i < 6; ++i)
    if (ConstraintOptionNumberHit(panel, fieldIds[i], AutoBankValue(*this, i), item, undo,
                                  kAutoBankFields[i].notNegative))
      return true;
  return false;
}

// The three groups are tried in turn, and the first that handles the item ends the search, so one
// click changes one group. The enabled switch is a separate flag; the other two change bits in
// rollWord and options.
bool ConstraintEngineAutoBank::ToggleOption(ConstraintOptionPanel& panel, std::int32_t item,
                                            const std::function<void()>& undo) {
  return ConstraintOptionFlagToggle(panel, enabledId, enabled, item, undo) ||
         ConstraintOptionBoxesToggle(panel, kAutoRoll, rollWord, &rollId, item, undo) ||
         ConstraintOptionBoxesToggle(panel, kAutoBankComponents, options, boxIds, item, undo);
}

// This panel has check boxes and no number fields, so its input is handled in ToggleOption alone.
void ConstraintEngineAutoLook::SetupOptions(ConstraintOptionPanel& panel) {
  enabledId = panel.AddCheckBox(PanelRect(0, 0, 16, 125), "Enable Constraint Engine", enabled);
  AddComponents(panel, kAutoLookLayout, options, boxIds);
  panel.End();
}

void ConstraintEngineAutoLook::DrawOptions(ConstraintOptionPanel& panel) {
  panel.SetChecked(enabledId, enabled);
  ConstraintOptionBoxesDraw(panel, kAutoLookComponents, options, boxIds);
}

bool ConstraintEngineAutoLook::ToggleOption(ConstraintOptionPanel& panel, std::int32_t item,
                                            const std::function<void()>& undo) {
  return ConstraintOptionFlagToggle(panel, enabledId, enabled, item, undo) ||
         ConstraintOptionBoxesToggle(panel, kAutoLookComponents, options, boxIds, item, undo);
}
