#pragma once
// Item value bindings: where a dialog item's variable lives, its kind and
// limits, and the moves between the variable and the host control in both
// directions, with the filter that judges typed text.  Below them, the
// control layer that reads and writes values and texts by host control type.
#include <cstdint>

#include "plugins/abi/host_api.h"
#include "plugins/kit/pstr255.h"
#include "plugins/kit/ui/drawing.h"

class CTWU_Window;

constexpr std::uint32_t FourCharCode(const char (&c)[5]) {
  return (std::uint32_t(std::uint8_t(c[0])) << 24) | (std::uint32_t(std::uint8_t(c[1])) << 16) |
         (std::uint32_t(std::uint8_t(c[2])) << 8) | std::uint32_t(std::uint8_t(c[3]));
}

inline constexpr std::uint32_t kBindLong = FourCharCode("LONG");
inline constexpr std::uint32_t kBindByteLimited = FourCharCode("BYT1");
inline constexpr std::uint32_t kBindByte = FourCharCode("BYTE");
inline constexpr std::uint32_t kBindDouble = FourCharCode("DOUB");
inline constexpr std::uint32_t kBindFloat = FourCharCode("FLOT");
inline constexpr std::uint32_t kBindString = FourCharCode("STRN");
inline constexpr std::uint32_t kBindColour = FourCharCode("ARGB");
inline constexpr std::uint32_t kBindFlag = FourCharCode("FLAG");

// A minimum or maximum of this value means no such limit.
inline constexpr double kNoLimit = 666.666;

// Host control types the layer tells apart.
enum : std::int32_t {
  kControlNone = 0,
  kControlPushButton = 1,
  kControlTabs = 6,
  kControlStaticText = 9,
  kControlEditText = 10,
  kControlColourButton = 11,
  kControlPopup = 13,
  kControlUserView = 15,
};

// Built on the stack for one transfer; value points into the dialog object.
struct ItemBinding {
  using Notify = void (*)(std::int32_t phase, std::int32_t data1, std::int32_t data2);

  std::uint32_t kind = 0;
  void* value = nullptr;
  const double* minimum = nullptr;
  const double* maximum = nullptr;
  double minimumValue = 0;  // for 'FLAG' the bit mask
  double maximumValue = 0;
  Notify notify = nullptr;  // phase 1 before a write, 0 after a value set from text
  std::int32_t data1 = 0, data2 = 0;

  ItemBinding() = default;
  ItemBinding(const ItemBinding&) = delete;  // the limits point into the object
  ItemBinding& operator=(const ItemBinding&) = delete;

  void Init(void* value, std::uint32_t kind, double min, double max);
  void BindLong(std::int32_t* value, double min, double max) { Init(value, kBindLong, min, max); }
  void BindFloat(float* value, double min, double max) { Init(value, kBindFloat, min, max); }
  void BindFlag(std::uint32_t* value, std::int32_t mask) { Init(value, kBindFlag, mask, 0.0); }

  void SetFromText(const PStr255& text);
  void ReadFromControl(CTWU_Window& window, std::int16_t id);
  void WriteToControl(CTWU_Window& window, std::int16_t id);
  bool IsTextValid(const PStr255& text) const;
};

// The host's custom edit-text filter, called for each inserted character
// before it goes in: the proposed text is the current one with the character
// appended.  Non-zero accepts.
std::int32_t EditTextFilter(TW_Control control, std::int32_t character);

// All accept a null control and then do nothing or answer 0.
CTWU_Window* WindowOfControl(TW_Control control);
bool ControlIsOneBased(TW_Control control);
std::int32_t ControlGetValue(TW_Control control);
void ControlSetValue(TW_Control control, std::int16_t value);
// At most 253 characters.
void ControlGetText(TW_Control control, PStr255& out);
void ControlSetText(TW_Control control, const PStr255& text);
void ControlSetTitleIfChanged(TW_Control control, const char* text);
Rect16 ControlGetBounds16(TW_Control control);
void ControlSetBounds16(TW_Control control, const Rect16& r);
bool ControlIsEnabled(TW_Control control);
bool ControlGetDrawImmediate(TW_Control control);
void ControlSetDrawImmediate(TW_Control control, bool on);
