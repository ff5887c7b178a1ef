#pragma once
// Makes the fontconfig file beside the tests the current configuration, so
// that a test sees only the fonts it names.
#include <string>

namespace Glyphar::testing {

// "fonts.conf" (DejaVu and Liberation) or "no_fonts.conf".
void UseFontConfig(const std::string& name = "fonts.conf");

}  // namespace Glyphar::testing
