#pragma once
// Text measurement belongs to the framework's drawing layer, which base may
// not depend on.  The framework installs its measuring function here at
// start-up; base code that needs a font height asks through it.
#include <cstdint>
#include <functional>

struct FWFontMetrics {
  std::int32_t ascent = 0;
  std::int32_t descent = 0;
  std::int32_t leading = 0;
};

// Measures a font given by family, size in points and style bits; false when
// it cannot.
using FWFontMetricsProvider =
    std::function<bool(std::int16_t family, std::int16_t size, std::int16_t style, FWFontMetrics& metrics)>;

// Installs a provider and returns the one it replaces.
FWFontMetricsProvider SetFontMetricsProvider(FWFontMetricsProvider provider);

// Ascent plus descent of the framework's default small font (family 1 at
// 9 points, plain); 0 while no provider is installed.
std::int32_t DefaultFontHeight();
