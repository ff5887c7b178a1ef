/*
 * Runs small palettes in which a slider and a number field together edit one float of an owner's
 * set of four. The constant SizePaletteKind tables supply the read and write functions and the
 * rows, so TWPaletteSizes keeps no sizes itself and goes back to the owner whenever it shows or
 * changes one. A drag comes in through DoControlTracking, a release or a typed number through
 * DoControl, and both hand the new value to Store. Store reads the four values, replaces one,
 * writes the set back, posts the change and, when asked, writes the preferences.
 */
#include "animator/palettes/size_palettes.h"

#include <cmath>
#include <cstring>
#include <new>

#include "animator/rigging/ik_handle_display_services.h"
#include "animator/scene/change_queue.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/prefs_file.h"
#include "animator/shell/prefs_owners.h"
#include "base/fw_string.h"
#include "framework/controls/edit_text.h"
#include "framework/draw_context.h"
#include "framework/view.h"

namespace {

// The create functions at the end pass these slots to CreatePaletteInto, and the matching getters
// pass the same slots to KeptPalette.
TWPaletteManipulator* gManipulatorPalette = nullptr;
TWPaletteIconLight* gLightIconPalette = nullptr;
TWPaletteIconCamera* gCameraIconPalette = nullptr;
TWPaletteIconEffector* gEffectorIconPalette = nullptr;
TWPaletteIconIKHandle* gIKHandleIconPalette = nullptr;

// The 'icon' block's groups: the manipulators' common set, the three
// handles, the light, camera and effector icons.
constexpr std::int32_t kManipulatorGroup = 1, kLightGroup = 5, kCameraGroup = 6, kEffectorGroup = 7;
// Written but not read here: the manipulator palette shows group 1 alone, so sizes that differ in
// these groups are replaced at the first edit.
constexpr std::int32_t kHandleGroups[] = {2, 3, 4};
// Negative numbers read as 0.
constexpr std::int32_t kNotNegative = 3;
constexpr std::uint32_t kViewsMask = 0x7fffff00;

// The group is a template argument because SizePaletteKind holds plain function pointers, which
// cannot carry a group number along.
template <std::int32_t group>
bool ReadGroup(float out[4]) {
  // The owner is looked up at each call, so one that is installed or withdrawn later is noticed.
  // Without it `out` stays as the caller set it.
  PrefsIconOwnerServices* owners = PrefsIconOwners::Get();
  return owners && owners->GetIconSizes(group, out);
}

template <std::int32_t group>
void WriteGroup(const float in[4]) {
  // Without an owner the write is dropped silently; Store has already returned by then, as its
  // read failed.
  if (PrefsIconOwnerServices* owners = PrefsIconOwners::Get()) owners->SetIconSizes(group, in);
}

// The common set is copied to each handle.
void WriteManipulators(const float in[4]) {
  PrefsIconOwnerServices* owners = PrefsIconOwners::Get();
  if (!owners) return;
  owners->SetIconSizes(kManipulatorGroup, in);
  // All four values go along, also value 0, which has no row in kManipulatorRows.
  for (std::int32_t group : kHandleGroups) owners->SetIconSizes(group, in);
}

bool ReadIKHandles(float out[4]) {
  // The settings call reports no result, so the presence of the service alone decides between true
  // and false.
  IKHandleDisplayServices* handles = IKHandleDisplay::Get();
  if (!handles) return false;
  handles->IKHandleDisplaySettings(out);
  return true;
}

void WriteIKHandles(const float in[4]) {
  if (IKHandleDisplayServices* handles = IKHandleDisplay::Get()) handles->IKHandleSetDisplaySettings(in);
}

// The columns are value index, slider item, field item, least and greatest: {2, 3, 5, 0, 100}
// edits value 2 with slider 3 and field 5 over 0 to 100. The index must stay within 0 to 3, since
// Value and Store use it unchecked on arrays of four. Item numbers must differ within a table,
// because RowOf takes the first match.
constexpr SizeRow kManipulatorRows[] = {{1, 6, 8, 0, 10}, {2, 3, 5, 0, 100}, {3, 10, 11, 1, 10}};
// Shared by the light, camera and IK handle palettes, so their layouts must agree on items 3, 5, 7
// and 8.
constexpr SizeRow kIconRows[] = {{1, 3, 5, 0, 10}, {3, 7, 8, 1, 10}};
// The effector's icon size and line width are the group's first and last.
constexpr SizeRow kEffectorRows[] = {{0, 3, 5, 0, 200}, {3, 7, 8, 1, 10}};

// The palettes keep a reference to these objects, and the spans inside refer to the row tables, so
// both need static storage. The last flag makes the manipulators write the preferences during a
// drag; the other kinds wait for the release.
constexpr SizePaletteKind kManipulator{kManipulatorPaletteKind, ReadGroup<kManipulatorGroup>, WriteManipulators,
                                       kManipulatorRows, true};
constexpr SizePaletteKind kLightIcons{kLightIconPaletteKind, ReadGroup<kLightGroup>, WriteGroup<kLightGroup>,
                                      kIconRows, false};
constexpr SizePaletteKind kCameraIcons{kCameraIconPaletteKind, ReadGroup<kCameraGroup>, WriteGroup<kCameraGroup>,
                                       kIconRows, false};
constexpr SizePaletteKind kEffectorIcons{kEffectorIconPaletteKind, ReadGroup<kEffectorGroup>,
                                         WriteGroup<kEffectorGroup>, kEffectorRows, false};
constexpr SizePaletteKind kIKHandleIcons{kIKHandleIconPaletteKind, ReadIKHandles, WriteIKHandles, kIconRows, false};

// Drawn at once: a slider's tracking loop paints nothing else.
void ShowNumber(FWWindow* palette, std::int32_t field, float value) {
  FWDrawContext context(palette);
  FWSetEditTextFloat(palette, field, value, &context);
}

std::int32_t ItemOf(FWEventHandler* control) {
  // A null control, or a handler that is no view, gives 0, which matches no row because the tables
  // use no item 0.
  auto* view = dynamic_cast<FWView*>(control);
  return view ? view->GetItemId() : 0;
}

}  // namespace

