#pragma once
// The preferences record's view display block ('dtad') and display colours
// ('colr') as the views hold them: the display settings, the view minimum
// and the view colour table.  Options c, f and g stay in the record.
#include <array>

#include "animator/shell/prefs_record.h"

using PrefsDisplayColours = std::array<PrefsColor, kPrefsDisplayColours>;

// The view colour entry that 'colr' colour n + 1 sets.
int ViewColorEntryOfPrefsColour(int n);

void ViewDisplay_ApplyPrefs(const PrefsViewDisplay& display, const PrefsDisplayColours& colours);
void ViewDisplay_GatherPrefs(PrefsViewDisplay& display, PrefsDisplayColours& colours);
