#pragma once
// The items of the preferences dialog and the settings they show: one table
// row per number field, check box and popup whose value is a field of the
// preferences record.  The items with more to them are named below and
// handled by the dialog itself.
#include <cstdint>
#include <span>

#include "animator/shell/prefs_record.h"

enum PreferencesItem : std::int32_t {
  kItemOK = 1,
  kItemCancel = 2,
  kItemImportFolder = 3,
  kItemFramesPerSecond = 5,
  kItemNoSpeedCurves = 8,
  kItemKeyCode = 9,
  kItemKeyChoice3 = 14,
  kItemRedrawLimit = 29,
  kItemInterruptTime = 32,
  kItemDecimals = 33,
  kItemFontSize = 34,
  kItemFontOff = 35,
  kItemPreset = 36,
  kItemFrameworkSize = 78,
  kItemOutputFolder1 = 88,
  kItemOutputFolder2 = 89,
  kItemHueStep = 115,
  kItemPathKind = 131,
  kItemPathRecursive = 132,
  kItemPathBase = 133,
  kItemCurrentRate = 194,
  kItemKeyChoice3Picture = 195,
  kItemImportFolderButton = 198,
  kItemPathList = 199,
  kItemPathAdd = 200,
  kItemPathEdit = 201,
  kItemPathRemove = 202,
  kItemSolver = 203,
  kItemDefaults = 204,
};

constexpr std::int32_t kFolderFoundIcon = 791;
constexpr std::int32_t kFolderMissingIcon = 792;
constexpr std::int32_t kPictureUnlocked = 154;
constexpr std::int32_t kPictureLocked = 155;
constexpr std::int16_t kKeyCodeTable = 1010;
// Choosing this curve type also turns speed curves off for new channels.
constexpr std::int32_t kKeyCodeNoSpeed = 5;

struct PreferencesNumberField {
  std::int32_t id;
  std::int16_t name;  // item of the field names' list
  bool integer;
  bool ranged;
  double minimum, maximum;
  std::int32_t rule;  // the sign rule of Dialog_GetFloatField
  double (*get)(const PreferencesRecord&);
  void (*set)(PreferencesRecord&, double);
};

struct PreferencesCheckBox {
  std::int32_t id;
  bool (*get)(const PreferencesRecord&);
  void (*set)(PreferencesRecord&, bool);
  bool affectsPreset;
};

// Index is the popup's entry from 0.
struct PreferencesPopup {
  std::int32_t id;
  std::int32_t (*get)(const PreferencesRecord&);
  void (*set)(PreferencesRecord&, std::int32_t);
  bool affectsPreset;
};

// A field's value as a whole number, held to the 32-bit range.
std::int32_t Preferences_Whole(double value);

std::span<const PreferencesNumberField> Preferences_NumberFields();
std::span<const PreferencesCheckBox> Preferences_CheckBoxes();
std::span<const PreferencesPopup> Preferences_Popups();
const PreferencesNumberField* Preferences_NumberField(std::int32_t id);
const PreferencesCheckBox* Preferences_CheckBox(std::int32_t id);
const PreferencesPopup* Preferences_Popup(std::int32_t id);
