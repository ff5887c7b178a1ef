/*
 * Passes dialog settings to the framework, giving the number formatter the same decimals.
 */
#include "animator/shell/dialog_settings.h"

#include <cmath>

#include "base/number_format.h"
#include "framework/alerts.h"
#include "framework/window.h"

void Dialog_SetDecimals(std::int32_t decimals) {
  FWSetDecimalPlaces(decimals);
  SetNumberFormat(decimals, 1);
}

void Dialog_SetControlActionDelay(std::int32_t ticks) { FWSetControlNoticeDelay(ticks); }

// Halves round up: 0.125 seconds is 7.5 ticks and gives 8.
std::int32_t Dialog_SecondsToTicks(double seconds) { return std::int32_t(std::floor(seconds * 60 + 0.5)); }
