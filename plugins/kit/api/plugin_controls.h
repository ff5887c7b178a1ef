#pragma once
// Dialog controls by item number, title templates, the alert and notice
// boxes and the plug-in's resource file, over the host API.  Each control
// routine does nothing (or answers 0) when the dialog has no such item.
#include <cstdint>

#include "base/pstring_ring.h"
#include "plugins/abi/host_api.h"

void SetItemValue(TW_Dialog dialog, int32_t item, int32_t value);
// Popups take the value cut to 16 bits.
void SetPopupValue(TW_Dialog dialog, int32_t item, int32_t value);
int32_t GetItemValue(TW_Dialog dialog, int32_t item);
void SetItemInteger(TW_Dialog dialog, int32_t item, int32_t value);
// The edit text (at most 50 characters) as a base-10 number.
int32_t GetItemInteger(TW_Dialog dialog, int32_t item);
void SetItemReal(TW_Dialog dialog, int32_t item, double value, int precision);
// The edit text (at most 256 characters) as a number; -0, infinities and
// NaN give 0.
double GetItemReal(TW_Dialog dialog, int32_t item);
// Colour bytes alpha, red, green, blue.
void SetItemColour(TW_Dialog dialog, int32_t item, const uint8_t argb[4]);
void GetItemColour(TW_Dialog dialog, int32_t item, uint8_t argb[4]);
void SetItemHitFunction(TW_Dialog dialog, int32_t item, TW_ControlHitProc function);
// The title, set only when it differs.
void SetItemTitle(TW_Dialog dialog, int32_t item, const PStr* title);
void SetItemTitleNumber(TW_Dialog dialog, int32_t item, int32_t value);

// In every static text of the dialog, "^0" to "^3" become s0 to s3 (null:
// empty), scanning on after each inserted text.
void SubstituteControlTitles(TW_Dialog dialog, const PStr* s0, const PStr* s1, const PStr* s2, const PStr* s3);
// The title with its "^0" to "^3" substituted (the work of the routine
// above on one text).
void SubstituteTitle(PStr* title, const PStr* const replacements[4]);

// Dialog 9000 (alert) or 9004 (notice) of the resource file with the
// message in "^0", run modally; nothing when the dialog cannot be made.
void ShowAlert(TW_ResourceFileRef file, const PStr* message);
void ShowNotice(TW_ResourceFileRef file, const PStr* message);

// "<name>.rsc" in the host's home folder, or null.
TW_ResourceFileRef OpenPluginResourceFile(const char* name);

// x, except that -0, an infinity or a NaN gives 0.
double SanitizeReal(double x);