TWPaletteSizes::TWPaletteSizes(const SizePaletteKind& kind, std::int16_t titleList, std::int16_t titleItem)
    : TWPalette(kind.kind), kind_(kind) {
  SetCloseBoxEnabled(true);
  SetTitleColors(FWColor::RGB(178, 224, 163), FWColor::RGB(125, 157, 115));
  // Leaving by exception keeps the title and layout steps below from running on a window that was
  // not created.
  if (!Create(nullptr, kind.kind)) throw std::bad_alloc();
  FWDynamicString title;
  title.SetFromStringList(titleList, titleItem);
  SetTitle(title, true);
  ResetLayout();
}

float TWPaletteSizes::Value(const SizeRow& row) const {
  float sizes[4] = {0, 0, 0, 0};
  // Without an owner the result is 0 even for a row that starts at 1; the row's minimum stands in
  // only for infinities and NaN. Finite values pass unclamped, so 250 on a row of 0 to 100 comes
  // back as 250.
  if (!kind_.read(sizes)) return 0;
  // A damaged preferences file can hold values that are no numbers: shown
  // as the row's least, so the slider and the field have a place to start.
  return std::isfinite(sizes[row.value]) ? sizes[row.value] : row.minimum;
}

void TWPaletteSizes::Refresh() {
  for (const SizeRow& row : kind_.rows) {
    const float value = Value(row);
    // The slider gets its range together with the value, while the field shows the value itself,
    // so a number beyond the range stays readable.
    Dialog_SetSliderRange(this, row.slider, value, row.minimum, row.maximum, true);
    ShowNumber(this, row.field, value);
  }
}

void TWPaletteSizes::Show() {
  // Taken before the base call, which may change it. Showing a palette that is already visible
  // does not read the owner again.
  const bool wasShown = shown;
  TWPalette::Show();
  if (!wasShown) Refresh();
}

void TWPaletteSizes::ResetLayout() { PlaceAt(10, 40); }

void TWPaletteSizes::Store(const SizeRow& row, float value, bool writePreferences) {
  float sizes[4] = {0, 0, 0, 0};
  // Without an owner nothing is posted and no preferences are written. Otherwise the read supplies
  // the three values that must survive: {1, 2, 3, 4} with 7 for value 2 is written as {1, 2, 7,
  // 4}.
  if (!kind_.read(sizes)) return;
  sizes[row.value] = value;
  kind_.write(sizes);
  // Posted after the write, so whoever handles the change reads the new sizes.
  Element_PostChange(2, nullptr, kViewsMask);
  // A preferences file that cannot be written keeps the program's value;
  // the next write takes it.
  if (writePreferences) Prefs_Write();
}

