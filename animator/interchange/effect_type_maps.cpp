/*
 * Converts between pop-up entries and type codes, which agree from 1 to 9 and differ after that.
 */
#include "animator/interchange/effect_type_maps.h"

std::uint32_t EffectTypeMap(std::int32_t entry) {
  if (entry >= 1 && entry <= 9) return std::uint32_t(entry);
  // Entry 10 gives code 11, which EffectTypePopupEntry turns back into entry 10.
  if (entry == 10 || entry == 11) return 11;
  return 0;
}

std::int32_t EffectTypePopupEntry(std::uint32_t code) {
  if (code >= 1 && code <= 9) return std::int32_t(code);
  if (code == 11) return 10;
  return 0;
}

std::uint32_t EffectTypeAfterOK(std::uint32_t storedCode, std::int32_t selectedEntry, bool popupChanged) {
  return popupChanged ? EffectTypeMap(selectedEntry) : storedCode;
}
