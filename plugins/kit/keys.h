#pragma once
// The live input state for every kit plug-in, asked of the host's window
// system through its exports "TWX_IsKeyDownNow" (PC virtual-key numbers) and
// "TWX_PeekLeftButtonDown".  A host without them answers "not down" and
// "none".
#include <cstdint>

#include "plugins/abi/host_api.h"

inline constexpr std::uint16_t kModifierSpace = 0x100, kModifierShift = 0x01, kModifierAlt = 0x08,
                               kModifierF1 = 0x06;

// Space 0x100, Shift 0x01, Alt 0x08, F1 0x06; the bits combine.
std::uint16_t ReadModifierKeys();
bool IsEscapeDown();
// A left press waiting on the dialog's window, in its client pixels; the
// press stays queued.  False when none waits.
bool PeekLeftButtonDown(std::int32_t& h, std::int32_t& v, TW_Dialog dialog);
