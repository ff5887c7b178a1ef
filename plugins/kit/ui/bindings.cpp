#include "plugins/kit/ui/bindings.h"

#include <algorithm>
#include <cfloat>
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

// A limit past what T holds stands for T's end: a plug-in's limits are
// doubles, and a cast of one out of range is no value at all.
template <class T>
void Limit(T& value, const double* minimum, const double* maximum, bool truncate) {
  const auto bound = [&](double b) {
    if (truncate) b = std::trunc(b);
    return static_cast<T>(std::clamp<double>(b, std::numeric_limits<T>::lowest(), std::numeric_limits<T>::max()));
  };
  if (minimum && value < *minimum) value = bound(*minimum);
  if (maximum && value > *maximum) value = bound(*maximum);
}

// The first n bytes of text less a UTF-8 sequence that n cuts short: a cut
// text must not end in half a character.
int WholeCharacters(const std::uint8_t* text, int n) {
  int lead = n;
  while (lead > 0 && n - lead < 3 && (text[lead - 1] & 0xC0) == 0x80) --lead;
  if (lead == 0 || text[lead - 1] < 0xC0) return n;
  const std::uint8_t first = text[lead - 1];
  const int needed = first < 0xE0 ? 2 : first < 0xF0 ? 3 : 4;
  return n - (lead - 1) < needed ? lead - 1 : n;
}

// How much of text fits room bytes: all of it, or a cut at a whole character.
int CutLength(const PStr255& text, int room) {
  return text.Length() <= room ? text.Length() : WholeCharacters(text.bytes + 1, std::max(room, 0));
}

// A code point as UTF-8; 0 bytes for one that is none.
int EncodeUtf8(std::int32_t code, std::uint8_t out[4]) {
  if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  if (code < 0x80) {
    out[0] = std::uint8_t(code);
    return 1;
  }
  if (code < 0x800) {
    out[0] = std::uint8_t(0xC0 | code >> 6);
    out[1] = std::uint8_t(0x80 | (code & 0x3F));
    return 2;
  }
  if (code < 0x10000) {
    out[0] = std::uint8_t(0xE0 | code >> 12);
    out[1] = std::uint8_t(0x80 | ((code >> 6) & 0x3F));
    out[2] = std::uint8_t(0x80 | (code & 0x3F));
    return 3;
  }
  out[0] = std::uint8_t(0xF0 | code >> 18);
  out[1] = std::uint8_t(0x80 | ((code >> 12) & 0x3F));
  out[2] = std::uint8_t(0x80 | ((code >> 6) & 0x3F));
  out[3] = std::uint8_t(0x80 | (code & 0x3F));
  return 4;
}

// The text of a control read with capacity bytes, the zero included;
// answers whether it filled them (the host's text may be longer).
bool ReadText(TW_Control control, PStr255& out, std::int32_t capacity) {
  PStrClear(out);
  if (!control) return false;
  char* chars = PStrChars(out);
  chars[0] = 0;
  std::int32_t length = capacity;
  if (TW_GetControlType(control) == kControlEditText)
    TW_GetEditTextString(control, chars, &length);
  else
    TW_GetControlTitle(control, chars, &length);
  chars[capacity - 1] = 0;
  int read = static_cast<int>(std::strlen(chars));
  // A full buffer may have cut the host's text.
  const bool full = read == capacity - 1;
  if (full) read = WholeCharacters(out.bytes + 1, read);
  chars[read] = 0;
  out.bytes[0] = static_cast<std::uint8_t>(read);
  return full;
}

bool SameText(const PStr255& a, const PStr255& b) {
  return a.Length() == b.Length() && std::memcmp(a.bytes + 1, b.bytes + 1, a.Length()) == 0;
}

constexpr std::int32_t kTextCapacity = 254;  // at most 253 characters

// A 'FLAG' mask's bits and whether a set control clears them (a negative
// mask); its magnitude is taken in 64 bits, so bit 31 is a mask too.
std::uint32_t FlagBits(double mask, bool& inverted) {
  const double m = std::isfinite(mask) ? std::clamp(std::trunc(mask), -double(UINT32_MAX), double(UINT32_MAX)) : 0;
  inverted = m < 0;
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(m < 0 ? -m : m));
}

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

// A binding the window left without a variable moves nothing.
void ItemBinding::SetFromText(const PStr255& text) {
  if (!value) return;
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
      // A long run of digits is past any float: held at the float's end, as
      // the integer kinds hold theirs.
      v = static_cast<float>(std::clamp<double>(d, -FLT_MAX, FLT_MAX));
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
      int room = kPStrBuiltMax;
      if (maximum) room = std::min(room, std::max(0, static_cast<int>(std::trunc(*maximum - 1))));
      const int length = CutLength(text, room);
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
  if (!control || !value) return;
  if (IsTextItem(TW_GetControlType(control))) {
    PStr255 text;
    ControlGetText(control, text);
    SetFromText(text);
    return;
  }
  switch (kind) {
    case kBindLong:
      // Control values are 16-bit: a larger one stands at the nearest end.
      *static_cast<std::int32_t*>(value) = Clamp16(ControlGetValue(control));
      break;
    case kBindByte:
      *static_cast<std::uint8_t*>(value) = static_cast<std::uint8_t>(ControlGetValue(control) & 0xFF);
      break;
    case kBindColour: {
      // Any other control would answer no colour, and the variable's would be lost.
      if (TW_GetControlType(control) != kControlColourButton) break;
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
      bool inverted = false;
      const std::uint32_t bits = FlagBits(minimumValue, inverted);
      const bool on = (ControlGetValue(control) != 0) != inverted;
      auto& v = *static_cast<std::uint32_t*>(value);
      v = on ? (v | bits) : (v & ~bits);
      break;
    }
    default:
      break;
  }
}

void ItemBinding::WriteToControl(CTWU_Window& window, std::int16_t id) {
  if (!value) return;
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
      ControlSetValue(control, Clamp16(*static_cast<const std::int32_t*>(value)));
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
      bool inverted = false;
      const std::uint32_t bits = FlagBits(minimumValue, inverted);
      const bool on = ((*static_cast<const std::uint32_t*>(value) & bits) != 0) != inverted;
      ControlSetValue(control, on ? 1 : 0);
      break;
    }
    default:
      break;
  }
}

bool ItemBinding::IsTextValid(const PStr255& text) const {
  // Typed at the end, a negative number only falls: the maximum judges it
  // when it is read back, or a field with a negative maximum takes no text.
  const bool negative = text.Length() > 0 && text.bytes[1] == '-';
  const auto inLimits = [&](double number) {
    if (minimum && *minimum == 0.0 && number < 0) return false;
    if (maximum && number > *maximum && !negative) return false;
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
  if (character >= 0 && (character < 0x20 || character == 0x7F)) return 1;
  // The host hands a code point; the text holds it as UTF-8, and limits
  // count those bytes.
  std::uint8_t encoded[4];
  const int size = EncodeUtf8(character, encoded);
  // Nor may a text grow past what reading it back keeps, whatever the
  // maximum: the rest would be cut away unseen.
  PStr255 proposed;
  const bool full = ReadText(control, proposed, 255);
  if (size == 0 || full || proposed.Length() + size > kTextCapacity - 1) return 0;
  std::memcpy(proposed.bytes + 1 + proposed.Length(), encoded, std::size_t(size));
  PStrSetLength(proposed, proposed.Length() + size);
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
  PStrSetLength(terminated, CutLength(text, kPStrBuiltMax));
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
