#pragma once
// The palettes that size what the views draw over the scene: the handles
// of the move, rotate and scale manipulators, and the camera, light,
// effector and IK handle icons.  Each row is a slider and its number field
// over one of the four sizes of an owner (a group of the preferences'
// 'icon' block, or the IK handles' display settings); a change reaches the
// views (change 2) and the preferences file.
#include <cstdint>
#include <span>

#include "animator/palettes/tw_palette.h"

constexpr std::int32_t kManipulatorPaletteKind = 1100;
constexpr std::int32_t kLightIconPaletteKind = 1101;
constexpr std::int32_t kCameraIconPaletteKind = 1102;
constexpr std::int32_t kEffectorIconPaletteKind = 1103;
constexpr std::int32_t kIKHandleIconPaletteKind = 1104;

// One row: which of the owner's four values, its controls and the slider's range.
struct SizeRow {
  std::int32_t value;
  std::int32_t slider, field;
  float minimum, maximum;
};

// What a palette of the family edits: its owner's four values (read false
// without an owner; write takes all four, also where they are copied), its
// rows, and whether a dragged slider writes the preferences at every step.
struct SizePaletteKind {
  std::int32_t kind;
  bool (*read)(float out[4]);
  void (*write)(const float in[4]);
  std::span<const SizeRow> rows;
  bool writeWhileDragged;
};

class TWPaletteSizes : public TWPalette {
 public:
  TWPaletteSizes(const SizePaletteKind& kind, std::int16_t titleList, std::int16_t titleItem);
  // Shown with the owner's current values.
  void Show() override;
  void Refresh() override;
  void ResetLayout() override;
  bool DoControlTracking(FWEventHandler* control, FWEvent* phase) override;
  bool DoControl(FWEventHandler* control) override;

  // The owner's value of a row (0 without an owner).
  float Value(const SizeRow& row) const;

 private:
  // Stores a row's value with the owner's other three, copies the set to
  // the copy groups and tells the views; the preferences file when asked.
  void Store(const SizeRow& row, float value, bool writePreferences);
  const SizeRow* RowOf(FWEventHandler* control, bool slider) const;

  const SizePaletteKind& kind_;
};

class TWPaletteManipulator : public TWPaletteSizes {
 public:
  TWPaletteManipulator();
};
class TWPaletteIconLight : public TWPaletteSizes {
 public:
  TWPaletteIconLight();
};
class TWPaletteIconCamera : public TWPaletteSizes {
 public:
  TWPaletteIconCamera();
};
class TWPaletteIconEffector : public TWPaletteSizes {
 public:
  TWPaletteIconEffector();
};
class TWPaletteIconIKHandle : public TWPaletteSizes {
 public:
  TWPaletteIconIKHandle();
};

TWPaletteManipulator* ManipulatorPaletteCreate();
TWPaletteManipulator* GetManipulatorPalette();
TWPaletteIconLight* LightIconPaletteCreate();
TWPaletteIconLight* GetLightIconPalette();
TWPaletteIconCamera* CameraIconPaletteCreate();
TWPaletteIconCamera* GetCameraIconPalette();
TWPaletteIconEffector* EffectorIconPaletteCreate();
TWPaletteIconEffector* GetEffectorIconPalette();
TWPaletteIconIKHandle* IKHandleIconPaletteCreate();
TWPaletteIconIKHandle* GetIKHandleIconPalette();
