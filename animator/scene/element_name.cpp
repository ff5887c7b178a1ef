/*
 * Converts names between strings and 32-byte counted records, cutting longer text at a whole
 * character on the way in.
 */
#include "animator/scene/element_name.h"

#include <cstring>

#include "base/platform_text.h"

std::uint32_t ElementNameFit(const char* text, std::uint32_t length) {
  return FWWholeCharsWithin(text, length, kElementNameMax);
}

void CountedName_FromString(const FWString& text, std::uint8_t (&out)[kElementNameMax + 1]) {
  const std::uint32_t n = ElementNameFit(text.Data(), text.Length());
  out[0] = static_cast<std::uint8_t>(n);
  std::memcpy(out + 1, text.Data(), n);
  // Clears the unused tail, so equal names give equal records.
  std::memset(out + 1 + n, 0, kElementNameMax - n);
}

void CountedName_ToString(const std::uint8_t (&name)[kElementNameMax + 1], FWString& out) {
  // A stored length above 31, say 200, is read as 31 to stay inside the array.
  const std::uint32_t n = name[0] > kElementNameMax ? kElementNameMax : name[0];
  out.Set(name + 1, n);
}

void CutToElementName(const FWString& text, FWStr<kElementNameMax>& out) {
  out.Set(text.Data(), ElementNameFit(text.Data(), text.Length()));
}
