/*
 * Copies the view display preferences into the live settings and back. The two functions mirror
 * each other field by field, so a setting handled in only one of them would be lost on a save or a
 * load.
 */
#include "animator/views/view_display_prefs.h"

#include "animator/display/drawing/view_geometry.h"
#include "animator/views/display_settings.h"
#include "animator/views/view_colours.h"

namespace {
// Indexed by preference colour, giving the 1-based view entry: colour 0 sets entry 5. Entries 15
// to 17 do not occur, so preferences leave them alone. Entry 18 does, so applying preferences
// replaces its computed colour.
constexpr int kEntries[kPrefsDisplayColours] = {5, 4, 1, 3, 10, 11, 8, 9, 6, 2, 7, 12, 13, 14, 18};
}

int ViewColorEntryOfPrefsColour(int n) { return n >= 0 && n < kPrefsDisplayColours ? kEntries[n] : 0; }

void ViewDisplay_ApplyPrefs(const PrefsViewDisplay& d, const PrefsDisplayColours& colours) {
  DisplaySettings& s = GetDisplaySettings();
  s.defaultShadeMode = d.displayMode;
  s.defaultEngineKind = d.displayQuality;
  s.displayFlagBit0 = d.optionA;
  s.displayFlagBit1 = d.optionB;
  s.backingStore = d.optionD;
  s.lightingModeOverride = d.optionE;
  s.transparencyDisplay = d.optionH;
  SetViewMinimumValue(d.viewMinimum);
  for (int n = 0; n < kPrefsDisplayColours; ++n) {
    const PrefsColor& c = colours[std::size_t(n)];
    SetViewColor(kEntries[n], FWColor::RGB(c.r, c.g, c.b, c.a));
  }
}

void ViewDisplay_GatherPrefs(PrefsViewDisplay& d, PrefsDisplayColours& colours) {
  const DisplaySettings& s = GetDisplaySettings();
  d.displayMode = std::int16_t(s.defaultShadeMode);
  d.displayQuality = std::int16_t(s.defaultEngineKind);
  d.optionA = s.displayFlagBit0;
  d.optionB = s.displayFlagBit1;
  d.optionD = s.backingStore;
  d.optionE = s.lightingModeOverride;
  d.optionH = s.transparencyDisplay;
  d.viewMinimum = GetViewMinimumValue();
  for (int n = 0; n < kPrefsDisplayColours; ++n) {
    const FWColor c = GetViewColor(kEntries[n]);
    // PrefsColor takes alpha first, while FWColor::RGB takes it last.
    colours[std::size_t(n)] = PrefsColor{c.alpha, c.red, c.green, c.blue};
  }
}
