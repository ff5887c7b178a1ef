#include "plugins/kit/ui/bindings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "plugins/kit/ui/items.h"
#include "plugins/kit/ui/window.h"

namespace {

bool IsTextItem(std::int32_t type) {
  return type == kControlStaticText || type == kControlEditText || type == kControlUserView;
}

bool IsItemControl(std::int32_t type) { return type == kControlNone || type == kControlUserView; }

// Runs change with the control drawing at once, as it was afterwards.
template <class F>
void DrawingAtOnce(TW_Control control, F change) {
  const bool was = ControlGetDrawImmediate(control);
  if (!was) ControlSetDrawImmediate(control, true);
  change();
  if (!was) ControlSetDrawImmediate(control, false);
}

template <class T>
void Limit(T& value, const double* minimum, const double* maximum, bool truncate) {
  const auto bound = [&](double b) { return truncate ? static_cast<T>(std::trunc(b)) : static_cast<T>(b); };
  if (minimum && value < *minimum) value = bound(*minimum);
  if (maximum && value > *maximum) value = bound(*maximum);
}

// The text of a control read with capacity bytes, the zero included.
void ReadText(TW_Control control, PStr255& out, std::int32_t capacity) {
  PStrClear(out);
  if (!control) return;
  char* chars = PStrChars(out);
  chars[0] = 0;
  std::int32_t length = capacity;
  if (TW_GetControlType(control) == kControlEditText)
    TW_GetEditTextString(control, chars, &length);
  else
    TW_GetControlTitle(control, chars, &length);
  chars[capacity - 1] = 0;
  out.bytes[0] = static_cast<std::uint8_t>(std::strlen(chars));
}

bool SameText(const PStr255& a, const PStr255& b) {
  return a.Length() == b.Length() && std::memcmp(a.bytes + 1, b.bytes + 1, a.Length()) == 0;
}

constexpr std::int32_t kTextCapacity = 254;  // at most 253 characters

}  // namespace

void ItemBinding::Init(void* v, std::uint32_t k, double min, double max) {
  kind = k;
  value = v;
  minimumValue = min;
  maximumValue = max;
  minimum = min == kNoLimit ? nullptr : &minimumValue;
  maximum = max == kNoLimit ? nullptr : &maximumValue;
  notify = nullptr;
}

void ItemBinding::SetFromText(const PStr255& text) {
  switch (kind) {
    case kBindLong: {
      auto& v = *static_cast<std::int32_t*>(value);
      PStrToLong(text, v);
      Limit(v, minimum, maximum, true);
      break;
    }
    case kBindDouble: {
      auto& v = *static_cast<double*>(value);
      PStrToDouble(text, v);
      Limit(v, minimum, maximum, false);
      break;
    }
    case kBindFloat: {
      auto& v = *static_cast<float*>(value);
      double d = v;
      PStrToDouble(text, d);
      Limit(d, minimum, maximum, false);
      // A number past the float's range has no float to become: the value stays.
      if (std::fabs(d) <= double(std::numeric_limits<float>::max())) v = static_cast<float>(d);
      break;
    }
    case kBindByteLimited:
    case kBindByte: {
      std::int32_t parsed = 0;
      PStrToLong(text, parsed);
      auto& v = *static_cast<std::uint8_t*>(value);
      v = static_cast<std::uint8_t>(parsed & 0xFF);
      if (kind == kBindByteLimited) {
        std::int32_t wide = v;
        Limit(wide, minimum, maximum, true);
        v = static_cast<std::uint8_t>(std::clamp(wide, 0, 255));
      }
      break;
    }
    case kBindString: {
      // Without a maximum the library's own limit holds: a full 255-character
      // text and its zero would run one byte past the buffer.
      int length = std::min<int>(text.Length(), kPStrBuiltMax);
      if (maximum) length = std::min(length, std::max(0, static_cast<int>(std::trunc(*maximum - 1))));
      auto& v = *static_cast<PStr255*>(value);
      std::memmove(v.bytes + 1, text.bytes + 1, std::size_t(length));
      v.bytes[0] = static_cast<std::uint8_t>(length);
      v.bytes[length + 1] = 0;
      break;
    }
    default:
      break;
  }
  if (notify) notify(0, data1, data2);
}

