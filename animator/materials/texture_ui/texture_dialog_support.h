#pragma once
// What the texture dialog's filling and editing share: control access by id
// and the map's values as they are now (a channel's value when animated).
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <limits>

#include "animator/channels/curves/project_time.h"
#include "animator/plugin_host/shader_libraries.h"
#include "animator/scene/map_record.h"
#include "base/fw_string.h"
#include "framework/controls/radio_button_set.h"

class FWWindow;

namespace texture_dialog {

void ShowControl(FWWindow* w, std::int32_t id, bool on);
void Dim(FWWindow* w, std::int32_t id, bool dimmed);
// Shows page n of a group.
void SetPage(FWWindow* w, std::int32_t id, std::int32_t page);
void SetCheck(FWWindow* w, std::int32_t id, bool on);
void SetPopup(FWWindow* w, std::int32_t id, std::int32_t item);
inline void SetRadio(FWWindow* w, std::int32_t id, std::int32_t value) {
  FWSetRadioButtonSetValue(w, id, value, nullptr);
}
// With the program's decimals, or at least the ones given.
void SetNumber(FWWindow* w, std::int32_t id, double value, int minimumDecimals = 0);
void SetInteger(FWWindow* w, std::int32_t id, std::int32_t value);

// The channel's value now, else the field.
double Current(const MapRecord& m, std::int32_t id, double field);
// Projection parameter 1 to 4.
double Size(const MapRecord& m, int slot);
void CurrentOffset(const MapRecord& m, double out[3]);
bool HasThreePositionChannels(const MapRecord& m);
bool IsShaderMap(const MapRecord& m);
// Colour maps (type 1) and the second type show the typed colour panel.
bool HasTypePanel(const MapRecord& m);
bool IsRotatedFlat(const MapRecord& m);
// Role 2 but cubic and cross projections, and every role but 3.
inline bool MapCanCarryImage(const MapRecord& m) {
  return m.role == 2 ? m.projection != 4 && m.projection != 5 : m.role != 3;
}
std::int16_t OwnerKind(const MapRecord& m);
// The keys held (GetModifierKeyState's bits): the program's key state
// service, else the framework's.
std::uint32_t HeldKeys();
// Change 13 for each dialog id: the dialog refreshes its items when open.
void PostDialogRefresh(std::initializer_list<std::int32_t> dialogs);

inline std::int32_t SceneFrameOffset() { return gProjectTime.frameNumberOffset; }
// The map's first frame as field 44 shows it, counted from the project's
// first frame number; held within 32 bits, whatever a file gave.
inline std::int32_t ShownStartFrame(const MapRecord& m) {
  const std::int64_t shown = std::int64_t(m.startFrame) + SceneFrameOffset() + 1;
  return std::int32_t(std::clamp<std::int64_t>(shown, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max()));
}
inline FWDynamicString Decimal(std::int32_t n) {
  FWDynamicString s;
  s.SetNumber(n);
  return s;
}
inline bool IsClassicShaderMap(const MapRecord& m) {
  return IsShaderMap(m) && IsClassicShaderPlugIn(m.imageFile.Locator());
}

}  // namespace texture_dialog
