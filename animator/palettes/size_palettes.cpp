#include "animator/palettes/size_palettes.h"

#include <cstring>
#include <new>

#include "animator/scene/change_queue.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/prefs_file.h"
#include "animator/shell/prefs_owners.h"
#include "base/fw_string.h"
#include "framework/controls/edit_text.h"
#include "framework/draw_context.h"
#include "framework/view.h"

namespace {

TWPaletteManipulator* gManipulatorPalette = nullptr;
TWPaletteIconLight* gLightIconPalette = nullptr;
TWPaletteIconCamera* gCameraIconPalette = nullptr;

// The 'icon' block's groups: the manipulators' common set, the three
// handles, the light and the camera icon.
constexpr std::int32_t kManipulatorGroup = 1, kLightGroup = 5, kCameraGroup = 6;
constexpr std::int32_t kHandleGroups[] = {2, 3, 4};
// Negative numbers read as 0.
constexpr std::int32_t kNotNegative = 3;
constexpr std::uint32_t kViewsMask = 0x7fffff00;

constexpr SizeRow kManipulatorRows[] = {{1, 6, 8, 0, 10}, {2, 3, 5, 0, 100}, {3, 10, 11, 1, 10}};
constexpr SizeRow kIconRows[] = {{1, 3, 5, 0, 10}, {3, 7, 8, 1, 10}};

constexpr SizePaletteKind kManipulator{kManipulatorPaletteKind, kManipulatorGroup, kHandleGroups, kManipulatorRows,
                                       true};
constexpr SizePaletteKind kLightIcons{kLightIconPaletteKind, kLightGroup, {}, kIconRows, false};
constexpr SizePaletteKind kCameraIcons{kCameraIconPaletteKind, kCameraGroup, {}, kIconRows, false};

// Drawn at once: a slider's tracking loop paints nothing else.
void ShowNumber(FWWindow* palette, std::int32_t field, float value) {
  FWDrawContext context(palette);
  FWSetEditTextFloat(palette, field, value, &context);
}

std::int32_t ItemOf(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  return view ? view->GetItemId() : 0;
}

}  // namespace

TWPaletteSizes::TWPaletteSizes(const SizePaletteKind& kind, std::int16_t titleList, std::int16_t titleItem)
    : TWPalette(kind.kind), kind_(kind) {
  SetCloseBoxEnabled(true);
  SetTitleColors(FWColor::RGB(178, 224, 163), FWColor::RGB(125, 157, 115));
  if (!Create(nullptr, kind.kind)) throw std::bad_alloc();
  FWDynamicString title;
  title.SetFromStringList(titleList, titleItem);
  SetTitle(title, true);
  ResetLayout();
}

float TWPaletteSizes::Value(const SizeRow& row) const {
  float sizes[4] = {0, 0, 0, 0};
  PrefsIconOwnerServices* owners = PrefsIconOwners::Get();
  if (!owners || !owners->GetIconSizes(kind_.group, sizes)) return 0;
  return sizes[row.value];
}

void TWPaletteSizes::Refresh() {
  for (const SizeRow& row : kind_.rows) {
    const float value = Value(row);
    Dialog_SetSliderRange(this, row.slider, value, row.minimum, row.maximum, true);
    ShowNumber(this, row.field, value);
  }
}

void TWPaletteSizes::Show() {
  const bool wasShown = shown;
  TWPalette::Show();
  if (!wasShown) Refresh();
}

void TWPaletteSizes::ResetLayout() { PlaceAt(10, 40); }

void TWPaletteSizes::Store(const SizeRow& row, float value, bool writePreferences) {
  PrefsIconOwnerServices* owners = PrefsIconOwners::Get();
  float sizes[4] = {0, 0, 0, 0};
  if (!owners || !owners->GetIconSizes(kind_.group, sizes)) return;
  sizes[row.value] = value;
  owners->SetIconSizes(kind_.group, sizes);
  for (std::int32_t group : kind_.copyGroups) owners->SetIconSizes(group, sizes);
  Element_PostChange(2, nullptr, kViewsMask);
  // A preferences file that cannot be written keeps the program's value;
  // the next write takes it.
  if (writePreferences) Prefs_Write();
}

const SizeRow* TWPaletteSizes::RowOf(FWEventHandler* control, bool slider) const {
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
  std::memcpy(&now, phase, sizeof now);
  if (now != 1) return true;
  const float value = Dialog_GetSliderValue(this, row->slider);
  ShowNumber(this, row->field, value);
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
    if (!Dialog_GetFloat32Field(this, row->field, kNotNegative, value, nullptr)) return true;
    Dialog_SetSliderValue(this, row->slider, value, true);
    Store(*row, value, true);
    return true;
  }
  return TWPalette::DoControl(control);
}

TWPaletteManipulator::TWPaletteManipulator() : TWPaletteSizes(kManipulator, 30007, 1) {}
TWPaletteIconLight::TWPaletteIconLight() : TWPaletteSizes(kLightIcons, 30004, 4) {}
TWPaletteIconCamera::TWPaletteIconCamera() : TWPaletteSizes(kCameraIcons, 30004, 3) {}

TWPaletteManipulator* ManipulatorPaletteCreate() { return CreatePaletteInto(gManipulatorPalette); }
TWPaletteManipulator* GetManipulatorPalette() { return KeptPalette(gManipulatorPalette); }
TWPaletteIconLight* LightIconPaletteCreate() { return CreatePaletteInto(gLightIconPalette); }
TWPaletteIconLight* GetLightIconPalette() { return KeptPalette(gLightIconPalette); }
TWPaletteIconCamera* CameraIconPaletteCreate() { return CreatePaletteInto(gCameraIconPalette); }
TWPaletteIconCamera* GetCameraIconPalette() { return KeptPalette(gCameraIconPalette); }
