#include "base/small_settings.h"

namespace {
std::int16_t japaneseRegion = 0;
}  // namespace

void SetJapaneseRegion(std::int16_t value) { japaneseRegion = value; }
std::int16_t IsJapaneseRegion() { return japaneseRegion; }