void ItemBinding::ReadFromControl(CTWU_Window& window, std::int16_t id) {
  const TW_Control control = TW_FindControlByID(window.Dialog(), id);
  if (!control) return;
  if (IsTextItem(TW_GetControlType(control))) {
    PStr255 text;
    ControlGetText(control, text);
    SetFromText(text);
    return;
  }
  switch (kind) {
    case kBindLong:
      *static_cast<std::int32_t*>(value) = static_cast<std::int16_t>(ControlGetValue(control));
      break;
    case kBindByte:
      *static_cast<std::uint8_t*>(value) = static_cast<std::uint8_t>(ControlGetValue(control) & 0xFF);
      break;
    case kBindColour: {
      std::int32_t red = 0, green = 0, blue = 0, alpha = 0;
      TW_GetColorButtonColor(control, &red, &green, &blue, &alpha);
      auto* bytes = static_cast<std::uint8_t*>(value);
      bytes[0] = static_cast<std::uint8_t>(alpha);
      bytes[1] = static_cast<std::uint8_t>(red);
      bytes[2] = static_cast<std::uint8_t>(green);
      bytes[3] = static_cast<std::uint8_t>(blue);
      break;
    }
    case kBindFlag: {
      const auto mask = static_cast<std::int32_t>(std::trunc(minimumValue));
      const std::uint32_t bits = static_cast<std::uint32_t>(mask < 0 ? -mask : mask);
      bool on = ControlGetValue(control) != 0;
      if (mask < 0) on = !on;
      auto& v = *static_cast<std::uint32_t*>(value);
      v = on ? (v | bits) : (v & ~bits);
      break;
    }
    default:
      break;
  }
}

void ItemBinding::WriteToControl(CTWU_Window& window, std::int16_t id) {
  if (notify) notify(1, data1, data2);
  const TW_Control control = TW_FindControlByID(window.Dialog(), id);
  if (!control) return;
  if (IsTextItem(TW_GetControlType(control))) {
    PStr255 text;
    switch (kind) {
      case kBindLong:
        PStrPrintf(text, "%ld", static_cast<long>(*static_cast<const std::int32_t*>(value)));
        break;
      case kBindByteLimited:
        PStrPrintf(text, "%ld", static_cast<long>(*static_cast<const std::uint8_t*>(value)));
        break;
      case kBindDouble:
        PStrFromDouble(text, *static_cast<const double*>(value), 5);
        break;
      case kBindFloat:
        PStrFromDouble(text, static_cast<double>(*static_cast<const float*>(value)), 5);
        break;
      case kBindString:
        PStrCopy(text, *static_cast<const PStr255*>(value), kTextCapacity);
        break;
      default:
        return;
    }
    ControlSetText(control, text);
    return;
  }
  switch (kind) {
    case kBindLong:
      ControlSetValue(control, static_cast<std::int16_t>(*static_cast<const std::int32_t*>(value)));
      break;
    case kBindByte:
      ControlSetValue(control, *static_cast<const std::uint8_t*>(value));
      break;
    case kBindColour: {
      const auto* bytes = static_cast<const std::uint8_t*>(value);
      TW_SetColorButtonColor(control, bytes[1], bytes[2], bytes[3], bytes[0]);
      break;
    }
    case kBindFlag: {
      const auto mask = static_cast<std::int32_t>(std::trunc(minimumValue));
      const std::uint32_t bits = static_cast<std::uint32_t>(mask < 0 ? -mask : mask);
      bool on = (*static_cast<const std::uint32_t*>(value) & bits) != 0;
      if (mask < 0) on = !on;
      ControlSetValue(control, on ? 1 : 0);
      break;
    }
    default:
      break;
  }
}

bool ItemBinding::IsTextValid(const PStr255& text) const {
  const auto inLimits = [&](double number) {
    if (minimum && *minimum == 0.0 && number < 0) return false;
    if (maximum && number > *maximum) return false;
    return true;
  };
  switch (kind) {
    case kBindLong:
    case kBindByteLimited: {
      std::int32_t number = 0;
      return PStrToLong(text, number) && inLimits(number);
    }
    case kBindDouble:
    case kBindFloat: {
      double number = 0;
      return PStrToDouble(text, number) && inLimits(number);
    }
    case kBindString:
      return !maximum || text.Length() <= *maximum;
    default:
      return true;
  }
}

