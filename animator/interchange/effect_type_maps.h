#pragma once
// Effect type codes (what the settings, the project and the control file
// carry) against the entries of the effect dialog's type pop-up, which has no
// entry for code 10.
#include <cstdint>

// The code an entry stands for; 0 outside the table (-1: nothing selected).
std::uint32_t EffectTypeMap(std::int32_t entry);
// The entry that shows a code; 0 for codes the pop-up has no entry for.
std::int32_t EffectTypePopupEntry(std::uint32_t code);
// The code the dialog stores on OK.  An untouched pop-up keeps the stored
// code: a code without an entry (10) would otherwise become 0 unasked.
std::uint32_t EffectTypeAfterOK(std::uint32_t storedCode, std::int32_t selectedEntry, bool popupChanged);
