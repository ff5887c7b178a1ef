/*
 * Holds the one measuring function in a function-local static, built on first use, so even another
 * file's static initialiser may install a provider.
 */
#include "base/font_metrics.h"

#include <utility>

namespace {

FWFontMetricsProvider& Provider() {
  static FWFontMetricsProvider provider;
  return provider;
}

}  // namespace

FWFontMetricsProvider SetFontMetricsProvider(FWFontMetricsProvider provider) {
  return std::exchange(Provider(), std::move(provider));
}

std::int32_t DefaultFontHeight() {
  FWFontMetrics metrics;
  if (!Provider() || !Provider()(1, 9, 0, metrics)) return 0;
  return metrics.ascent + metrics.descent;
}