const SizeRow* TWPaletteSizes::RowOf(FWEventHandler* control, bool slider) const {
  // Slider and field numbers are searched separately, as the flag says. The row returned lies in a
  // static table and stays valid after the call.
  const std::int32_t item = ItemOf(control);
  for (const SizeRow& row : kind_.rows)
    if ((slider ? row.slider : row.field) == item) return &row;
  return nullptr;
}

// The framework passes the phase (0 press, 1 moving, 2 release) in place of
// an event; the release reaches DoControl.
bool TWPaletteSizes::DoControlTracking(FWEventHandler* control, FWEvent* phase) {
  const SizeRow* row = RowOf(control, true);
  if (!row || !phase) return false;
  std::int32_t now = 0;
  // The pointer does not lead to a real FWEvent, so its first four bytes are copied out and no
  // member of it is used.
  std::memcpy(&now, phase, sizeof now);
  // Press and release count as handled but store nothing; only movement goes on.
  if (now != 1) return true;
  const float value = Dialog_GetSliderValue(this, row->slider);
  ShowNumber(this, row->field, value);
  // Steps that leave the value as it is are skipped, which spares a change post and perhaps a file
  // write. DoControl has no such test, so the release writes the preferences also for kinds that
  // do not write while dragged.
  if (value != Value(*row)) Store(*row, value, kind_.writeWhileDragged);
  return true;
}

bool TWPaletteSizes::DoControl(FWEventHandler* control) {
  if (const SizeRow* row = RowOf(control, true)) {
    const float value = Dialog_GetSliderValue(this, row->slider);
    ShowNumber(this, row->field, value);
    Store(*row, value, true);
    return true;
  }
  if (const SizeRow* row = RowOf(control, false)) {
    // A typed value outside the slider's range is kept as typed.
    float value = Value(*row);
    // `value` goes in holding the owner's size. When the field gives no acceptable number the
    // event still counts as handled, and neither slider nor owner changes.
    if (!Dialog_GetFloat32Field(this, row->field, kNotNegative, value, nullptr)) return true;
    Dialog_SetSliderValue(this, row->slider, value, true);
    Store(*row, value, true);
    return true;
  }
  return TWPalette::DoControl(control);
}

// Each constructor pairs a static kind with the string list and item of its title.
TWPaletteManipulator::TWPaletteManipulator() : TWPaletteSizes(kManipulator, 30007, 1) {}
TWPaletteIconLight::TWPaletteIconLight() : TWPaletteSizes(kLightIcons, 30004, 4) {}
TWPaletteIconCamera::TWPaletteIconCamera() : TWPaletteSizes(kCameraIcons, 30004, 3) {}
TWPaletteIconEffector::TWPaletteIconEffector() : TWPaletteSizes(kEffectorIcons, 30004, 8) {}
TWPaletteIconIKHandle::TWPaletteIconIKHandle() : TWPaletteSizes(kIKHandleIcons, 30004, 15) {}

TWPaletteManipulator* ManipulatorPaletteCreate() { return CreatePaletteInto(gManipulatorPalette); }
TWPaletteManipulator* GetManipulatorPalette() { return KeptPalette(gManipulatorPalette); }
TWPaletteIconLight* LightIconPaletteCreate() { return CreatePaletteInto(gLightIconPalette); }
TWPaletteIconLight* GetLightIconPalette() { return KeptPalette(gLightIconPalette); }
TWPaletteIconCamera* CameraIconPaletteCreate() { return CreatePaletteInto(gCameraIconPalette); }
TWPaletteIconCamera* GetCameraIconPalette() { return KeptPalette(gCameraIconPalette); }
TWPaletteIconEffector* EffectorIconPaletteCreate() { return CreatePaletteInto(gEffectorIconPalette); }
TWPaletteIconEffector* GetEffectorIconPalette() { return KeptPalette(gEffectorIconPalette); }
TWPaletteIconIKHandle* IKHandleIconPaletteCreate() { return CreatePaletteInto(gIKHandleIconPalette); }
TWPaletteIconIKHandle* GetIKHandleIconPalette() { return KeptPalette(gIKHandleIconPalette); }
