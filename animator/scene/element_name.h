#pragma once

#include <cstdint>

#include "base/fw_string.h"

// Names of elements and labels: at most 31 bytes. A longer text is cut at
// the last character boundary that fits, so a multi-byte UTF-8 character is
// never split.
constexpr std::uint32_t kElementNameMax = 31;

// The number of bytes of text[0, length) that an element name keeps.
std::uint32_t ElementNameFit(const char* text, std::uint32_t length);

// A counted name: a length byte and up to 31 bytes.
void CountedName_FromString(const FWString& text, std::uint8_t (&out)[kElementNameMax + 1]);
void CountedName_ToString(const std::uint8_t (&name)[kElementNameMax + 1], FWString& out);

// Copies text into out, cut as above.
void CutToElementName(const FWString& text, FWStr<kElementNameMax>& out);