std::int32_t EditTextFilter(TW_Control control, std::int32_t character) {
  CTWU_Window* window = WindowOfControl(control);
  if (!window) return 0;
  ItemBinding b;
  if (!window->GetItemBinding(static_cast<std::int16_t>(TW_GetControlID(control)), b)) return 0;
  // Deletions and other control keys insert nothing.
  if (character < 0x20 || character == 0x7F) return 1;
  PStr255 proposed;
  ReadText(control, proposed, 255);
  if (proposed.Length() >= 255) return 0;
  proposed.bytes[proposed.Length() + 1] = static_cast<std::uint8_t>(character);
  PStrSetLength(proposed, proposed.Length() + 1);
  return b.IsTextValid(proposed) ? 1 : 0;
}

CTWU_Window* WindowOfControl(TW_Control control) {
  if (!control) return nullptr;
  const TW_Dialog dialog = TW_GetControlDialog(control);
  return dialog ? reinterpret_cast<CTWU_Window*>(TW_GetDialogExtraData(dialog)) : nullptr;
}

bool ControlIsOneBased(TW_Control control) {
  if (!control) return false;
  const std::int32_t type = TW_GetControlType(control);
  if (IsItemControl(type)) return ItemIsOneBased(control);
  return type == kControlPopup;
}

std::int32_t ControlGetValue(TW_Control control) {
  if (!control) return 0;
  const std::int32_t type = TW_GetControlType(control);
  if (IsItemControl(type)) return ItemGetValue(control);
  if (type == kControlTabs) return TW_GetCurrentTabPanel(control);
  return TW_GetControlValue(control) + (ControlIsOneBased(control) ? 1 : 0);
}

void ControlSetValue(TW_Control control, std::int16_t value) {
  if (!control) return;
  const std::int32_t type = TW_GetControlType(control);
  if (IsItemControl(type)) {
    ItemSetValue(control, value);
    DrawingAtOnce(control, [&] { TW_InvalControl(control); });
  } else if (type == kControlTabs) {
    TW_SetCurrentTabPanel(control, value);
  } else {
    const std::int32_t host = value - (ControlIsOneBased(control) ? 1 : 0);
    DrawingAtOnce(control, [&] { TW_SetControlValue(control, host); });
  }
}

void ControlGetText(TW_Control control, PStr255& out) { ReadText(control, out, kTextCapacity); }

void ControlSetText(TW_Control control, const PStr255& text) {
  if (!control) return;
  PStr255 current;
  ControlGetText(control, current);
  if (SameText(current, text)) return;
  PStr255 terminated = text;
  if (terminated.Length() == 255) PStrSetLength(terminated, kPStrBuiltMax);
  terminated.bytes[terminated.Length() + 1] = 0;
  DrawingAtOnce(control, [&] {
    if (TW_GetControlType(control) == kControlEditText)
      TW_SetEditTextString(control, PStrChars(terminated));
    else
      TW_SetControlTitle(control, PStrChars(terminated));
  });
}

void ControlSetTitleIfChanged(TW_Control control, const char* text) {
  if (!control || !text) return;
  char chars[255];
  chars[0] = 0;
  std::int32_t length = sizeof chars;
  TW_GetControlTitle(control, chars, &length);
  chars[sizeof chars - 1] = 0;
  if (std::strcmp(chars, text) != 0) TW_SetControlTitle(control, text);
}

Rect16 ControlGetBounds16(TW_Control control) {
  TW_Rect host{};
  if (control) TW_GetControlBounds(control, &host);
  return FromHostRect(host);
}

void ControlSetBounds16(TW_Control control, const Rect16& r) {
  if (!control) return;
  const TW_Rect host = ToHostRect(r);
  TW_SetControlBounds(control, &host);
}

bool ControlIsEnabled(TW_Control control) { return control && TW_GetControlEnable(control) != 0; }
bool ControlGetDrawImmediate(TW_Control control) { return control && TW_GetControlDrawImmediate(control) != 0; }
void ControlSetDrawImmediate(TW_Control control, bool on) {
  if (control) TW_SetControlDrawImmediate(control, on ? 1 : 0);
}
