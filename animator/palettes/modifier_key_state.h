#pragma once
// The keys held down now as one small bit set (see modifier_key_services.h),
// asked of the framework's key test; the program installs it.
#include <cstdint>

namespace ModifierBit {
constexpr std::uint32_t kAlt = 1u << 0;
constexpr std::uint32_t kShift = 1u << 1;
constexpr std::uint32_t kControl = 1u << 2;
constexpr std::uint32_t kContext = 1u << 3;  // F1 or the right button
constexpr std::uint32_t kSpace = 1u << 4;
constexpr std::uint32_t kKeyO = 1u << 6;
constexpr std::uint32_t kKeyF = 1u << 7;
}  // namespace ModifierBit

std::uint32_t GetModifierKeyState();

void ModifierKeys_Install();
