/*
 * Checks before it narrows: 2147483647 passes unchanged, while 2147483648 throws instead of
 * turning negative.
 */
#include "animator/handoff/control_words.h"

std::int32_t ControlWord(std::uint64_t value, const char* what) {
  if (value > kControlWordMax)
    throw ControlFileRangeX(std::string("The control file is too large: ") + what + " " + std::to_string(value) +
                            " does not fit in a 32-bit word.");
  return static_cast<std::int32_t>(value);
}
