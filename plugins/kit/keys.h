#pragma once
// The live keyboard state for every kit plug-in, asked of the host's window
// system through its export "TWX_IsKeyDownNow" (PC virtual-key numbers).  A
// host without it answers "not down".
#include <cstdint>

inline constexpr std::uint16_t kModifierSpace = 0x100, kModifierShift = 0x01, kModifierAlt = 0x08,
                               kModifierF1 = 0x06;

// Space 0x100, Shift 0x01, Alt 0x08, F1 0x06; the bits combine.
std::uint16_t ReadModifierKeys();
bool IsEscapeDown();
